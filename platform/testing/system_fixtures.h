// Test support: the system objects some tests set up (a FIFO, a child process), on systems that
// have them. Each returns false where the system has no such thing, and the test says so.
// Not thread-safe; for test set-up.
#pragma once

#include <functional>
#include <string>

namespace orv::testing {

// Makes a FIFO at path; false where the system has none (Windows) or it could not be made.
bool MakeFifo(const std::wstring& path);
// Runs body in a new process that starts as a copy of this one and sets *exit_code to what body
// returned; false where processes cannot be copied (Windows) or the child did not end normally.
bool RunInChildProcess(const std::function<int()>& body, int* exit_code);

}  // namespace orv::testing
