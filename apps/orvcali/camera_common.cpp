#include "apps/orvcali/camera_common.h"

#include <cstdint>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "apps/orvcali/cli_args.h"
#include "apps/orvcali/cli_text.h"
#include "apps/orvcali/fault_text.h"
#include "platform/files.h"
#include "platform/quiet_stderr.h"
#include "vision/frame_source.h"
#include "vision/picture_input.h"
#include "vision/video_reader.h"

namespace orvcali {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8Length(const std::string& s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  // The size test keeps the loop below inside the string. Lead bytes 0xC0 and 0xC1 could only
  // spell characters that fit in one byte, so they are rejected.
  if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  return n;
}

}  // namespace

uint64_t PixelHash(const cv::Mat& gray) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(static_cast<uint64_t>(gray.cols));
  mix(static_cast<uint64_t>(gray.rows));
  for (int r = 0; r < gray.rows; ++r) {
    const uint8_t* row = gray.ptr<uint8_t>(r);
    for (int c = 0; c < gray.cols; ++c) mix(row[c]);
  }
  return h;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const unsigned char u = static_cast<unsigned char>(s[i]);
    const size_t n = Utf8Length(s, i);
    if (n == 0) {
      // A byte that is no part of UTF-8 (a name in another encoding) as the messages show it,
      // \xNN: the name stays the file's, never read as another character.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\\\x%02X", u);
      out += buf;
      ++i;
    } else if (u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", u);
      out += buf;
      ++i;
    } else if (s[i] == '"' || s[i] == '\\') {
      out += '\\';
      out += s[i++];
    } else {
      out.append(s, i, n);
      i += n;
    }
  }
  return out + "\"";
}

bool ForEachPicture(const std::string& name,
                    const std::function<void(const std::string&, const cv::Mat&)>& take,
                    std::string* why) {
  const orv::PathInfo info = orv::Fs().Inspect(AbsolutePath(name));
  std::vector<std::string> files;
  if (info.type == orv::PathType::kNone && name.find('%') != std::string::npos) {
    orv::Fault fault;
    if (!orv::vision::ExpandPicturePattern(name, &files, &fault)) {
      *why = FaultText(fault);
      return false;
    }
  } else {
    files.push_back(name);  // an existing file is a file, whatever its name holds
  }
  for (const std::string& file : files) {
    cv::Mat gray;
    orv::vision::PictureRead read;
    orv::Fault fault;
    {
      const orv::QuietStderr quiet;  // the decoders' warnings; our message names the file
      read = orv::vision::ReadPictureFile(file, &gray, &fault);
    }
    if (read == orv::vision::PictureRead::kRefused) {
      *why = FaultText(fault);
      if (files.size() > 1) *why = file + ": " + *why;
      return false;
    }
    if (read == orv::vision::PictureRead::kOk) {
      take(file, gray);
      continue;
    }
    // Not a picture the decoders take: a video file, frame by frame. The video back end's log
    // is kept off standard error while it works; our own lines are not.
    orv::vision::VideoReader video;
    bool opened;
    std::string not_loaded;
    {
      const orv::QuietStderr quiet;
      opened = video.Open(file, &not_loaded);
    }
    if (!opened) {
      *why = not_loaded.empty() ? ToolText("IDS_PICFILE_NO_FRAME") : not_loaded;
      return false;
    }
    int k = 0;
    for (;;) {
      cv::Mat frame;
      orv::vision::VideoReader::Read got;
      {
        const orv::QuietStderr quiet;
        got = video.Next(&frame);
      }
      if (got == orv::vision::VideoReader::Read::kEnd) break;
      if (got == orv::vision::VideoReader::Read::kFailed) {
        *why = ToolText("IDS_PICFILE_DAMAGED_VIDEO", {std::to_string(k)});
        return false;
      }
      if (static_cast<int64_t>(frame.cols) * frame.rows > orv::vision::kMaxPicturePixels) {
        *why = ToolText("IDS_PICFILE_FRAMES_TOO_LARGE");
        return false;
      }
      cv::Mat g;
      if (frame.channels() == 3) {
        cv::cvtColor(frame, g, cv::COLOR_BGR2GRAY);
      } else {
        g = frame;
      }
      take(file + "[" + std::to_string(k++) + "]", g);
    }
    if (k == 0) {
      *why = "cannot read a picture from it";
      return false;
    }
  }
  return true;
}

}  // namespace orvcali
