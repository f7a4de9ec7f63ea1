// orvcali-gallery on Qt: the Qt front end in a QApplication (QT_QPA_PLATFORM=offscreen in tests).
#include <QApplication>

#include "apps/gallery/gallery.h"
#include "framework/qt/qt_front_end.h"

namespace orv::gallery {

std::shared_ptr<void> UseFrontEnd(int argc, char** argv) {
  struct Holder {
    Holder(int n, char** argv) : argc(n), app(argc, argv) {}
    ~Holder() { orv::ui::SetFrontEnd(nullptr); }
    int argc;
    QApplication app;
    orv::ui::QtFrontEnd front_end;
  };
  auto holder = std::make_shared<Holder>(argc, argv);
  orv::ui::SetFrontEnd(&holder->front_end);
  return holder;
}

}  // namespace orv::gallery
