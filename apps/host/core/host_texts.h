// The host's own texts and its menus, one table for both toolkits, each text in the host's two
// languages: the host speaks one at a time, the module's (host_language.h), and Say picks it.
// "&" marks a menu's or button's key letter.
#pragma once

#include <vector>

namespace orv::host_app {

struct HostText {
  const wchar_t* zh;
  const wchar_t* en;
};

// The text in the language the host speaks (orv::EnglishChosen: English, else Chinese).
const wchar_t* Say(const HostText& text);

inline constexpr HostText kMainTitle{L"orvcali-host — 模拟激光主机",
                                     L"orvcali-host — simulated laser host"};
inline constexpr HostText kBenchTitle{L"模拟工作台", L"Simulated bench"};
inline constexpr HostText kCardsBox{L"标刻卡", L"Cards"};
inline constexpr HostText kShowErrors{L"显示落点误差(&E)", L"Show landing &errors"};
inline constexpr HostText kShowErrorsTip{
    L"上一次运行的落点误差，放大后画在标记上",
    L"The last run's landing errors, magnified, over the marks"};
inline constexpr HostText kBoardFrame{L"在标定板坐标系中(&O)", L"In the b&oard's frame"};
inline constexpr HostText kBoardFrameTip{
    L"去掉最能拟合这些标记的转角和偏移后的误差：相机校正所用的坐标系",
    L"The errors after the rotation and offset that fit the marks best are taken off: the frame "
    L"a camera road's correction is made in"};
inline constexpr HostText kCameraTip{L"单击相机画面，在那里标刻一个小十字",
                                     L"Click the camera picture to mark a small cross there"};
inline constexpr HostText kCloseDialogFirst{L"请先关闭对话框", L"Close the dialog first"};
inline constexpr HostText kSaveSvgTitle{L"标记存为 SVG", L"Save the marks as SVG"};
inline constexpr HostText kHelpTitle{L"帮助", L"Help"};
inline constexpr HostText kNoHelpViewer{L"没有可打开此文件的程序：\n",
                                        L"No program on this system opens this file:\n"};
// The language menu's answers: the module reads its texts once per process, so a new language
// comes with the next start.
inline constexpr HostText kSpeaksChineseNext{
    L"下次启动时，主机和对话框将使用中文。",
    L"The host and the dialogs speak Chinese from the next start."};
inline constexpr HostText kSpeaksEnglishNext{
    L"下次启动时，主机和对话框将使用英文。",
    L"The host and the dialogs speak English from the next start."};
inline constexpr HostText kLanguageSetOutside{
    L"但 ORVCALI_LANG 已设置：下次启动时仍以它为准。",
    L"But ORVCALI_LANG is set: it decides the language at the next start."};
inline constexpr HostText kLanguageNotKept{L"未能保存语言选择：",
                                           L"The language choice was not kept: "};

// The bench window.
inline constexpr HostText kInterlockBox{L"联锁", L"Interlock"};
inline constexpr HostText kDoorClosed{L"安全门已关闭(&D)", L"&Door closed"};
inline constexpr HostText kLaserReady{L"激光器就绪(&E)", L"Laser r&eady"};
inline constexpr HostText kReasonLabel{L"原因：", L"Reason:"};
inline constexpr HostText kWarmingUp{L"激光器预热中", L"laser warming up"};
inline constexpr HostText kNewSheet{L"新纸(&S)", L"New &sheet"};
inline constexpr HostText kBoardBox{L"标定板", L"Calibration board"};
inline constexpr HostText kPlaceBoard{L"放标定板(&P)", L"&Place board"};
inline constexpr HostText kRemoveBoard{L"取走标定板(&R)", L"&Remove board"};
inline constexpr HostText kBoardPlaced{L"标定板在相机下", L"The board is under the camera"};
inline constexpr HostText kNoBoard{L"无标定板", L"No board"};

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
  kChinese,
  kEnglish,
  kSeparator,
};

struct MenuItem {
  HostCommand command;
  HostText text;
  const char* shortcut;  // "Ctrl+N", or "" for none
};

struct HostMenu {
  HostText title;
  bool calibration;  // the menu a dialog's time disables
  std::vector<MenuItem> items;
};

// The menu bar, left to right.
const std::vector<HostMenu>& HostMenus();

}  // namespace orv::host_app
