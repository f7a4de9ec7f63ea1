// The Win32 front end's framework side: the native window of every framework window, kept in
// step with the model on the GUI thread; the native input turned into operator input; the
// thread waits, message boxes, file dialogs and the screenshot and text-fit hooks. Nothing here
// sees <windows.h>: the native part is behind native.h.
#include "framework/win32/win32_front_end.h"

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>

#include "framework/change_batch.h"
#include "framework/headless.h"
#include "framework/message_queue.h"
#include "framework/resources.h"
#include "framework/text_room.h"
#include "framework/win32/native.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "platform/write_rule.h"

namespace orv::ui {

// The framework's constants are the system's numbers; native.h hands them over as they are.
static_assert(MB_YESNO == 0x4 && MB_ICONSTOP == 0x10 && MB_ICONQUESTION == 0x20 &&
              IDOK == 1 && IDCANCEL == 2 && IDYES == 6 && IDNO == 7 && OFN_OVERWRITEPROMPT == 0x2,
              "message-box and file-dialog values are the system's");

namespace {

native::Shape ShapeOf(const WindowState& s) {
  native::Shape shape;
  shape.kind = s.kind;
  shape.id = s.id;
  if (s.kind == WindowKind::kDialog) {
    shape.top_level = s.parent == nullptr;
    if (const DialogTemplate* t = s.dialog_template) {
      shape.caption = t->caption_bar;
      shape.sysmenu = t->sysmenu;
      shape.resizable = t->resizable;
      shape.sysmodal = t->sysmodal;
      shape.border = t->border;
      shape.font_points = t->font_points;
      shape.font_face = t->font_face;
    }
    return shape;
  }
  const ControlTemplate& c = s.style;
  shape.tabstop = c.TakesTabStop();
  shape.right = c.right;
  shape.center = c.center;
  shape.readonly = c.readonly;
  shape.multiline = c.multiline;
  shape.number = c.number;
  shape.notify = c.notify;
  shape.sunken = c.sunken;
  shape.blackframe = c.blackframe;
  shape.singlesel = c.singlesel;
  return shape;
}

// Key codes the native half reports, as the framework's.
UINT VirtualKey(native::Key key) {
  return key == native::Key::kEnter ? VK_RETURN : key == native::Key::kEscape ? VK_ESCAPE : VK_TAB;
}

}  // namespace

class Win32FrontEnd::Impl : public native::Events {
 public:
  struct Record {
    std::shared_ptr<WindowState> state;
    native::Window* window = nullptr;
    uint64_t drawn = ~0ull;
    int image = 0;  // the image id whose PNG the native window has
  };

  explicit Impl(HeadlessOperator* script) : script_(script), native_(native::Native::Make(this)) {}
  ~Impl() override {
    records_.clear();
    native_.reset();
  }

  // ---- building (GUI thread) ----

  void Build(WindowState* s, native::Window* parent) {
    if (records_.count(s)) return;
    Record rec;
    rec.state = s->shared_from_this();
    native::Window* owner = parent ? nullptr : OwnerOf(s);
    rec.window = native_->Create(ShapeOf(*s), parent, owner, s);
    if (!rec.window) return;
    records_[s] = rec;
    if (s->kind == WindowKind::kDialog) {
      for (auto& c : s->children) Build(c.get(), rec.window);
      native_->Arrange(rec.window);
    }
    // A modal dialog keeps the operator out of the window it belongs to, as the system does.
    if (s->kind == WindowKind::kDialog && !parent && s->queue && s->queue->ActiveModal() == s)
      native_->SetModal(rec.window, true);
    Sync(records_[s]);
  }

  // The window a top-level dialog belongs to: the modal dialog below it on its thread, else the
  // main window (nullptr when none was given).
  native::Window* OwnerOf(WindowState* s) const {
    if (s->queue) {
      const std::vector<WindowState*> modal = s->queue->ModalDialogs();
      for (size_t i = 1; i < modal.size(); ++i) {
        if (modal[i] != s) continue;
        auto it = records_.find(modal[i - 1]);
        if (it != records_.end()) return it->second.window;
      }
    }
    return main_window_;
  }

  void BuildTree(WindowState* s) {
    if (!IsLiveWindow(s) || records_.count(s)) return;
    native::Window* parent = nullptr;
    if (s->parent) {
      auto it = records_.find(s->parent);
      if (it == records_.end()) return;  // built with its parent
      parent = it->second.window;
    }
    Build(s, parent);
  }

  void Destroy(WindowState* s) {
    auto it = records_.find(s);
    if (it == records_.end()) return;
    native::Window* w = it->second.window;
    records_.erase(it);
    native_->Destroy(w);
  }

  // ---- model to native ----

  void Sync(Record& rec) {
    WindowState* s = rec.state.get();
    const uint64_t version = s->version.load();
    native::View v;
    bool destroyed;
    {
      std::lock_guard<std::mutex> lock(s->mu);
      destroyed = s->destroyed;
      v.text = s->text;
      v.tooltip = s->tooltip;
      v.enabled = s->enabled;
      v.visible = s->visible;
      v.x = s->rect.left;
      v.y = s->rect.top;
      v.width = s->rect.Width();
      v.height = s->rect.Height();
      v.check = s->check;
      v.default_button = s->default_button;
      v.image = s->image;
      if (s->kind == WindowKind::kCombo) {
        v.items = s->items;
        v.cur_sel = s->cur_sel;
      }
      if (s->has_surface && s->surface.width > 0 && s->surface.height > 0) {
        v.surface_width = s->surface.width;
        v.surface_height = s->surface.height;
        v.surface = s->surface.pixels;
      }
      if (s->font.height > 0) {
        v.font_face = s->font.face;
        v.font_height = s->font.height;
        v.font_weight = s->font.weight;
      }
      if (s->list) {
        for (const ListColumn& c : s->list->columns) v.columns.push_back({c.heading, c.width});
        v.list_rows = static_cast<int>(s->list->rows.size());
        v.list_selected = s->list->selected;
        v.list_back = s->list->back;
        v.list_text_back = s->list->text_back;
        v.list_text = s->list->text_color;
      }
      if (s->grid) {
        const GridData& g = *s->grid;
        v.grid_rows = static_cast<int>(g.rows.size());
        v.grid_cols = g.cols;
        v.fixed_rows = g.fixed_rows;
        v.fixed_cols = g.fixed_cols;
        v.col_widths = g.col_widths;
        v.row_height = g.row_heights.empty() ? 0 : g.row_heights.back();
        v.normal_back = g.normal_back;
        v.fixed_back = g.fixed_back;
        v.cur_row = g.cur_row;
        v.cur_col = g.cur_col;
        v.editing = g.editing;
        v.edit_row = g.edit_row;
        v.edit_col = g.edit_col;
        v.edit_text = g.edit_text;
        v.ensure_row = g.ensure_row;
        v.ensure_col = g.ensure_col;
      }
    }
    if (destroyed) return;
    if (s->kind == WindowKind::kCombo) {
      // The template's rectangle is the opened list; the closed box is one line of the font.
      v.height = std::max(v.height, (14 * s->unit_y + 4) / 8);
    }
    // The image's PNG goes over once, when the image changes.
    if (v.image && v.image != rec.image) v.image_png = ResourceChain::Instance().FindImage(v.image);
    v.focus = s->queue && s->queue->Focus() == s && s->kind != WindowKind::kDialog;
    native_->Update(rec.window, v);
    if (rec.drawn != version) native_->Repaint(rec.window);
    rec.drawn = version;
    rec.image = v.image;
  }

  void QueueFlush() { native_->Post(); }

  void MarkDirty(WindowState* s) {
    if (batch_.Changed(s)) QueueFlush();
  }

  // GUI thread: builds, changes and removals collected from every thread.
  void FlushNow() {
    batch_.Drain([this](WindowState* s) { BuildTree(s); },
                 [this](WindowState* s) {
                   auto it = records_.find(s);
                   if (it != records_.end()) Sync(it->second);
                 },
                 [this](WindowState* s) { Destroy(s); });
  }

  // GUI thread: the native window of s, drawn up to date, for scripted input.
  native::Window* ForInput(WindowState* s) {
    FlushNow();
    auto it = records_.find(s);
    return it == records_.end() ? nullptr : it->second.window;
  }

  native::Window* WindowOf(WindowState* s) const {
    auto it = records_.find(s);
    return it == records_.end() ? nullptr : it->second.window;
  }

  // The window a message box or file dialog of owner belongs to: the owner's top-level window,
  // else the main window.
  native::Window* OwnerWindow(HWND owner) const {
    if (owner) {
      if (native::Window* w = WindowOf(owner->TopLevel())) return w;
    }
    return main_window_;
  }

  // ---- native to model (Events, GUI thread) ----

  WindowState* Live(void* tag) const {
    auto* s = static_cast<WindowState*>(tag);
    return records_.count(s) && IsLiveWindow(s) ? s : nullptr;
  }

  void Pressing(void* tag, bool down) override { pressing_ = down ? tag : nullptr; }

  void Clicked(void* tag) override {
    WindowState* s = Live(tag);
    if (!s) return;
    if (s->kind == WindowKind::kButton || s->kind == WindowKind::kCheckBox ||
        s->kind == WindowKind::kRadio) {
      OperatorClickWithFocus(s);
      MarkDirty(s);  // the check mark follows the model, not the control
    } else {
      OperatorClick(s);
    }
  }

  // The focus moved to a control. A button's own press does not move the model's focus: the
  // click does (OperatorClickWithFocus), so that a message box raised by the focus change can
  // eat the click.
  void FocusIn(void* tag) override {
    if (tag == pressing_) return;
    WindowState* s = Live(tag);
    if (!s || s->kind == WindowKind::kDialog) return;
    if (s->queue && s->queue->Focus() != s) OperatorSetFocus(s);
  }

  void TextEdited(void* tag, const std::wstring& text) override {
    if (WindowState* s = Live(tag)) OperatorType(s, text);
  }

  void Selected(void* tag, int index) override {
    if (WindowState* s = Live(tag)) OperatorSelect(s, index);
  }

  void KeyDown(void* tag, native::Key key, bool shift) override {
    if (WindowState* s = Live(tag)) OperatorKey(s, VirtualKey(key), shift);
  }

  void CloseBox(void* tag) override {
    if (WindowState* s = Live(tag)) OperatorClose(s);
  }

  void GridCell(void* tag, int row, int col, std::wstring* text, uint32_t* back) override {
    auto* s = static_cast<WindowState*>(tag);
    std::lock_guard<std::mutex> lock(s->mu);
    if (!s->grid) return;
    const GridData& g = *s->grid;
    if (row < 0 || col < 0 || row >= static_cast<int>(g.rows.size()) || col >= g.cols) return;
    const orv::ui::GridCell& cell = g.rows[row][col];
    const bool fixed = row < g.fixed_rows || col < g.fixed_cols;
    *text = cell.text;
    *back = cell.back != CLR_DEFAULT ? cell.back : fixed ? g.fixed_back : g.normal_back;
  }

  // A click on a cell: the focus cell moves there, or to the row's nearest editable cell, so that
  // typing never goes to a cell that cannot take it.
  void GridCellChosen(void* tag, int row, int col) override {
    WindowState* s = Live(tag);
    if (!s) return;
    ChangeState(s, [&](WindowState& w) {
      if (!w.grid) return false;
      int r = row, c = col;
      if (!NearestEditableCell(*w.grid, &r, &c)) return false;
      if (w.grid->cur_row == r && w.grid->cur_col == c) return false;
      w.grid->cur_row = r;
      w.grid->cur_col = c;
      return true;
    });
  }

  // The native editor opens: the grid's edit of that cell begins, with what was typed.
  void GridBeginEdit(void* tag, int row, int col, const std::wstring& text) override {
    WindowState* s = Live(tag);
    if (!s) return;
    ChangeState(s, [&](WindowState& w) {
      if (!w.grid || !w.enabled || !EditableCell(*w.grid, row, col)) return false;
      GridData& g = *w.grid;
      if (g.editing && g.edit_row == row && g.edit_col == col) return false;  // open already
      g.editing = true;
      g.edit_row = g.cur_row = row;
      g.edit_col = g.cur_col = col;
      g.edit_text = text;
      return true;
    });
    FlushNow();
  }

  void GridEditText(void* tag, const std::wstring& text) override {
    WindowState* s = Live(tag);
    if (!s) return;
    ChangeState(s, [&](WindowState& w) {
      if (!w.grid || !w.grid->editing) return false;
      w.grid->edit_text = text;
      return true;
    });
  }

  // A click on another cell closed the editor: the grid ends its edit on its own thread.
  void GridEditorClosed(void* tag) override {
    WindowState* s = Live(tag);
    if (s && s->queue) s->queue->Post(s, kMsgEndEdit, 0, 0);
  }

  std::wstring ListCell(void* tag, int row, int col) override {
    auto* s = static_cast<WindowState*>(tag);
    std::lock_guard<std::mutex> lock(s->mu);
    if (!s->list || row < 0 || row >= static_cast<int>(s->list->rows.size())) return L"";
    const auto& cells = s->list->rows[row];
    return col >= 0 && col < static_cast<int>(cells.size()) ? cells[col] : L"";
  }

  void Posted() override { FlushNow(); }

  HeadlessOperator* script_;
  std::unique_ptr<native::Native> native_;
  native::Window* main_window_ = nullptr;     // GUI thread only
  void* pressing_ = nullptr;                  // GUI thread only
  std::map<WindowState*, Record> records_;    // GUI thread only
  ChangeBatch batch_;
  std::mutex units_mu_;
  std::map<int, std::pair<int, std::wstring>> fonts_by_height_;  // base height: points, face
};

// The text-fit measures of a native control.
class NativeTextRoom : public TextRoom {
 public:
  NativeTextRoom(native::Native& n, native::Window* w, const WindowState& s)
      : n_(n), w_(w), metrics_(n.FontMetrics(w)) {
    std::lock_guard<std::mutex> lock(s.mu);
    width_ = s.rect.Width();
    height_ = s.rect.Height();
    if (s.grid) {
      for (int i = 0; i < s.grid->cols; ++i) {
        const int c = i < static_cast<int>(s.grid->col_widths.size()) ? s.grid->col_widths[i] : 0;
        columns_.push_back(c > 0 ? c : 64);
      }
    }
    if (s.list) {
      for (const ListColumn& c : s.list->columns) columns_.push_back(c.width > 0 ? c.width : 64);
    }
  }
  int InkWidth(const std::wstring& text) override { return n_.InkWidth(w_, text); }
  int WrappedHeight(const std::wstring& text, int width) override {
    return n_.WrappedHeight(w_, text, width);
  }
  int Ascent() override { return metrics_.ascent; }
  int Height() override { return metrics_.height; }
  int LineSpacing() override { return metrics_.line_spacing; }
  int AverageWidth() override { return metrics_.average_width; }
  int Width() override { return width_; }
  int RoomHeight() override { return height_; }
  int LabelRoom() override { return n_.LabelRoom(w_); }
  int HeadingInkWidth(const std::wstring& text) override { return n_.HeaderInkWidth(w_, text); }
  int HeadingMargin() override { return 12; }  // the header's text inset on both sides
  int ColumnCount() override { return static_cast<int>(columns_.size()); }
  int ColumnWidth(int column) override { return columns_[static_cast<size_t>(column)]; }
  int ViewWidth() override { return n_.ClientWidth(w_); }

 private:
  native::Native& n_;
  native::Window* w_;
  native::Metrics metrics_;
  int width_ = 0, height_ = 0;
  std::vector<int> columns_;
};

Win32FrontEnd::Win32FrontEnd(HeadlessOperator* script) : impl_(std::make_unique<Impl>(script)) {}

Win32FrontEnd::~Win32FrontEnd() = default;

void Win32FrontEnd::SetMainWindow(void* hwnd) {
  impl_->main_window_ = impl_->native_->Adopt(hwnd);
}

void Win32FrontEnd::Flush() {
  impl_->native_->Call([this] { impl_->FlushNow(); });
}

void* Win32FrontEnd::NativeWindowOf(HWND hwnd) const {
  return impl_->native_->HandleOf(impl_->WindowOf(hwnd));
}

void Win32FrontEnd::WaitForWork(ThreadQueue& queue, int64_t deadline_ms) {
  if (!impl_->native_->OnGuiThread()) {
    queue.WaitForWork(deadline_ms);
    return;
  }
  // The system's messages first, then a short wait on the queue, so both stay responsive.
  impl_->native_->Pump();
  if (queue.HasWork()) return;
  queue.WaitForWork(std::min<int64_t>(deadline_ms, ProcessClock().NowMs() + 10));
}

bool Win32FrontEnd::IdleStep(ThreadQueue& queue) {
  if (!impl_->script_) return false;
  if (impl_->native_->OnGuiThread()) {
    // Idle means the system's messages too: what a control sent in reply to the last step
    // belongs to that step, before the operator acts again.
    if (impl_->native_->Pump() || queue.HasWork()) return true;
  }
  return impl_->script_->IdleStep(queue);
}

BaseUnits Win32FrontEnd::UnitsForFont(int points, const std::wstring& face) {
  const native::Units u = impl_->native_->UnitsFor(points, face);
  std::lock_guard<std::mutex> lock(impl_->units_mu_);
  impl_->fonts_by_height_.emplace(u.y, std::make_pair(points, face));
  return BaseUnits{u.x, u.y};
}

int Win32FrontEnd::TextWidth(const std::wstring& text, const BaseUnits& units) {
  std::pair<int, std::wstring> font;
  {
    std::lock_guard<std::mutex> lock(impl_->units_mu_);
    auto it = impl_->fonts_by_height_.find(units.y);
    if (it == impl_->fonts_by_height_.end()) return FrontEnd::TextWidth(text, units);
    font = it->second;
  }
  return impl_->native_->TextWidth(text, font.first, font.second);
}

void Win32FrontEnd::WindowCreated(WindowState* w) {
  (void)w;
}

void Win32FrontEnd::WindowShown(WindowState* dialog) {
  if (impl_->native_->OnGuiThread()) {
    impl_->FlushNow();
    impl_->BuildTree(dialog);
  } else if (impl_->batch_.Build(dialog)) {
    impl_->QueueFlush();
  }
}

void Win32FrontEnd::WindowDestroyed(WindowState* w) {
  if (impl_->native_->OnGuiThread())
    impl_->Destroy(w);
  else if (impl_->batch_.Destroy(w))
    impl_->QueueFlush();
}

void Win32FrontEnd::WindowChanged(WindowState* w) {
  impl_->MarkDirty(w);
}

// Scripted input goes through the native windows, as an operator's does.

void Win32FrontEnd::InputFocus(WindowState* control) {
  impl_->native_->Call([&] {
    if (native::Window* w = impl_->ForInput(control))
      impl_->native_->Focus(w);
    else
      FrontEnd::InputFocus(control);
  });
}

void Win32FrontEnd::InputClick(WindowState* control) {
  impl_->native_->Call([&] {
    native::Window* w = impl_->ForInput(control);
    const bool button = control->kind == WindowKind::kButton ||
                        control->kind == WindowKind::kCheckBox ||
                        control->kind == WindowKind::kRadio;
    if (w && button)
      impl_->native_->Click(w);
    else
      FrontEnd::InputClick(control);
  });
}

void Win32FrontEnd::InputType(WindowState* edit, const std::wstring& text) {
  impl_->native_->Call([&] {
    native::Window* w = impl_->ForInput(edit);
    if (w && edit->kind == WindowKind::kEdit)
      impl_->native_->Type(w, text);
    else
      FrontEnd::InputType(edit, text);
  });
}

void Win32FrontEnd::InputSelect(WindowState* combo, int index) {
  impl_->native_->Call([&] {
    native::Window* w = impl_->ForInput(combo);
    if (w && combo->kind == WindowKind::kCombo)
      impl_->native_->Choose(w, index);
    else
      FrontEnd::InputSelect(combo, index);
  });
}

void Win32FrontEnd::InputKey(WindowState* target, UINT virtual_key, bool shift) {
  const bool known = virtual_key == VK_RETURN || virtual_key == VK_ESCAPE || virtual_key == VK_TAB;
  impl_->native_->Call([&] {
    native::Window* w = impl_->ForInput(target);
    if (!w || !known) {
      FrontEnd::InputKey(target, virtual_key, shift);
      return;
    }
    const native::Key key = virtual_key == VK_RETURN   ? native::Key::kEnter
                            : virtual_key == VK_ESCAPE ? native::Key::kEscape
                                                       : native::Key::kTab;
    impl_->native_->Key(w, key, shift);
  });
}

void Win32FrontEnd::InputNextControl(WindowState* dialog) {
  impl_->native_->Call([&] {
    native::Window* w = impl_->ForInput(dialog);
    if (!w) {
      FrontEnd::InputNextControl(dialog);
      return;
    }
    WindowState* focus = dialog->queue ? dialog->queue->Focus() : nullptr;
    native::Window* f = focus ? impl_->ForInput(focus) : nullptr;
    if (f)
      impl_->native_->Key(f, native::Key::kTab, false);
    else
      FrontEnd::InputNextControl(dialog);
  });
}

void Win32FrontEnd::InputClose(WindowState* dialog) {
  impl_->native_->Call([&] {
    if (native::Window* w = impl_->ForInput(dialog))
      impl_->native_->Close(w);
    else
      FrontEnd::InputClose(dialog);
  });
}

bool Win32FrontEnd::InputEditCell(WindowState* grid, int row, int column, const std::wstring& text,
                                  bool press_enter) {
  bool ok = false;
  impl_->native_->Call([&] {
    native::Window* w = impl_->ForInput(grid);
    if (!w) {
      ok = FrontEnd::InputEditCell(grid, row, column, text, press_enter);
      return;
    }
    impl_->native_->Focus(w);
    {
      std::lock_guard<std::mutex> lock(grid->mu);
      if (!grid->grid || !EditableCell(*grid->grid, row, column)) return;
    }
    // What a double click on the cell does: its editor opens with the cell's text.
    std::wstring cell;
    uint32_t back = 0;
    impl_->GridCell(grid, row, column, &cell, &back);
    impl_->GridBeginEdit(grid, row, column, cell);
    impl_->FlushNow();
    impl_->native_->Type(w, text);
    if (press_enter) impl_->native_->Key(w, native::Key::kEnter, false);
    ok = true;
  });
  return ok;
}

int Win32FrontEnd::ShowMessageBox(const MessageBoxRequest& request) {
  HeadlessOperator* script = impl_->script_;
  // A box from another thread takes the script's answer as it is: the GUI thread may be the
  // one waiting for that thread.
  if (script && !impl_->native_->OnGuiThread()) return script->ShowMessageBox(request);
  int answer = IDOK;
  impl_->native_->Call([&] {
    impl_->FlushNow();
    const int wanted = script ? script->ShowMessageBox(request) : -1;
    bool pressed = true;
    // While the box is up the GUI thread's own messages and timers keep running, as in the
    // system's message box loop.
    std::shared_ptr<ThreadQueue> queue = ThreadQueue::Current();
    const std::function<void()> idle = [queue] {
      while (queue->PumpOne()) {
      }
    };
    answer = impl_->native_->ShowBox(impl_->OwnerWindow(request.owner), request.text,
                                        request.caption, request.type, wanted, &pressed, idle);
    if (!pressed) {
      script->Fail("message box \"" + ToUtf8(request.text) + "\" has no button for answer " +
                   std::to_string(wanted));
      answer = wanted;
    }
  });
  return answer;
}

bool Win32FrontEnd::ShowFileDialog(const FileDialogRequest& request, std::wstring* path) {
  if (impl_->script_) return impl_->script_->ShowFileDialog(request, path);
  // Opened without a parent, it belongs to the calling thread's innermost modal dialog, as the
  // system's frameworks choose a safe owner; owned by the main window alone it could come up
  // behind the modal dialog that opened it, out of the operator's reach.
  auto owner = request.owner;
  if (!owner) {
    const std::shared_ptr<ThreadQueue> queue = ThreadQueue::Current();
    if (queue) owner = queue->ActiveModal();
  }
  bool chosen = false;
  impl_->native_->Call([&] {
    native::Native::FileRequest r;
    r.open = request.open;
    r.title = request.title;
    r.initial_name = request.initial_name;
    r.initial_folder = request.initial_folder;
    r.default_ext = request.default_ext;
    r.flags = request.flags;
    for (const FileFilter& f : request.filters) r.filters.emplace_back(f.name, f.patterns);
    chosen = impl_->native_->FileDialog(impl_->OwnerWindow(owner), r, path);
  });
  return chosen;
}

bool Win32FrontEnd::SaveNativeScreenshot(void* hwnd, const std::wstring& path) {
  std::string png;
  impl_->native_->Call([&] {
    impl_->FlushNow();
    png = impl_->native_->ScreenshotOfHandle(hwnd);
  });
  if (png.empty()) return false;
  std::string error;
  return WriteOwnFile(path, png, kPictureFile, &error);
}

bool Win32FrontEnd::SaveScreenshot(WindowState* dialog, const std::wstring& path) {
  std::string png;
  impl_->native_->Call([&] {
    impl_->FlushNow();
    if (native::Window* w = impl_->WindowOf(dialog)) png = impl_->native_->Screenshot(w);
  });
  if (png.empty()) return false;
  std::string error;
  return WriteOwnFile(path, png, kPictureFile, &error);
}

std::vector<std::string> Win32FrontEnd::TextsThatDoNotFit(WindowState* dialog) {
  std::vector<std::string> misfits;
  impl_->native_->Call([&] {
    impl_->FlushNow();
    std::function<void(WindowState*)> visit = [&](WindowState* window) {
      for (const auto& child : window->children) {
        if (native::Window* w = impl_->WindowOf(child.get())) {
          NativeTextRoom room(*impl_->native_, w, *child);
          const std::string misfit = TextMisfit(*child, room);
          if (!misfit.empty()) misfits.push_back(misfit);
        }
        if (child->kind == WindowKind::kDialog) visit(child.get());
      }
    };
    if (dialog) visit(dialog);
  });
  return misfits;
}

}  // namespace orv::ui
