// Dialogs from templates: creation, the modal loop, default keys, data exchange.
#include "framework/dialog.h"

#include <cstdio>

#include "framework/data_exchange.h"
#include "framework/front_end_spi.h"
#include "framework/local_text.h"
#include "framework/internal.h"
#include "framework/message_queue.h"
#include "framework/resources.h"

using orv::ui::ControlKind;
using orv::ui::WindowKind;
using orv::ui::WindowState;

namespace {

// A default button becomes a plain button here; that it is the default is kept separately, in
// default_button and def_id_.
WindowKind KindOf(ControlKind k) {
  switch (k) {
    case ControlKind::kStatic:
      return WindowKind::kStatic;
    case ControlKind::kEdit:
      return WindowKind::kEdit;
    case ControlKind::kButton:
    case ControlKind::kDefButton:
      return WindowKind::kButton;
    case ControlKind::kCheckBox:
      return WindowKind::kCheckBox;
    case ControlKind::kRadio:
      return WindowKind::kRadio;
    case ControlKind::kGroupBox:
      return WindowKind::kGroupBox;
    case ControlKind::kCombo:
      return WindowKind::kCombo;
    case ControlKind::kListView:
      return WindowKind::kListView;
    case ControlKind::kGrid:
      return WindowKind::kGrid;
    case ControlKind::kPicture:
      return WindowKind::kPicture;
    case ControlKind::kIcon:
      return WindowKind::kIcon;
    case ControlKind::kBitmap:
      return WindowKind::kBitmap;
  }
  return WindowKind::kStatic;
}

// Takes the window's lock, so the caller must not hold it. A destroyed window counts as disabled.
bool Enabled(WindowState* w) {
  std::lock_guard<std::mutex> lock(w->mu);
  return w->enabled && !w->destroyed;
}

bool Visible(WindowState* w) {
  std::lock_guard<std::mutex> lock(w->mu);
  return w->visible && !w->destroyed;
}

// A grid keeps these keys just while a cell is being edited; otherwise they act on the dialog. A
// multiline edit needs Enter for line breaks.
bool WantsEnterAndEscape(WindowState* w) {
  std::lock_guard<std::mutex> lock(w->mu);
  if (w->kind == WindowKind::kGrid) return w->grid && w->grid->editing;
  return w->kind == WindowKind::kEdit && w->style.multiline;
}

bool WantsTab(WindowState* w) {
  std::lock_guard<std::mutex> lock(w->mu);
  return w->kind == WindowKind::kGrid && w->grid && w->grid->editable && w->enabled;
}

// Controls that take the focus by Tab, in tab order, within a dialog and its child forms.
void TabStops(WindowState* dialog, std::vector<WindowState*>* out) {
  // The order is that of the children. A visible child form adds its own stops at its place in the
  // list, and a hidden one adds none.
  for (auto& c : dialog->children) {
    if (c->kind == WindowKind::kDialog) {
      if (Visible(c.get())) TabStops(c.get(), out);
      continue;
    }
    if (c->style.TakesTabStop() && Enabled(c.get()) && Visible(c.get())) out->push_back(c.get());
  }
}

// The low word carries the id and the high word the notification code. The control may be null,
// when a command has no button behind it.
void SendCommand(WindowState* to, int id, UINT code, WindowState* control) {
  if (!to || !to->queue) return;
  to->queue->Send(to, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code),
                  reinterpret_cast<LPARAM>(control));
}

}  // namespace

CDialog::CDialog(UINT template_id, CWnd* parent) : template_id_(template_id), parent_(parent) {}

CDialog::~CDialog() {
  // The window goes before the facades, because the control states point at them through
  // default_wnd.
  if (Live()) DestroyWindow();
  control_facades_.clear();
}

// The DDX_ functions cast the result of GetDlgItem without a check, so this mapping must agree
// with them: check boxes and radios need a CButton, drop-down lists a CComboBox. The dialog owns
// the facade, and its address stays the same as the vector grows.
CWnd* CDialog::MakeControlFacade(const std::shared_ptr<WindowState>& state) {
  std::unique_ptr<CWnd> facade;
  switch (state->kind) {
    case WindowKind::kEdit:
      facade = std::make_unique<CEdit>();
      break;
    case WindowKind::kButton:
    case WindowKind::kCheckBox:
    case WindowKind::kRadio:
    case WindowKind::kGroupBox:
      facade = std::make_unique<CButton>();
      break;
    case WindowKind::kCombo:
      facade = std::make_unique<CComboBox>();
      break;
    case WindowKind::kListView:
      facade = std::make_unique<CListCtrl>();
      break;
    case WindowKind::kGrid:
      facade = std::make_unique<CGridCtrl>();
      break;
    default:
      facade = std::make_unique<CStatic>();
      break;
  }
  facade->Attach(state, true);
  state->default_wnd = facade.get();
  control_facades_.push_back(std::move(facade));
  return control_facades_.back().get();
}

bool CDialog::CreateWindowFromTemplate(CWnd* parent, bool modal) {
  std::string error;
  // Looked up before anything is torn down, so a missing template leaves an existing window as it
  // was.
  std::optional<orv::ui::DialogTemplate> t =
      orv::ui::ResourceChain::Instance().FindDialog(static_cast<int>(template_id_), &error);
  if (!t) {
    std::fprintf(stderr, "dialog %u not created: %s\n", template_id_, error.c_str());
    return false;
  }
  // The old state points into template_ and the facades, so it is destroyed before either is
  // replaced.
  if (Live()) DestroyWindow();
  control_facades_.clear();
  orv::ui::LocaliseTemplate(&*t);  // the operator's language, when the text source has one
  template_ = std::make_unique<orv::ui::DialogTemplate>(std::move(*t));
  modal_ = modal;
  ended_ = false;
  result_ = 0;
  def_id_ = IDOK;

  orv::ui::FrontEnd& fe = orv::ui::CurrentFrontEnd();
  orv::ui::BaseUnits units = fe.UnitsForFont(template_->font_points, template_->font_face);
  auto state = std::make_shared<WindowState>();
  state->kind = WindowKind::kDialog;
  state->dialog_template = template_.get();
  state->queue = orv::ui::ThreadQueue::Current();
  state->text = template_->caption;
  state->unit_x = units.x;
  state->unit_y = units.y;
  state->visible = false;  // shown once initialised (a child form: when its parent shows it)
  state->font.face = template_->font_face;
  state->rect =
      orv::ui::DialogUnitsToPixels(0, 0, template_->width, template_->height, units.x, units.y);
  // A child template without a live parent window becomes a top-level dialog.
  bool child = template_->child && parent && parent->m_hWnd;
  if (child) {
    state->parent = parent->m_hWnd;
    state->id = 0;
  } else {
    state->id = static_cast<int>(template_id_);
  }

  for (const orv::ui::ControlTemplate& c : template_->controls) {
    auto cs = std::make_shared<WindowState>();
    cs->kind = KindOf(c.kind);
    cs->id = c.id;
    cs->style = c;
    cs->parent = state.get();
    cs->queue = state->queue;
    cs->text = c.text;
    cs->enabled = !c.disabled;
    cs->visible = !c.hidden;
    cs->unit_x = units.x;
    cs->unit_y = units.y;
    cs->rect = orv::ui::DialogUnitsToPixels(c.x, c.y, c.w, c.h, units.x, units.y);
    cs->items = c.items;
    cs->image = c.image;
    cs->default_button = c.kind == ControlKind::kDefButton;
    // The first default button with an id other than IDOK decides; later ones no longer pass this
    // test.
    if (cs->default_button && def_id_ == IDOK) def_id_ = static_cast<UINT>(c.id);
    if (cs->kind == WindowKind::kGrid) cs->grid = std::make_unique<orv::ui::GridData>();
    if (cs->kind == WindowKind::kListView) {
      cs->list = std::make_unique<orv::ui::ListData>();
      cs->list->style = LVS_REPORT | (c.singlesel ? LVS_SINGLESEL : 0);
    }
    state->children.push_back(cs);
    MakeControlFacade(cs);
  }
  // Attached before OnInitDialog, whose UpdateData looks up the controls through this window.
  Attach(state, true);
  state->default_wnd = this;
  if (child) parent->m_hWnd->children.push_back(state);
  fe.WindowCreated(state.get());
  if (modal) state->queue->EnterModal(state.get());

  // The local state pointer keeps the object valid even if the handler destroys the window.
  BOOL focus_first = OnInitDialog();
  if (!Live()) return true;  // OnInitDialog destroyed the dialog
  if (!child) {
    // FALSE from OnInitDialog means that it has placed the focus itself. The stops can be
    // collected while the dialog is still hidden, because TabStops tests the controls' own
    // visibility and not the dialog's.
    if (focus_first) {
      std::vector<WindowState*> stops;
      TabStops(state.get(), &stops);
      if (!stops.empty() && stops[0]->wnd) stops[0]->wnd->SetFocus();
    }
    orv::ui::ChangeState(state.get(), [](WindowState& s) {
      s.visible = true;
      return true;
    });
  }
  fe.WindowShown(state.get());
  return true;
}

// Returns with the window open and runs no loop; the caller's message loop serves it.
BOOL CDialog::Create(UINT template_id, CWnd* parent) {
  template_id_ = template_id;
  parent_ = parent;
  return CreateWindowFromTemplate(parent, false) ? TRUE : FALSE;
}

// Gives -1 when the dialog cannot be created, otherwise the value passed to EndDialog, or 0 if the
// window was destroyed without it.
INT_PTR CDialog::DoModal() {
  if (!CreateWindowFromTemplate(parent_, true)) return -1;
  // Held here so that the state and queue outlive a handler that destroys the dialog during the
  // loop.
  std::shared_ptr<WindowState> state = state_;
  std::shared_ptr<orv::ui::ThreadQueue> queue = state->queue;
  queue->Run([&] { return ended_.load() || !orv::ui::IsLiveWindow(state.get()); });
  queue->LeaveModal(state.get());
  if (orv::ui::IsLiveWindow(state.get())) DestroyWindow();
  return result_;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A refused entry keeps the dialog open, with the focus in the control at fault.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

void CDialog::EndDialog(int result) {
  // Stored before ended_, since the modal loop may stop as soon as it sees that flag.
  result_ = result;
  ended_ = true;
  WindowState* s = Live();
  if (!s) return;
  // The window is hidden, not destroyed: DoModal destroys it after its loop, while a dialog made
  // by Create lives on until DestroyWindow.
  orv::ui::ChangeState(s, [](WindowState& w) {
    w.visible = false;
    return true;
  });
  // Wakes the loop so that it tests ended_ again even when no message arrives.
  if (s->queue) s->queue->Wake();
}

BOOL CDialog::DestroyWindow() {
  WindowState* s = Live();
  if (!s) return FALSE;
  if (s->queue) s->queue->LeaveModal(s);
  orv::ui::DestroyWindowTree(s);
  return TRUE;
}

// The exception thrown by Fail or PrepareCtrl skips the rest of DoDataExchange and becomes FALSE
// here. Other exceptions pass through.
BOOL CDialog::UpdateData(BOOL save_and_validate) {
  CDataExchange dx(this, save_and_validate);
  try {
    DoDataExchange(&dx);
  } catch (const orv::ui::DataExchangeFailed&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange* dx) {
  (void)dx;
}

// Without a window just the id is stored, and creating one resets it to IDOK. Call this from
// OnInitDialog or later.
void CDialog::SetDefID(UINT id) {
  WindowState* s = Live();
  UINT old = def_id_;
  def_id_ = id;
  if (!s) return;
  for (UINT which : {old, id}) {
    if (WindowState* c = s->Child(static_cast<int>(which))) {
      orv::ui::ChangeState(c, [&](WindowState& w) {
        // A control that is no push button can be the target of Enter but is not marked as the
        // default.
        w.default_button = which == id && w.kind == WindowKind::kButton;
        return true;
      });
    }
  }
}

DWORD CDialog::GetDefID() const {
  return def_id_;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) control->SetFocus();
}

void CDialog::NextDlgCtrl() {
  WindowState* s = Live();
  if (!s) return;
  std::vector<WindowState*> stops;
  TabStops(s, &stops);
  if (stops.empty()) return;
  WindowState* focus = s->queue->Focus();
  // With three stops, focus on the last gives (2 + 1) % 3 = 0. If the focus is on none of them,
  // the first one gets it.
  size_t next = 0;
  for (size_t i = 0; i < stops.size(); ++i) {
    if (stops[i] == focus) next = (i + 1) % stops.size();
  }
  if (stops[next]->wnd) stops[next]->wnd->SetFocus();
}

void CDialog::PrevDlgCtrl() {
  WindowState* s = Live();
  if (!s) return;
  std::vector<WindowState*> stops;
  TabStops(s, &stops);
  if (stops.empty()) return;
  WindowState* focus = s->queue->Focus();
  size_t prev = stops.size() - 1;
  for (size_t i = 0; i < stops.size(); ++i) {
    // Adding the size first avoids going below zero in an unsigned index: from 0 of three stops,
    // (0 + 3 - 1) % 3 = 2.
    if (stops[i] == focus) prev = (i + stops.size() - 1) % stops.size();
  }
  if (stops[prev]->wnd) stops[prev]->wnd->SetFocus();
}

// TRUE means that the key has been used up, even when nothing visible happened. Keys for windows
// outside this dialog's tree are left alone.
BOOL CDialog::IsDialogMessage(MSG* msg) {
  WindowState* s = Live();
  if (!s || !msg || msg->message != WM_KEYDOWN) return FALSE;
  if (s->parent) return FALSE;  // a child form: its top-level dialog handles the keys
  WindowState* target = msg->hwnd;
  if (!target || target->TopLevel() != s) return FALSE;
  switch (msg->wParam) {
    case VK_RETURN: {
      if (WantsEnterAndEscape(target)) {
        DispatchMessage(msg);
        return TRUE;
      }
      // Enter presses the focused button rather than the default one. The command goes to the
      // button's own parent, so a child form receives its own clicks.
      if (target->kind == WindowKind::kButton && Enabled(target)) {
        SendCommand(target->parent, target->id, BN_CLICKED, target);
        return TRUE;
      }
      WindowState* def = s->Child(static_cast<int>(def_id_));
      if (def && !Enabled(def)) return TRUE;  // a disabled default button: nothing happens
      // Sent even if no control has this id, so Enter works as OK in a dialog without an OK
      // button.
      SendCommand(s, static_cast<int>(def_id_), BN_CLICKED, def);
      return TRUE;
    }
    case VK_ESCAPE: {
      if (WantsEnterAndEscape(target)) {
        DispatchMessage(msg);
        return TRUE;
      }
      WindowState* cancel = s->Child(IDCANCEL);
      if (cancel && !Enabled(cancel)) return TRUE;  // ignored while the cancel button is disabled
      SendCommand(s, IDCANCEL, BN_CLICKED, cancel);
      return TRUE;
    }
    case VK_TAB:
      // An editable grid moves among its cells and leaves by itself past the last one.
      if (WantsTab(target)) {
        DispatchMessage(msg);
        return TRUE;
      }
      // The Shift state travels in lParam with the key message.
      if (msg->lParam & orv::ui::kKeyShift)
        PrevDlgCtrl();
      else
        NextDlgCtrl();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (msg && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
    return IsDialogMessage(msg);
  }
  return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CLOSE) {
    WindowState* s = Live();
    if (!s) return 0;
    WindowState* cancel = s->Child(IDCANCEL);
    if (cancel && !Enabled(cancel)) return 0;  // the close box is ignored like Escape
    // Closing goes through the cancel command, so a handler for IDCANCEL in a derived class also
    // covers the close box.
    WindowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    return 0;
  }
  return CWnd::DefWindowProc(message, wparam, lparam);
}

// Button clicks, Enter, Escape and the close box all arrive as WM_COMMAND and meet in these two
// handlers.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, &CDialog::OnOK)
ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL repaint) {
  (void)color;
  if (repaint) Invalidate();
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()
