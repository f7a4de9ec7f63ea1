// CDialog / CDialogEx: a dialog built from its template (found by id through the resource chain),
// modal with its own message loop (DoModal) or a child form placed inside a parent (Create).
// Carries data exchange (UpdateData, DoDataExchange), the default Enter/Escape handling and
// EndDialog. A dialog object belongs to the thread that creates its window; its state methods
// (those of CWnd) may be called from any thread.
#pragma once

#include <atomic>
#include <memory>

#include "framework/controls.h"
#include "framework/dialog_template.h"
#include "framework/framework_api.h"
#include "framework/grid_ctrl.h"
#include "framework/wnd.h"

// Last: the declarations below keep SendMessage and the like as named (system_names_off.h).
#include "framework/system_names_off.h"

class CDataExchange;

class ORV_FRAMEWORK_API CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally: creates it, OnInitDialog, the loop until EndDialog; destroys it.
  // Returns the EndDialog result, or -1 when the template is missing or malformed.
  virtual INT_PTR DoModal();
  // Creates the dialog without a loop of its own: a child form inside parent when the template
  // says "child", else a modeless window. FALSE when the template is missing or malformed.
  BOOL Create(UINT template_id, CWnd* parent = nullptr);

  virtual BOOL OnInitDialog();
  virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded
  virtual void OnCancel();  // EndDialog(IDCANCEL)
  void EndDialog(int result);

  // TRUE: controls into members (with validation); FALSE: members into controls.
  BOOL UpdateData(BOOL save_and_validate = TRUE);
  virtual void DoDataExchange(CDataExchange* dx);

  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void GotoDlgCtrl(CWnd* control);
  void NextDlgCtrl();
  void PrevDlgCtrl();  // Shift+Tab

  UINT TemplateId() const { return template_id_; }
  const orv::ui::DialogTemplate* Template() const { return template_.get(); }
  bool IsModal() const { return modal_; }
  bool IsEnded() const { return ended_; }

  // Enter, Escape and Tab for this dialog's controls; TRUE when the key was handled.
  BOOL IsDialogMessage(MSG* msg);
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  BOOL DestroyWindow();

  DECLARE_MESSAGE_MAP()

 private:
  bool CreateWindowFromTemplate(CWnd* parent, bool modal);
  CWnd* MakeControlFacade(const std::shared_ptr<orv::ui::WindowState>& state);

  UINT template_id_;
  CWnd* parent_;
  std::unique_ptr<orv::ui::DialogTemplate> template_;
  std::vector<std::unique_ptr<CWnd>> control_facades_;
  bool modal_ = false;
  std::atomic<bool> ended_{false};
  std::atomic<int> result_{0};
  UINT def_id_ = IDOK;
};

class ORV_FRAMEWORK_API CDialogEx : public CDialog {
  DECLARE_DYNAMIC(CDialogEx)

 public:
  using CDialog::CDialog;
  void SetBackgroundColor(COLORREF color, BOOL repaint = TRUE);

  DECLARE_MESSAGE_MAP()
};

#include "framework/system_names_on.h"
