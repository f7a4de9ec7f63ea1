// Writes grid_penalty_table_33.cpp, the stored spectral form of the penalty continued past the
// area for 33 x 33 (grid_penalty_table.h), from PaddedBasis's computation:
//   build/bin/make_penalty_table engine/grid_penalty_table_33.cpp
// Run again whenever the penalty or its blocks change; grid_penalty_test fails until then.
#include <cstdio>

#include "engine/grid_penalty.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_penalty_table OUTPUT.cpp\n");
    return 2;
  }
  const std::vector<double> stored = galvofit::PaddedBasis(33, 4, 8).Stored();
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// The spectral form of the order-4 penalty continued over 8 ghosts on the 33 x 33 "
               "grid,\n// as PaddedBasis computes it (grid_penalty_table.h). Written by "
               "make_penalty_table; do not edit.\n"
               "#include \"engine/grid_penalty_table.h\"\n\nnamespace galvofit {\n\n"
               "extern const double kStoredBasis33[] = {\n");
  for (size_t i = 0; i < stored.size(); ++i)
    std::fprintf(f, "%a,%s", stored[i], i % 4 == 3 || i + 1 == stored.size() ? "\n" : " ");
  std::fprintf(f, "};\nextern const size_t kStoredBasis33Size = %zu;\n\n}  // namespace galvofit\n",
               stored.size());
  return std::fclose(f) == 0 ? 0 : 1;
}
