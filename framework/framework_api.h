// Export macro of the framework library (libOrvFramework.so). One library per process, so that
// the front end, the resource chain and the thread queues are shared by the module and the
// application that shows its dialogs. Symbols are hidden by default.
#pragma once

#define ORV_FRAMEWORK_API __attribute__((visibility("default")))
