// The front end orvcali-gallery draws with: gallery_qt.cpp (Linux, Qt) or gallery_win32.cpp
// (Windows, the native front end). One of them is linked into the program.
#pragma once

#include <memory>

namespace orv::gallery {

// Makes the front end (and what it needs, such as Qt's application) and installs it for the
// program's life; release the holder to take it down.
std::shared_ptr<void> UseFrontEnd(int argc, char** argv);

}  // namespace orv::gallery
