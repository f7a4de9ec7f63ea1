/*
 * Translates between a text setting and a set of effect bits. Parsing, printing and the error
 * message's list of names all walk the same table, while "0", "1" and "all" are handled apart from
 * it. A set printed as text parses back to the same set, as long as it holds only bits from the
 * table.
 */
#include "sim/realism.h"

namespace orv::sim {

const std::vector<EffectInfo>& Effects() {
  static const std::vector<EffectInfo> effects = {
      {"width", kEffectWidth, "the line's width varies along it by up to 30 %"},
      {"edges", kEffectEdges, "ragged edges, a random walk of a few um"},
      {"rim", kEffectRim, "a dark core with a lighter burnt rim"},
      {"gaps", kEffectGaps, "short gaps where the beam skipped"},
      {"texture", kEffectTexture, "paper fibres and the sheet's cloudy formation"},
      {"dust", kEffectDust, "dust specks, hairs and a smudge"},
      {"light", kEffectLight, "a light gradient and 30 % vignetting at the corners"},
      {"defocus", kEffectDefocus, "blur growing towards the picture's edges"},
      {"jpeg", kEffectJpeg, "JPEG compression at quality 70"},
      {"board", kEffectBoard, "a matte-printed board: softer squares, a grey black"},
      {"metal", kEffectMetal, "brushed metal instead of paper fibres"},
  };
  return effects;
}

bool ParseRealism(const std::string& text, unsigned* effects, std::string* error) {
  // These forms count only as the whole text: "1,width" reaches the loop below and fails at "1".
  if (text.empty() || text == "0") {
    *effects = 0;
    return true;
  }
  if (text == "1" || text == "all") {
    *effects = kAllEffects;
    return true;
  }
  // Collected locally, so *effects stays untouched when a later name is wrong.
  unsigned set = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // Without a further comma, npos as the length takes the rest. "width,,rim" yields an empty
    // name, which matches nothing and is an error.
    const std::string name = text.substr(start, comma == std::string::npos ? comma : comma - start);
    unsigned bit = 0;
    for (const EffectInfo& e : Effects()) {
      if (name == e.name) bit = e.bit;
    }
    if (name == "all") bit = kAllEffects;
    if (bit == 0) {
      std::string names;
      for (const EffectInfo& e : Effects())
        names += std::string(names.empty() ? "" : ", ") + e.name;
      *error =
          "\"" + name + "\" is no effect: 0, 1, all, or names separated by commas (" + names + ")";
      return false;
    }
    set |= bit;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *effects = set;
  return true;
}

std::string RealismText(unsigned effects) {
  if (effects == 0) return "0";
  if (effects == kAllEffects) return "all";
  std::string out;
  for (const EffectInfo& e : Effects()) {
    // Only single-bit entries are printed. "all" plus metal differs from kAllEffects, so it comes
    // out as the full list of names.
    if ((effects & e.bit) == e.bit && (e.bit & (e.bit - 1)) == 0) {
      out += std::string(out.empty() ? "" : ",") + e.name;
    }
  }
  return out;
}

}  // namespace orv::sim
