/*
 * Forwards decoding and encoding to two C entries looked up at run time in a separate library.
 * Both public calls empty their output, then ask Codecs() for the shared table of entries; a null
 * entry means the load failed, and the stored text goes to *why. Otherwise the entry's integer
 * result becomes a Decoded value or a bool.
 */
#include "vision/picture_codec.h"

#include <opencv2/core.hpp>

#include "platform/dynlib.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "vision/picture_codec_backend.h"

namespace orv::vision {

namespace {

struct Entries {
  CodecsDecodeEntry decode = nullptr;
  CodecsEncodeEntry encode = nullptr;
  std::string error;  // why the library is not there
};

// The codecs library beside this one, loaded once (kept for the process).
const Entries& Codecs() {
  // The static's initializer runs once even when threads race here. A failed load is kept too, so
  // later calls report the same error without trying again.
  static const Entries entries = [] {
    Entries e;
    const std::wstring path = orv::FolderOfAddress(reinterpret_cast<const void*>(&Codecs)) +
                              orv::FromUtf8(ORV_CODECS_LIBRARY);
    const orv::LibHandle lib = orv::LoadLibrary(path);
    if (lib == nullptr) {
      e.error = "the picture codecs library " + orv::ToUtf8(path) + " cannot be loaded (" +
                orv::LastDynLibErrorText() + ")";
      return e;
    }
    e.decode = reinterpret_cast<CodecsDecodeEntry>(orv::GetProcAddress(lib, "OrvCodecsDecode"));
    e.encode = reinterpret_cast<CodecsEncodeEntry>(orv::GetProcAddress(lib, "OrvCodecsEncode"));
    if (e.decode == nullptr || e.encode == nullptr) {
      // Drops both pointers if either is missing, so callers need to test only the one they use.
      e = Entries();
      e.error = orv::ToUtf8(path) + " lacks the picture codecs' entries";
    }
    return e;
  }();
  return entries;
}

}  // namespace

Decoded DecodePicture(const void* bytes, size_t size, bool gray, cv::Mat* picture,
                      std::string* why) {
  picture->release();
  const Entries& codecs = Codecs();
  if (codecs.decode == nullptr) {
    if (why != nullptr) *why = codecs.error;
    return Decoded::kNoCodecs;
  }
  switch (codecs.decode(bytes, size, gray ? 1 : 0, picture)) {
    case 1:
      return Decoded::kPicture;
    case 0:
      return Decoded::kNotAPicture;
    // The backend's -1 lands here: a codec threw while decoding.
    default:
      return Decoded::kDamaged;
  }
}

bool EncodePicture(const char* ext, const cv::Mat& picture, const std::vector<int>& params,
                   std::vector<uint8_t>* bytes, std::string* why) {
  bytes->clear();
  const Entries& codecs = Codecs();
  if (codecs.encode == nullptr) {
    if (why != nullptr) *why = codecs.error;
    return false;
  }
  // When the codec itself fails, *why stays untouched; only a failed load fills it.
  return codecs.encode(ext, &picture, params.data(), static_cast<int>(params.size()), bytes) == 1;
}

}  // namespace orv::vision
