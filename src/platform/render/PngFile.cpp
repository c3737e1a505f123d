/*
 * Encodes the whole picture into memory and only then writes it, so a picture that fails to encode
 * never touches the file.
 */
#include "platform/render/PngFile.h"

#include <stb_image_write.h>

#include <string_view>
#include <vector>

#include "common/FileBytes.h"

namespace gb {
namespace {

// The encoder's output callback: context is the vector passed in by Write, and bytes go on its
// end, so output may arrive in several pieces.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool PngFile::Write(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string& error) {
  std::vector<unsigned char> png;
  // The size and null checks come first, so the encoder is not called with bad input. Rows are
  // packed without padding: 100 pixels take 400 bytes.
  if (width <= 0 || height <= 0 || rgba == nullptr ||
      stbi_write_png_to_func(Append, &png, width, height, 4, rgba, width * 4) == 0) {
    error = "cannot write " + path + ": the picture could not be encoded";
    return false;
  }
  std::string why;
  if (!FileBytes::Write(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), why)) {
    error = "cannot write " + path + ": " + why;
    return false;
  }
  return true;
}

}  // namespace gb
