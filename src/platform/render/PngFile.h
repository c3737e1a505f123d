#pragma once
// PngFile: RGBA pictures saved as PNG files. The picture is encoded in memory and written
// with every step checked, so a full disk or an unwritable path is reported instead of
// leaving a truncated file behind a success.
#include <cstdint>
#include <string>

namespace gb {

struct PngFile {
  PngFile() = delete;

  // `rgba`: width * height pixels of 4 bytes, top row first. False with `error` set
  // ("cannot write PATH: reason").
  static bool Write(const std::string& path, int width, int height, const std::uint8_t* rgba, std::string& error);
};

}  // namespace gb
