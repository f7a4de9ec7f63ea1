// CDlgFitPicture (template 18090): the picture of the verification dialog's last fit in a window
// of its own, opened by a click on the residual line. It draws the picture given at construction
// into its picture control (18091) at the control's size; a build without pictures puts a text
// saying so there instead. The close button ends it.
// Dialog thread only; the picture is copied in.
#pragma once

#include <memory>

#include "framework/afx.h"

namespace orv::pictures {
struct FieldPicture;
}

class CDlgFitPicture : public CDialogEx {
 public:
  enum { IDD = 18090 };

  CDlgFitPicture(const orv::pictures::FieldPicture& picture, CWnd* pParent = nullptr);
  ~CDlgFitPicture() override;

  BOOL OnInitDialog() override;

  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<orv::pictures::FieldPicture> m_pPicture;
};
