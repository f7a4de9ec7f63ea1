// The Qt front end: its making, the waits of the GUI thread, the fonts, and the screenshot and
// text-fit hooks. The widgets, their synchronising with the model, the input and the operator's
// dialogs are in qt_widgets.cpp, qt_sync.cpp, qt_input.cpp and qt_dialogs.cpp (qt_impl.h).
#include "framework/qt/qt_front_end.h"

#include <QApplication>
#include <QBuffer>
#include <QPixmap>
#include <algorithm>
#include <functional>

#include "framework/message_queue.h"
#include "framework/qt/qt_impl.h"
#include "framework/qt/text_fit.h"
#include "platform/clock.h"
#include "platform/write_rule.h"

namespace orv::ui {

using namespace qt;  // the widgets and helpers of qt_widgets.h

QtFrontEnd::Impl::Impl(HeadlessOperator* script) : script_(script) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { FocusChanged(now); });
  QFont app = DialogFont(9);
  QApplication::setFont(app);
}

QtFrontEnd::Impl::~Impl() {
  qApp->removeEventFilter(this);
  std::vector<QWidget*> tops;
  for (auto& [state, r] : records_) {
    if (r.widget && !r.widget->parentWidget()) tops.push_back(r.widget);
  }
  records_.clear();
  for (QWidget* w : tops) delete w;
}

QtFrontEnd::QtFrontEnd(HeadlessOperator* script) : impl_(std::make_unique<Impl>(script)) {}

QtFrontEnd::~QtFrontEnd() = default;

void QtFrontEnd::SetMainWindow(QWidget* window) {
  impl_->main_window_ = window;
}

bool QtFrontEnd::SaveScreenshot(WindowState* dialog, const std::wstring& path) {
  bool ok = false;
  HWND h = dialog;
  OnGui(impl_.get(), [&] {
    impl_->FlushNow();
    auto it = impl_->records_.find(h);
    if (it == impl_->records_.end()) return;
    QPixmap shot = it->second.widget->grab();
    ok = WritePng(shot, path);
  });
  return ok;
}

std::vector<std::string> QtFrontEnd::TextsThatDoNotFit(WindowState* dialog) {
  std::vector<std::string> misfits;
  HWND h = dialog;
  OnGui(impl_.get(), [&] {
    impl_->FlushNow();
    std::function<void(WindowState*)> visit = [&](WindowState* window) {
      for (const auto& child : window->children) {
        if (QWidget* w = WidgetOf(child.get())) {
          const std::string misfit = TextMisfit(*child, *w);
          if (!misfit.empty()) misfits.push_back(misfit);
        }
        if (child->kind == WindowKind::kDialog) visit(child.get());
      }
    };
    if (h) visit(h);
  });
  return misfits;
}

QWidget* QtFrontEnd::WidgetOf(HWND hwnd) const {
  auto it = impl_->records_.find(hwnd);
  return it == impl_->records_.end() ? nullptr : it->second.widget;
}

void QtFrontEnd::WaitForWork(ThreadQueue& queue, int64_t deadline_ms) {
  if (!OnGuiThread()) {
    queue.WaitForWork(deadline_ms);
    return;
  }
  // Qt's events first, then a short wait on the queue, so both stay responsive.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (queue.HasWork()) return;
  queue.WaitForWork(std::min<int64_t>(deadline_ms, ProcessClock().NowMs() + 10));
}

bool QtFrontEnd::IdleStep(ThreadQueue& queue) {
  if (!impl_->script_) return false;
  if (OnGuiThread()) {
    // Idle means Qt's events too: what a widget queued in reply to the last step (a cell
    // editor's commit, a redraw) belongs to that step, before the operator acts again.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (queue.HasWork()) return true;
  }
  return impl_->script_->IdleStep(queue);
}

BaseUnits QtFrontEnd::UnitsForFont(int points, const std::wstring& face) {
  (void)face;
  std::lock_guard<std::mutex> lock(impl_->units_mu_);
  auto it = impl_->units_.find(points);
  if (it != impl_->units_.end()) return it->second;
  QFont f = DialogFont(points);
  auto fm = std::make_unique<QFontMetrics>(f);
  int avg =
      fm->horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  BaseUnits u;
  u.x = (avg / 26 + 1) / 2;
  u.y = fm->height();
  impl_->units_[points] = u;
  impl_->metrics_[u.y] = std::move(fm);
  return u;
}

// Sums cached advances of the characters below U+3000 (numbers and Latin texts, what the grids
// hold by the thousand) instead of shaping every text; other texts are measured whole.
int QtFrontEnd::TextWidth(const std::wstring& text, const BaseUnits& units) {
  std::lock_guard<std::mutex> lock(impl_->units_mu_);
  auto it = impl_->metrics_.find(units.y);
  if (it == impl_->metrics_.end()) return FrontEnd::TextWidth(text, units);
  std::vector<int16_t>& advances = impl_->advances_[units.y];
  if (advances.empty()) advances.assign(0x3000, -1);
  int width = 0;
  for (wchar_t c : text) {
    if (c < 0 || c >= 0x3000) return it->second->horizontalAdvance(Q(text));
    int16_t& a = advances[static_cast<size_t>(c)];
    if (a < 0)
      a = static_cast<int16_t>(it->second->horizontalAdvance(QChar(static_cast<char16_t>(c))));
    width += a;
  }
  return width;
}

// zlib's level 3 (Qt's PNG quality 60) instead of its default 6: on the host's window, whose
// camera picture is noisy, the PNG takes 16 ms instead of 26 ms and is 1 % larger; the pixels
// are the same.
constexpr int kPngQuality = 60;

bool WritePng(const QPixmap& image, const std::wstring& path) {
  if (image.isNull()) return false;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", kPngQuality)) return false;
  std::string error;
  return orv::WriteOwnFile(path, std::string(bytes.constData(), bytes.size()), orv::kPictureFile,
                           &error);
}

}  // namespace orv::ui
