// Data exchange between a dialog's members and its controls: DDX_ moves one value in the
// direction of the exchange, DDV_ checks the value just saved. A failed conversion or range
// check shows the framework's standard message (framework_text.h), puts the focus into the
// control and ends the exchange with failure; members exchanged before keep their new values.
// Runs on the dialog's thread inside UpdateData.
#pragma once

#include "framework/framework_api.h"
#include "framework/wnd.h"

class ORV_FRAMEWORK_API CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL save_and_validate)
      : m_bSaveAndValidate(save_and_validate), m_pDlgWnd(dialog) {}

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl = 0;
  BOOL m_bEditLastControl = FALSE;

  // The control with this id, remembered as the last one for DDV_ and Fail.
  orv::ui::HWND PrepareCtrl(int id);
  orv::ui::HWND PrepareEditCtrl(int id);
  // Puts the focus into the last control and ends the exchange with failure (does not return).
  [[noreturn]] void Fail();
};

ORV_FRAMEWORK_API void DDX_Text(CDataExchange* dx, int id, int& value);
ORV_FRAMEWORK_API void DDX_Text(CDataExchange* dx, int id, UINT& value);
ORV_FRAMEWORK_API void DDX_Text(CDataExchange* dx, int id, long& value);
ORV_FRAMEWORK_API void DDX_Text(CDataExchange* dx, int id, float& value);
ORV_FRAMEWORK_API void DDX_Text(CDataExchange* dx, int id, double& value);
ORV_FRAMEWORK_API void DDX_Text(CDataExchange* dx, int id, CString& value);
ORV_FRAMEWORK_API void DDX_Check(CDataExchange* dx, int id, int& value);
ORV_FRAMEWORK_API void DDX_Radio(CDataExchange* dx, int id, int& value);
ORV_FRAMEWORK_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
ORV_FRAMEWORK_API void DDX_CBString(CDataExchange* dx, int id, CString& value);
ORV_FRAMEWORK_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);

ORV_FRAMEWORK_API void DDV_MinMaxInt(CDataExchange* dx, int value, int min_value, int max_value);
ORV_FRAMEWORK_API void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT min_value,
                                      UINT max_value);
ORV_FRAMEWORK_API void DDV_MinMaxLong(CDataExchange* dx, long value, long min_value,
                                      long max_value);
ORV_FRAMEWORK_API void DDV_MinMaxFloat(CDataExchange* dx, float const& value, float min_value,
                                       float max_value);
ORV_FRAMEWORK_API void DDV_MinMaxDouble(CDataExchange* dx, double const& value, double min_value,
                                        double max_value);
ORV_FRAMEWORK_API void DDV_MaxChars(CDataExchange* dx, CString const& value, int max_chars);
