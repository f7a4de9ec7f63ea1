/*
 * Renders a copied picture into a dialog control once, during initialisation. The constructor
 * takes its own copy, so the caller's picture need not outlive that call. OnInitDialog then sets
 * the texts and either draws a raster of the control's size or leaves a message.
 */
#include "dialogs/verification/dlg_fit_picture.h"

#include "hostapi/lang.h"
#include "framework/local_text.h"
#include "pictures/raster.h"
#include "resources/resource_ids.h"

BEGIN_MESSAGE_MAP(CDlgFitPicture, CDialogEx)
END_MESSAGE_MAP()

CDlgFitPicture::CDlgFitPicture(const orv::pictures::FieldPicture& picture, CWnd* pParent)
    : CDialogEx(IDD, pParent), m_pPicture(std::make_unique<orv::pictures::FieldPicture>(picture)) {}

// Defined here because unique_ptr needs the complete FieldPicture to delete it, and the header
// only forward-declares it.
CDlgFitPicture::~CDlgFitPicture() = default;

BOOL CDlgFitPicture::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SetWindowText(CLang::Instance()->GetString(L"IDD_DLG_FIT_PICTURE"));
  SetDlgItemText(IDCANCEL, CLang::Instance()->GetString(L"IDC_OK"));
  CWnd* frame = GetDlgItem(IDC_FIT_PICTURE);
  // A build without pictures shows why in the picture's place.
  if (!orv::pictures::PicturesInThisBuild()) {
    if (frame != nullptr) {
      frame->SetWindowText(orv::ui::LocalText(L"LIT_NO_PICTURES",
                                              L"此版本不含误差图（没有 Cairo）").c_str());
    }
    return TRUE;
  }
  CDC* dc = frame != nullptr ? frame->GetDC() : nullptr;
  if (dc == nullptr) return TRUE;
  const CSize size = dc->GetSurfaceSize();
  const orv::pictures::Raster raster = orv::pictures::RenderRaster(*m_pPicture, size.cx, size.cy);
  if (!raster.pixels.empty()) {
    orv::ui::Image image;
    image.width = raster.width;
    image.height = raster.height;
    image.pixels = raster.pixels;  // both 0xAARRGGBB, rows from the top
    dc->DrawImage(image, CRect(0, 0, size.cx, size.cy));
  }
  // A non-null dc implies that frame was found; an empty raster still reaches this release.
  frame->ReleaseDC(dc);
  return TRUE;
}
