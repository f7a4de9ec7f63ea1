// The points where the dialog framework joins the module's load and unload: registering the
// module as an extension module (its dialog templates, bitmaps and icons found by id through the
// resource chain) and linking it into a caller's chain. The framework defines these functions
// in a source compiled into libOrvCali.so; until it does they are absent and the module loads
// without resources. Called on the loading thread, during load and unload and by InitOrvCaliDLL.
#pragma once

extern "C" {

// At load: registers the module's resources; false makes the module unusable.
__attribute__((weak)) bool OrvCaliAttachResources();
// InitOrvCaliDLL: links the module's resources into the calling module's chain once more.
__attribute__((weak)) void OrvCaliLinkResources();
// At unload: ends the registration.
__attribute__((weak)) void OrvCaliDetachResources();

}  // extern "C"

namespace orvcali {

// True once the load hook ran and, when the framework is present, registered the resources.
bool ModuleAttached();

}  // namespace orvcali
