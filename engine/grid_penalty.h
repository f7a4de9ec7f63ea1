// The roughness penalty of the grid smoother with the penalty continued past the measured area:
// the order-q differences of both directions on the n x n grid padded with pad ghost nodes on
// every side. The ghosts carry no data and are eliminated exactly (a Schur complement), which
// leaves a penalty K on the n x n nodes alone. Unlike the penalty of the open grid, K is not
// separable; its spectral form is computed once per grid, order and padding and shared.
//
// PaddedBasis is immutable; PaddedBasisFor may be called from any thread.
#pragma once

#include <Eigen/Dense>
#include <memory>
#include <vector>

namespace galvofit {

// K = V diag(mu) V', V orthonormal, in blocks: the grid's symmetries split the node values into
// classes in which K is block-diagonal. The mirror symmetries (left-right, up-down) give four
// parity classes; the class even along y and odd along x is the swapped image of the other mixed
// one, and the two classes of equal parity split again under the swap of x and y (values even or
// odd under it). Six blocks, five eigensolutions, the largest a quarter of the grid.
class PaddedBasis {
 public:
  // Computes the basis (about 3 ms at 17 x 17, 9 at 25 x 25, 25 at 33 x 33).
  PaddedBasis(int n, int q, int pad);
  // The basis from its stored form (Stored) for grid n, of the size that n takes.
  PaddedBasis(int n, const double* stored);
  // The stored form: each eigensolution's eigenvalues, then its eigenvectors column by column.
  std::vector<double> Stored() const;

  int n() const { return n_; }
  // Eigenvalues of K, in the coefficient order of Forward (n^2 of them).
  const Eigen::VectorXd& mu() const { return mu_; }
  // Coefficients V' r of node values r (n^2, row-major), and node values V c of coefficients c.
  Eigen::VectorXd Forward(const double* r) const;
  void Backward(const Eigen::VectorXd& c, double* r) const;

 private:
  // The values of a block within the grid's parity values p (rows: y, columns: x), rows x cols
  // from (row0, col0).
  struct Block {
    enum Kind {
      kPlain,       // row-major
      kTransposed,  // column-major: the order of the swapped class whose vectors it borrows
      kSwapEven,    // a square class, its values even under the swap of x and y
      kSwapOdd,     // the same, odd under the swap
    };
    Kind kind;
    int row0, col0, rows, cols;
    int vectors;     // which eigensolution serves
    int offset = 0;  // of its coefficients
  };
  // The blocks of grid n and how many eigensolutions they take.
  void Layout(int n);
  void AssembleMu(const std::vector<Eigen::VectorXd>& values);
  void Parity(const double* r, Eigen::MatrixXd* p) const;
  void Unparity(const Eigen::MatrixXd& p, double* r) const;
  void Gather(const Block& b, const Eigen::MatrixXd& p, Eigen::VectorXd* g) const;
  void Scatter(const Block& b, const Eigen::VectorXd& g, Eigen::MatrixXd* p) const;

  int n_;
  std::vector<Block> blocks_;
  std::vector<Eigen::MatrixXd> v_;  // eigenvectors per eigensolution
  Eigen::VectorXd mu_;
};

// The basis of grid n with penalty order q and pad ghosts per side: read for a grid whose basis
// the library stores (grid_penalty_table.h), else computed.
std::shared_ptr<const PaddedBasis> BuildPaddedBasis(int n, int q, int pad);
// The same, built on first use and shared for the process.
std::shared_ptr<const PaddedBasis> PaddedBasisFor(int n, int q, int pad);

}  // namespace galvofit
