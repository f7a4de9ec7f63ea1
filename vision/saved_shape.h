// The first check on one of the vision service's saved files (camera.yml, vision.yml,
// npoints.yml), before the YAML parser sees it: the parser recurses on nesting and reads
// whatever it is given, so a damaged or hostile file could stop the host at every start. Our
// writer makes a small, flat file: top-level keys, matrices one level deep, each key on a line
// of its own, the last line ended. A file that is larger than the cap, nested deeper, cut short
// (no final line end, a key missing) is refused as damaged. Plain functions; any thread.
#pragma once

#include <string>
#include <vector>

namespace orv::vision {

// Far above the largest real file (camera.yml: about 1 KB) and far below what could slow the
// parser down.
inline constexpr size_t kMaxSavedFileBytes = 64 * 1024;

// Empty when bytes has the shape of a saved file holding every one of keys (at the start of a
// line, followed by ':'); otherwise why not ("cut short: the last line has no end").
std::string SavedShapeProblem(const std::string& bytes, const std::vector<std::string>& keys);

}  // namespace orv::vision
