#include "engine/grid_penalty.h"

#include <gtest/gtest.h>

#include "engine/grid_penalty_table.h"

#include <random>

namespace galvofit {
namespace {

// The penalty continued past the area by its definition: the order-q differences of both
// directions on the padded grid, dense, the ghosts eliminated by a dense Schur complement.
Eigen::MatrixXd PenaltyByDefinition(int n, int q, int pad) {
  static const double binom[5][5] = {{1}, {-1, 1}, {1, -2, 1}, {-1, 3, -3, 1}, {1, -4, 6, -4, 1}};
  const int m = n + 2 * pad, mm = m * m;
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(mm, mm);
  // Each difference d adds d d': along x within row `line`, along y within column `line`.
  for (int line = 0; line < m; ++line)
    for (int i = 0; i + q < m; ++i)
      for (int j = 0; j <= q; ++j)
        for (int l = 0; l <= q; ++l) {
          k(line * m + i + j, line * m + i + l) += binom[q][j] * binom[q][l];
          k((i + j) * m + line, (i + l) * m + line) += binom[q][j] * binom[q][l];
        }
  std::vector<int> inside, ghost;
  for (int y = 0; y < m; ++y)
    for (int x = 0; x < m; ++x) {
      const bool in = y >= pad && y < pad + n && x >= pad && x < pad + n;
      (in ? inside : ghost).push_back(y * m + x);
    }
  auto block = [&](const std::vector<int>& a, const std::vector<int>& b) {
    Eigen::MatrixXd out(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = 0; j < b.size(); ++j) out(i, j) = k(a[i], b[j]);
    return out;
  };
  const Eigen::MatrixXd kig = block(inside, ghost);
  return block(inside, inside) - kig * block(ghost, ghost).llt().solve(kig.transpose());
}

// The blocked spectral form is K itself: V is orthonormal and V diag(mu) V' r = K r.
TEST(PaddedBasis, IsThePenaltyByItsDefinition) {
  for (int n : {9, 17, 18}) {
    SCOPED_TRACE(n);
    const Eigen::MatrixXd k = PenaltyByDefinition(n, 4, 8);
    const PaddedBasis basis(n, 4, 8);
    ASSERT_EQ(basis.mu().size(), n * n);
    EXPECT_GE(basis.mu().minCoeff(), 0.0);
    std::mt19937 rng(5);
    std::normal_distribution<double> unit;
    for (int trial = 0; trial < 3; ++trial) {
      Eigen::VectorXd r(n * n), back(n * n), kr(n * n);
      for (double& v : r) v = unit(rng);
      const Eigen::VectorXd c = basis.Forward(r.data());
      basis.Backward(c, back.data());
      EXPECT_LT((back - r).norm(), 1e-12 * r.norm());
      basis.Backward(basis.mu().cwiseProduct(c), kr.data());
      // The dense reference itself is good to about 1e-9: its ghost block has a condition of 5e9.
      EXPECT_LT((kr - k * r).norm(), 1e-7 * (k * r).norm());
    }
  }
}

// The basis the library stores for 33 x 33 is the one the computation gives: the same penalty
// (V diag(mu) V' r alike) with orthonormal vectors. A stored form left behind by a change of the
// penalty fails here; make_penalty_table writes it again.
TEST(PaddedBasis, StoredBasisIsTheComputedOne) {
  size_t size = 0;
  const double* data = StoredPenaltyBasis(33, 4, 8, &size);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(PaddedBasis(33, 4, 8).Stored().size(), size);
  const PaddedBasis stored(33, data);
  const PaddedBasis computed(33, 4, 8);
  std::mt19937 rng(9);
  std::normal_distribution<double> unit;
  Eigen::VectorXd r(33 * 33), back(33 * 33), a(33 * 33), b(33 * 33);
  for (double& v : r) v = unit(rng);
  const Eigen::VectorXd c = stored.Forward(r.data());
  stored.Backward(c, back.data());
  EXPECT_LT((back - r).norm(), 1e-12 * r.norm());
  stored.Backward(stored.mu().cwiseProduct(c), a.data());
  computed.Backward(computed.mu().cwiseProduct(computed.Forward(r.data())), b.data());
  EXPECT_LT((a - b).norm(), 1e-11 * b.norm());
}

}  // namespace
}  // namespace galvofit
