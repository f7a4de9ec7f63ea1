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

// K = V diag(mu) V', V orthonormal, in blocks: the grid's mirror symmetries (left-right, up-down)
// split the node values into four parity classes in which K is block-diagonal, and the class
// even along x and odd along y is the transposed image of the other mixed one, so three
// eigensolutions of a quarter of the size serve for the whole.
class PaddedBasis {
 public:
  PaddedBasis(int n, int q, int pad);

  int n() const { return n_; }
  // Eigenvalues of K, in the coefficient order of Forward (n^2 of them).
  const Eigen::VectorXd& mu() const { return mu_; }
  // Coefficients V' r of node values r (n^2, row-major), and node values V c of coefficients c.
  Eigen::VectorXd Forward(const double* r) const;
  void Backward(const Eigen::VectorXd& c, double* r) const;

 private:
  struct Block {
    std::vector<int> rows, cols;  // the block's parity indices along y and x
    int vectors = 0;              // which block's eigenvectors serve (transposed for the mixed)
    bool transposed = false;
    int offset = 0;  // of its coefficients
  };
  void Parity(const double* r, Eigen::MatrixXd* p) const;
  void Unparity(const Eigen::MatrixXd& p, double* r) const;

  int n_;
  std::vector<Block> blocks_;
  std::vector<Eigen::MatrixXd> v_;  // eigenvectors per solved block
  Eigen::VectorXd mu_;
};

// The basis of grid n with penalty order q and pad ghosts per side, built on first use.
std::shared_ptr<const PaddedBasis> PaddedBasisFor(int n, int q, int pad);

}  // namespace galvofit
