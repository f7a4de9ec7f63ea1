#include "engine/grid_penalty.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace galvofit {

namespace {

// D'D of the order-q differences on m nodes.
Eigen::MatrixXd DifferencePenalty(int m, int q) {
  static const double binom[5][5] = {{1}, {-1, 1}, {1, -2, 1}, {-1, 3, -3, 1}, {1, -4, 6, -4, 1}};
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(m, m);
  for (int i = 0; i + q < m; ++i)
    for (int j = 0; j <= q; ++j)
      for (int k = 0; k <= q; ++k) a(i + j, i + k) += binom[q][j] * binom[q][k];
  return a;
}

// K on the n x n nodes: the separable penalty of the padded grid's interior rows and columns,
// less what the ghosts take off it, K_BG K_GG^-1 K_GB, which only the band of nodes within q of
// the border feels (the others have no ghost neighbour). Row-major node order.
Eigen::MatrixXd EliminatedPenalty(int n, int q, int pad) {
  const int m = n + 2 * pad;
  const Eigen::MatrixXd a = DifferencePenalty(m, q);
  auto inside = [&](int r, int c) { return r >= pad && r < pad + n && c >= pad && c < pad + n; };
  std::vector<int> ghost_index(m * m, -1), band_index(m * m, -1);
  int ghosts = 0, band = 0;
  std::vector<int> band_node;  // interior node (row-major on n x n) of each band entry
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c) {
      if (!inside(r, c)) {
        ghost_index[r * m + c] = ghosts++;
      } else if (r < pad + q || r >= pad + n - q || c < pad + q || c >= pad + n - q) {
        band_index[r * m + c] = band++;
        band_node.push_back((r - pad) * n + (c - pad));
      }
    }
  // K of the padded grid couples (r, c) with (r, c') through a(c, c') and with (r', c) through
  // a(r, r'): the ghost block and the ghost-band block.
  std::vector<Eigen::Triplet<double>> gg, gb;
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < m; ++c) {
      const int g = ghost_index[r * m + c];
      if (g < 0) continue;
      auto couple = [&](int r2, int c2, double v) {
        if (v == 0.0) return;
        const int k = r2 * m + c2;
        if (ghost_index[k] >= 0) gg.emplace_back(g, ghost_index[k], v);
        if (band_index[k] >= 0) gb.emplace_back(g, band_index[k], v);
      };
      for (int c2 = std::max(0, c - q); c2 <= std::min(m - 1, c + q); ++c2) couple(r, c2, a(c, c2));
      for (int r2 = std::max(0, r - q); r2 <= std::min(m - 1, r + q); ++r2) couple(r2, c, a(r, r2));
    }
  Eigen::SparseMatrix<double> kgg(ghosts, ghosts), kgb(ghosts, band);
  kgg.setFromTriplets(gg.begin(), gg.end());
  kgb.setFromTriplets(gb.begin(), gb.end());
  Eigen::SimplicialLLT<Eigen::SparseMatrix<double>> llt(kgg);
  // The band's columns are independent: solved in a few threads, each its own share.
  const Eigen::MatrixXd rhs(kgb);
  Eigen::MatrixXd x(ghosts, band);
  const int threads = std::min(4, std::max(1, band / 64));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const int c0 = band * t / threads, c1 = band * (t + 1) / threads;
      x.middleCols(c0, c1 - c0) = llt.solve(rhs.middleCols(c0, c1 - c0));
    });
  }
  for (std::thread& th : pool) th.join();
  const Eigen::MatrixXd taken = kgb.transpose() * x;

  const Eigen::MatrixXd ai = a.block(pad, pad, n, n);
  const int nn = n * n;
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(nn, nn);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const int i = r * n + c;
      for (int c2 = std::max(0, c - q); c2 <= std::min(n - 1, c + q); ++c2)
        k(i, r * n + c2) += ai(c, c2);
      for (int r2 = std::max(0, r - q); r2 <= std::min(n - 1, r + q); ++r2)
        k(i, r2 * n + c) += ai(r, r2);
    }
  for (int i = 0; i < band; ++i)
    for (int j = 0; j < band; ++j) k(band_node[i], band_node[j]) -= taken(i, j);
  return 0.5 * (k + k.transpose());
}

// Parity indices along one axis: even functions first (pairs k, n-1-k, and the centre of an odd
// n), then odd ones.
int EvenCount(int n) {
  return (n + 1) / 2;
}

}  // namespace

void PaddedBasis::Parity(const double* r, Eigen::MatrixXd* p) const {
  const int n = n_, h = n / 2, ne = EvenCount(n);
  const double s = std::sqrt(0.5);
  // Along x (within each row), then along y.
  Eigen::MatrixXd t(n, n);
  for (int y = 0; y < n; ++y) {
    const double* row = r + y * n;
    for (int k = 0; k < h; ++k) {
      t(y, k) = s * (row[k] + row[n - 1 - k]);
      t(y, ne + k) = s * (row[k] - row[n - 1 - k]);
    }
    if (n % 2) t(y, h) = row[h];
  }
  p->resize(n, n);
  for (int x = 0; x < n; ++x) {
    for (int k = 0; k < h; ++k) {
      (*p)(k, x) = s * (t(k, x) + t(n - 1 - k, x));
      (*p)(ne + k, x) = s * (t(k, x) - t(n - 1 - k, x));
    }
    if (n % 2) (*p)(h, x) = t(h, x);
  }
}

void PaddedBasis::Unparity(const Eigen::MatrixXd& p, double* r) const {
  const int n = n_, h = n / 2, ne = EvenCount(n);
  const double s = std::sqrt(0.5);
  Eigen::MatrixXd t(n, n);
  for (int x = 0; x < n; ++x) {
    for (int k = 0; k < h; ++k) {
      t(k, x) = s * (p(k, x) + p(ne + k, x));
      t(n - 1 - k, x) = s * (p(k, x) - p(ne + k, x));
    }
    if (n % 2) t(h, x) = p(h, x);
  }
  for (int y = 0; y < n; ++y) {
    double* row = r + y * n;
    for (int k = 0; k < h; ++k) {
      row[k] = s * (t(y, k) + t(y, ne + k));
      row[n - 1 - k] = s * (t(y, k) - t(y, ne + k));
    }
    if (n % 2) row[h] = t(y, h);
  }
}

PaddedBasis::PaddedBasis(int n, int q, int pad) : n_(n) {
  const int nn = n * n, ne = EvenCount(n);
  std::vector<int> even, odd;
  for (int i = 0; i < n; ++i) (i < ne ? even : odd).push_back(i);
  // Blocks: (even y, even x), (even y, odd x), (odd y, even x) from the second's transpose,
  // (odd y, odd x).
  blocks_ = {{even, even, 0, false, 0},
             {even, odd, 1, false, 0},
             {odd, even, 1, true, 0},
             {odd, odd, 2, false, 0}};
  // K in parity coefficients: each column, then each row, through the 2-D parity transform.
  const Eigen::MatrixXd k = EliminatedPenalty(n, q, pad);
  Eigen::MatrixXd kp(nn, nn), p;
  for (int j = 0; j < nn; ++j) {
    Parity(k.col(j).data(), &p);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) kp(y * n + x, j) = p(y, x);
  }
  const Eigen::MatrixXd kpt = kp.transpose();
  for (int i = 0; i < nn; ++i) {
    Parity(kpt.col(i).data(), &p);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) kp(i, y * n + x) = p(y, x);
  }
  // The three blocks' eigensolutions are independent: one thread each.
  mu_.resize(nn);
  int offset = 0;
  std::vector<Eigen::MatrixXd> kb;
  for (Block& b : blocks_) {
    b.offset = offset;
    const int size = static_cast<int>(b.rows.size() * b.cols.size());
    offset += size;
    if (b.transposed) continue;
    const int cols = static_cast<int>(b.cols.size());
    Eigen::MatrixXd m(size, size);
    for (int i = 0; i < size; ++i)
      for (int j = 0; j < size; ++j)
        m(i, j) =
            kp(b.rows[i / cols] * n + b.cols[i % cols], b.rows[j / cols] * n + b.cols[j % cols]);
    kb.push_back(std::move(m));
  }
  v_.resize(kb.size());
  std::vector<Eigen::VectorXd> values(kb.size());
  std::vector<std::thread> pool;
  for (size_t i = 0; i < kb.size(); ++i) {
    pool.emplace_back([&, i] {
      Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(kb[i]);
      v_[i] = es.eigenvectors();
      values[i] = es.eigenvalues().cwiseMax(0.0);
    });
  }
  for (std::thread& t : pool) t.join();
  for (const Block& b : blocks_) {
    const int size = static_cast<int>(b.rows.size() * b.cols.size());
    mu_.segment(b.offset, size) = values[b.vectors];
  }
}

Eigen::VectorXd PaddedBasis::Forward(const double* r) const {
  Eigen::MatrixXd p;
  Parity(r, &p);
  Eigen::VectorXd c(n_ * n_);
  for (const Block& b : blocks_) {
    const int rows = static_cast<int>(b.rows.size()), cols = static_cast<int>(b.cols.size());
    Eigen::VectorXd g(rows * cols);
    // A transposed block lists its values in the order of the block it borrows from.
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        g[b.transposed ? j * rows + i : i * cols + j] = p(b.rows[i], b.cols[j]);
    c.segment(b.offset, rows * cols) = v_[b.vectors].transpose() * g;
  }
  return c;
}

void PaddedBasis::Backward(const Eigen::VectorXd& c, double* r) const {
  Eigen::MatrixXd p(n_, n_);
  for (const Block& b : blocks_) {
    const int rows = static_cast<int>(b.rows.size()), cols = static_cast<int>(b.cols.size());
    const Eigen::VectorXd g = v_[b.vectors] * c.segment(b.offset, rows * cols);
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j)
        p(b.rows[i], b.cols[j]) = g[b.transposed ? j * rows + i : i * cols + j];
  }
  Unparity(p, r);
}

std::shared_ptr<const PaddedBasis> PaddedBasisFor(int n, int q, int pad) {
  static std::mutex mutex;
  static std::map<std::tuple<int, int, int>, std::shared_ptr<const PaddedBasis>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<const PaddedBasis>& slot = cache[{n, q, pad}];
  if (!slot) slot = std::make_shared<const PaddedBasis>(n, q, pad);
  return slot;
}

}  // namespace galvofit
