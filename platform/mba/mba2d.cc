/*
 * Fits a surface to scattered values with a series of cubic B-spline lattices, each with half the
 * step of the one before and fitted to the residuals left so far. The constructor does all the
 * fitting: it filters the points, subtracts the optional initial surface, then adds levels until
 * the tolerance, the level count or the size limit stops it. The levels are also summed into one
 * merged lattice, so operator() needs a single lattice evaluation however many levels there are.
 */
#include "mba2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvmba {

namespace {

// Uniform cubic B-spline basis at t in [0, 1]
inline void basis(double t, double b[4])
{
    // The four weights add up to 1. They are 1/6, 4/6, 1/6, 0 at t = 0 and 0, 1/6, 4/6, 1/6 at t =
    // 1, so neighbouring cells agree at their shared node.
    const double t2 = t * t, t3 = t2 * t, omt = 1. - t;
    b[0] = omt * omt * omt / 6.;
    b[1] = (3. * t3 - 6. * t2 + 4.) / 6.;
    b[2] = (-3. * t3 + 3. * t2 + 3. * t + 1.) / 6.;
    b[3] = t3 / 6.;
}

inline double stepOf(double lo, double hi, size_t nodes)
{
    return (hi - lo) / double(nodes - 1);
}

// Cell index clamped to the last cell, so that the upper edge evaluates
// with s = 1 instead of reading one control point past the end.
inline void cellOf(double x, double lo, double step, size_t nodes,
                   size_t& idx, double& s)
{
    // With 5 nodes, lo = 0 and step = 1, x = 2.25 gives cell 2 and s = 0.25, while x = 4 gives
    // cell 3 and s = 1.
    const double u = (x - lo) / step;
    double fl = std::floor(u);
    const double last = double(nodes - 2);
    if (fl < 0.)
        fl = 0.;
    else if (fl > last)
        fl = last;
    idx = size_t(fl);
    s = u - fl;
}

inline bool isFinite(const Pt& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]);
}

} // namespace


double MBA2D::Lattice::eval(const Pt& lo, const Pt& p) const
{
    size_t ix, iy;
    double sx, sy;
    cellOf(p[0], lo[0], step_[0], nodes_[0], ix, sx);
    cellOf(p[1], lo[1], step_[1], nodes_[1], iy, sy);
    double bx[4], by[4];
    basis(sx, bx);
    basis(sy, by);
    const size_t ny = nrCtrl(1);
    double sum = 0.;
    for (int a = 0; a < 4; a++)
    {
        // Control points are stored with the second axis running fastest. A cell uses the 4 x 4
        // block that starts at its own index, hence two more control points than nodes per axis.
        const double* row = phi_.data() + (ix + a) * ny + iy;
        const double rowsum = by[0] * row[0] + by[1] * row[1] +
                              by[2] * row[2] + by[3] * row[3];
        sum += bx[a] * rowsum;
    }
    return sum;
}


MBA2D::MBA2D(const Pt& lo, const Pt& hi, std::array<size_t, 2> grid,
             const std::vector<Pt>& coo, const std::vector<double>& val,
             unsigned maxLevels, double tol, double /*minFill*/,
             std::function<double(const Pt&)> initial)
    : initial_(std::move(initial))
{
    if (!checkInput(lo, hi, grid, coo, val, tol))
    {
        ok_ = false;
        return;
    }

    lo_ = lo;
    hi_ = hi;
    for (int d = 0; d < 2; d++)
    {
        // An axis without extent would give a zero step and a division by zero in cellOf(), so
        // 5..5 is widened to 4..6.
        if (hi_[d] - lo_[d] <= 0.)
        {
            lo_[d] -= 1.;
            hi_[d] += 1.;
        }
    }

    std::vector<Pt> pts;
    std::vector<double> res;
    pts.reserve(coo.size());
    res.reserve(coo.size());
    double maxabs = 0.;
    for (size_t idx = 0; idx < coo.size(); idx++)
    {
        const Pt& p = coo[idx];
        const double z = val[idx];
        // Unusable points are skipped without an error; nrused_ tells how many were kept.
        if (!isFinite(p) || !std::isfinite(z) || p[0] < lo_[0] ||
            p[0] > hi_[0] || p[1] < lo_[1] || p[1] > hi_[1])
            continue;

        const double r = initial_ ? z - initial_(p) : z;
        if (!std::isfinite(r))
            continue;

        pts.push_back(p);
        res.push_back(r);
        maxabs = std::max(maxabs, std::fabs(z));
    }
    nrused_ = pts.size();
    if (pts.empty())
        return;

    // The tolerance is relative to the largest absolute input value, not to the residuals: tol =
    // 0.01 with values up to 200 stops once no residual exceeds 2.
    const double eps = tol * maxabs;
    std::array<size_t, 2> g = grid;
    for (unsigned lvl = 0; lvl < maxLevels; lvl++)
    {
        const size_t nc0 = g[0] + 2, nc1 = g[1] + 2;
        // Dividing the limit avoids the product nc0 * nc1, which could overflow. Only a first
        // lattice that is too large clears ok_; later on the coarser levels remain usable and
        // errmsg_ tells why refinement stopped.
        if (nc0 > maxLatticeSize() || nc1 > maxLatticeSize() / nc0)
        {
            errmsg_ = "MBA2D::MBA2D - control lattice too large, refinement "
                      "stopped after level " + std::to_string(lvl);
            if (lvl == 0)
                ok_ = false;
            break;
        }

        Lattice lat;
        lat.nodes_ = g;
        for (int d = 0; d < 2; d++)
            lat.step_[d] = stepOf(lo_[d], hi_[d], g[d]);
        approximate(lat, pts, res);

        double maxr = 0.;
        for (size_t idx = 0; idx < pts.size(); idx++)
        {
            res[idx] -= lat.eval(lo_, pts[idx]);
            maxr = std::max(maxr, std::fabs(res[idx]));
        }
        maxres_.push_back(maxr);

        // The first level is copied because lat is moved into levels_ below. After that, refine()
        // brings the sum so far to the resolution of lat, so that the control values can be added
        // one by one.
        if (levels_.empty())
            merged_ = lat;
        else
        {
            Lattice fine;
            refine(merged_, fine);
            for (size_t idx = 0; idx < fine.phi_.size(); idx++)
                fine.phi_[idx] += lat.phi_[idx];
            merged_ = std::move(fine);
        }
        levels_.push_back(std::move(lat));

        if (maxr <= eps)
            break;
        // Doubling the cells, not the nodes, keeps every old node: 3 nodes become 5. refine()
        // relies on this same size.
        g = { 2 * g[0] - 1, 2 * g[1] - 1 };
    }
}


bool MBA2D::checkInput(const Pt& lo, const Pt& hi, std::array<size_t, 2> grid,
                       const std::vector<Pt>& coo,
                       const std::vector<double>& val, double tol)
{
    if (coo.size() != val.size())
        errmsg_ = "MBA2D::MBA2D - numbers of positions and values differ";
    else if (!isFinite(lo) || !isFinite(hi))
        errmsg_ = "MBA2D::MBA2D - box corners must be finite";
    else if (lo[0] > hi[0] || lo[1] > hi[1])
        errmsg_ = "MBA2D::MBA2D - lower corner above upper corner";
    else if (grid[0] < 2 || grid[1] < 2)
        errmsg_ = "MBA2D::MBA2D - initial lattice needs 2 nodes per axis";
    else if (!(tol >= 0.))
        errmsg_ = "MBA2D::MBA2D - tolerance must be 0 or positive";
    else
        return true;
    return false;
}


void MBA2D::approximate(Lattice& lat, const std::vector<Pt>& pts,
                        const std::vector<double>& res) const
{
    const size_t nx = lat.nrCtrl(0), ny = lat.nrCtrl(1);
    std::vector<double> delta(nx * ny, 0.), omega(nx * ny, 0.);
    // One point alone is met exactly by control values w * zw, where zw is its residual over the
    // sum of its 16 squared weights. Control points shared by several points get the average of
    // these proposals, weighted by w2. For a point on a node sumx = sumy = 0.5, so residual 1
    // gives zw = 4 and the central control point (w = 4/9) gets 16/9.
    for (size_t idx = 0; idx < pts.size(); idx++)
    {
        size_t ix, iy;
        double sx, sy;
        cellOf(pts[idx][0], lo_[0], lat.step_[0], lat.nodes_[0], ix, sx);
        cellOf(pts[idx][1], lo_[1], lat.step_[1], lat.nodes_[1], iy, sy);
        double bx[4], by[4];
        basis(sx, bx);
        basis(sy, by);
        double sumx = 0., sumy = 0.;
        for (int a = 0; a < 4; a++)
        {
            sumx += bx[a] * bx[a];
            sumy += by[a] * by[a];
        }
        const double zw = res[idx] / (sumx * sumy);
        for (int a = 0; a < 4; a++)
        {
            const size_t row = (ix + a) * ny + iy;
            for (int b = 0; b < 4; b++)
            {
                const double w = bx[a] * by[b];
                const double w2 = w * w;
                delta[row + b] += w2 * w * zw;
                omega[row + b] += w2;
            }
        }
    }

    lat.phi_.assign(nx * ny, 0.);
    // Control points that no data point reaches have omega 0 and keep the value 0, which also
    // avoids dividing 0 by 0.
    for (size_t idx = 0; idx < lat.phi_.size(); idx++)
        if (omega[idx] != 0.)
            lat.phi_[idx] = delta[idx] / omega[idx];
}


// Exact cubic subdivision: the finer lattice (2g - 1 nodes) that spans the
// same spline over the box.
void MBA2D::refine(const Lattice& coarse, Lattice& fine)
{
    static const double w[5] = { 0.125, 0.5, 0.75, 0.5, 0.125 };
    const size_t cx = coarse.nrCtrl(0), cy = coarse.nrCtrl(1);
    fine.nodes_ = { 2 * coarse.nodes_[0] - 1, 2 * coarse.nodes_[1] - 1 };
    fine.step_ = { coarse.step_[0] / 2., coarse.step_[1] / 2. };
    const long fx = long(fine.nrCtrl(0)), fy = long(fine.nrCtrl(1));
    fine.phi_.assign(size_t(fx * fy), 0.);
    for (size_t i0 = 0; i0 < cx; i0++)
    {
        for (int d0 = 0; d0 < 5; d0++)
        {
            // Coarse control point i0 lies at fine index 2 * i0 - 1 and spreads two places to
            // either side. For i0 = 1 that is -1 to 3, of which -1 falls outside the fine lattice
            // and is skipped.
            const long j0 = 2 * long(i0) + d0 - 3;
            if (j0 < 0 || j0 >= fx)
                continue;
            double* frow = fine.phi_.data() + j0 * fy;
            const double* crow = coarse.phi_.data() + i0 * cy;
            for (size_t i1 = 0; i1 < cy; i1++)
            {
                const double c = w[d0] * crow[i1];
                for (int d1 = 0; d1 < 5; d1++)
                {
                    const long j1 = 2 * long(i1) + d1 - 3;
                    if (j1 >= 0 && j1 < fy)
                        frow[j1] += w[d1] * c;
                }
            }
        }
    }
}


Pt MBA2D::clampToBox(const Pt& p) const
{
    return { std::clamp(p[0], lo_[0], hi_[0]), std::clamp(p[1], lo_[1], hi_[1]) };
}


double MBA2D::operator()(const Pt& p) const
{
    if (!isFinite(p))
        return std::numeric_limits<double>::quiet_NaN();
    double val = initial_ ? initial_(p) : 0.;
    // Only the lattice part uses the clamped position, so outside the box the correction keeps its
    // edge value while initial_ still sees p itself.
    if (!levels_.empty())
        val += merged_.eval(lo_, clampToBox(p));
    return val;
}


// Agrees with operator() up to rounding but evaluates each level separately, which makes it a
// check on refine() and the merging.
double MBA2D::sumOfLevels(const Pt& p) const
{
    if (!isFinite(p))
        return std::numeric_limits<double>::quiet_NaN();
    double val = initial_ ? initial_(p) : 0.;
    const Pt q = clampToBox(p);
    for (const Lattice& lat : levels_)
        val += lat.eval(lo_, q);
    return val;
}


// Gives the correction of one level alone, without the initial surface; a level that does not
// exist gives NaN.
double MBA2D::levelValue(size_t level, const Pt& p) const
{
    if (level >= levels_.size() || !isFinite(p))
        return std::numeric_limits<double>::quiet_NaN();
    return levels_[level].eval(lo_, clampToBox(p));
}

} // namespace orvmba
