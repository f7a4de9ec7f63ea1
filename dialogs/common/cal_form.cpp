/*
 * Keeps a calibration form's controls in step with a card's record. The combo index doubles as the
 * stack slot, so both conversions go through the record's slot functions, and ShowCorFileData
 * fills the record from the file before it sets the boxes from it. The functions work on the form,
 * card and combo passed in and keep no state of their own.
 */
#include "dialogs/common/cal_form.h"

#include "calibration/cor_file.h"
#include "hostapi/lang.h"
#include "record/galvo_cal_record.h"
#include "resources/resource_ids.h"

int PointsOfIndex(int index) {
  return OrderOfSlot(index);
}

// SlotOfOrder reports an unknown count as negative; here it becomes 0, so a caller cannot tell it
// from the count that really belongs to slot 0.
int IndexOfPoints(int n) {
  const int slot = SlotOfOrder(n);
  return slot < 0 ? 0 : slot;
}

namespace orvcali {

void SetCalFormTexts(CWnd* form) {
  static const struct {
    int id;
    const wchar_t* key;
  } kTexts[] = {
      {IDC_RESET, L"IDC_RESET"},
      {IDC_SAVE, L"IDC_SAVECOEF"},
      {IDC_LOAD_CAL_FILE, L"IDC_LOAD_CAL_FILE"},
      {IDC_SAVE_AS, L"IDC_BTN_SAVEAS_RULER"},
      {IDC_STATIC_ARE, L"IDC_STATIC_ARE"},
      {IDC_CAL_CAL_AREA, L"IDC_CAL_CAL_AREA"},
      {IDC_STATIC_CAL_PN, L"IDC_STATIC_CAL_PN"},
      {IDC_GRID_METHOD, L"IDC_GRID_METHOD"},
      {IDC_MARK_MAX, L"IDC_MARK_MAX"},
      {IDC_MARK_CAL, L"IDC_MARK_CAL"},
      {IDC_MARK_REGRESS, L"IDC_MARK_REGRESS"},
      {IDC_STC_SLINE, L"IDC_STC_SLINE"},
      {IDC_SET_SCALEX, L"IDC_SET_SCALEX"},
      {IDC_SET_SCALEY, L"IDC_SET_SCALEY"},
      {IDCANCEL, L"IDC_OK"},
      {IDC_BUTTON_STOPMARK, L"IDS_STOP_MARK"},
      {IDC_STA_MCAL, L"IDC_STA_MCAL"},
      {IDC_STA_TAGSIZE, L"IDC_STA_TAGSIZE"},
      {IDC_MARK_MCAL, L"IDC_MARK_MCAL"},
      {IDC_BUTTON_LOAD_DATA, L"IDC_BUTTON_LOAD_DATA"},
      {IDC_LOAD_NEWFILE, L"IDC_BTN_NEW_RULER"},
      {IDC_CALLSM_HELP, L"IDS_MENU_HELP_DOC"},
  };
  CLang* lang = CLang::Instance();
  form->SetWindowText(lang->GetString(L"IDD_DLG_CAL_LSM"));
  for (const auto& t : kTexts) form->SetDlgItemText(t.id, lang->GetString(t.key));
}

CString WithText(const wchar_t* key, const wchar_t* literal_format, const CString& arg) {
  CString text;
  // The text found for key serves as the format, so a translation must keep exactly one %s for
  // arg.
  text.Format(orv::ui::LocalText(key, literal_format).c_str(), arg.GetString());
  return text;
}

int ShowCorFileData(CWnd* form, CBaseMarkMgr* mgr, const CString& path, tagLmcPar& card,
                    CComboBox& combo, int& scale_lines) {
  GalvoCalRecord& rec = card.CalPar;
  if (mgr != nullptr) orv::ReadCorFile(mgr->InstanceOfIni(path, 1, 0), rec);
  form->SetDlgItemText(IDC_CAL_FILE, path);
  card.strCorFile = path;
  // Entry 0 stands in for no selection, so that no stack outside the record is touched.
  int i = combo.GetCurSel();
  if (i < 1 || i > 6) i = 0;
  // The order is set again from the slot, so a different order read from the file does not survive
  // in this stack.
  rec.Stacks[i].order = OrderOfSlot(i);
  combo.SetCurSel(i);
  // The box and the line count come from stack 0 whichever entry is selected, matching
  // AcceptTypedStack, which stores them for stack 0 alone.
  form->CheckDlgButton(IDC_GRID_METHOD, rec.Stacks[0].grid != 0 ? 1 : 0);
  CString text;
  text.Format(L"%3.0f", rec.ValSize);
  form->SetDlgItemText(IDC_CALIB_SIZE, text);
  scale_lines = rec.Stacks[0].LineCount;
  text.Format(L"%d", scale_lines);
  form->SetDlgItemText(IDC_SCALE_LINES, text);
  return i;
}

void ShowScaleLineControls(CWnd* form, bool show) {
  const int command = show ? SW_SHOW : SW_HIDE;
  for (int id : {IDC_STC_SLINE, IDC_SCALE_LINES, IDC_SET_SCALEX, IDC_SET_SCALEY}) {
    form->GetDlgItem(id)->ShowWindow(command);
  }
}

CString WithoutKeyLetter(const CString& text) {
  std::wstring t = text.str();
  // For "保存(&S)", six characters long, positions 2 and 3 hold "(&" and the last holds ")", so the
  // text is cut to "保存". The length test keeps the index from going below 0.
  if (t.size() >= 4 && t[t.size() - 4] == L'(' && t[t.size() - 3] == L'&' && t.back() == L')') {
    t.resize(t.size() - 4);
  } else {
    const size_t amp = t.find(L'&');
    if (amp != std::wstring::npos) t.erase(amp, 1);
  }
  return CString(t.c_str());
}

}  // namespace orvcali
