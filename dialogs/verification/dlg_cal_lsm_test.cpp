// The verification dialog's frame, table, save and import, through its handlers as an operator
// uses them (headless).
#include <cmath>
#include <filesystem>

#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "dialogs/common/cor_save.h"
#include "dialogs/verification/test_support.h"
#include "framework/message_queue.h"
#include "framework/window_state.h"
#include "pictures/field_picture.h"
#include "pictures/raster.h"
#include "platform/numconv.h"
#include "platform/paths.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"
#include "resources/resource_ids.h"

namespace {

using orvcali_testing::VerificationBench;

class DlgCalLsmTest : public testing::Test {
 protected:
  // Runs the dialog with the script written so far, then closes it.
  void Run() {
    bench.op.Click(IDCANCEL);
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
  }
  CString Cell(int row, int column) { return dlg->m_Grid.GetItemText(row, column); }
  CString ItemText(int id) {
    CString text;
    dlg->GetDlgItemText(id, text);
    return text;
  }
  bool Enabled(int id) { return dlg->GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  bool Visible(int id) { return dlg->GetDlgItem(id)->IsWindowVisible() != FALSE; }
  // A 3 x 3 (or the index's) table over 80 mm whose measured values are the nominal ones plus
  // a little.
  void FillThreeByThree(int index = 0) {
    bench.op.Select(IDC_CMB_PNTCOUNT, index).AnswerMessageBox(IDYES).Click(IDC_RESET).Do([this] {
      for (int row = 1; row < dlg->m_Grid.GetRowCount(); ++row) {
        for (int col = 3; col <= 4; ++col) {
          const double v = orv::wtof(dlg->m_Grid.GetItemText(row, col - 2));
          CString text;
          text.Format(L"%.4f", v * 1.002 + 0.01);
          dlg->m_Grid.SetItemText(row, col, text);
        }
      }
    });
  }
  std::wstring Box(size_t i) {
    const auto texts = bench.BoxTexts();
    return i < texts.size() ? texts[i] : L"<no box>";
  }

  VerificationBench bench;
  std::unique_ptr<CDlgCalLsm> dlg = bench.NewDialog();
};

TEST(StackIndexRuleTest, IndexAndPointsPerSide) {
  const int points[] = {3, 5, 9, 17, 33, 65, 25};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(PointsOfIndex(i), points[i]);
    EXPECT_EQ(IndexOfPoints(points[i]), i);
  }
  for (int other : {-1, 7, 100}) EXPECT_EQ(PointsOfIndex(other), 3);
  for (int other : {0, 4, 7, 64}) EXPECT_EQ(IndexOfPoints(other), 0);
}

TEST_F(DlgCalLsmTest, OpensOnTheCardWithItsTextsAndAnEmptyTable) {
  dlg->m_LmcPar.CalPar.order = 7;  // no such stack: "3X3"
  dlg->m_LmcPar.CalPar.Stacks[0].grid = 1;
  bench.op.Do([this] {
    EXPECT_EQ(ItemText(IDC_CAL_FILE), L"");
    EXPECT_EQ(dlg->m_Grid.GetRowCount(), 1);
    EXPECT_EQ(dlg->m_Grid.GetColumnCount(), 5);
    EXPECT_EQ(Cell(0, 3), VerificationBench::Lang(L"IDS_CALIB_XV-REAL"));
    EXPECT_EQ(ItemText(IDC_FIELD_SIZE), L"100");
    EXPECT_EQ(dlg->m_cmbPointCount.GetCurSel(), 0);
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_EQ(caption, VerificationBench::Lang(L"IDD_DLG_CAL_LSM"));
    EXPECT_EQ(ItemText(IDC_MARK_MAX), VerificationBench::Lang(L"IDC_MARK_MAX"));
    const wchar_t* items[] = {L"3X3", L"5x5", L"9x9", L"17x17", L"33x33", L"65x65", L"25x25"};
    ASSERT_EQ(dlg->m_cmbPointCount.GetCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(dlg->m_cmbPointCount.GetLBText(i), items[i]);
    // Stack 0's grid flag: the scale-line group is shown, the check box never.
    for (int id : {IDC_STC_SLINE, IDC_SCALE_LINES, IDC_SET_SCALEX, IDC_SET_SCALEY}) {
      EXPECT_TRUE(Visible(id)) << id;
    }
    EXPECT_FALSE(Visible(IDC_GRID_METHOD));
    for (int id : {IDC_SAVE_AS, IDC_LOAD_CAL_FILE, IDC_SQUARE_STEP, IDC_BUTTON2}) {
      EXPECT_FALSE(Visible(id)) << id;
    }
    dlg->SetCalOrder(17);
    EXPECT_EQ(dlg->m_cmbPointCount.GetCurSel(), 3);
    dlg->SetCalOrder(4);
    EXPECT_EQ(dlg->m_cmbPointCount.GetCurSel(), 0);
  });
  Run();
}

TEST_F(DlgCalLsmTest, EnterAndEscapeGoToTheCellEditorAndNeverCloseTheDialog) {
  bench.op.Select(IDC_CMB_PNTCOUNT, 0)
      .AnswerMessageBox(IDYES)
      .Click(IDC_RESET)
      .EditCell(IDC_GRID, 1, 3, L"-40.012")  // typed, then Enter
      .Do([this] {
        EXPECT_EQ(Cell(1, 3), L"-40.012");
        EXPECT_FALSE(dlg->IsEnded());
        EXPECT_TRUE(dlg->m_Grid.BeginEdit(2, 3));
        dlg->m_Grid.SetEditText(L"99");
      })
      .PressKey(VK_ESCAPE)  // cancels the edit, the dialog stays
      .Do([this] {
        EXPECT_EQ(Cell(2, 3), L"0.0000");
        EXPECT_FALSE(dlg->IsEnded());
      })
      .Focus(IDC_MARK_SIZE)
      .PressKey(VK_RETURN)
      .PressKey(VK_ESCAPE)
      .Do([this] { EXPECT_FALSE(dlg->IsEnded()); });
  Run();
}

// A typed coordinate is refused when it is not entirely a number: the message names the row and
// the column, the cell keeps its value and the editor its text.
TEST_F(DlgCalLsmTest, ATypedCoordinateThatIsNoNumberIsRefusedWithItsRowAndColumn) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* key;  // nullptr: taken
    const wchar_t* kept;
  } const cases[] = {
      {L"abc", L"IDS_CELL_NOT_A_NUMBER", L"-40.0000"},
      {L"1,5", L"IDS_CELL_DECIMAL_COMMA", L"-40.0000"},
      {L"12abc", L"IDS_CELL_NOT_A_NUMBER", L"-40.0000"},
      {L"-40.012", nullptr, L"-40.012"},
      {L" 2.5e-1 ", nullptr, L" 2.5e-1 "},
      {L"", nullptr, L""},
  };
  bench.op.Select(IDC_CMB_PNTCOUNT, 0).AnswerMessageBox(IDYES).Click(IDC_RESET);
  size_t boxes = 0;
  for (const Case& c : cases) {
    bench.op.Do([this, &boxes] {
      dlg->m_Grid.SetItemText(1, 3, L"-40.0000");
      boxes = bench.BoxTexts().size();
    });
    if (c.key) bench.op.AnswerMessageBox(IDOK);
    bench.op.EditCell(IDC_GRID, 1, 3, c.typed).Do([this, c, &boxes] {
      EXPECT_EQ(Cell(1, 3), c.kept) << c.typed;
      EXPECT_EQ(dlg->m_Grid.IsEditing() != FALSE, c.key != nullptr) << c.typed;
      if (!c.key) {
        EXPECT_EQ(bench.BoxTexts().size(), boxes) << c.typed;
        return;
      }
      CString expected = VerificationBench::Lang(c.key);
      expected.Replace(L"%1", L"1");
      expected.Replace(L"%2", Cell(0, 3));
      expected.Replace(L"%3", c.typed);
      CString keeps = VerificationBench::Lang(L"IDS_CELL_KEEPS");
      keeps.Replace(L"%1", L"-40.0000");
      EXPECT_EQ(Box(boxes), (expected + L"\n" + keeps).str());
      dlg->m_Grid.EndEdit(FALSE);
    });
  }
  Run();
}

TEST_F(DlgCalLsmTest, ResetBuildsTheNominalGridOfTheSelectedStack) {
  struct Case {
    int index;
    const wchar_t* area;
    int rows;
    int row;
    const wchar_t* x;
    const wchar_t* y;
  } const cases[] = {
      {0, L"80", 9, 1, L"-40.0000", L"40.0000"},   {0, L"80", 9, 2, L"0.0000", L"40.0000"},
      {0, L"80", 9, 9, L"40.0000", L"-40.0000"},   {1, L"100", 25, 1, L"-50.0000", L"50.0000"},
      {1, L"100", 25, 6, L"-50.0000", L"25.0000"}, {0, L"20.1", 9, 5, L"-0.0000", L"0.0000"},
  };
  for (const Case& c : cases) {
    bench.op.Select(IDC_CMB_PNTCOUNT, c.index)
        .Type(IDC_CALIB_SIZE, c.area)
        .AnswerMessageBox(IDYES, VerificationBench::Lang(L"IDC_CHECKRESET_CONTENT").str())
        .Click(IDC_RESET)
        .Do([this, c] {
          SCOPED_TRACE(testing::Message() << "row " << c.row << " area " << c.area);
          EXPECT_EQ(dlg->m_Grid.GetRowCount(), c.rows + 1);
          EXPECT_EQ(Cell(c.row, 0), std::to_wstring(c.row));
          EXPECT_EQ(Cell(c.row, 1), c.x);
          EXPECT_EQ(Cell(c.row, 2), c.y);
          EXPECT_EQ(Cell(c.row, 3), c.x);
          EXPECT_EQ(Cell(c.row, 4), c.y);
          EXPECT_TRUE(dlg->m_LmcPar.CalPar.Stacks[c.index].Points.empty());
        });
  }
  // Answered No: the table stays.
  bench.op.AnswerMessageBox(IDNO).Click(IDC_RESET).Do(
      [this] { EXPECT_EQ(dlg->m_Grid.GetRowCount(), 10); });
  Run();
  const auto boxes = bench.op.MessageBoxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0].request.caption, VerificationBench::Lang(L"IDC_RESET_PROMPT").str());
  EXPECT_EQ(boxes[0].request.type, static_cast<UINT>(MB_YESNO | MB_ICONSTOP));
}

TEST_F(DlgCalLsmTest, AreaLeavingTheFocusIsClampedToItsRange) {
  bench.op.Type(IDC_CALIB_SIZE, L"10")
      .AnswerMessageBox(IDOK, L"20")
      .MoveFocusAway()
      .Do([this] { EXPECT_EQ(ItemText(IDC_CALIB_SIZE), L"20.0"); })
      .Type(IDC_CALIB_SIZE, L"130")
      .AnswerMessageBox(IDOK, L"100")
      .MoveFocusAway()
      .Do([this] {
        EXPECT_EQ(ItemText(IDC_CALIB_SIZE), L"100.0");
        EXPECT_EQ(dlg->m_LmcPar.CalPar.ValSize, 100.0);
      })
      .Type(IDC_CALIB_SIZE, L"abc")
      .AnswerMessageBox(IDOK)
      .MoveFocusAway()
      .Do([this] { EXPECT_EQ(ItemText(IDC_CALIB_SIZE), L"100.0"); })
      .Type(IDC_CALIB_SIZE, L"60")
      .MoveFocusAway()
      .Do([this] { EXPECT_EQ(ItemText(IDC_CALIB_SIZE), L"60"); });
  Run();
}

TEST_F(DlgCalLsmTest, SelectingAStackShowsItsStoredPointsWithFourDecimals) {
  tagStack& nine = dlg->m_LmcPar.CalPar.Stacks[2];
  nine.Points.assign(81, tagCalPoint{1.5, -2.25, 1.5, -2.25});
  bench.op.Select(IDC_CMB_PNTCOUNT, 2)
      .Do([this] {
        EXPECT_EQ(dlg->m_Grid.GetRowCount(), 82);
        EXPECT_EQ(Cell(81, 2), L"-2.2500");
        EXPECT_TRUE(Enabled(IDC_MARK_MCAL));
        EXPECT_FALSE(Enabled(IDC_MARK_CAL));
      })
      .Select(IDC_CMB_PNTCOUNT, 1)
      .Do([this] { EXPECT_EQ(dlg->m_Grid.GetRowCount(), 1); });
  Run();
}

TEST_F(DlgCalLsmTest, LoadingAFileShowsTheSelectedStackWithFiveDecimals) {
  GalvoCalRecord rec;
  rec.ValSize = 70;
  rec.order = 9;
  rec.Stacks[2].order = 9;
  rec.Stacks[2].Points.assign(81, tagCalPoint{1.5, -2.25, 1.5, -2.25});
  const std::wstring path = bench.Path(L"stored.cor");
  ASSERT_TRUE(orv::WriteCorFile(bench.mgr.InstanceOfIni(path.c_str(), 1, 0), rec));
  dlg->m_LmcPar.strCorFile = path.c_str();
  dlg->m_LmcPar.CalPar.order = 9;
  bench.op
      .Do([this, path] {
        EXPECT_EQ(ItemText(IDC_CAL_FILE), CString(path));
        EXPECT_EQ(dlg->m_cmbPointCount.GetCurSel(), 2);
        EXPECT_EQ(dlg->m_Grid.GetRowCount(), 82);
        EXPECT_EQ(Cell(1, 1), L"1.50000");
        EXPECT_EQ(ItemText(IDC_CALIB_SIZE), L" 70");
        // The result line says that these are the stored values, not the ones typed.
        EXPECT_NE(ItemText(IDC_FIT_RESULT).Find(VerificationBench::Lang(L"IDS_TABLE_AS_STORED")),
                  -1);
      })
      // A stack without points: its n x n rows, numbered, empty.
      .Select(IDC_CMB_PNTCOUNT, 1)
      .Do([this] { dlg->SetData(dlg->m_strCalFile); })
      .Do([this] {
        EXPECT_EQ(dlg->m_Grid.GetRowCount(), 26);
        EXPECT_EQ(Cell(25, 0), L"25");
        EXPECT_EQ(Cell(25, 1), L"");
      })
      .Select(IDC_CMB_PNTCOUNT, 1)
      .Do([this] { EXPECT_EQ(dlg->m_Grid.GetRowCount(), 1); });
  Run();
}

// Typed or imported values not saved are not dropped without a word by another point count:
// asked, No keeps the table and the selection; Yes (or a table without new values) switches.
TEST_F(DlgCalLsmTest, AnotherPointCountAsksBeforeDroppingUnsavedValues) {
  const std::wstring question = VerificationBench::Lang(L"IDS_TABLE_UNSAVED").str();
  FillThreeByThree();
  bench.op.Select(IDC_CMB_PNTCOUNT, 1)  // the reset's table: nothing typed, no question
      .Do([this] { EXPECT_EQ(dlg->m_Grid.GetRowCount(), 1); })
      .Select(IDC_CMB_PNTCOUNT, 0)
      .AnswerMessageBox(IDYES)
      .Click(IDC_RESET)
      .EditCell(IDC_GRID, 1, 3, L"-40.012")
      .AnswerMessageBox(IDNO, question)
      .Select(IDC_CMB_PNTCOUNT, 2)
      .Do([this] {
        EXPECT_EQ(dlg->m_cmbPointCount.GetCurSel(), 0);
        EXPECT_EQ(Cell(1, 3), L"-40.012");
      })
      .AnswerMessageBox(IDYES, question)
      .Select(IDC_CMB_PNTCOUNT, 2)
      .Do([this] {
        EXPECT_EQ(dlg->m_cmbPointCount.GetCurSel(), 2);
        EXPECT_EQ(dlg->m_Grid.GetRowCount(), 1);
      });
  Run();
  EXPECT_EQ(bench.BoxTexts().size(), 4u);  // two resets, two questions
}

// The file dialogs open in the folder of the dialog's correction file, not the program's.
TEST_F(DlgCalLsmTest, FileDialogsOpenInTheCorrectionFilesFolder) {
  orv::Fs().CreateFolderPath(bench.Path(L"cards"));
  dlg->m_LmcPar.strCorFile = bench.Path(L"cards/card1.cor").c_str();
  bench.op.CancelFileDialog().Click(IDC_LOAD_NEWFILE).CancelFileDialog().Click(IDC_BUTTON_LOAD_DATA);
  Run();
  const auto dialogs = bench.op.FileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  for (const auto& d : dialogs) EXPECT_EQ(d.request.initial_folder, bench.Path(L"cards"));
}

// ---- saving ----

TEST_F(DlgCalLsmTest, SaveRefusesInvalidDataWithBothMessages) {
  dlg->m_strCalFile = bench.Path(L"a.cor").c_str();
  dlg->m_LmcPar.strCorFile = dlg->m_strCalFile;
  FillThreeByThree();
  bench.op.Do([this] { dlg->m_Grid.SetItemText(1, 3, L"0.0000"); })
      .AnswerMessageBox(IDOK, L"数据无效，请检查并更正!")
      .AnswerMessageBox(IDOK, VerificationBench::Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE").str())
      .Click(IDC_SAVE)
      .Do([this] {
        // The stack holds what was read; nothing written.
        EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[0].Points.size(), 9u);
        EXPECT_EQ(VerificationBench::Get(bench.Path(L"a.cor")), "<missing>");
      });
  Run();
}

// The check of a stack before its fit: at least 9 points and a first measured X of at least
// 0.000001 in size, whatever the other values are.
TEST_F(DlgCalLsmTest, TheValidityCheckWantsNinePointsAndAFirstMeasuredX) {
  struct Case {
    size_t points;
    float first_x;
    bool accepted;
  } const cases[] = {{9, 0.0f, false},     {9, 9e-7f, false}, {9, 2e-6f, true},
                     {9, -2e-6f, true},    {8, 5.0f, false},  {81, 5.0f, true}};
  for (const Case& c : cases) {
    if (!c.accepted) bench.op.AnswerMessageBox(IDOK, L"数据无效，请检查并更正!");
  }
  bench.op.Do([&cases] {
    for (const Case& c : cases) {
      GalvoCalRecord rec;
      rec.Stacks[0].Points.assign(c.points, tagCalPoint{10.0, 10.0, 10.5, 10.5});
      rec.Stacks[0].Points[0].xMeasured = c.first_x;
      EXPECT_EQ(orvcali::AcceptTypedStack(rec, 0, 100.0, 0, 21), c.accepted)
          << c.points << " points, first x " << c.first_x;
    }
  });
  Run();
  EXPECT_EQ(bench.BoxTexts().size(), 3u);
}

// A cell left empty is no measurement: the save is refused in one message naming its row and
// column, the cell takes the focus, nothing is written; filled in, the save goes ahead.
TEST_F(DlgCalLsmTest, ASaveWithAnEmptyCellIsRefusedNamingItsRowAndColumn) {
  const std::wstring path = bench.Path(L"a.cor");
  dlg->m_strCalFile = path.c_str();
  dlg->m_LmcPar.strCorFile = dlg->m_strCalFile;
  struct Case {
    int row, column;  // the cell emptied (column 0: the whole row)
    int named_row, named_column;
  } const cases[] = {{5, 3, 5, 3}, {9, 4, 9, 4}, {9, 0, 9, 1}, {1, 2, 1, 2}};
  FillThreeByThree();
  for (const Case& c : cases) {
    bench.op
        .Do([this, c] {
          dlg->m_Grid.SetItemText(c.row, c.column == 0 ? 1 : c.column, L"");
          if (c.column == 0) {
            for (int col = 2; col <= 4; ++col) dlg->m_Grid.SetItemText(c.row, col, L" ");
          }
        })
        .AnswerMessageBox(IDOK, VerificationBench::Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE").str())
        .Click(IDC_SAVE)
        .Do([this, c, path] {
          CString named = VerificationBench::Lang(L"IDS_CELL_EMPTY");
          named.Replace(L"%1", std::to_wstring(c.named_row).c_str());
          named.Replace(L"%2", Cell(0, c.named_column));
          EXPECT_NE(Box(bench.BoxTexts().size() - 1).find(named.str()), std::wstring::npos)
              << "row " << c.row << " column " << c.column;
          int row = -1, column = -1;
          dlg->m_Grid.GetFocusCell(&row, &column);
          EXPECT_EQ(row, c.named_row);
          EXPECT_EQ(column, c.named_column);
          EXPECT_EQ(VerificationBench::Get(path), "<missing>");
          EXPECT_TRUE(dlg->m_LmcPar.CalPar.Stacks[0].Points.empty());
        });
    FillThreeByThree();
  }
  bench.op.AnswerMessageBox(IDOK, L"保存成功").Click(IDC_SAVE).Do([this, path] {
    EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[0].Points.size(), 9u);
    EXPECT_NE(VerificationBench::Get(path), "<missing>");
  });
  Run();
}

// After a save the table shows each point's residual; a typing error is flagged in red and
// named in the result line, and the save still goes ahead.
TEST_F(DlgCalLsmTest, SaveShowsResidualsAndFlagsATypo) {
  dlg->m_strCalFile = bench.Path(L"a.cor").c_str();
  bench.op.Select(IDC_CMB_PNTCOUNT, 2).AnswerMessageBox(IDYES).Click(IDC_RESET).Do([this] {
    for (int row = 1; row <= 81; ++row) {
      const double x = orv::wtof(Cell(row, 1)), y = orv::wtof(Cell(row, 2));
      CString text;
      text.Format(L"%.4f", x * 1.001 + 0.0001 * y * y / 40);
      dlg->m_Grid.SetItemText(row, 3, text);
      text.Format(L"%.4f", y * 0.999);
      dlg->m_Grid.SetItemText(row, 4, text);
    }
    dlg->m_Grid.SetItemText(40, 3, L"9.5");  // nominal 0: a slip of the finger
  });
  bench.op.AnswerMessageBox(IDOK, L"保存成功").Click(IDC_SAVE).Do([this] {
    const auto& fit = dlg->LastFit();
    ASSERT_EQ(fit.size(), 81u);
    EXPECT_TRUE(fit[40 - 1].outlier);
    EXPECT_GT(fit[40 - 1].residual_mm, 5.0);
    EXPECT_FALSE(fit[0].outlier);
    EXPECT_LT(fit[0].residual_mm, 0.01);
    EXPECT_EQ(Cell(0, 5), VerificationBench::Lang(L"IDS_FIT_RESIDUAL_HEAD"));
    EXPECT_NE(Cell(40, 5).Find(L"?"), -1);
    EXPECT_EQ(dlg->m_Grid.GetItemBkColour(40, 3), RGB(255, 170, 170));
    EXPECT_NE(dlg->m_Grid.GetItemBkColour(1, 3), RGB(255, 170, 170));
    // The table's summary with its figures: RMS and maximum first, one flagged point last.
    const CString all = dlg->LastFitLine();
    const CString line = all.Left(all.Find(L"\n"));
    const CString summary = VerificationBench::Lang(L"IDS_FIT_SUMMARY");
    CString tail = summary.Mid(summary.Find(L"%2") + 2);
    tail.Replace(L"%3", L"1");
    EXPECT_EQ(line.Left(summary.Find(L"%1")), summary.Left(summary.Find(L"%1"))) << line.str();
    EXPECT_EQ(line.Right(tail.GetLength()), tail) << line.str();
    // The values of an uncorrected card are taken as marked without correction: round 1.
    CString through = VerificationBench::Lang(L"IDS_FIT_THROUGH_NONE");
    through.Replace(L"%1", L"1");
    EXPECT_EQ(all.Mid(all.Find(L"\n") + 1), through) << all.str();
  });
  // Saved again, the record holds the first round's correction: the values are taken as marked
  // through it, and the stack now holds round 2.
  bench.op.AnswerMessageBox(IDYES).AnswerMessageBox(IDOK, L"保存成功").Click(IDC_SAVE).Do([this] {
    const CString all = dlg->LastFitLine();
    CString through = VerificationBench::Lang(L"IDS_FIT_THROUGH");
    through.Replace(L"%1", L"9");
    through.Replace(L"%2", L"1");
    through.Replace(L"%3", L"2");
    EXPECT_EQ(all.Mid(all.Find(L"\n") + 1), through) << all.str();
  });
  // Another selection clears the display.
  bench.op.Select(IDC_CMB_PNTCOUNT, 1).Do([this] {
    EXPECT_EQ(dlg->m_Grid.GetColumnCount(), 5);
    EXPECT_TRUE(ItemText(IDC_FIT_RESULT).IsEmpty());
  });
  Run();
}

// A click on the residual line opens the fit's picture in its own window: the picture fills its
// control, and the flagged point is ringed red where it lies. Without a fit the click does
// nothing.
TEST_F(DlgCalLsmTest, ResidualLineOpensTheFitPicture) {
  dlg->m_strCalFile = bench.Path(L"a.cor").c_str();
  bench.op.Select(IDC_CMB_PNTCOUNT, 2).AnswerMessageBox(IDYES).Click(IDC_RESET).Do([this] {
    for (int row = 1; row <= 81; ++row) {
      CString text;
      text.Format(L"%.4f", orv::wtof(Cell(row, 1)) * 1.001);
      dlg->m_Grid.SetItemText(row, 3, text);
      text.Format(L"%.4f", orv::wtof(Cell(row, 2)) * 0.999);
      dlg->m_Grid.SetItemText(row, 4, text);
    }
    dlg->m_Grid.SetItemText(30, 4, L"3.5");  // a typing error
  });
  auto modal = [this] { return dlg->State()->queue->ActiveModal(); };
  bench.op.AnswerMessageBox(IDOK, L"保存成功").Click(IDC_SAVE).Do([&] {
    // says it opens
    EXPECT_NE(ItemText(IDC_FIT_RESULT).Find(VerificationBench::Lang(L"IDS_FIT_PICTURE_HINT")), -1);
  });
  bench.op.Click(IDC_FIT_RESULT).Do([&] {
    orv::ui::WindowState* window = modal();
    ASSERT_NE(window, dlg->State().get());
    EXPECT_EQ(window->dialog_template->id, IDD_DLG_FIT_PICTURE);
    const orv::pictures::FieldPicture* picture = dlg->LastFitPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->vectors.size(), 81u);
    EXPECT_TRUE(picture->vectors[29].flagged);
    EXPECT_FALSE(picture->heat.Empty());
    orv::ui::WindowState* frame = window->Child(IDC_FIT_PICTURE);
    ASSERT_NE(frame, nullptr);
    std::lock_guard<std::mutex> lock(frame->mu);
    if (!orv::pictures::PicturesInThisBuild()) {  // a build without Cairo: a text says why
      EXPECT_NE(frame->text.find(L"Cairo"), std::wstring::npos);
      return;
    }
    const orv::ui::Image& image = frame->surface;
    ASSERT_EQ(image.width, frame->rect.Width());
    const orv::pictures::MapLayout m = orv::pictures::LayoutOf(*picture, image.width, image.height);
    auto red_near = [&](double x_mm, double y_mm) {
      int n = 0;
      for (int y = int(m.Y(y_mm)) - 12; y <= int(m.Y(y_mm)) + 12; ++y) {
        for (int x = int(m.X(x_mm)) - 12; x <= int(m.X(x_mm)) + 12; ++x) {
          const uint32_t c = image.pixels[static_cast<size_t>(y) * image.width + x];
          n += ((c >> 16) & 0xff) > 180 && ((c >> 8) & 0xff) < 80 && (c & 0xff) < 80;
        }
      }
      return n;
    };
    EXPECT_GT(red_near(picture->vectors[29].x, picture->vectors[29].y), 20);
    EXPECT_EQ(red_near(picture->vectors[0].x, picture->vectors[0].y), 0);
  });
  bench.op
      .Click(IDCANCEL)  // closes the picture
      .Do([&] { EXPECT_EQ(modal(), dlg->State().get()); })
      .Select(IDC_CMB_PNTCOUNT, 1)  // clears the fit
      .Click(IDC_FIT_RESULT)
      .Do([&] {
        EXPECT_EQ(dlg->LastFitPicture(), nullptr);
        EXPECT_EQ(modal(), dlg->State().get());
      });
  Run();
}

TEST_F(DlgCalLsmTest, SaveOverAStackAsksAndNoKeepsTheOldPoints) {
  dlg->m_strCalFile = bench.Path(L"a.cor").c_str();
  tagStack& five = dlg->m_LmcPar.CalPar.Stacks[1];
  five.Points.assign(25, tagCalPoint{1, 1, 1, 1});
  bench.op.Select(IDC_CMB_PNTCOUNT, 1)
      .AnswerMessageBox(IDNO, L"覆盖原有5x5数据?")
      .AnswerMessageBox(IDOK, VerificationBench::Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE").str())
      .Click(IDC_SAVE)
      .Do([this] {
        EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[1].Points.size(), 25u);
        EXPECT_EQ(dlg->m_LmcPar.CalPar.order, 5);
      });
  Run();
  const auto boxes = bench.op.MessageBoxes();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].request.text, L"覆盖原有5x5数据?");
  EXPECT_EQ(boxes[0].request.caption, L"警告");
}

TEST_F(DlgCalLsmTest, SaveIntoAMissingFolderSavesNothing) {
  dlg->m_strCalFile = bench.Path(L"nowhere/a.cor").c_str();
  FillThreeByThree();
  bench.op.AnswerMessageBox(IDOK, L"校正文件文件路径:" + bench.Path(L"nowhere") + L"不存在!")
      .Click(IDC_SAVE);
  Run();
  EXPECT_EQ(bench.BoxTexts().size(), 2u);
}

// Mended: a fit the engine refuses, or a file that was not written, is a failure, never
// "保存成功"; the file keeps what it held.
TEST_F(DlgCalLsmTest, AFailedFitOrWriteIsReportedAsAFailure) {
  const std::wstring path = bench.Path(L"a.cor");
  dlg->m_strCalFile = path.c_str();
  const CString failure = VerificationBench::Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE");
  // Degenerate data: every measured point the same.
  FillThreeByThree();
  bench.op
      .Do([this] {
        for (int row = 1; row <= 9; ++row) {
          dlg->m_Grid.SetItemText(row, 3, L"5");
          dlg->m_Grid.SetItemText(row, 4, L"5");
        }
      })
      .AnswerMessageBox(IDOK, failure.str())
      .Click(IDC_SAVE)
      .Do([path] { EXPECT_EQ(VerificationBench::Get(path), "<missing>"); });
  // Sound data, but the file cannot be written.
  orv::testing::FaultyFileSystem faulty;
  FillThreeByThree();
  bench.op.Do([&faulty] { faulty.FailNextWrites(1000); })
      .AnswerMessageBox(IDOK, failure.str())
      .Click(IDC_SAVE)
      .Do([this] { EXPECT_EQ(dlg->LastFitPicture(), nullptr); })  // no picture of an unsaved file
      .Do([&faulty] { faulty.Reset(); });
  {
    orv::testing::ScopedFileSystem use(&faulty);
    Run();
  }
  for (const std::wstring& text : bench.BoxTexts()) EXPECT_NE(text, L"保存成功");
  EXPECT_EQ(VerificationBench::Get(path).find("[CalCoefs]"), std::string::npos);
  EXPECT_TRUE(bench.mgr.InstanceOfIni(L"config/KmtCAD.cfg", 0, 0)
                  .GetString(L"default", L"COR_FILENAME", L"")
                  .IsEmpty());
}

// A save whose configuration cannot be written: the correction file is saved (and said so), and a
// second message says the configuration does not name it, and why.
TEST_F(DlgCalLsmTest, AConfigurationThatCannotBeWrittenIsSaid) {
  const std::wstring path = bench.Path(L"a.cor");
  dlg->m_strCalFile = path.c_str();
  const std::wstring warning =
      L"校正文件已保存, 但配置文件 (config/KmtCAD.cfg) 未能记录它, 主机启动时不会按它打标: "
      L"Permission denied";
  // An existing configuration: its store is cached and saves through the file system (the direct
  // mode on Windows is the system's profile functions, which no test file system sees).
  const std::wstring config = orv::DataFolder() + L"config/KmtCAD.cfg";
  ASSERT_TRUE(orv::Fs().CreateFolderPath(orv::FolderOf(config)));
  ASSERT_TRUE(orv::Fs().WriteFileAtomic(
      config, "[FileBegin]\r\n[SYSPAR]\r\nILOGLEVEL=2\r\n[FileEnd]\r\n"));
  orv::testing::FaultyFileSystem faulty;
  faulty.FailWritesTo(L"KmtCAD.cfg");
  FillThreeByThree();
  bench.op.AnswerMessageBox(IDOK, L"保存成功").AnswerMessageBox(IDOK, warning).Click(IDC_SAVE);
  {
    orv::testing::ScopedFileSystem use(&faulty);
    Run();
  }
  const std::vector<std::wstring> boxes = bench.BoxTexts();
  ASSERT_EQ(boxes.size(), 3u);  // the reset's question, the success, the configuration's fault
  EXPECT_EQ(boxes[2], warning);
  EXPECT_NE(VerificationBench::Get(path).find("[CalCoefs]"), std::string::npos);
  EXPECT_TRUE(bench.mgr.InstanceOfIni(L"config/KmtCAD.cfg", 1, 0)
                  .GetString(L"default", L"COR_FILENAME", L"")
                  .IsEmpty());
}

// A save whose file cannot be written says which file and why, in the system's words, under the
// failure message: a full disk, a failing rename.
TEST_F(DlgCalLsmTest, AFailedWriteNamesTheFileAndItsCause) {
  const std::wstring path = bench.Path(L"a.cor");
  dlg->m_strCalFile = path.c_str();
  const std::wstring failure = VerificationBench::Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE").str();
  orv::testing::FaultyFileSystem faulty;
  const std::wstring full = failure + L"\n" + path + L": No space left on device";
  const std::wstring denied = failure + L"\n" + path + L": Permission denied";
  FillThreeByThree();
  bench.op.Do([&faulty] { faulty.FailWritesAfterBytes(0); })
      .AnswerMessageBox(IDOK, full)
      .Click(IDC_SAVE);
  FillThreeByThree();
  bench.op.Do([&faulty] { faulty.Reset(), faulty.FailRenames(true); })
      .AnswerMessageBox(IDOK, denied)
      .Click(IDC_SAVE)
      .Do([&faulty] { faulty.Reset(); });
  {
    orv::testing::ScopedFileSystem use(&faulty);
    Run();
  }
  const std::vector<std::wstring> boxes = bench.BoxTexts();
  ASSERT_EQ(boxes.size(), 4u);  // each: the reset's question, then the failure
  EXPECT_EQ(boxes[1], full);
  EXPECT_EQ(boxes[3], denied);
  EXPECT_EQ(VerificationBench::Get(path), "<missing>");
}

// A refused fit says why on the fit line: the check and its figure from the language table;
// the failure message box stays as it is.
TEST_F(DlgCalLsmTest, ARefusedFitNamesTheReasonOnTheFitLine) {
  const std::wstring path = bench.Path(L"a.cor");
  dlg->m_strCalFile = path.c_str();
  const CString failure = VerificationBench::Lang(L"ID_MSG_SAVE_CAL_PARAM_FAILURE");
  // Measured in the wrong units: X stretched by 12 %, 6 mm at the field's edge.
  bench.op.Select(IDC_CMB_PNTCOUNT, 2).AnswerMessageBox(IDYES).Click(IDC_RESET).Do([this] {
    for (int row = 1; row <= 81; ++row) {
      CString text;
      text.Format(L"%.4f", orv::wtof(Cell(row, 1)) * 1.12);
      dlg->m_Grid.SetItemText(row, 3, text);
      dlg->m_Grid.SetItemText(row, 4, Cell(row, 2));
    }
  });
  bench.op.AnswerMessageBox(IDOK, failure.str()).Click(IDC_SAVE).Do([this, path] {
    const CString line = ItemText(IDC_FIT_RESULT);
    CString expected = VerificationBench::Lang(L"IDS_FIT_DISTORTION");
    expected.Replace(L"%1", L"6");
    EXPECT_EQ(line, expected) << line.str();
    EXPECT_EQ(VerificationBench::Get(path), "<missing>");
  });
  Run();
}

TEST_F(DlgCalLsmTest, SaveCompletesStackZerosScaleLinesOnly) {
  dlg->m_strCalFile = bench.Path(L"a.cor").c_str();
  FillThreeByThree();
  bench.op.AnswerMessageBox(IDOK, L"保存成功").Click(IDC_SAVE).Do([this] {
    const tagStack& s0 = dlg->m_LmcPar.CalPar.Stacks[0];
    EXPECT_EQ(s0.LineCount, 21);
    EXPECT_EQ(s0.XT, std::vector<double>(21, 0.0));
    EXPECT_EQ(s0.YA, std::vector<double>(21, 0.0));
    EXPECT_EQ(s0.XR, std::vector<double>(21, 1.0));
    EXPECT_EQ(s0.YR, std::vector<double>(21, 1.0));
  });
  Run();
}

TEST_F(DlgCalLsmTest, SavingAnotherStackLeavesStackZerosScaleLinesAlone) {
  dlg->m_strCalFile = bench.Path(L"a.cor").c_str();
  dlg->m_LmcPar.CalPar.Stacks[0].LineCount = 9;
  FillThreeByThree(1);
  bench.op.AnswerMessageBox(IDOK, L"保存成功").Click(IDC_SAVE).Do([this] {
    const tagStack& s0 = dlg->m_LmcPar.CalPar.Stacks[0];
    EXPECT_EQ(s0.LineCount, 9);
    EXPECT_TRUE(s0.XT.empty());
    EXPECT_TRUE(s0.YR.empty());
    EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[1].Points.size(), 25u);
  });
  Run();
}

TEST_F(DlgCalLsmTest, EqualDivisionBuildsTheRecordsOwnScaleLines) {
  dlg->m_LmcPar.CalPar.Stacks[0].XT = {1.0, 2.0};  // fewer than the line count: 0 beyond
  bench.op.Do([this] {
    dlg->CheckDlgButton(IDC_GRID_METHOD, 1);
    dlg->SetDlgItemText(IDC_SCALE_LINES, L"5");
    dlg->GetData();
    const GalvoCalRecord& rec = dlg->m_LmcPar.CalPar;
    const std::vector<double> lines = {-40, -20, 0, 20, 40};
    EXPECT_EQ(rec.XT, lines);
    EXPECT_EQ(rec.YT, lines);
    EXPECT_EQ(rec.YA, lines);
    EXPECT_EQ(rec.XA, (std::vector<double>{1.0, 2.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(rec.LineCount, 5);
    // An even count is refused with the message; the arrays stay.
    dlg->SetDlgItemText(IDC_SCALE_LINES, L"4");
  });
  bench.op.AnswerMessageBox(IDOK, VerificationBench::Lang(L"IDC_RATIO_NUM_REQUIREMENT").str())
      .Do([this] {
        dlg->GetData();
        EXPECT_EQ(dlg->m_LmcPar.CalPar.XT.size(), 5u);
      });
  Run();
}

TEST_F(DlgCalLsmTest, ScaleButtonsNeedAnOddCountOfAtLeastFive) {
  dlg->m_LmcPar.CalPar.Stacks[0].grid = 1;
  bench.op.Type(IDC_SCALE_LINES, L"4")
      .AnswerMessageBox(IDOK, L"等分线数必须为大于等于5 的奇数")
      .Click(IDC_SET_SCALEX)
      .Type(IDC_SCALE_LINES, L"7")
      .AnswerMessageBox(IDNO, L"新的等分线数量[7]与上一次设定的数量[21]不一致,确定修改吗?")
      .Click(IDC_SET_SCALEY)
      .Do([this] { EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[0].LineCount, 21); });
  Run();
}

TEST_F(DlgCalLsmTest, SaveDialogNamesGetTheExtension) {
  bench.op.ChooseFile(bench.Path(L"plain"))
      .ChooseFile(bench.Path(L"other.txt"))
      .Click(IDC_LOAD_NEWFILE)
      .Do([this] { EXPECT_EQ(dlg->m_strCalFile, CString(bench.Path(L"plain.cor"))); })
      .Click(IDC_LOAD_NEWFILE)
      .Do([this] { EXPECT_EQ(dlg->m_strCalFile, CString(bench.Path(L"other.txt"))); });
  Run();
  const auto files = bench.op.FileDialogs();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].request.title, L"设置要保存的文件名");
  EXPECT_FALSE(files[0].request.open);
}

// The hidden buttons' handlers, as something sending their notifications would run them.
TEST_F(DlgCalLsmTest, HiddenSaveAsOpenAndGridMethodHandlers) {
  const std::wstring path = bench.Path(L"as.cor");
  FillThreeByThree();
  bench.op.ChooseFile(bench.Path(L"as"))
      .AnswerMessageBox(IDOK, L"保存成功")
      .Do([this] { dlg->OnBnClickedSaveAs(); })
      .Do([this, path] {
        EXPECT_EQ(dlg->m_strCalFile, CString(path));
        EXPECT_EQ(ItemText(IDC_CAL_FILE), CString(path));
        // Save as writes no configuration key.
        EXPECT_TRUE(bench.mgr.InstanceOfIni(L"config/KmtCAD.cfg", 0, 0)
                        .GetString(L"default", L"COR_FILENAME", L"")
                        .IsEmpty());
        dlg->m_strCalFile.Empty();
      })
      .ChooseFile(path)
      .Do([this] { dlg->OnBnClickedLoadCalFile(); })
      .Do([this, path] {
        EXPECT_EQ(dlg->m_strCalFile, CString(path));
        EXPECT_EQ(dlg->m_Grid.GetRowCount(), 10);
        EXPECT_EQ(Cell(1, 1), L"-40.00000");
        dlg->CheckDlgButton(IDC_GRID_METHOD, 1);
        dlg->OnBnClickedGridMethod();
        EXPECT_TRUE(Visible(IDC_SET_SCALEX));
        dlg->CheckDlgButton(IDC_GRID_METHOD, 0);
        dlg->OnBnClickedGridMethod();
        EXPECT_FALSE(Visible(IDC_SCALE_LINES));
      });
  Run();
  const auto files = bench.op.FileDialogs();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files[1].request.open);
}

TEST_F(DlgCalLsmTest, NewOnAnExistingFileAsksFirst) {
  GalvoCalRecord rec;
  rec.ValSize = 60;
  const std::wstring path = bench.Path(L"old.cor");
  ASSERT_TRUE(orv::WriteCorFile(bench.mgr.InstanceOfIni(path.c_str(), 1, 0), rec));
  bench.op.ChooseFile(path)
      .AnswerMessageBox(IDNO, L"文件已存在，是否使用现有文件?")
      .Click(IDC_LOAD_NEWFILE)
      .Do([this] { EXPECT_TRUE(dlg->m_strCalFile.IsEmpty()); })
      .ChooseFile(path)
      .AnswerMessageBox(IDYES)
      .Click(IDC_LOAD_NEWFILE)
      .Do([this, path] {
        EXPECT_EQ(dlg->m_strCalFile, CString(path));
        EXPECT_EQ(ItemText(IDC_CALIB_SIZE), L" 60");
      });
  Run();
  EXPECT_EQ(bench.op.MessageBoxes()[0].request.caption, L"提示");
}

// ---- import ----

class ImportTest : public DlgCalLsmTest {
 protected:
  // A 3 x 3 reset over 80 mm, then the import of text.
  // signs: the sign rule's warning comes before message.
  void Import(const std::string& text, const std::wstring& message,
              const std::wstring& name = L"m.txt", bool signs = false) {
    const std::wstring file = bench.Path(name);
    VerificationBench::Put(file, text);
    bench.op.Select(IDC_CMB_PNTCOUNT, 0).AnswerMessageBox(IDYES).Click(IDC_RESET).ChooseFile(file);
    if (signs) bench.op.AnswerMessageBox(IDOK, L"符号规则");
    bench.op.AnswerMessageBox(IDOK, message).Click(IDC_BUTTON_LOAD_DATA);
  }
};

// The sign rule's changes are told, row by row, with the points on an axis whose sign it cannot
// know (a device without signs gives a small negative value there as positive).
TEST_F(ImportTest, TwoFieldLinesFillTheRowsInOrderWithTheSignRule) {
  Import("40.1 40.2\r\n0.1 40.3\n\n40.5 40.6\r\r1 2\n3 4\n5 6\n7 8\n9 10\n11 12\n", L"导入成功",
         L"m.txt", true);
  bench.op.Do([this] {
    EXPECT_EQ(Cell(1, 3), L"-40.1");  // nominal (-40, 40)
    EXPECT_EQ(Cell(1, 4), L"40.2");
    EXPECT_EQ(Cell(2, 3), L"0.1");  // nominal 0 is not negative
    EXPECT_EQ(Cell(9, 3), L"11");
    EXPECT_EQ(Cell(9, 4), L"-12");  // nominal (40, -40)
  });
  Run();
  const std::wstring warning = Box(1);
  EXPECT_NE(warning.find(L"第 1, 4, 7 行的 X 和第 7, 8, 9 行的 Y"), std::wstring::npos) << warning;
  EXPECT_NE(warning.find(L"请检查第 2, 5, 8 行的 X 和第 4, 5, 6 行的 Y"), std::wstring::npos) << warning;
}

// Values all signed as their quadrants want: no warning.
TEST_F(ImportTest, SignedValuesNeedNoSignWarning) {
  Import("-40 40\n0 40\n40 40\n-40 0\n0 0\n40 0\n-40 -40\n0 -40\n40 -40\n", L"导入成功");
  Run();
  EXPECT_EQ(bench.BoxTexts().size(), 2u);  // the reset's question and the success
}

// A file that cannot be read, or one beyond the text files' cap (read no further): the message
// with the file and why, in the dialog's language, and the table's measured columns stay.
TEST_F(ImportTest, AFileThatCannotBeReadChangesNothing) {
  class UnreadableFileSystem : public orv::testing::FaultyFileSystem {
   public:
    bool ReadRegularFile(const std::wstring& path, uint64_t max_bytes, std::string* bytes,
                         orv::Fault* why) override {
      if (!path.ends_with(L"denied.txt"))
        return FaultyFileSystem::ReadRegularFile(path, max_bytes, bytes, why);
      *why = orv::Fault("IDS_FILE_NO_PERMISSION");
      return false;
    }
  } fs;
  orv::testing::ScopedFileSystem use(&fs);
  const std::string nine = "1 2\n3 4\n5 6\n7 8\n9 10\n11 12\n13 14\n15 16\n17 18\n";
  Import(nine, L"文件打开失败\n" + bench.Path(L"denied.txt") + L": 没有权限",
         L"denied.txt");
  const std::wstring large = bench.Path(L"large.txt");
  VerificationBench::Put(large, nine);
  std::filesystem::resize_file(orv::testing::SystemPath(large), orv::kMaxTextFileBytes + 1);
  bench.op.ChooseFile(large)
      .AnswerMessageBox(IDOK, L"文件打开失败\n" + large +
                                  L": 大于 16 MB; 不是这类文件")
      .Click(IDC_BUTTON_LOAD_DATA);
  bench.op.Do([this] {
    EXPECT_EQ(Cell(1, 3), Cell(1, 1));  // measured as the reset left it: nominal
    EXPECT_EQ(Cell(9, 4), Cell(9, 2));
  });
  Run();
  EXPECT_EQ(bench.BoxTexts().size(), 3u);  // the reset's question and the two failures
}

TEST_F(ImportTest, ThreeFieldLinesNameTheirRowsAndHeadersAreSkipped) {
  Import("No X Y\n9 39.998 -40.021\n1 40.012 40.005\n4 1 2\n5 3\n6 7\n7 1 1\n8 1 1\n2 1 1\n3 1 1\n",
         L"导入成功", L"m.txt", true);
  bench.op.Do([this] {
    EXPECT_EQ(Cell(9, 3), L"39.998");
    EXPECT_EQ(Cell(9, 4), L"-40.021");
    EXPECT_EQ(Cell(1, 3), L"-40.012");
    EXPECT_EQ(Cell(1, 4), L"40.005");
    EXPECT_EQ(Cell(4, 3), L"-1");  // nominal (-40, 0)
    EXPECT_EQ(Cell(5, 3), L"5");   // after row 4: row 5
    EXPECT_EQ(Cell(5, 4), L"3");
    EXPECT_EQ(Cell(6, 3), L"6");
  });
  Run();
}

// An import that fills no row says why, never "success": no grid yet (after "new", or before the
// first reset), or no line naming a row of the table.
TEST_F(ImportTest, AnImportThatFillsNoRowSaysWhy) {
  const std::wstring file = bench.Path(L"nine.txt");
  VerificationBench::Put(file, "1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n");
  bench.op.ChooseFile(file)
      .AnswerMessageBox(IDOK, VerificationBench::Lang(L"IDS_IMPORT_NO_GRID").str())
      .Click(IDC_BUTTON_LOAD_DATA);
  Import("10 1 1\n11 1 1\n12 1 1\n13 1 1\n14 1 1\n15 1 1\n16 1 1\n17 1 1\n18 1 1\n",
         L"第10行超出表格的9行", L"beyond.txt");  // the skipped lines, told first
  bench.op.AnswerMessageBox(IDOK, VerificationBench::Lang(L"IDS_IMPORT_NO_ROW").str());
  Run();
  for (const std::wstring& text : bench.BoxTexts()) {
    EXPECT_EQ(text.find(L"导入成功"), std::wstring::npos);
  }
}

// A value that is not entirely a number is refused with its line and row, and the table keeps
// what it held: a decimal comma is named as such (it once read "1,5" as 1), and a two-word
// header no longer shifts every row by one.
TEST_F(ImportTest, AValueThatIsNoNumberIsRefusedWithItsRow) {
  struct Case {
    std::string text;
    std::wstring message;
  };
  const Case cases[] = {
      {"1 1\n2 2\n3 3\n4 1,5\n5 5\n6 6\n7 7\n8 8\n9 9\n", L"第4行(表格第4行): \"1,5\" 用了小数逗号"},
      {"X Y\n1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n", L"第1行(表格第1行): \"X\" 不是数字"},
  };
  int i = 0;
  for (const Case& c : cases) Import(c.text, c.message, L"m" + std::to_wstring(i++) + L".txt");
  bench.op.Do([this] {
    EXPECT_EQ(Cell(1, 3), L"-40.0000");
    EXPECT_EQ(Cell(4, 3), L"-40.0000");
  });
  Run();
}

TEST_F(ImportTest, LineCountOutsideTheRangeIsRefused) {
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "1 1\n";
  Import(twelve, L"文件行数不对\n文件有 12 行；3 x 3 的表格需要 9 到 11 行。");
  bench.op.Do([this] { EXPECT_EQ(Cell(1, 3), L"-40.0000"); });
  Run();
}

TEST_F(ImportTest, AnEmptyFileHasNoLines) {
  Import("", L"文件行数不对");
  Run();
}

TEST_F(ImportTest, AFourFieldLineEndsTheImportKeepingEarlierRows) {
  Import("1 1\n2 2\n3 3 3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n", L"文件列数不对");
  bench.op.Do([this] {
    EXPECT_EQ(Cell(2, 3), L"2");
    EXPECT_EQ(Cell(3, 3), L"40.0000");
  });
  Run();
  EXPECT_EQ(bench.BoxTexts().back(), L"文件列数不对");
}

// An editor's UTF-8 byte-order mark is no part of the first row number.
TEST_F(ImportTest, AByteOrderMarkIsSkipped) {
  Import(
      "\xEF\xBB\xBF"
      "1 40.012 40.005\n2 1 1\n3 1 1\n4 1 1\n5 1 1\n6 1 1\n7 1 1\n8 1 1\n9 1 1\n",
      L"导入成功", L"m.txt", true);
  bench.op.Do([this] { EXPECT_EQ(Cell(1, 3), L"-40.012"); });
  Run();
}

// Rows beyond the table are skipped and told before the success message.
TEST_F(ImportTest, WithoutASelectionAnyLineCountIsTaken) {
  const std::wstring file = bench.Path(L"m.txt");
  VerificationBench::Put(file,
                         "1 1\n2 2\n3 3\n4 4\n5 5\n6 6\n7 7\n8 8\n9 9\n10 10\n11 11\n12 12\n");
  bench.op.AnswerMessageBox(IDYES)
      .Click(IDC_RESET)
      .Do([this] { dlg->m_cmbPointCount.SetCurSel(-1); })
      .ChooseFile(file)
      .AnswerMessageBox(IDOK, L"第10行: 第10行超出表格的9行，已跳过。\n第11行")
      .AnswerMessageBox(IDOK, L"符号规则")
      .AnswerMessageBox(IDOK, L"导入成功")
      .Click(IDC_BUTTON_LOAD_DATA)
      .Do([this] { EXPECT_EQ(Cell(9, 3), L"9"); });
  Run();
}

}  // namespace
