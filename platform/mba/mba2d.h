#pragma once
// Multilevel B-spline approximation of scattered 2D data (Lee, Wolberg and
// Shin 1997): a hierarchy of uniform cubic B-spline control lattices, each
// approximating the residuals of the coarser ones.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#define ORV_MBA_EXPORT __attribute__((visibility("default")))

namespace orvmba {

using Pt = std::array<double, 2>;

/*!
  Built once by the constructor and immutable afterwards, so the evaluation
  calls may run from several threads at once.

  - Only points inside the box (ends included) with finite coordinates and
    values take part; the others are skipped in building, in the residual
    pass and in the stop test.
  - A zero-extent axis is widened by one unit on each side.
  - Level 1 has `grid` nodes per axis; each next level has 2g - 1.
  - The loop stops after `maxLevels` levels or when the largest residual is
    at most tol * (largest |value|).
  - `minFill` only ever chose between dense and sparse lattice storage; every
    lattice here is dense, so it is accepted and ignored.
  - Evaluation clamps the position into the box: no extrapolation.
  - With no usable point there is no level and the value is initial(p), or 0.
  - Invalid arguments (sizes that differ, a non-finite or inverted box, fewer
    than 2 grid nodes, a negative tolerance) leave the object not OK with a
    message and no level.
*/
class ORV_MBA_EXPORT MBA2D
{
public:
    MBA2D(const Pt& lo, const Pt& hi, std::array<size_t, 2> grid,
          const std::vector<Pt>& coo, const std::vector<double>& val,
          unsigned maxLevels = 8, double tol = 1e-8, double minFill = 0.5,
          std::function<double(const Pt&)> initial = {});

    //! initial(p), if any, plus the sum over all levels, from one merged lattice
    double operator()(const Pt& p) const;
    //! The same value, summed level by level
    double sumOfLevels(const Pt& p) const;
    //! Value of one level alone (0-based), without the initial function
    double levelValue(size_t level, const Pt& p) const;

    size_t nrLevels() const { return levels_.size(); }
    //! Largest |residual| over the used points after each level
    const std::vector<double>& maxResiduals() const { return maxres_; }
    size_t nrUsedPoints() const { return nrused_; }
    //! The box after widening of zero-extent axes
    const Pt& lowerCorner() const { return lo_; }
    const Pt& upperCorner() const { return hi_; }

    bool isOK() const { return ok_; }
    //! Why the object is not OK, or why the refinement stopped early
    const std::string& errMsg() const { return errmsg_; }

    //! Largest control lattice a level may have (points); the loop stops
    //! before a level that would exceed it
    static size_t maxLatticeSize() { return size_t(1) << 24; }

protected:
    struct Lattice
    {
        std::array<size_t, 2> nodes_ = { 0, 0 };   // g per axis
        std::array<double, 2> step_ = { 0., 0. };
        std::vector<double> phi_;   // (g0 + 2) x (g1 + 2), axis 1 fastest

        size_t nrCtrl(int d) const { return nodes_[d] + 2; }
        double eval(const Pt& lo, const Pt& p) const;
    };

    bool checkInput(const Pt& lo, const Pt& hi, std::array<size_t, 2> grid,
                    const std::vector<Pt>& coo,
                    const std::vector<double>& val, double tol);
    Pt clampToBox(const Pt& p) const;
    void approximate(Lattice&, const std::vector<Pt>&,
                     const std::vector<double>&) const;
    static void refine(const Lattice& coarse, Lattice& fine);

    Pt lo_ = { 0., 0. };
    Pt hi_ = { 0., 0. };
    std::vector<Lattice> levels_;
    Lattice merged_;
    std::function<double(const Pt&)> initial_;
    std::vector<double> maxres_;
    size_t nrused_ = 0;
    bool ok_ = true;
    std::string errmsg_;
};

} // namespace orvmba
