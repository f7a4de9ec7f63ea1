// Export macro of the host's base library (libOrvBase.so): the marking manager, the main frame,
// the language table and the help opener. Symbols are hidden by default; what carries this macro
// is the library's interface.
#pragma once

#define ORVBASE_API __attribute__((visibility("default")))
