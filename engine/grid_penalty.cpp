#include "engine/grid_penalty.h"

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "engine/grid_penalty_table.h"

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

// Parity indices along one axis of m nodes: even functions first (the pairs k, m-1-k, then the
// centre of an odd m), then odd ones. A penalty that is the same read backwards (D'D is) has no
// entry between the two.
int EvenCount(int m) {
  return (m + 1) / 2;
}

// The even and odd halves of a persymmetric m x m matrix in parity coordinates.
void ParityHalves(const Eigen::MatrixXd& a, Eigen::MatrixXd* even, Eigen::MatrixXd* odd) {
  const int m = static_cast<int>(a.rows()), h = m / 2, ne = EvenCount(m);
  const double s = std::sqrt(0.5);
  Eigen::MatrixXd p = Eigen::MatrixXd::Zero(m, m);  // columns: the parity basis vectors
  for (int k = 0; k < h; ++k) {
    p(k, k) = p(m - 1 - k, k) = s;
    p(k, ne + k) = s;
    p(m - 1 - k, ne + k) = -s;
  }
  if (m % 2) p(h, h) = 1.0;
  const Eigen::MatrixXd t = p.transpose() * a * p;
  *even = t.topLeftCorner(ne, ne);
  *odd = t.bottomRightCorner(m - ne, m - ne);
}

// The penalty of one parity class of the padded grid, its ghosts eliminated: the class holds
// the node values of parity py along y and px along x (the padded axis' halves ay, ax, whose
// first pad indices are ghosts on either axis). In the class the padded penalty is
// ay (x) I + I (x) ax, row-major (y, x); the Schur complement K_II - K_IG K_GG^-1 K_GI on its
// interior indices, of which only those within reach of a ghost feel the second term.
Eigen::MatrixXd ClassPenalty(const Eigen::MatrixXd& ay, const Eigen::MatrixXd& ax, int pad) {
  const int my = static_cast<int>(ay.rows()), mx = static_cast<int>(ax.rows());
  const int ny = my - pad, nx = mx - pad;
  auto inside = [&](int y, int x) { return y >= pad && x >= pad; };
  std::vector<int> ghost_index(my * mx, -1), band_index(my * mx, -1);
  std::vector<int> band_node;  // interior index (row-major on ny x nx) of each band entry
  int ghosts = 0;
  for (int y = 0; y < my; ++y)
    for (int x = 0; x < mx; ++x)
      if (!inside(y, x)) ghost_index[y * mx + x] = ghosts++;
  std::vector<Eigen::Triplet<double>> gg, gb;
  for (int y = 0; y < my; ++y)
    for (int x = 0; x < mx; ++x) {
      const int g = ghost_index[y * mx + x];
      if (g < 0) continue;
      auto couple = [&](int y2, int x2, double v) {
        if (v == 0.0) return;
        const int k = y2 * mx + x2;
        if (ghost_index[k] >= 0) {
          gg.emplace_back(g, ghost_index[k], v);
          return;
        }
        if (band_index[k] < 0) {
          band_index[k] = static_cast<int>(band_node.size());
          band_node.push_back((y2 - pad) * nx + (x2 - pad));
        }
        gb.emplace_back(g, band_index[k], v);
      };
      for (int x2 = 0; x2 < mx; ++x2) couple(y, x2, ax(x, x2));
      for (int y2 = 0; y2 < my; ++y2) couple(y2, x, ay(y, y2));
    }
  const int band = static_cast<int>(band_node.size());
  Eigen::SparseMatrix<double> kgg(ghosts, ghosts), kgb(ghosts, band);
  kgg.setFromTriplets(gg.begin(), gg.end());
  kgb.setFromTriplets(gb.begin(), gb.end());
  const Eigen::SimplicialLLT<Eigen::SparseMatrix<double>> llt(kgg);
  const Eigen::MatrixXd x = llt.solve(Eigen::MatrixXd(kgb));
  const Eigen::MatrixXd taken = kgb.transpose() * x;

  const Eigen::MatrixXd ayi = ay.bottomRightCorner(ny, ny), axi = ax.bottomRightCorner(nx, nx);
  Eigen::MatrixXd k = Eigen::MatrixXd::Zero(ny * nx, ny * nx);
  for (int y = 0; y < ny; ++y)
    for (int x2 = 0; x2 < nx; ++x2) {
      const int i = y * nx + x2;
      for (int c = 0; c < nx; ++c) k(i, y * nx + c) += axi(x2, c);
      for (int r = 0; r < ny; ++r) k(i, r * nx + x2) += ayi(y, r);
    }
  for (int i = 0; i < band; ++i)
    for (int j = 0; j < band; ++j) k(band_node[i], band_node[j]) -= taken(i, j);
  return 0.5 * (k + k.transpose());
}

// A class of d x d values symmetric under swapping its two indices splits into the values even
// under the swap, (y, x) with y <= x: (p(y, x) + p(x, y)) / sqrt 2, p(y, y) on the diagonal, and
// the odd ones, y < x: (p(y, x) - p(x, y)) / sqrt 2. The penalty in each, from the class's: each
// basis vector has one or two entries, so an entry is a sum of at most four of k's.
Eigen::MatrixXd SwapHalf(const Eigen::MatrixXd& k, int d, bool odd) {
  struct Vector {
    int a, b;      // its entries' places (b < 0: one entry)
    double wa, wb;
  };
  const double s = std::sqrt(0.5);
  std::vector<Vector> basis;
  for (int y = 0; y < d; ++y)
    for (int x = odd ? y + 1 : y; x < d; ++x) {
      if (x == y) {
        basis.push_back({y * d + x, -1, 1.0, 0.0});
      } else {
        basis.push_back({y * d + x, x * d + y, s, odd ? -s : s});
      }
    }
  const int size = static_cast<int>(basis.size());
  Eigen::MatrixXd out(size, size);
  for (int i = 0; i < size; ++i) {
    const Vector& u = basis[i];
    for (int j = 0; j < size; ++j) {
      const Vector& v = basis[j];
      double sum = u.wa * v.wa * k(u.a, v.a);
      if (v.b >= 0) sum += u.wa * v.wb * k(u.a, v.b);
      if (u.b >= 0) {
        sum += u.wb * v.wa * k(u.b, v.a);
        if (v.b >= 0) sum += u.wb * v.wb * k(u.b, v.b);
      }
      out(i, j) = sum;
    }
  }
  return 0.5 * (out + out.transpose());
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

void PaddedBasis::Layout(int n) {
  n_ = n;
  const int ne = EvenCount(n), no = n - ne;
  // Blocks: (even y, even x) even and odd under the swap of x and y, (even y, odd x), its swap
  // image (odd y, even x), and (odd y, odd x) even and odd under the swap. Six blocks, five
  // eigensolutions.
  blocks_ = {{Block::kSwapEven, 0, 0, ne, ne, 0, 0}, {Block::kSwapOdd, 0, 0, ne, ne, 1, 0},
             {Block::kPlain, 0, ne, ne, no, 2, 0},   {Block::kTransposed, ne, 0, no, ne, 2, 0},
             {Block::kSwapEven, ne, ne, no, no, 3, 0}, {Block::kSwapOdd, ne, ne, no, no, 4, 0}};
  v_.resize(5);
}

void PaddedBasis::AssembleMu(const std::vector<Eigen::VectorXd>& values) {
  mu_.resize(n_ * n_);
  int offset = 0;
  for (Block& b : blocks_) {
    b.offset = offset;
    const int size = static_cast<int>(values[b.vectors].size());
    mu_.segment(offset, size) = values[b.vectors];
    offset += size;
  }
}

PaddedBasis::PaddedBasis(int n, int q, int pad) {
  Layout(n);
  const int ne = EvenCount(n), no = n - ne;
  // The padded axis in parity halves: the grid's own parity indices are its last ones (the
  // pairs k, m-1-k with k >= pad are the grid's pairs), the first pad of each half are ghosts.
  Eigen::MatrixXd half[2];
  ParityHalves(DifferencePenalty(n + 2 * pad, q), &half[0], &half[1]);
  // Each class's penalty, then its eigensolutions, in a thread of its own: the largest block
  // (the mixed class, a quarter of the grid) decides the time.
  std::vector<Eigen::VectorXd> values(v_.size());
  auto solve = [&](int i, const Eigen::MatrixXd& k) {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> es(k);
    v_[i] = es.eigenvectors();
    values[i] = es.eigenvalues().cwiseMax(0.0);
  };
  auto swap_classes = [&](int even, const Eigen::MatrixXd& k, int d) {
    std::thread odd([&] { solve(even + 1, SwapHalf(k, d, true)); });
    solve(even, SwapHalf(k, d, false));
    odd.join();
  };
  std::thread mixed([&] { solve(2, ClassPenalty(half[0], half[1], pad)); });
  std::thread odd_odd([&] { swap_classes(3, ClassPenalty(half[1], half[1], pad), no); });
  swap_classes(0, ClassPenalty(half[0], half[0], pad), ne);
  mixed.join();
  odd_odd.join();
  AssembleMu(values);
}

namespace {

// The sizes of grid n's five eigensolutions, and of its stored form.
std::vector<int> SolutionSizes(int n) {
  const int ne = EvenCount(n), no = n - ne;
  return {ne * (ne + 1) / 2, ne * (ne - 1) / 2, ne * no, no * (no + 1) / 2, no * (no - 1) / 2};
}

size_t StoredSize(int n) {
  size_t size = 0;
  for (int s : SolutionSizes(n)) size += s + static_cast<size_t>(s) * s;
  return size;
}

}  // namespace

PaddedBasis::PaddedBasis(int n, const double* stored) {
  Layout(n);
  const std::vector<int> sizes = SolutionSizes(n);
  std::vector<Eigen::VectorXd> values(v_.size());
  size_t at = 0;
  for (size_t i = 0; i < v_.size(); ++i) {
    const int s = sizes[i];
    values[i] = Eigen::Map<const Eigen::VectorXd>(stored + at, s);
    at += s;
    v_[i] = Eigen::Map<const Eigen::MatrixXd>(stored + at, s, s);
    at += static_cast<size_t>(s) * s;
  }
  AssembleMu(values);
}

std::vector<double> PaddedBasis::Stored() const {
  std::vector<double> out;
  for (size_t i = 0; i < v_.size(); ++i) {
    for (const Block& b : blocks_) {
      if (b.vectors != static_cast<int>(i)) continue;
      const Eigen::VectorXd values = mu_.segment(b.offset, v_[i].cols());
      out.insert(out.end(), values.data(), values.data() + values.size());
      break;
    }
    out.insert(out.end(), v_[i].data(), v_[i].data() + v_[i].size());
  }
  return out;
}

void PaddedBasis::Gather(const Block& b, const Eigen::MatrixXd& p, Eigen::VectorXd* g) const {
  const double s = std::sqrt(0.5);
  g->resize(v_[b.vectors].rows());
  int c = 0;
  switch (b.kind) {
    case Block::kPlain:
      for (int i = 0; i < b.rows; ++i)
        for (int j = 0; j < b.cols; ++j) (*g)[c++] = p(b.row0 + i, b.col0 + j);
      break;
    case Block::kTransposed:  // in the order of the block it borrows from
      for (int j = 0; j < b.cols; ++j)
        for (int i = 0; i < b.rows; ++i) (*g)[c++] = p(b.row0 + i, b.col0 + j);
      break;
    case Block::kSwapEven:
    case Block::kSwapOdd:
      for (int y = 0; y < b.rows; ++y)
        for (int x = b.kind == Block::kSwapOdd ? y + 1 : y; x < b.rows; ++x) {
          const double a = p(b.row0 + y, b.col0 + x), t = p(b.row0 + x, b.col0 + y);
          (*g)[c++] = x == y ? a : s * (b.kind == Block::kSwapOdd ? a - t : a + t);
        }
      break;
  }
}

void PaddedBasis::Scatter(const Block& b, const Eigen::VectorXd& g, Eigen::MatrixXd* p) const {
  const double s = std::sqrt(0.5);
  int c = 0;
  switch (b.kind) {
    case Block::kPlain:
      for (int i = 0; i < b.rows; ++i)
        for (int j = 0; j < b.cols; ++j) (*p)(b.row0 + i, b.col0 + j) = g[c++];
      break;
    case Block::kTransposed:
      for (int j = 0; j < b.cols; ++j)
        for (int i = 0; i < b.rows; ++i) (*p)(b.row0 + i, b.col0 + j) = g[c++];
      break;
    case Block::kSwapEven:
    case Block::kSwapOdd: {
      // The even half is written first; the odd one adds to it and subtracts from its mirror.
      const bool odd = b.kind == Block::kSwapOdd;
      for (int y = 0; y < b.rows; ++y)
        for (int x = odd ? y + 1 : y; x < b.rows; ++x) {
          const double v = g[c++];
          double& a = (*p)(b.row0 + y, b.col0 + x);
          double& t = (*p)(b.row0 + x, b.col0 + y);
          if (!odd) {
            if (x == y) {
              a = v;
            } else {
              a = t = s * v;
            }
          } else {
            a += s * v;
            t -= s * v;
          }
        }
      break;
    }
  }
}

Eigen::VectorXd PaddedBasis::Forward(const double* r) const {
  Eigen::MatrixXd p;
  Parity(r, &p);
  Eigen::VectorXd c(n_ * n_), g;
  for (const Block& b : blocks_) {
    Gather(b, p, &g);
    c.segment(b.offset, g.size()) = v_[b.vectors].transpose() * g;
  }
  return c;
}

void PaddedBasis::Backward(const Eigen::VectorXd& c, double* r) const {
  Eigen::MatrixXd p = Eigen::MatrixXd::Zero(n_, n_);
  for (const Block& b : blocks_) {
    const Eigen::MatrixXd& v = v_[b.vectors];
    Scatter(b, v * c.segment(b.offset, v.cols()), &p);
  }
  Unparity(p, r);
}

const double* StoredPenaltyBasis(int n, int q, int pad, size_t* size) {
  if (n != 33 || q != 4 || pad != 8 || kStoredBasis33Size == 0) return nullptr;
  *size = kStoredBasis33Size;
  return kStoredBasis33;
}

std::shared_ptr<const PaddedBasis> BuildPaddedBasis(int n, int q, int pad) {
  size_t size = 0;
  const double* stored = StoredPenaltyBasis(n, q, pad, &size);
  if (stored != nullptr && size == StoredSize(n))
    return std::make_shared<const PaddedBasis>(n, stored);
  return std::make_shared<const PaddedBasis>(n, q, pad);
}

std::shared_ptr<const PaddedBasis> PaddedBasisFor(int n, int q, int pad) {
  static std::mutex mutex;
  static std::map<std::tuple<int, int, int>, std::shared_ptr<const PaddedBasis>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<const PaddedBasis>& slot = cache[{n, q, pad}];
  if (!slot) slot = BuildPaddedBasis(n, q, pad);
  return slot;
}

}  // namespace galvofit
