// orvcali-gallery on Windows: the native Win32 front end (tests: under Wine, on an X server).
#include "apps/gallery/gallery.h"
#include "framework/win32/win32_front_end.h"

namespace orv::gallery {

std::shared_ptr<void> UseFrontEnd(int argc, char** argv) {
  (void)argc;
  (void)argv;
  struct Holder {
    ~Holder() { orv::ui::SetFrontEnd(nullptr); }
    orv::ui::Win32FrontEnd front_end;
  };
  auto holder = std::make_shared<Holder>();
  orv::ui::SetFrontEnd(&holder->front_end);
  return holder;
}

}  // namespace orv::gallery
