// A fault as a code with its arguments, worded in one place: the language tables (lang/en.lng,
// lang/zh_CN.lng). The code is a key of the tables ("IDS_FILE_NO_SUCH"); its text there may hold
// "%1".."%9", which stand for the arguments in order. An argument is plain text (a number, a
// name, the system's own words) or a fault of its own, worded in the same language as the fault
// around it ("is %1, not a regular file" with IDS_FILE_KIND_FIFO).
//
// A library that finds a fault returns a Fault and never English for another to match. Whoever
// shows it words it: a front end in its language through the process's table
// (dialogs/common/lang_texts.h, FaultText), a log or an English-only interface with EnglishText,
// which reads the English table compiled into this library when it is built. A table's text
// cannot hold '=' (the keyed text reader ends the value there): such a text takes '=' as an
// argument. Values; any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_api.h"

namespace orv {

struct FaultArg;

struct Fault {
  Fault() = default;  // no fault
  // Two constructors rather than a default argument: FaultArg is not complete here, and a
  // default argument of its vector is instantiated where it is declared by some compilers.
  explicit Fault(std::string code_key);
  explicit Fault(std::string code_key, std::vector<FaultArg> arguments);

  // The key of the language tables that words the fault; empty: no fault.
  std::string code;
  std::vector<FaultArg> args;

  explicit operator bool() const { return !code.empty(); }
};

// One argument: a plain text, or a fault worded in turn.
struct FaultArg {
  FaultArg(std::string plain) : text(std::move(plain)) {}  // NOLINT: a text is an argument
  FaultArg(const char* plain) : text(plain) {}             // NOLINT
  FaultArg(Fault inner) : fault(std::make_shared<const Fault>(std::move(inner))) {}  // NOLINT

  std::string text;                    // when fault is null
  std::shared_ptr<const Fault> fault;  // an argument that is itself a fault
};

inline Fault::Fault(std::string code_key) : code(std::move(code_key)) {}
inline Fault::Fault(std::string code_key, std::vector<FaultArg> arguments)
    : code(std::move(code_key)), args(std::move(arguments)) {}

// A table's text for a key in UTF-8, empty when the table has none.
using FaultTable = std::function<std::string(const std::string& code)>;

// The fault worded with table: the code's text with each "%1".."%9" replaced by its argument
// (a fault argument worded with the same table). A code the table lacks gives the code itself,
// so that a missing text shows up rather than vanishes; a mark without its argument stays.
ORV_PLATFORM_API std::string Words(const Fault& fault, const FaultTable& table);

// text with each "%1".."%9" replaced by args[0..8] in order; a mark without its argument stays.
ORV_PLATFORM_API std::string FillArgs(const std::string& text, const std::vector<std::string>& args);

// The English table as it was when this library was built (lang/en.lng): the text for code,
// empty when it has none.
ORV_PLATFORM_API std::string EnglishTableText(const std::string& code);

// The fault in English, for logs and the English-only interfaces (Words with the English table).
ORV_PLATFORM_API std::string EnglishText(const Fault& fault);

}  // namespace orv
