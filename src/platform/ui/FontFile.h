#pragma once
// FontFileProblem: whether a file can be handed to the UI's font rasteriser. Dear ImGui and
// stb_truetype abort the process, or read past the data, on an empty or foreign file, so
// the window checks the font's outer structure (the sfnt header and its table directory)
// before loading it and falls back to the built-in font otherwise.
#include <optional>
#include <string>
#include <string_view>

namespace gb {

// Nothing when `path` looks like a TrueType/OpenType font (or a collection of them);
// otherwise what is wrong with it, naming the file.
std::optional<std::string> FontFileProblem(const std::string& path);
// The same for bytes already read; `name` is the file the bytes came from.
std::optional<std::string> FontDataProblem(std::string_view data, const std::string& name);

}  // namespace gb
