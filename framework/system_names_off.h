// Keeps the names the system's headers turn into their A or W forms (<windows.h> defines
// SendMessage as SendMessageW, ...) as they are in the declarations that follow, whatever was
// included before; framework/system_names_on.h gives the system's meaning back. Included in
// pairs, around declarations only (no #pragma once: each pair acts on its own).
#pragma push_macro("CreateFont")
#pragma push_macro("DefWindowProc")
#pragma push_macro("DispatchMessage")
#pragma push_macro("GetDlgItemText")
#pragma push_macro("GetFileTitle")
#pragma push_macro("GetWindowText")
#pragma push_macro("GetWindowTextLength")
#pragma push_macro("IsDialogMessage")
#pragma push_macro("LoadBitmap")
#pragma push_macro("MessageBox")
#pragma push_macro("PostMessage")
#pragma push_macro("SendMessage")
#pragma push_macro("SetDlgItemText")
#pragma push_macro("SetWindowText")
#undef CreateFont
#undef DefWindowProc
#undef DispatchMessage
#undef GetDlgItemText
#undef GetFileTitle
#undef GetWindowText
#undef GetWindowTextLength
#undef IsDialogMessage
#undef LoadBitmap
#undef MessageBox
#undef PostMessage
#undef SendMessage
#undef SetDlgItemText
#undef SetWindowText
