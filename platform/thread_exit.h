// A call when the calling thread ends, for state a thread owns that other threads may still
// reach (the dialog framework's message queue of each thread). POSIX: a thread_local object's
// destructor. Windows: a fiber-local slot's callback (FlsAlloc), because the MinGW runtime may
// free a thread_local's storage before the object's destructor runs there.
// Any thread; fn runs on the ending thread, in the order of registration, once.
#pragma once

#include "platform/platform_api.h"

namespace orv {

ORV_PLATFORM_API void AtThreadExit(void (*fn)(void*), void* arg);

}  // namespace orv
