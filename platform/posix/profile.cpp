// The direct mode on POSIX: our own text engine (profile_text.h) with the Windows behaviour.
#include "platform/profile.h"

#include "platform/profile_text.h"

namespace orv {

// Forwards each profile call, arguments and result unchanged, to the text engine's counterpart,
// keeping no state and making no checks of its own, so defaults, empty names and failures are
// handled there.
std::wstring ProfileGetString(const std::wstring& section, const std::wstring& key,
                              const std::wstring& def, const std::wstring& path) {
  return TextProfileGetString(section, key, def, path);
}

int ProfileGetInt(const std::wstring& section, const std::wstring& key, int def,
                  const std::wstring& path) {
  return TextProfileGetInt(section, key, def, path);
}

// The engine's bool is the only report this layer passes on; it neither retries nor logs.
bool ProfileWriteString(const std::wstring& section, const std::wstring& key,
                        const std::wstring& value, const std::wstring& path) {
  return TextProfileWriteString(section, key, value, path);
}

bool ProfileDeleteSection(const std::wstring& section, const std::wstring& path) {
  return TextProfileDeleteSection(section, path);
}

// Nothing is held here between calls, so there is only the engine's state to flush.
void ProfileFlushCache() {
  TextProfileFlushCache();
}

}  // namespace orv
