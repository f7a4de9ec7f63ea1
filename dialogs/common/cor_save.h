// The correction-file steps that the verification dialog and the CCD galvo form share: the
// save-file dialog for a correction file, the check of the file's folder, the fit through a
// temporary CCalAlg, the write, the reload of the host's live card record and the configuration
// key that names the file. Each dialog keeps its own checks and messages around them.
// Plain functions; call them on the dialog's thread.
#pragma once

#include <functional>
#include <vector>

#include "calibration/fit_road.h"
#include "framework/afx.h"
#include "hostapi/mark_mgr.h"
#include "record/galvo_cal_record.h"

namespace orvcali {

// The save-file dialog "设置要保存的文件名" for "*.cor" (overwrite prompt, read-only box hidden);
// ".cor" is appended to a name without extension. It opens in the folder of current (the
// dialog's correction file) when that folder exists. False when cancelled or nothing was chosen.
bool ChooseCorFile(CString& path, const CString& current = CString());

// The save-file dialog, then, when the chosen file exists and is not empty, the question
// "文件已存在，是否使用现有文件?" (owned by owner). False when cancelled or answered No.
bool ChooseNewOrExistingCorFile(CWnd* owner, CString& path, const CString& current = CString());

// The folder of path when that folder exists (a file dialog opens there); empty otherwise.
CString FolderOf(const CString& path);

// Prepares stack i of rec for a fit: its order (points per side of slot i) and equal-division
// flag, the record's line count, and for the equal-division method the record's scale-line
// vectors (an even or too small line count is refused with "IDC_RATIO_NUM_REQUIREMENT").
void PrepareStackForFit(GalvoCalRecord& rec, int stack, int grid_method, int scale_lines);

// The points of a table's rows first_row to end_row - 1 as the save reads them: columns 1 to 4
// are nominal X, nominal Y, measured X, measured Y (a text that is no number reads as 0).
// cell(row, column) gives a cell's text.
std::vector<tagCalPoint> TablePoints(int first_row, int end_row,
                                     const std::function<CString(int row, int column)>& cell);

// The check of the typed points of rec's stack i before a fit: false, with
// "数据无效，请检查并更正!" shown, for fewer than 9 points or a first measured x of 0. Otherwise
// rec's work size becomes field_size and stack 0 takes the equal-division flag and scale-line
// count, its points extended by the scale lines.
bool AcceptTypedStack(GalvoCalRecord& rec, int i, double field_size, int grid_method,
                      int scale_lines);

// The folder of path when path names one (a separator after its first character) that does not
// exist; empty otherwise, also for a path without any separator.
CString MissingFolderOf(const CString& path);

// Fits card.CalPar through a temporary CCalAlg and writes the fitted record to path through
// the manager's store of that file (the one fit road, calibration/fit_road). Only when the file
// was written: card.CalPar becomes the fitted record and the manager's card of the same name (or
// its first) reloads its own correction file when it uses one. A refused fit writes nothing.
// noise_mm: the measuring noise per axis of the points, when known (FitOptions::noise_mm).
orv::FitOutcome FitAndWriteCorFile(CBaseMarkMgr* mgr, const CString& path, tagLmcPar& card,
                              double noise_mm = 0.0);

// The manager's card of card's name (or its first) reloads its own correction file when it uses
// one, so that the host's live card holds what a dialog has just written (or put back).
void ReloadLiveCard(CBaseMarkMgr* mgr, const tagLmcPar& card);

// Section "default", key "COR_FILENAME" of the host configuration becomes path. False when the
// configuration could not be written, with *why the system's cause ("Permission denied").
bool RecordCorFileName(CBaseMarkMgr* mgr, const CString& path, CString* why);
// RecordCorFileName, and when it fails a message box on parent that says the correction file was
// saved but the configuration does not name it, and why. True when recorded.
bool RecordCorFileNameOrSay(CWnd* parent, CBaseMarkMgr* mgr, const CString& path);

}  // namespace orvcali
