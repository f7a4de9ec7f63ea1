// A minimal PNG encoder for the work surface's images: 8-bit RGBA, no interlace, filter 0 on
// every row, one IDAT chunk compressed with zlib.
#include <zlib.h>

#include "host/work_surface.h"
#include "platform/files.h"

namespace orv::host {
namespace {

void PutU32(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 24);
  out += static_cast<char>(v >> 16);
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

void PutChunk(std::string& out, const char type[4], const std::string& data) {
  PutU32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  PutU32(out,
         static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

std::string EncodePng(const RgbaImage& image) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  PutU32(ihdr, static_cast<uint32_t>(image.width));
  PutU32(ihdr, static_cast<uint32_t>(image.height));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filter 0, no interlace
  PutChunk(png, "IHDR", ihdr);

  const size_t row = static_cast<size_t>(image.width) * 4;
  std::string raw;
  raw.reserve((row + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(image.pixels.data() + y * row), row);
  }
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), raw.size(),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return std::string();  // out of memory: no image rather than a broken one
  }
  packed.resize(size);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", std::string());
  return png;
}

bool WritePng(const RgbaImage& image, const std::wstring& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  const std::string png = EncodePng(image);
  return !png.empty() && Fs().WriteFileAtomic(path, png);
}

}  // namespace orv::host
