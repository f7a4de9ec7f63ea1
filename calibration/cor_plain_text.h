// The plain form of a correction file's text: the form in which the keyed text store (which the
// module reads through) and the profile functions (which the engine reads through) see the same
// sections, keys and values. The two split a text by different rules: the store cuts lines at
// CR LF only, joins a repeated section with the one before it, gives keys above the first header
// to that header's section, takes "[a]x" for no header and "a=1=2" for "a" = "1"; the profile
// functions cut at LF, take the first of repeated sections, "[a]x" for section "a", keep
// "1=2", strip quotes and cut values at 255 characters. A text in plain form avoids every one
// of these:
//   - printable ASCII and tabs, each line ended by CR LF (the last line may have no end);
//   - a line that starts with '[' is a header "[name]": nothing after "]", a name without
//     blanks at its ends and without '[', ']' or '='; no section name comes twice (in any case);
//   - a key line "key=value" stands under a header, has a key, one '=' only, and a value of at
//     most 255 characters that is not in quotes;
//   - any other line (no '=', no '[' first) is ignored by both readers and allowed.
// The store's own saves and the profile functions' writes of a correction file are in plain
// form. The verdict (cor_verdict.h) calls a correction file in any other form damaged, so that a
// card is never prepared from a file the engine would read otherwise. Plain functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "calibration/calibration_api.h"
#include "platform/fault.h"

namespace orv {

// No fault when bytes is in plain form; otherwise the first departure ("a line end other than
// CR LF"), and *line (when given) that line's number.
ORV_CALIBRATION_API orv::Fault PlainCorTextProblem(std::string_view bytes, size_t* line = nullptr);

}  // namespace orv
