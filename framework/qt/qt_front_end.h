// The Qt front end: draws every dialog as a real window, each control a Qt widget at its template
// rectangle, and turns the operator's input into the framework's messages. Dialog units become
// pixels from the dialog font as Windows computes them: the base width is the average advance of
// "A..Za..z" ((width / 26 + 1) / 2) and the base height the font's line height, both for the
// template's point size at 96 dots per inch; every dialog font is drawn with the CJK font
// "WenQuanYi Micro Hei" (Debian fonts-wqy-microhei), so Chinese texts show.
//
// Create it on the thread that owns the QApplication (the GUI thread) and install it with
// SetFrontEnd. Model changes may come from any thread: they are collected and applied on the GUI
// thread. Dialogs may run their loops on other threads; their widgets still live on the GUI thread.
// Message boxes and file dialogs are the real Qt ones. With a scripted operator (tests under
// QT_QPA_PLATFORM=offscreen) its steps run on the widgets, its message-box answers click the real
// box's buttons, and its file-dialog answers are taken as they are.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/front_end_spi.h"
#include "framework/wnd.h"

class QPixmap;
class QString;
class QWidget;

namespace orv::ui {

class HeadlessOperator;

class QtFrontEnd : public FrontEnd {
 public:
  explicit QtFrontEnd(HeadlessOperator* script = nullptr);
  ~QtFrontEnd() override;

  // The application's main window (GUI thread): a dialog, message box or file dialog without an
  // owner dialog belongs to it, opens centred on it and is modal to it alone, so that the
  // application's other top-level windows stay usable. Without one (the default) they are
  // modal to the whole application and centred on the screen.
  void SetMainWindow(QWidget* window);
  // Applies every pending model change to the widgets now (GUI thread; other threads wait for it).
  void Flush();
  // The widget of a window, nullptr when it has none (GUI thread).
  QWidget* WidgetOf(HWND hwnd) const;

  void WaitForWork(ThreadQueue& queue, int64_t deadline_ms) override;
  bool IdleStep(ThreadQueue& queue) override;
  BaseUnits UnitsForFont(int points, const std::wstring& face) override;
  int TextWidth(const std::wstring& text, const BaseUnits& units) override;
  void WindowCreated(WindowState* w) override;
  void WindowShown(WindowState* dialog) override;
  void WindowDestroyed(WindowState* w) override;
  void WindowChanged(WindowState* w) override;
  // Scripted input goes through the widgets, as an operator's does: focus moves, clicks, typed
  // text, activated items, key presses, the close box and Qt's own cell editor.
  void InputFocus(WindowState* control) override;
  void InputClick(WindowState* control) override;
  void InputType(WindowState* edit, const std::wstring& text) override;
  void InputSelect(WindowState* combo, int index) override;
  void InputKey(WindowState* target, UINT virtual_key, bool shift = false) override;
  void InputNextControl(WindowState* dialog) override;
  void InputClose(WindowState* dialog) override;
  bool InputEditCell(WindowState* grid, int row, int column, const std::wstring& text,
                     bool press_enter) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;
  bool ShowFileDialog(const FileDialogRequest& request, std::wstring* path) override;
  // The dialog's widget grabbed; the texts measured with the widgets' fonts (text_fit.h).
  bool SaveScreenshot(WindowState* dialog, const std::wstring& path) override;
  std::vector<std::string> TextsThatDoNotFit(WindowState* dialog) override;

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The label of a file dialog's filter: its name, followed by its patterns in parentheses unless
// the name already ends with them.
QString FileFilterLabel(const FileFilter& filter);

// Writes image as a PNG file at path, whole or not at all: a full disk or a folder that cannot
// be written leaves no empty or cut file behind (the file is encoded in memory, then written
// through a temporary file and a rename).
bool WritePng(const QPixmap& image, const std::wstring& path);

}  // namespace orv::ui
