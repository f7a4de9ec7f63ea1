// The points where the dialog framework joins the module's load and unload: registering the
// module as an extension module (its dialog templates, bitmaps and icons found by id through the
// resource chain) and linking it into a caller's chain. Defined in module_resources.cpp, which
// is compiled into the module library; plain functions, so that they resolve in an ELF and a PE
// file alike (a weak declaration resolves to null in a PE file, and a DLL without them has no
// dialogs). Called on the loading thread, during load and unload and by InitOrvCaliDLL.
#pragma once

namespace orvcali {

// At load: registers the module's resources; false makes the module unusable.
bool AttachResources();
// InitOrvCaliDLL: links the module's resources into the calling module's chain once more.
void LinkResources();
// At unload: ends the registration.
void DetachResources();

// True once the load hook ran and registered the resources.
bool ModuleAttached();

}  // namespace orvcali
