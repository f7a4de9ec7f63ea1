// What the verification dialog and the CCD galvo form share in their form: the texts of the
// controls both carry, the combo entry of a point count, the display of a loaded correction file
// and the scale-line controls shown for the equal-division method. Each form sets its own extra
// texts after SetCalFormTexts. Plain functions; call them on the form's thread.
#pragma once

#include "framework/afx.h"
#include "hostapi/mark_mgr.h"

// Points per side of a combo index (3 for any other index) and the index of n points per side
// (0 for any other n).
int PointsOfIndex(int index);
int IndexOfPoints(int n);

namespace orvcali {

// The form's title ("IDD_DLG_CAL_LSM") and the texts of the controls both forms carry, from the
// host's language table.
void SetCalFormTexts(CWnd* form);

// A literal with one "%s" (literal_format, shown as written without a text for key) filled with
// arg: the literal's text in the operator's language (framework/local_text.h).
CString WithText(const wchar_t* key, const wchar_t* literal_format, const CString& arg);

// Reads the correction file path into card's record through mgr's store (without mgr the record
// stays as it is), makes it card's file and shows it in form: the file name, the combo entry (the
// current one, or 0 outside 1..6) with its stack's order, the equal-division box, the area and
// the scale-line count, which scale_lines takes. Returns the entry.
int ShowCorFileData(CWnd* form, CBaseMarkMgr* mgr, const CString& path, tagLmcPar& card,
                    CComboBox& combo, int& scale_lines);

// text without its key letter: "导入测量值(&I)" gives "导入测量值", "&Import Data" "Import Data"
// (for a button that does nothing in a form, whose key letter would only take room).
CString WithoutKeyLetter(const CString& text);

// Shows or hides the scale-line label, box and buttons of form.
void ShowScaleLineControls(CWnd* form, bool show);

}  // namespace orvcali
