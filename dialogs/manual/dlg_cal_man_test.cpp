// The manual correction dialog through an operator, on the front end of the binary: headless
// (manual_dialog_test) or Qt's widgets (manual_dialog_qt_test), with the same scripts.
#include "dialogs/manual/dlg_cal_man.h"
#include "framework/window_state.h"

#include <map>

#include "calibration/cor_file.h"
#include "calibration/ini_file.h"
#include "framework/framework_text.h"
#include "framework/test_support.h"
#include "hostapi/base_frame.h"
#include "hostapi/lang.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/testing/fault_fs.h"
#include "platform/testing/temp_folder.h"
#include "platform/text_codec.h"
#include "resources/module_resources.h"
#include "resources/resource_ids.h"
#include "simhost/sim_mark_mgr.h"

namespace {

using orv::ui::TestFrontEnd;
using orv::ui::TestFrontEnds;

class TestFrame : public CWnd, public CBaseFrame {
 public:
  TestFrame() { SetFrameWindow(static_cast<CWnd*>(this)); }
};

// Every control of template 108 that holds a value.
const int kEdits[] = {IDC_MAN_FIELD_SIZE, IDC_MAN_CALIB_AREA, IDC_X_RATIO,        IDC_X_SHAPE1,
                      IDC_X_SHAPE2,       IDC_X_SHAPE3,       IDC_Y_RATIO,        IDC_Y_SHAPE1,
                      IDC_Y_SHAPE2,       IDC_Y_SHAPE3,       IDC_MAN_SCALE_LINES};
const int kChecks[] = {IDC_SWAP_XY, IDC_INVERT_X, IDC_INVERT_Y, IDC_GRID_METHOD};

class ManualDialogTest : public testing::TestWithParam<TestFrontEnd> {
 protected:
  ManualDialogTest()
      : front_end_(GetParam().make ? GetParam().make(&op) : nullptr),
        use_(front_end_ ? front_end_.get() : &op) {
    orv::SetEnvironment("ORVCALI_HOME", orv::ToUtf8(folder.path()).c_str());
    orv::ProfileFlushCache();
    orv::Fs().CreateFolderPath(folder.File(L"config"));
    resources_ = orv::module_resources::MakeSet("OrvCali");
    orv::ui::ResourceChain::Instance().Register(resources_);
    op.SetFailureHandler([](const std::string& f) { ADD_FAILURE() << f; });
    AfxSetAppName(L"orvcali-test");
    mgr.AddDefaultCards();
    frame.SetMarkMgr(&mgr);
    AfxSetMainWnd(&frame);
  }
  ~ManualDialogTest() override {
    dlg.reset();
    AfxSetMainWnd(nullptr);
    orv::ui::ResourceChain::Instance().Unregister(resources_.get());
    orv::SetEnvironment("ORVCALI_HOME", nullptr);
  }

  // A dialog on the first card whose file is smc (a temporary path in place of the one beside
  // the test program).
  void Open(CBaseMarkMgr* manager) {
    tagPenPar pen;
    pen.nPen = 3;
    dlg = std::make_unique<CDlgCalMan>((*mgr.m_pLmcPars)[0], manager, pen, nullptr);
    dlg->m_strCalFile = smc.c_str();
  }
  void Close(int button = IDCANCEL) {
    op.Click(button);
    EXPECT_EQ(dlg->DoModal(), button);
  }
  // A correction file whose record differs from the card's in values the tests look at.
  void WriteRecord(const std::wstring& path, double area) {
    GalvoCalRecord rec;
    rec.ValSize = area;
    rec.WorkSize = 150;
    rec.order = 9;
    rec.Stacks[2].order = 9;
    rec.Stacks[2].Points.assign(81, tagCalPoint{1.5, -2.25, 1.5, -2.25});
    ASSERT_TRUE(orv::WriteCorFile(mgr.InstanceOfIni(path.c_str(), 1, 0), rec));
  }
  // What the controls show: texts of the edits, marks and enabled flags of the check boxes.
  std::map<int, std::wstring> Controls() {
    std::map<int, std::wstring> shown;
    for (int id : kEdits) {
      CString text;
      dlg->GetDlgItemText(id, text);
      shown[id] = text.str();
    }
    for (int id : kChecks) {
      shown[id] = std::to_wstring(dlg->IsDlgButtonChecked(id)) +
                  (dlg->GetDlgItem(id)->IsWindowEnabled() ? L" enabled" : L" disabled");
    }
    return shown;
  }
  std::map<int, std::wstring> OpeningControls() {
    std::map<int, std::wstring> shown;
    for (int id : kEdits) shown[id] = L"";
    shown[IDC_MAN_FIELD_SIZE] = L"120";
    shown[IDC_MAN_CALIB_AREA] = L"100";
    for (int id : {IDC_X_SHAPE2, IDC_Y_SHAPE2, IDC_X_SHAPE3, IDC_Y_SHAPE3}) shown[id] = L"1";
    for (int id : {IDC_SWAP_XY, IDC_INVERT_X, IDC_INVERT_Y}) shown[id] = L"0 disabled";
    shown[IDC_GRID_METHOD] = L"0 enabled";
    return shown;
  }

  orv::testing::TempFolder folder;
  const std::wstring smc = folder.File(L"smc.cor");
  orv::ui::HeadlessOperator op;
  std::unique_ptr<orv::ui::FrontEnd> front_end_;
  orv::ui::ScopedFrontEnd use_;
  std::shared_ptr<orv::ui::ResourceSet> resources_;
  CSimMarkMgr mgr;
  TestFrame frame;
  std::unique_ptr<CDlgCalMan> dlg;
};

TEST(ManualDialogClassTest, ConstructionAndRunTimeClass) {
  tagLmcPar card;
  card.strName = L"Card7";
  tagPenPar pen;
  pen.dPower = 40;
  CDlgCalMan dlg(card, nullptr, pen);
  EXPECT_EQ(dlg.m_strCalFile, CString((orv::ExeFolder() + L"smc.cor").c_str()));
  EXPECT_EQ(dlg.m_LmcPar.strName, L"Card7");
  EXPECT_EQ(dlg.m_PenPar.dPower, 40);
  EXPECT_EQ(dlg.m_pMarkMgr, nullptr);
  EXPECT_EQ(dlg.m_fFieldSize, 120.0f);
  EXPECT_EQ(dlg.m_fCalibArea, 100.0f);
  EXPECT_EQ(dlg.TemplateId(), 108u);
  EXPECT_EQ(dlg.GetRuntimeClass(), RUNTIME_CLASS(CDlgCalMan));
  EXPECT_STREQ(RUNTIME_CLASS(CDlgCalMan)->m_lpszClassName, "CDlgCalMan");
  EXPECT_EQ(RUNTIME_CLASS(CDlgCalMan)->m_pBaseClass, RUNTIME_CLASS(CDialogEx));
  EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CDialog)));
  EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_FALSE(CWnd().IsKindOf(RUNTIME_CLASS(CDlgCalMan)));
}

// With or without "smc.cor" the controls show the members' initial values; the file reaches
// only the record.
TEST_P(ManualDialogTest, OpensWithTheSameValuesWithOrWithoutTheFile) {
  for (bool with_file : {false, true}) {
    SCOPED_TRACE(with_file ? "with smc.cor" : "without smc.cor");
    if (with_file) WriteRecord(smc, 70);
    Open(&mgr);
    const double card_area = dlg->m_LmcPar.CalPar.ValSize;
    op.Do([&] {
      EXPECT_EQ(Controls(), OpeningControls());
      EXPECT_EQ(dlg->m_LmcPar.CalPar.ValSize, with_file ? 70.0 : card_area);
      EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[2].Points.size(), with_file ? 81u : 0u);
    });
    Close();
    EXPECT_TRUE(op.MessageBoxes().empty());
  }
}

// A dialog given no manager opens as well (nothing to read the file with); the record stays.
TEST_P(ManualDialogTest, OpensWithoutAManager) {
  WriteRecord(smc, 70);
  Open(nullptr);
  const double card_area = dlg->m_LmcPar.CalPar.ValSize;
  op.Do([&] {
    EXPECT_EQ(Controls(), OpeningControls());
    EXPECT_EQ(dlg->m_LmcPar.CalPar.ValSize, card_area);
  });
  Close();
}

// The buttons that only exchange data take the typed values into the members; the inert ones
// leave the members, and none of them marks, asks or changes what the controls show.
TEST_P(ManualDialogTest, ButtonsOnlyExchangeDataOrDoNothing) {
  struct Case {
    int id;
    bool exchanges;
  } const cases[] = {{IDC_BTN_MARK_RX, true},  {IDC_BTN_PAR_RX, true},   {IDC_BTN_PAR_RY, true},
                     {IDC_BTN_MARK_RY, false}, {IDC_BTN_SCALE1, false},  {IDC_BTN_SCALE2, false},
                     {IDC_MARK_CAL, false},    {IDC_MARK_REGRESS, false}};
  Open(&mgr);
  std::map<int, std::wstring> before;
  for (const Case& c : cases) {
    op.Do([&] {
        dlg->m_fXShape2 = 1.0f;
        dlg->m_strYRatio.Empty();
      })
        .Type(IDC_X_SHAPE2, L"2.5")
        .Type(IDC_Y_RATIO, L"0.98")
        .Do([&] { before = Controls(); })
        .Click(c.id)
        .Do([&, c] {
          SCOPED_TRACE(c.id);
          EXPECT_EQ(Controls(), before);
          EXPECT_EQ(dlg->m_fXShape2, c.exchanges ? 2.5f : 1.0f);
          EXPECT_EQ(dlg->m_strYRatio, c.exchanges ? L"0.98" : L"");
          // And the button says so where the pointer rests on it.
          orv::ui::WindowState* state = dlg->GetDlgItem(c.id)->State().get();
          std::lock_guard<std::mutex> lock(state->mu);
          EXPECT_EQ(state->tooltip, CLang::Instance()->GetString(L"IDS_MANUAL_INERT_TIP").str());
        });
  }
  // The equal-division box only toggles its own mark.
  op.Click(IDC_GRID_METHOD).Do([&] {
    EXPECT_EQ(dlg->IsDlgButtonChecked(IDC_GRID_METHOD), 1u);
    EXPECT_EQ(dlg->m_fXShape2, 1.0f);
  });
  Close();
  EXPECT_EQ(mgr.LastRun(), 0);
  EXPECT_TRUE(op.MessageBoxes().empty());
}

// A letter in a float edit: "标刻X比例线" shows the conversion message, "标刻Y比例线" does not;
// OK stays open until the text is a number.
TEST_P(ManualDialogTest, TheConversionMessageComesFromExchangingButtonsAndOk) {
  const std::wstring message = orv::ui::TextParseReal();
  Open(&mgr);
  op.Type(IDC_X_SHAPE2, L"a")
      .Click(IDC_BTN_MARK_RY)
      .Do([&] { EXPECT_TRUE(op.MessageBoxes().empty()); })
      .AnswerMessageBox(IDOK, message)
      .Click(IDC_BTN_MARK_RX)
      .AnswerMessageBox(IDOK, message)
      .Click(IDOK)
      .Do([&] {
        EXPECT_FALSE(dlg->IsEnded());
        EXPECT_EQ(dlg->m_fXShape2, 1.0f);
      })
      .Type(IDC_X_SHAPE2, L"2")
      .Type(IDC_MAN_CALIB_AREA, L"80");
  Close(IDOK);
  EXPECT_EQ(op.MessageBoxes().size(), 2u);
  EXPECT_EQ(dlg->m_fXShape2, 2.0f);
  EXPECT_EQ(dlg->m_fCalibArea, 80.0f);
}

TEST_P(ManualDialogTest, LoadingAnotherFileChangesTheRecordNotTheControls) {
  const std::wstring other = folder.File(L"other.cor");
  WriteRecord(other, 64);
  Open(&mgr);
  op.Do([&] {
      const auto shown = Controls();
      dlg->LoadCaliFile(other.c_str());
      EXPECT_EQ(dlg->m_LmcPar.CalPar.ValSize, 64.0);
      EXPECT_EQ(dlg->m_LmcPar.CalPar.Stacks[2].Points.size(), 81u);
      EXPECT_EQ(dlg->m_strCalFile, CString(smc.c_str()));
      EXPECT_EQ(Controls(), shown);
      dlg->m_LmcPar.CalPar.ValSize = 33;
    })
      // The open dialog: cancelled, nothing read; chosen, the file is read.
      .CancelFileDialog()
      .Do([&] { dlg->OnBnClickedLoad(); })
      .Do([&] { EXPECT_EQ(dlg->m_LmcPar.CalPar.ValSize, 33.0); })
      .ChooseFile(other)
      .Do([&] { dlg->OnBnClickedLoad(); })
      .Do([&] { EXPECT_EQ(dlg->m_LmcPar.CalPar.ValSize, 64.0); });
  Close();
  const auto files = op.FileDialogs();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files[0].request.open);
  EXPECT_EQ(files[0].request.owner, nullptr);
  EXPECT_EQ(files[0].request.flags & (OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST),
            static_cast<DWORD>(OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
  ASSERT_EQ(files[0].request.filters.size(), 1u);
  EXPECT_EQ(files[0].request.filters[0].name, L"Cal FILE(*.cor)");
}

// OnBnClickedSave writes the record only through the host frame's manager; a write that fails
// leaves the old file whole and says so.
TEST_P(ManualDialogTest, SaveWritesThroughTheHostFrameOnly) {
  struct Case {
    const char* what;
    bool frame;
    bool fail;
  } const cases[] = {
      {"host frame", true, false}, {"no host frame", false, false}, {"failing write", true, true}};
  const CString failure = CLang::Instance()->GetString(L"ID_MSG_SAVE_CAL_PARAM_FAILURE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecord(smc, 70);
    const std::string old_bytes = orv::testing::ReadBytes(smc);
    Open(&mgr);
    orv::testing::FaultyFileSystem faulty;
    if (c.fail) op.AnswerMessageBox(IDOK, failure.str());
    op.Do([&] {
      AfxSetMainWnd(c.frame ? &frame : nullptr);
      dlg->m_LmcPar.CalPar.ValSize = 55;
      orv::testing::ScopedFileSystem use(&faulty);
      if (c.fail) faulty.FailNextWrites(1000);
      dlg->OnBnClickedSave();
      faulty.Reset();
      AfxSetMainWnd(&frame);
    });
    Close();
    GalvoCalRecord written;
    orv::ReadCorFile(mgr.InstanceOfIni(smc.c_str(), 1, 0), written);
    EXPECT_EQ(written.ValSize, c.frame && !c.fail ? 55.0 : 70.0);
    if (!c.frame || c.fail) {
      EXPECT_EQ(orv::testing::ReadBytes(smc), old_bytes);
    }
    EXPECT_EQ(op.MessageBoxes().size(), c.fail ? 1u : 0u);
    op.ClearRecords();
  }
}

// Neither end of the dialog writes the file, whatever the record now holds.
TEST_P(ManualDialogTest, OkAndCancelWriteNoFile) {
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    WriteRecord(smc, 70);
    const std::string old_bytes = orv::testing::ReadBytes(smc);
    Open(&mgr);
    op.Type(IDC_MAN_CALIB_AREA, L"80").Do([&] { dlg->m_LmcPar.CalPar.ValSize = 55; });
    Close(button);
    EXPECT_EQ(orv::testing::ReadBytes(smc), old_bytes);
    EXPECT_EQ(dlg->m_fCalibArea, button == IDOK ? 80.0f : 100.0f);
  }
}

ORV_ON_EVERY_FRONT_END(ManualDialogTest);

}  // namespace
