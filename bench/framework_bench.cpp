// The point table filled as the verification dialog fills it for a 65 x 65 stack: 4,225 rows of
// five formatted numbers, sized to their contents and repainted; in the headless model and, when
// the Qt front end is built, through the Qt renderer (QT_QPA_PLATFORM=offscreen).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "framework/afx.h"

#ifdef ORV_BENCH_QT
#include <QApplication>
#include <QWidget>

#include "framework/qt/qt_front_end.h"
#endif

namespace {

// Times refilling a table with kPoints rows of five texts and reports the rate as points per
// second. The grid benchmarks call SetHeader once before timing and FillGrid in every iteration;
// the list benchmark does its own fill with the same number of rows and columns. The Qt variant
// also flushes and repaints within each iteration, so its figure includes drawing.
constexpr int kPoints = 65 * 65;

// Expects SetHeader to have run, since it writes columns 0 to 4 and clears only the rows that are
// not fixed. Clearing first makes every call insert kPoints rows afresh instead of adding to the
// previous pass.
void FillGrid(CGridCtrl& grid) {
  grid.SetEditable(TRUE);
  grid.SetRowCount(kPoints + 1);
  grid.DeleteNonFixedRows();
  CString text;
  for (int k = 1; k <= kPoints; ++k) {
    text.Format(L"%d", k);
    int row = grid.InsertRow(text);
    // The remainder and the integer division must come before the scaling: they give column and
    // row in the 65 x 65 field. k = 1 gives (-60, 60), k = 65 gives (60, 60), and k = 66 starts
    // the next row at (-60, 58.125).
    double x = -60.0 + (k - 1) % 65 * 1.875, y = 60.0 - (k - 1) / 65 * 1.875;
    double values[4] = {x, y, x + 0.0123, y - 0.0456};
    for (int c = 0; c < 4; ++c) {
      text.Format(L"%3.05f", values[c]);
      grid.SetItemText(row, c + 1, text);
    }
  }
  grid.AutoSize();
  grid.Invalidate();
}

void SetHeader(CGridCtrl& grid) {
  grid.SetEditable(TRUE);
  grid.SetRowCount(1);
  grid.SetFixedRowCount(1);
  grid.SetColumnCount(5);
  grid.SetFixedColumnCount(1);
  const wchar_t* heads[5] = {L"序号", L"X理论", L"Y理论", L"X实际", L"Y实际"};
  for (int c = 0; c < 5; ++c) grid.SetItemText(0, c, heads[c]);
}

void BM_FillGridHeadless(benchmark::State& state) {
  CGridCtrl grid;
  SetHeader(grid);
  for (auto _ : state) {
    FillGrid(grid);
    benchmark::DoNotOptimize(grid.GetRowCount());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FillGridHeadless)->Unit(benchmark::kMillisecond);

void BM_FillListHeadless(benchmark::State& state) {
  CListCtrl list;
  // No dialog creates this list, so it is given a window state of its own.
  list.Attach(std::make_shared<orv::ui::WindowState>(), true);
  for (int c = 0; c < 5; ++c) list.InsertColumn(c, L"h", LVCFMT_LEFT, 88);
  CString text;
  for (auto _ : state) {
    list.DeleteAllItems();
    for (int k = 0; k < kPoints; ++k) {
      text.Format(L"%d", k + 1);
      list.InsertItem(k, text);
      for (int c = 1; c < 5; ++c) {
        text.Format(L"%3.05f", k * 0.001 * c);
        list.SetItemText(k, c, text);
      }
    }
    benchmark::DoNotOptimize(list.GetItemCount());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_FillListHeadless)->Unit(benchmark::kMillisecond);

#ifdef ORV_BENCH_QT
void BM_FillGridQt(benchmark::State& state) {
  // Must precede the QApplication, which picks its platform when constructed. The final 0 keeps a
  // value already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // QApplication holds on to argc and argv, so they are static; the application is too, because
  // the library may call this function several times and a process can have just one.
  static int argc = 1;
  static char name[] = "framework_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  auto resources = std::make_shared<orv::ui::MemoryResources>("bench");
  resources->AddDialog(102,
                       "DIALOG 102 \"振镜检定\" 438 371\nFONT 9 \"MS Shell Dlg\"\n"
                       "STYLE modal caption sysmenu\n"
                       "CONTROL grid 1004 \"\" 9 56 238 308 class=\"MFCGridCtrl\"\n");
  orv::ui::ResourceChain::Instance().Register(resources);
  orv::ui::QtFrontEnd qt;
  orv::ui::ScopedFrontEnd use(&qt);
  {
    CDialogEx dlg(102);
    dlg.Create(102);
    CGridCtrl& grid = *static_cast<CGridCtrl*>(dlg.GetDlgItem(1004));
    SetHeader(grid);
    qt.Flush();
    QWidget* view = qt.WidgetOf(grid.m_hWnd);
    for (auto _ : state) {
      FillGrid(grid);
      qt.Flush();
      // repaint() draws at once, whereas update() would only queue the painting outside the
      // measured work.
      view->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    dlg.DestroyWindow();
  }
  orv::ui::ResourceChain::Instance().Unregister(resources.get());
}
BENCHMARK(BM_FillGridQt)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
