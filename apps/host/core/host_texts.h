// The host's own texts and its menus, one table for both toolkits: the captions carry Chinese
// and English together (the host is a stand-in for the operator's real host, not a product
// screen), "&" marks a menu's or button's key letter.
#pragma once

#include <vector>

namespace orv::host_app {

inline constexpr const wchar_t* kMainTitle = L"orvcali-host — 模拟激光主机 (simulated laser host)";
inline constexpr const wchar_t* kBenchTitle = L"模拟工作台 (simulated bench)";
inline constexpr const wchar_t* kCardsBox = L"标刻卡 (cards)";
inline constexpr const wchar_t* kShowErrors = L"显示落点误差 (show landing errors)";
inline constexpr const wchar_t* kShowErrorsTip = L"the last run's landing errors, magnified, over the marks";
inline constexpr const wchar_t* kCameraTip =
    L"单击相机画面标刻小十字\n(click the camera picture to mark a small cross there)";
inline constexpr const wchar_t* kCloseDialogFirst = L"请先关闭对话框 (close the dialog first)";
inline constexpr const wchar_t* kSaveSvgTitle = L"标记存为 SVG";
inline constexpr const wchar_t* kHelpTitle = L"帮助 (Help)";
inline constexpr const wchar_t* kNoHelpViewer =
    L"没有可打开此文件的程序 (no program on this system opens it):\n";

// The bench window.
inline constexpr const wchar_t* kInterlockBox = L"联锁 (interlock)";
inline constexpr const wchar_t* kDoorClosed = L"安全门已关闭 (&door closed)";
inline constexpr const wchar_t* kLaserReady = L"激光器就绪 (laser r&eady)";
inline constexpr const wchar_t* kReasonLabel = L"原因 (reason):";
inline constexpr const wchar_t* kWarmingUp = L"激光器预热中 (laser warming up)";
inline constexpr const wchar_t* kNewSheet = L"新纸 (new &sheet)";
inline constexpr const wchar_t* kBoardBox = L"标定板 (calibration board)";
inline constexpr const wchar_t* kPlaceBoard = L"放标定板 (&place board)";
inline constexpr const wchar_t* kRemoveBoard = L"取走标定板 (&remove board)";

// What a menu entry does; HostCore::Do carries out all but the window's own (kSaveSvg, kQuit,
// kBench), which need a file dialog or the window.
enum class HostCommand {
  kNewSheet,
  kSaveSvg,
  kQuit,
  kVerification,
  kCcd,
  kManual,
  kScaleX,
  kScaleY,
  kMarkMax,
  kStopMark,
  kBench,
  kSeparator,
};

struct MenuItem {
  HostCommand command;
  const wchar_t* text;
  const char* shortcut;  // "Ctrl+N", or "" for none
};

struct HostMenu {
  const wchar_t* title;
  bool calibration;  // the menu a dialog's time disables
  std::vector<MenuItem> items;
};

// The menu bar, left to right.
const std::vector<HostMenu>& HostMenus();

}  // namespace orv::host_app
