// The host's language: one at a time, the one the module's dialogs speak (orv::ChosenLanguage).
// The operator chooses it from the host's menu; the choice is kept in config/host.cfg of the data
// folder ("LANGUAGE=en") and taken at the next start, because the module reads its language table
// once per process: switching the host's own texts at once would mix two languages on the screen.
// ORVCALI_LANG, when set, wins over the kept choice. Start-up calls are for main's thread before
// any other thread runs; the rest, the GUI thread.
#pragma once

#include <string>

namespace orv::host_app {

// At start, after the data folder is known and before any text is read: sets ORVCALI_LANG from
// the kept choice when it is not set.
void UseKeptLanguage();

// Whether ORVCALI_LANG was set from outside the host (the kept choice then does not apply).
bool LanguageSetOutside();

// The kept choice ("zh_CN", "en"), empty when none or when config/host.cfg cannot be read.
std::string KeptLanguage();

// Keeps language ("zh_CN" or "en") for the next start; false with *error ("PATH: why").
bool KeepLanguage(const std::string& language, std::string* error);

}  // namespace orv::host_app
