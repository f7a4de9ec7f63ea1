// The loader's error bookkeeping, shared by both back ends.
#include "platform/dynlib.h"

#include "platform/dynlib_error.h"

namespace orv {
namespace {

thread_local int t_error = kDynLibOk;
thread_local std::string t_error_text;

}  // namespace

void SetLastDynLibError(int error, std::string text) {
  t_error = error;
  t_error_text = std::move(text);
}

int LastDynLibError() {
  return t_error;
}
std::string LastDynLibErrorText() {
  return t_error_text;
}

}  // namespace orv
