// The spectral forms of the penalty continued past the area that the library stores instead of
// computing them: the grid whose computation takes longest, 33 x 33 with order 4 over 8 ghosts
// (25 ms, most of it one eigensolution of a 272-node block: a process's first fit there took a
// quarter longer than with the open penalty). Written by make_penalty_table from PaddedBasis's
// own computation (grid_penalty_table_33.cpp); grid_penalty_test checks the two agree.
#pragma once

#include <cstddef>

namespace galvofit {

// The stored form (PaddedBasis::Stored) of the basis of grid n with order q and pad ghosts, and
// its size; null when the library stores none for it.
const double* StoredPenaltyBasis(int n, int q, int pad, size_t* size);

// The table of 33 x 33, order 4, 8 ghosts (grid_penalty_table_33.cpp).
extern const double kStoredBasis33[];
extern const size_t kStoredBasis33Size;

}  // namespace galvofit
