// The fixed words of the field pictures (titles, captions, legend, text block), by key, in
// English unless a lookup gives another language's: the callers pass one built on the host's
// language table, keys "IDS_PIC_<NAME>", so that a picture speaks the dialogs' language. A word
// may carry "%1".."%9", filled in order. The micrometre is always "µm": the pictures draw it with
// their own font, whatever the terminal shows. Plain functions; any thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace orv::pictures {

// The text of a key in the caller's language (UTF-8), or "" for none.
using WordLookup = std::function<std::string(const std::string& key)>;

// The word of name ("FIELD" for "IDS_PIC_FIELD"): lookup's text when it has one, else English;
// with args filled in.
std::string Word(const WordLookup& lookup, const char* name,
                 std::initializer_list<std::string> args = {});

// Every name of the words, for the tables' tests.
std::vector<std::string> WordNames();

}  // namespace orv::pictures
