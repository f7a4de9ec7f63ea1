// Export macro of the host's language table library (libOrvLang.so): CLang alone, so that a
// program that only needs texts (the orvcali tool) loads neither the drawing nor the camera
// libraries of the host. Symbols are hidden by default.
#pragma once

#define ORVLANG_API __attribute__((visibility("default")))
