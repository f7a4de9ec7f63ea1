// Resource and control ids of the module: dialog templates (IDD_), bitmaps (IDB_), icons (IDI_)
// and controls (IDC_). The numbers are fixed: the templates under resources/dialogs/ and the code
// that finds controls by id both rely on them. Plain constants, usable from any thread.
//
// Control ids repeat across dialogs. One name is used wherever an id plays the same role (1000
// is "reset" in both point dialogs); where the same number means something else in another
// dialog it gets a second name with that dialog's prefix (CAM_ camera form, MAN_ manual dialog).
// Ids 1 and 2 are the framework's standard OK and cancel ids; -1 marks unnamed labels.
#pragma once

// ---- dialog templates ----
inline constexpr int IDD_DLG_CAL_LSM = 102;        // galvo verification dialog
inline constexpr int IDD_DLG_CAL_MAN = 108;        // manual correction dialog
inline constexpr int IDD_DLG_CCD_CAL = 18004;      // CCD calibration wizard
inline constexpr int IDD_DLG_XIANGJI_CAL = 18006;  // camera calibration form (wizard child)
inline constexpr int IDD_DLG_CCD_GAL_CAL = 18008;  // CCD galvo calibration form (wizard child)
inline constexpr int IDD_DLG_PICTURE_CONVERT_TIPS = 18033;  // tip while the video initialises
inline constexpr int IDD_DLG_FIT_PICTURE = 18090;  // picture of the last fit (from dialog 102)

// ---- bitmaps: the wizard's stage banners, stage 0 to 3 ----
inline constexpr int IDB_CCD_STEP0 = 18029;
inline constexpr int IDB_CCD_STEP1 = 18030;
inline constexpr int IDB_CCD_STEP2 = 18031;
inline constexpr int IDB_CCD_STEP3 = 18032;

// ---- icons beside the three rows of the manual dialog's shape groups ----
inline constexpr int IDI_SHAPE1 = 103;
inline constexpr int IDI_SHAPE2 = 104;
inline constexpr int IDI_SHAPE3 = 105;

// ---- verification dialog (102); the CCD galvo form (18008) uses the same ids ----
inline constexpr int IDC_RESET = 1000;              // rebuild the nominal points
inline constexpr int IDC_GRID = 1004;               // point table (custom control "MFCGridCtrl")
inline constexpr int IDC_FIELD_SIZE = 1018;         // field size, read-only
inline constexpr int IDC_CALIB_SIZE = 1019;         // verification (calibration) area
inline constexpr int IDC_SAVE = 1044;               // compute and save
inline constexpr int IDC_SAVE_AS = 1045;            // save as (hidden)
inline constexpr int IDC_MARK_MCAL = 1069;          // mark the correction points
inline constexpr int IDC_BUTTON_STOPMARK = 1108;    // stop marking
inline constexpr int IDC_CAL_FILE = 18006;          // correction file path, read-only
inline constexpr int IDC_MARK_MAX = 18008;          // mark the maximum figure
inline constexpr int IDC_MARK_CAL = 18009;          // mark the nine-point rectangle
inline constexpr int IDC_LOAD_CAL_FILE = 18010;     // open a correction file (hidden)
inline constexpr int IDC_MARK_REGRESS = 18011;      // mark the verification figure
inline constexpr int IDC_SCALE_LINES = 18012;       // scale-line count
inline constexpr int IDC_LOAD_NEWFILE = 18013;      // new or existing correction file
inline constexpr int IDC_SET_SCALEX = 18014;        // X scale lines
inline constexpr int IDC_SET_SCALEY = 18017;        // Y scale lines
inline constexpr int IDC_STC_SLINE = 18020;         // label of the scale-line count
inline constexpr int IDC_MARK_SIZE = 18021;         // correction mark size
inline constexpr int IDC_SQUARE_STEP = 18024;       // square spacing of the verification figure
inline constexpr int IDC_STATIC_ARE = 18025;        // label of the field size
inline constexpr int IDC_CAL_CAL_AREA = 18026;      // label of the verification area
inline constexpr int IDC_GRID_METHOD = 18028;       // equal-division scale method
inline constexpr int IDC_CMB_PNTCOUNT = 18029;      // points per side
inline constexpr int IDC_STA_MCAL = 18032;          // group box of the correction points
inline constexpr int IDC_STA_TAGSIZE = 18033;       // label of the correction mark size
inline constexpr int IDC_BUTTON_LOAD_DATA = 18037;  // import measured values
inline constexpr int IDC_BUTTON2 = 18038;           // unused, hidden and disabled
inline constexpr int IDC_CALLSM_HELP = 18040;       // help
inline constexpr int IDC_FIT_RESULT = 18039;        // one line on what the last fit found
                                                    // (a click opens the fit's picture)

// ---- picture of the last fit (18090) ----
inline constexpr int IDC_FIT_PICTURE = 18091;  // the picture's drawing surface
inline constexpr int IDC_STATIC_CAL_PN = 65201;     // label of the point count

// ---- CCD calibration wizard (18004) ----
inline constexpr int IDC_VISION_PIC = 18041;           // live camera picture
inline constexpr int IDC_FORM_PLACE = 18043;           // placeholder of the child forms
inline constexpr int IDC_BTN_CCDCAILB_CANCLE = 18053;  // delete the N-point calibration
inline constexpr int IDC_NEXT_BUTTON = 18067;          // next stage
inline constexpr int IDC_MARK_CCD_BUTTON = 18068;      // stage action
inline constexpr int IDC_STEP_TIP1 = 18070;            // first tip line
inline constexpr int IDC_STEP_TIP2 = 18071;            // second tip line
inline constexpr int IDC_PREVIOUS_BUTTON = 18072;      // previous stage
inline constexpr int IDC_STEP_BANNER = 18074;          // stage banner (bitmap static)

// ---- tip while the camera switches (18033) ----
inline constexpr int IDC_CONVERT_DETAIL = 18034;  // which way the camera switches, how long

// ---- camera calibration form (18006); 18067, 18070 and 18071 as in the wizard ----
inline constexpr int IDC_CAM_CALIBRATE = 1069;         // start the camera calibration (hidden)
inline constexpr int IDC_CAM_CALIB_SPACE = 18006;      // board pattern spacing (hidden edit)
inline constexpr int IDC_CALIB_PIC = 18042;            // stored picture of the calibration board
inline constexpr int IDC_CAM_STC_CALIB_SPACE = 18044;  // label of the spacing

// ---- CCD galvo calibration form (18008), besides the verification dialog's ids ----
inline constexpr int IDC_BTN_CCD = 18051;          // camera measurement
inline constexpr int IDC_MARK_NINE_POINT = 18052;  // nine-point marking
inline constexpr int IDC_BTN_CCDCAILB = 18054;     // N-point calibration
inline constexpr int IDC_STA_CCD = 18055;          // group box "CCD"
inline constexpr int IDC_LIST_POINTS = 18061;      // point list (report-style list view)

// ---- manual correction dialog (108); 18009, 18011 and 18028 as in the verification dialog ----
inline constexpr int IDC_MAN_FIELD_SIZE = 1002;    // galvo field size
inline constexpr int IDC_MAN_IDLE1 = 1003;         // command routed to a handler, no control
inline constexpr int IDC_MAN_IDLE2 = 1004;         // command routed to a handler, no control
inline constexpr int IDC_BTN_MARK_RX = 1007;       // mark X scale lines
inline constexpr int IDC_BTN_MARK_RY = 1008;       // mark Y scale lines
inline constexpr int IDC_BTN_PAR_RY = 1011;        // Y scale parameters
inline constexpr int IDC_BTN_PAR_RX = 1012;        // X scale parameters
inline constexpr int IDC_INVERT_X = 1020;          // invert X
inline constexpr int IDC_INVERT_Y = 1021;          // invert Y
inline constexpr int IDC_X_RATIO = 1022;           // X group: ratio
inline constexpr int IDC_X_SHAPE1 = 1023;          // X group: first shape row
inline constexpr int IDC_X_SHAPE2 = 1024;          // X group: second shape row
inline constexpr int IDC_X_SHAPE3 = 1025;          // X group: third shape row
inline constexpr int IDC_Y_RATIO = 1026;           // Y group: ratio
inline constexpr int IDC_Y_SHAPE1 = 1027;          // Y group: first shape row
inline constexpr int IDC_Y_SHAPE2 = 1028;          // Y group: second shape row
inline constexpr int IDC_Y_SHAPE3 = 1029;          // Y group: third shape row
inline constexpr int IDC_BTN_SCALE1 = 1030;        // ">>" of the X ratio
inline constexpr int IDC_BTN_SCALE2 = 1031;        // ">>" of the Y ratio
inline constexpr int IDC_STA_FIELD = 1034;         // group box of the galvo field
inline constexpr int IDC_STA_X_DIR = 1143;         // group box of the X direction
inline constexpr int IDC_STA_Y_DIR = 1144;         // group box of the Y direction
inline constexpr int IDC_STA_X_RATIO = 1145;       // label "比例" of the X group
inline constexpr int IDC_STA_Y_RATIO = 1146;       // label "比例" of the Y group
inline constexpr int IDC_MAN_CALIB_AREA = 18001;   // calibration area
inline constexpr int IDC_MAN_SCALE_LINES = 18007;  // scale-line count (bound to nothing)
inline constexpr int IDC_SWAP_XY = 19000;          // swap X and Y
