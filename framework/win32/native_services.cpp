// The native services: the system's message box (with a scripted answer pressed on its own
// button, and the thread's queue kept running while it is up), the open and save dialogs,
// pictures through WIC (screenshots to PNG, PNG resources to bitmaps) and the measures of the
// text-fit check.
#include "framework/win32/native_impl.h"

#include <wincodec.h>

#include <algorithm>
#include <cwchar>

namespace orv::ui::native {
namespace {

// A message box up on this thread: the idle work to run and the scripted answer to press.
struct BoxContext {
  const std::function<void()>* idle = nullptr;
  int answer = -1;  // -1: the operator answers
  // Points at the caller's flag or at a local of ShowBox, so BoxTimer can write through it without
  // a null check.
  bool* pressed = nullptr;
  // Set once the box has been found, so later ticks do not press a second button.
  bool done = false;
  // The box beneath this one. ShowBox puts it back in t_box when this one closes, which keeps
  // nested boxes in a stack.
  BoxContext* outer = nullptr;
};
thread_local BoxContext* t_box = nullptr;
// Idle work may run a message loop itself, and the timer would then fire inside it. This flag
// keeps the idle work from entering itself.
thread_local bool t_in_idle = false;

// Stops at the thread's first visible window of the system's dialog class, #32770. The 16
// character buffer is enough: a longer class name comes back cut to 15 characters and still cannot
// match.
BOOL CALLBACK FindBox(HWND h, LPARAM lp) {
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (std::wcscmp(cls, L"#32770") == 0 && IsWindowVisible(h)) {
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
  }
  return TRUE;
}

// Runs from the message loop inside MessageBoxW, as the timer has no window of its own. Until the
// box is visible the search finds nothing and done stays false, so the next tick tries again.
void CALLBACK BoxTimer(HWND, UINT, UINT_PTR, DWORD) {
  BoxContext* box = t_box;
  if (!box) return;
  if (box->answer >= 0 && !box->done) {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&found));
    if (found) {
      box->done = true;
      HWND button = GetDlgItem(found, box->answer);
      if (!button) {
        // No button for the answer: the script fails, and the box goes with its first button.
        *box->pressed = false;
        // Without any press the box would stay up and hold the script, so another button that
        // exists is taken; pressed is already false by then.
        for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
          if ((button = GetDlgItem(found, id)) != nullptr) break;
        }
      }
      // Posted, not sent: the timer callback returns first, and the click is then handled by the
      // box's own loop.
      if (button) PostMessageW(button, BM_CLICK, 0, 0);
    }
  }
  if (box->idle && *box->idle && !t_in_idle) {
    t_in_idle = true;
    (*box->idle)();
    t_in_idle = false;
  }
}

IWICImagingFactory* Factory() {
  // Created at the first call and kept for the life of the process. A failed creation is kept too,
  // as null, so callers check the result. COM must be ready on the thread before that first call;
  // NativeImpl's constructor sees to it.
  static IWICImagingFactory* factory = [] {
    IWICImagingFactory* f = nullptr;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&f));
    return f;
  }();
  return factory;
}

template <typename T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// A bitmap as PNG bytes; empty when WIC cannot encode it.
std::string EncodePng(HBITMAP bitmap) {
  IWICImagingFactory* f = Factory();
  if (!f) return "";
  std::string out;
  IWICBitmap* source = nullptr;
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  UINT width = 0, height = 0;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  HGLOBAL memory = nullptr;
  STATSTG stat = {};
  // Each step needs the one before, and the && chain stops at the first failure. The releases
  // below then run for whatever was made, and out stays empty.
  if (SUCCEEDED(f->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &source)) &&
      SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
      SUCCEEDED(f->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(source->GetSize(&width, &height)) && SUCCEEDED(frame->SetSize(width, height)) &&
      SUCCEEDED(frame->SetPixelFormat(&format)) &&
      SUCCEEDED(frame->WriteSource(source, nullptr)) && SUCCEEDED(frame->Commit()) &&
      SUCCEEDED(encoder->Commit()) && SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
      SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
    if (void* bytes = GlobalLock(memory)) {
      // The memory block can be larger than the PNG, so the length comes from the stream's Stat
      // and not from the size of the block. The copy is made before the stream is released,
      // because the stream owns the block and frees it.
      out.assign(static_cast<const char*>(bytes), static_cast<size_t>(stat.cbSize.QuadPart));
      GlobalUnlock(memory);
    }
  }
  Release(frame);
  Release(encoder);
  Release(stream);
  Release(source);
  return out;
}

// The font a window draws its text with.
HFONT FontOf(Window* w) {
  // WM_GETFONT answers null for a window that was given no font or whose class does not keep one,
  // such as the dialogs here; the font noted in the Window serves then.
  HFONT f = reinterpret_cast<HFONT>(SendMessageW(w->hwnd, WM_GETFONT, 0, 0));
  return f ? f : w->font;
}

}  // namespace

// The width of the marks themselves: the text's advance without the blank before its first
// character and after its last. With an advance of 40, a leading blank of 1 and a trailing
// overhang of -2, the result is 40 - 1 + 2 = 41. The DC must already hold the font.
int InkWidthIn(HDC dc, const std::wstring& text) {
  if (text.empty()) return 0;
  SIZE size = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ABC first = {}, last = {};
  // GetCharABCWidthsW fails for fonts that are not TrueType; zero bearings then leave the plain
  // advance as the answer.
  if (!GetCharABCWidthsW(dc, text.front(), text.front(), &first)) first = ABC{};
  if (!GetCharABCWidthsW(dc, text.back(), text.back(), &last)) last = ABC{};
  return size.cx - first.abcA - last.abcC;
}


// Blocks until the box closes and returns the id of its button. The context lives in this stack
// frame and is reached through t_box, so t_box must go back to the outer box before the return.
// pressed ends false only when the scripted answer had no button.
int NativeImpl::ShowBox(Window* owner, const std::wstring& text, const std::wstring& caption,
                           unsigned type, int answer, bool* pressed,
                           const std::function<void()>& idle) {
  bool ignored = true;
  BoxContext box;
  box.idle = &idle;
  box.answer = answer;
  box.pressed = pressed ? pressed : &ignored;
  *box.pressed = true;
  box.outer = t_box;
  t_box = &box;
  // Without an owner the box keeps the operator out of every window of the thread.
  const UINT flags = type | (owner ? 0u : static_cast<UINT>(MB_TASKMODAL));
  // With no window, the system picks the timer's id and returns it; KillTimer needs that value.
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, BoxTimer);
  const int result = MessageBoxW(owner ? owner->hwnd : nullptr, text.c_str(), caption.c_str(), flags);
  KillTimer(nullptr, timer);
  t_box = box.outer;
  return result;
}

// Returns false and leaves path alone when the operator cancels or the dialog fails.
bool NativeImpl::FileDialog(Window* owner, const FileRequest& request, std::wstring* path) {
  std::wstring filter;
  for (const auto& [label, patterns] : request.filters) {
    filter += label;
    filter.push_back(L'\0');
    filter += patterns;
    filter.push_back(L'\0');
  }
  // The filter is a list of label and pattern pairs, each string ended by a null and the whole by
  // one more: "Text", "*.txt" becomes Text\0*.txt\0\0. Building it with push_back keeps the nulls
  // inside the string.
  filter.push_back(L'\0');
  std::vector<wchar_t> file(32768, L'\0');
  // At most 32767 characters are copied, so the zero filled buffer keeps its terminator however
  // long the initial name is.
  std::copy_n(request.initial_name.begin(), std::min(request.initial_name.size(), file.size() - 1),
              file.begin());
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner ? owner->hwnd : nullptr;
  ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = request.initial_folder.empty() ? nullptr : request.initial_folder.c_str();
  ofn.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
  ofn.lpstrDefExt = request.default_ext.empty() ? nullptr : request.default_ext.c_str();
  // OFN_NOCHANGEDIR keeps the process's current directory, and with it relative paths elsewhere,
  // as it was before the dialog.
  ofn.Flags = request.flags | OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (request.open) ofn.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  const BOOL ok = request.open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  if (!ok || file[0] == L'\0') return false;
  *path = file.data();
  return true;
}

namespace {

// Wine's own ntdll says so.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

// The client area as the operator sees it: PrintWindow on Windows; under Wine, whose PrintWindow
// draws neither the child controls nor their frames (the face colour alone), a copy of the
// window's own surface once it has been painted.
std::string NativeImpl::Screenshot(Window* w) {
  return w != nullptr ? ScreenshotOfHandle(w->hwnd) : "";
}

// Returns PNG bytes, or an empty string when the handle is no window, its client area is empty or
// the encoding fails.
std::string NativeImpl::ScreenshotOfHandle(void* handle) {
  const HWND hwnd = static_cast<HWND>(handle);
  if (!IsWindow(hwnd)) return "";
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  // Handlers run here and may change the window, so its size is read afterwards.
  Pump();
  RECT client;
  GetClientRect(hwnd, &client);
  if (client.right <= 0 || client.bottom <= 0) return "";
  HDC source = GetDC(hwnd);
  HDC mem = CreateCompatibleDC(source);
  // Made from the window's DC: a new memory DC holds a one-bit bitmap, and one compatible with it
  // would be black and white.
  HBITMAP bitmap = CreateCompatibleBitmap(source, client.right, client.bottom);
  HGDIOBJ old = SelectObject(mem, bitmap);
  constexpr UINT kRenderFullContent = 0x2;  // PW_RENDERFULLCONTENT, newer than MinGW's headers
  // The copy from the screen's surface also stands in when PrintWindow reports failure.
  if (UnderWine() || !PrintWindow(hwnd, mem, PW_CLIENTONLY | kRenderFullContent))
    BitBlt(mem, 0, 0, client.right, client.bottom, source, 0, 0, SRCCOPY);
  // The bitmap must be out of the memory DC before the DC goes and before EncodePng reads it.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(hwnd, source);
  std::string png = EncodePng(bitmap);
  DeleteObject(bitmap);
  return png;
}

// Returns an untouched Picture when anything fails. On success the caller owns the bitmap and must
// delete it, as UpdateControl and Destroy do. The WIC stream reads straight from png without a
// copy, which holds because everything using it is released before the return.
Picture NativeImpl::DecodePng(const std::string& png) {
  Picture out;
  IWICImagingFactory* f = Factory();
  if (!f || png.empty()) return out;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  UINT width = 0, height = 0;
  if (SUCCEEDED(f->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromMemory(
          reinterpret_cast<BYTE*>(const_cast<char*>(png.data())), static_cast<DWORD>(png.size()))) &&
      SUCCEEDED(f->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                           &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(f->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA,
                                      WICBitmapDitherTypeNone, nullptr, 0.0,
                                      WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes the rows run from the top, the order in which CopyPixels writes
    // them.
    bi.bmiHeader.biHeight = -static_cast<LONG>(height);
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Four bytes a pixel and no padding: a picture of 100 by 50 has rows of 400 bytes and 20000
    // bytes in all. The format is premultiplied, as AlphaBlend in DrawStatic expects.
    if (bitmap && SUCCEEDED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                                  static_cast<BYTE*>(bits)))) {
      out.bitmap = bitmap;
      out.width = static_cast<int>(width);
      out.height = static_cast<int>(height);
    } else if (bitmap) {
      DeleteObject(bitmap);
    }
  }
  Release(converter);
  Release(frame);
  Release(decoder);
  Release(stream);
  return out;
}

Metrics NativeImpl::FontMetrics(Window* w) {
  Metrics m;
  if (!w) return m;
  HDC dc = GetDC(w->hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(w));
  TEXTMETRICW tm = {};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(w->hwnd, dc);
  m.height = tm.tmHeight;
  m.ascent = tm.tmAscent;
  m.line_spacing = tm.tmHeight + tm.tmExternalLeading;
  m.average_width = tm.tmAveCharWidth;
  return m;
}

int NativeImpl::InkWidth(Window* w, const std::wstring& text) {
  if (!w) return 0;
  HDC dc = GetDC(w->hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(w));
  // Measures as DrawStatic draws: each character of a squeezed label advances one pixel less.
  if (w->squeezed) SetTextCharacterExtra(dc, -1);
  const int ink = InkWidthIn(dc, text);
  SetTextCharacterExtra(dc, 0);
  SelectObject(dc, old);
  ReleaseDC(w->hwnd, dc);
  return ink;
}

int NativeImpl::WrappedHeight(Window* w, const std::wstring& text, int width) {
  if (!w) return 0;
  HDC dc = GetDC(w->hwnd);
  HGDIOBJ old = SelectObject(dc, FontOf(w));
  // DT_CALCRECT draws nothing and only sets the rectangle's size. The flags must wrap as
  // DrawStatic does, or the measured height would not be the drawn one. A word wider than the
  // given width widens the rectangle, which the returned height does not show.
  RECT r = {0, 0, width, 1 << 20};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_TOP | DT_LEFT);
  SelectObject(dc, old);
  ReleaseDC(w->hwnd, dc);
  return r.bottom - r.top;
}

// A push button's text is centred inside its edges; a check box's or radio button's sits beside
// its box.
int NativeImpl::LabelRoom(Window* w) {
  if (!w) return 0;
  RECT r;
  GetClientRect(w->hwnd, &r);
  const int width = r.right - r.left;
  // With a client width of 75 and edges of 2 pixels, the text has 75 - 4 = 71.
  if (w->shape.kind == Kind::kButton) return width - 2 * GetSystemMetrics(SM_CXEDGE);
  return width - GetSystemMetrics(SM_CXMENUCHECK) - 4;
}

int NativeImpl::HeaderInkWidth(Window* w, const std::wstring& text) {
  if (!w) return 0;
  // A list view's headings are drawn by a header control of its own, which may have another font,
  // so the header is measured when there is one. The DC must be released to the same window it
  // came from.
  HWND header = w->shape.kind == Kind::kListView
                    ? reinterpret_cast<HWND>(SendMessageW(w->hwnd, LVM_GETHEADER, 0, 0))
                    : nullptr;
  HWND measured = header ? header : w->hwnd;
  HDC dc = GetDC(measured);
  HFONT font = header ? reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ old = SelectObject(dc, font ? font : FontOf(w));
  const int ink = InkWidthIn(dc, text);
  SelectObject(dc, old);
  ReleaseDC(measured, dc);
  return ink;
}

int NativeImpl::ClientWidth(Window* w) {
  if (!w) return 0;
  RECT r;
  GetClientRect(w->hwnd, &r);
  return r.right - r.left;
}

}  // namespace orv::ui::native
