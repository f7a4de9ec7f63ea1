// The native half's own declarations (native_*.cpp only; includes <windows.h>): the window record
// behind native::Window and the implementation of native::Native. native_windows.cpp makes and
// updates windows and runs the GUI thread's messages, native_grid.cpp is the point table's window
// class with its in-place editor, native_services.cpp the message boxes, file dialogs,
// screenshots and measures.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "framework/win32/native.h"

namespace orv::ui::native {

// A synthetic key's lParam carries this bit while Shift is meant held (scripted Shift+Tab).
constexpr LPARAM kShiftBit = 0x08000000;

// A text's ink width in the font selected into dc: its advance less the first glyph's left and
// the last glyph's right bearing (native_services.cpp).
int InkWidthIn(HDC dc, const std::wstring& text);

// A decoded image resource: a 32-bit premultiplied top-down DIB.
struct Picture {
  HBITMAP bitmap = nullptr;
  int width = 0, height = 0;
};

}  // namespace orv::ui::native

struct orv::ui::native::Window {
  HWND hwnd = nullptr;
  Shape shape;
  void* tag = nullptr;
  Window* parent = nullptr;
  Window* owner = nullptr;
  View view;            // as last applied
  bool placed = false;  // a top-level dialog centred once
  bool modal = false;   // its owner is disabled while it is up
  HFONT font = nullptr;   // the font it draws with (owned by the Native's cache)
  Picture image;        // the image resource it shows
  bool squeezed = false;  // a label drawn one pixel tighter a character (see UpdateControl)
  int image_id = 0;
  // Grids: the scrolled-away part and the in-place editor.
  int top_row = 0;      // first scrollable row shown
  int left_px = 0;      // scrollable columns scrolled by this many pixels
  HWND editor = nullptr;
  HWND tooltips = nullptr;  // a dialog's tooltip window, made with its first tooltip
  int editor_row = -1, editor_col = -1;
  // List views: the text handed out by LVN_GETDISPINFO last.
  std::wstring cell_text;
};

namespace orv::ui::native {

class NativeImpl : public Native {
 public:
  explicit NativeImpl(Events* events);
  ~NativeImpl() override;

  Window* Create(const Shape& shape, Window* parent, Window* owner, void* tag) override;
  Window* Adopt(void* hwnd) override;
  void* HandleOf(Window* w) const override { return w ? w->hwnd : nullptr; }
  void Update(Window* w, const View& view) override;
  void Destroy(Window* w) override;
  void SetModal(Window* dialog, bool modal) override;
  void Repaint(Window* w) override;
  void Arrange(Window* dialog) override;
  Units UnitsFor(int points, const std::wstring& face) override;
  int TextWidth(const std::wstring& text, int points, const std::wstring& face) override;
  void Focus(Window* w) override;
  void Click(Window* w) override;
  void Type(Window* w, const std::wstring& text) override;
  void Choose(Window* w, int index) override;
  void Key(Window* w, native::Key key, bool shift) override;
  void Close(Window* w) override;
  int ShowBox(Window* owner, const std::wstring& text, const std::wstring& caption,
                 unsigned type, int answer, bool* pressed,
                 const std::function<void()>& idle) override;
  bool FileDialog(Window* owner, const FileRequest& request, std::wstring* path) override;
  std::string Screenshot(Window* w) override;
  std::string ScreenshotOfHandle(void* handle) override;
  Metrics FontMetrics(Window* w) override;
  int InkWidth(Window* w, const std::wstring& text) override;
  int WrappedHeight(Window* w, const std::wstring& text, int width) override;
  int LabelRoom(Window* w) override;
  int HeaderInkWidth(Window* w, const std::wstring& text) override;
  int ClientWidth(Window* w) override;
  void Post() override;
  void Call(const std::function<void()>& f) override;
  bool Pump() override;
  void Wait(int ms) override;
  bool OnGuiThread() const override { return std::this_thread::get_id() == gui_thread_; }

  // The process's Native while one lives (the window procedures reach it here), else nullptr.
  static NativeImpl* Instance();
  // Window procedures' shared parts (native_windows.cpp).
  Window* Find(HWND hwnd) const;
  Events* events() const { return events_; }
  bool syncing() const { return syncing_ > 0; }
  LRESULT DialogProc(Window* w, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT ControlProc(Window* w, UINT msg, WPARAM wp, LPARAM lp);
  // The font of a dialog template or of a font the dialog code set (cached, never freed).
  HFONT FontFor(int points, const std::wstring& face);
  HFONT FontOfHeight(const std::wstring& face, int height, int weight);
  // Decodes PNG bytes (WIC); an empty Picture when they do not decode (native_services.cpp).
  Picture DecodePng(const std::string& png);

  // The grid (native_grid.cpp).
  static void RegisterGridClass();
  void UpdateGrid(Window* w, const View& old_view);
  LRESULT GridProc(Window* w, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT GridEditorProc(Window* grid, HWND editor, UINT msg, WPARAM wp, LPARAM lp);
  void PaintGrid(Window* w, HDC dc);

  // Guards against our own changes being reported as the operator's.
  struct Syncing {
    explicit Syncing(NativeImpl* n) : n_(n) { ++n_->syncing_; }
    ~Syncing() { --n_->syncing_; }
    NativeImpl* n_;
  };

 private:
  void UpdateControl(Window* w, const View& old_view);
  void UpdateList(Window* w, const View& old_view);
  void PlaceTopLevel(Window* w);
  void ApplyFocus(Window* w);
  void UpdateTooltip(Window* w, const View& old_view);

  Events* events_;
  std::thread::id gui_thread_;
  HWND post_window_ = nullptr;  // message-only window: Post and Call arrive here
  std::atomic<bool> post_pending_{false};
  std::unordered_map<HWND, Window*> windows_;
  std::vector<std::unique_ptr<Window>> adopted_;  // the application's windows
  Window* focus_ = nullptr;  // the window the model's focus is on
  int syncing_ = 0;
  std::mutex fonts_mu_;
  std::map<std::pair<int, std::wstring>, HFONT> fonts_;  // by points and face
  std::map<std::tuple<std::wstring, int, int>, HFONT> sized_fonts_;
  std::map<std::pair<int, std::wstring>, Units> units_;
  HDC measure_dc_ = nullptr;  // guarded by fonts_mu_

  friend LRESULT CALLBACK PostWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend class GridWindow;
};

}  // namespace orv::ui::native
