/*
 * Each function changes the caller's calibration record in place: one stores measured points in a
 * stack, one loads a correction file through a read-only store, one runs the engine's preparation
 * on a copy and writes it back.
 */
#include "calibration/fit_steps.h"

#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "calibration/scale_lines.h"
#include "calibration/util.h"
#include "platform/files.h"

namespace orv {

void StoreStack(GalvoCalRecord* rec, int n, double val_size, double field_size,
                std::vector<tagCalPoint> points) {
  const int slot = SlotOfOrder(n);
  tagStack& stack = rec->Stacks[slot];
  // Read from slot 0 even when n selects another slot.
  const int32_t lines = rec->Stacks[0].LineCount;  // the dialog's scale-line count
  rec->caltype = 2;
  rec->order = n;
  rec->ValSize = val_size;
  rec->WorkSize = field_size;
  rec->LineCount = lines;
  stack.order = n;
  stack.grid = 0;
  stack.Points = std::move(points);
  if (slot == 0) {
    stack.LineCount = lines;
    ExtendScaleLines(stack, lines);
  }
}

bool ReadCorrectionFile(const std::wstring& path, GalvoCalRecord* rec, bool own_field_size) {
  if (!orv::Fs().FileExists(path)) return false;
  CIniFile store(path.c_str(), true);
  store.SetReadOnly(true);  // a store read from a file would otherwise rewrite it when it goes
  // Load gives 1 with a [FileEnd] section and 0 without one, so a file lacking that mark is still
  // accepted; only -1, unreadable or empty, fails.
  if (store.Load() < 0) return false;
  if (own_field_size) {
    // A missing key leaves the record's own size, narrowed to float.
    rec->WorkSize = store.GetFloat(L"CalCoefs", L"WorkSize", static_cast<float>(rec->WorkSize));
  }
  ReadCorFile(store, *rec);
  return true;
}

bool PrepareThrough(const std::wstring& path, GalvoCalRecord* rec) {
  tagLmcPar card;
  card.nUseCorFile = 1;
  card.strCorFile = path.c_str();
  // The copy goes back even when preparation fails, so false does not mean rec is unchanged.
  card.CalPar = *rec;
  const bool ok = CUtil::InitCalPara(card);
  *rec = card.CalPar;
  return ok;
}

}  // namespace orv
