#include "vision/media_foundation_cameras.h"

#include <windows.h>
// windows.h first: the Media Foundation headers build on its types.
#include <mfapi.h>
#include <mfidl.h>

#include <cstdio>

namespace orv::vision {

namespace {

std::string Failed(const char* what, HRESULT hr) {
  char text[96];
  std::snprintf(text, sizeof text, "Media Foundation: %s failed (0x%08lx)", what,
                static_cast<unsigned long>(hr));
  return text;
}

}  // namespace

int CountMediaFoundationCameras(std::string* error) {
  // COM on this thread for the enumeration (any apartment will do; a thread that already has
  // one keeps it), and Media Foundation started around it (both are counted, so a capture
  // that OpenCV opened on this thread keeps its own).
  const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  HRESULT hr = MFStartup(MF_VERSION, MFSTARTUP_NOSOCKET);
  int count = -1;
  if (FAILED(hr)) {
    *error = Failed("MFStartup", hr);
  } else {
    IMFAttributes* attributes = nullptr;
    hr = MFCreateAttributes(&attributes, 1);
    if (SUCCEEDED(hr)) {
      hr = attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE,
                               MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
    }
    IMFActivate** devices = nullptr;
    UINT32 found = 0;
    if (SUCCEEDED(hr)) hr = MFEnumDeviceSources(attributes, &devices, &found);
    if (SUCCEEDED(hr)) {
      count = static_cast<int>(found);
      for (UINT32 i = 0; i < found; ++i) devices[i]->Release();
      CoTaskMemFree(devices);
    } else {
      *error = Failed("listing the video capture devices", hr);
    }
    if (attributes != nullptr) attributes->Release();
    MFShutdown();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return count;
}

}  // namespace orv::vision
