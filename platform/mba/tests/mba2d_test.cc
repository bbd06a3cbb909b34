/*
 * Builds multilevel B-spline surfaces from sample points and checks them in three ways: against a
 * fixed table of residuals, against the samples themselves, and against a reference script given
 * the same input as text. The remaining tests cover sparse or degenerate data, positions outside
 * the box, the initial function and refused arguments. Nearly all surfaces start from 2 x 2 nodes,
 * so level n has 2^(n-1) + 1 nodes per axis, and the level limit decides how closely samples can
 * be matched.
 */
#include "mba2d.h"
#include "oracle_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using orvmba::MBA2D;
using orvmba::Pt;
using namespace orvmbatest;

namespace {

// coo[i] and val[i] belong together, so the vectors must keep the same length.
struct NodeData
{
    std::vector<Pt> coo;
    std::vector<double> val;
};

// One sample on every integer node of [x0, x1] x [y0, y1]
NodeData onNodes(int x0, int x1, int y0, int y1,
                 const std::function<double(double, double)>& fn)
{
    // Both ends are included and y runs fastest: 100..140 by 200..230 gives 41 * 31 = 1271
    // samples. An inverted range gives none.
    NodeData nd;
    for (int x = x0; x <= x1; x++)
        for (int y = y0; y <= y1; y++)
        {
            nd.coo.push_back({ double(x), double(y) });
            nd.val.push_back(fn(x, y));
        }
    return nd;
}

double maxAbs(const std::vector<double>& v)
{
    // Starting from 0 makes an empty list return 0. A NaN entry is passed over, since std::max
    // keeps its first argument when the comparison is false.
    double mx = 0.;
    for (double d : v)
        mx = std::max(mx, std::fabs(d));
    return mx;
}

} // namespace


// Largest residual per level on the 41 x 31 reference grid, from an
// independent numpy run of the method (printed to 3-4 digits).
TEST(MBA2D, LevelSequenceOfReferenceGrid)
{
    const auto fn = [](double x, double y)
    { return 1. + 0.01 * x + 0.02 * y + 0.1 * std::sin(x / 3.); };
    const NodeData nd = onNodes(100, 140, 200, 230, fn);
    // The largest value is about 7.07, so refinement stops once the residual is below about
    // 7.1e-8. Level 7 still has 1.4e-3 and level 8 has 5.99e-8, so the stop rule is met at the
    // same level as the limit of 8.
    const MBA2D mba({ 100., 200. }, { 140., 230. }, { 2, 2 }, nd.coo, nd.val,
                    8, 1e-8, 0.5);
    ASSERT_TRUE(mba.isOK()) << mba.errMsg();
    const std::vector<double> expected = { 1.623, 0.910, 0.350, 0.170,
                                           0.0527, 0.01124, 0.001422, 5.99e-8 };
    // The sizes are asserted before the loop, which indexes both lists. The tolerance inside it is
    // relative because the residuals span more than seven decades: it allows about 0.0024 on the
    // first level and 9e-11 on the last.
    ASSERT_EQ(mba.nrLevels(), expected.size());
    ASSERT_EQ(mba.maxResiduals().size(), expected.size());
    for (size_t lvl = 0; lvl < expected.size(); lvl++)
        EXPECT_NEAR(mba.maxResiduals()[lvl], expected[lvl], 1.5e-3 * expected[lvl])
            << "level " << lvl + 1;

    // The stop rule is met, and the nodes carry their data
    const double eps = 1e-8 * maxAbs(nd.val);
    for (size_t idx = 0; idx < nd.coo.size(); idx++)
        ASSERT_NEAR(mba(nd.coo[idx]), nd.val[idx], eps);
}


// Data given on every node comes back at every node, whatever the shape;
// in between, the method approximates and is checked against the reference.
TEST(MBA2D, ReproducesSmoothDataOnNodes)
{
    struct Case
    {
        const char* name;
        std::function<double(double, double)> fn;
    };
    const std::vector<Case> cases = {
        { "constant", [](double, double) { return 7.5; } },
        { "plane", [](double x, double y) { return 3. + 0.5 * x - 0.25 * y; } },
        { "quadratic", [](double x, double y)
          { return 1. + 0.1 * x - 0.2 * y + 0.01 * x * x - 0.02 * x * y +
                   0.005 * y * y; } },
        { "cubic", [](double x, double y)
          { return 2e-4 * x * x * x - 1e-3 * x * y * y + 0.3 * y; } },
    };
    for (const Case& cs : cases)
    {
        const NodeData nd = onNodes(0, 30, 0, 20, cs.fn);
        // Level 10 has 513 nodes per axis and a step of 30 / 512 = 0.059 in x. The 4 x 4 control
        // points used at one sample are then not shared with a neighbour one unit away, so each
        // sample can be matched by itself. With fewer levels this need not hold.
        const MBA2D mba({ 0., 0. }, { 30., 20. }, { 2, 2 }, nd.coo, nd.val, 10);
        ASSERT_TRUE(mba.isOK()) << cs.name;
        // Uses the constructor's default tolerance, so the check asks for just what the stop rule
        // promises.
        const double tol = 1e-8 * maxAbs(nd.val);
        for (int x = 0; x <= 30; x++)
            for (int y = 0; y <= 20; y++)
                ASSERT_NEAR(mba({ double(x), double(y) }), cs.fn(x, y), tol)
                    << cs.name << " at " << x << "," << y;
    }
}


// Scattered points: same levels, residuals and values as the numpy
// implementation, both for the merged lattice and the level-by-level sum.
TEST(MBA2D, MatchesNumpyReference)
{
    struct Case
    {
        size_t nrpts;
        unsigned levels;
        double tol;
        Pt lo, hi;
    };
    const std::vector<Case> cases = {
        { 400, 10, 1e-8, { 100., 200. }, { 160., 240. } },
        { 50, 8, 1e-8, { 0., 0. }, { 10., 80. } },
        { 2000, 6, 1e-3, { -5., -5. }, { 5., 5. } },
    };
    // One generator serves all cases in turn, so changing the point count of one case moves the
    // points of the later ones. No expected numbers are stored here, so nothing else needs
    // updating.
    std::mt19937_64 rng(20240611);
    for (const Case& cs : cases)
    {
        std::uniform_real_distribution<double> ux(cs.lo[0], cs.hi[0]);
        std::uniform_real_distribution<double> uy(cs.lo[1], cs.hi[1]);
        std::vector<Pt> coo;
        std::vector<double> val;
        for (size_t idx = 0; idx < cs.nrpts; idx++)
        {
            const Pt p = { ux(rng), uy(rng) };
            // Coordinates scaled to 0..1 give the same wave in each box, whatever its size or
            // shape. The values stay between 7 and 14.
            const double sx = (p[0] - cs.lo[0]) / (cs.hi[0] - cs.lo[0]);
            const double sy = (p[1] - cs.lo[1]) / (cs.hi[1] - cs.lo[1]);
            coo.push_back(p);
            val.push_back(10. + 3. * std::sin(6. * sx) * std::cos(4. * sy) + sx);
        }
        // A few outside the box, ignored by both
        coo.push_back({ cs.hi[0] + 1., cs.lo[1] });
        // Far outside the range of the real data, so using this point by mistake would distort the
        // surface and also loosen the stop test, which scales with the largest value.
        val.push_back(1e6);
        coo.push_back({ cs.lo[0], cs.lo[1] - 0.5 });
        val.push_back(-1e6);

        // The four corners come first, as the upper ends lie at the very end of the last lattice
        // cell, where an index could run over.
        std::vector<Pt> ev = { cs.lo, cs.hi, { cs.lo[0], cs.hi[1] },
                               { cs.hi[0], cs.lo[1] } };
        for (int idx = 0; idx < 1000; idx++)
            ev.push_back({ ux(rng), uy(rng) });

        // The sections go in a fixed order, and each list is preceded by its length. The point
        // count is that of coo, outside points included.
        std::string in = "box " + numText(cs.lo[0]) + " " + numText(cs.lo[1]) +
                         " " + numText(cs.hi[0]) + " " + numText(cs.hi[1]) +
                         "\ngrid 2 2\nlevels " + std::to_string(cs.levels) +
                         "\ntol " + numText(cs.tol) + "\npoints " +
                         std::to_string(coo.size()) + "\n";
        for (size_t idx = 0; idx < coo.size(); idx++)
            in += numText(coo[idx][0]) + " " + numText(coo[idx][1]) + " " +
                  numText(val[idx]) + "\n";
        in += "eval " + std::to_string(ev.size()) + "\n";
        for (const Pt& p : ev)
            in += numText(p[0]) + " " + numText(p[1]) + "\n";

        std::string out, err;
        ASSERT_TRUE(runOracle("mba_oracle.py", in, out, err)) << err;
        const std::vector<std::string> toks = tokens(out);
        ASSERT_GE(toks.size(), 2u);
        ASSERT_EQ(toks[0], "levels");
        const size_t nrlev = size_t(toNum(toks[1]));
        // The output holds "levels", the level count, one more token, a residual per level and a
        // value per evaluated position. With 10 levels and 1004 positions that makes 3 + 10 + 1004
        // = 1017 tokens, residuals starting at index 3.
        ASSERT_EQ(toks.size(), 3 + nrlev + ev.size());

        const MBA2D mba(cs.lo, cs.hi, { 2, 2 }, coo, val, cs.levels, cs.tol);
        ASSERT_TRUE(mba.isOK()) << mba.errMsg();
        // Compared with nrpts and not coo.size(): 400 of the 402 points in the first case.
        EXPECT_EQ(mba.nrUsedPoints(), cs.nrpts);
        ASSERT_EQ(mba.nrLevels(), nrlev) << cs.nrpts << " points";
        for (size_t lvl = 0; lvl < nrlev; lvl++)
        {
            const double ref = toNum(toks[3 + lvl]);
            // The bound is absolute because a residual is a difference of nearly equal numbers:
            // its rounding error follows the size of the data, not its own size.
            EXPECT_NEAR(mba.maxResiduals()[lvl], ref, 1e-11);
        }
        for (size_t idx = 0; idx < ev.size(); idx++)
        {
            const double ref = toNum(toks[3 + nrlev + idx]);
            // The merged lattice and the sum over the levels take different routes to the same
            // value, so both are held to the reference.
            EXPECT_NEAR(mba(ev[idx]), ref, 1e-12 * std::fabs(ref))
                << "at " << ev[idx][0] << "," << ev[idx][1];
            EXPECT_NEAR(mba.sumOfLevels(ev[idx]), ref, 1e-12 * std::fabs(ref));
        }
    }
}


TEST(MBA2D, DegenerateInput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        Pt lo, hi;
        std::vector<Pt> coo;
        std::vector<double> val;
        size_t used;
        // position and the value expected there
        std::vector<std::pair<Pt, double>> checks;
    };
    // Three samples at one position cannot all be met; the fit gives their mean, (1 + 2 + 6) / 3 =
    // 3. The residual then stays at 3, so the stop rule is never met and the level limit ends the
    // loop. In "single inline" the x range 50..50 is widened to 49..51, and in the last case only
    // (2,2) has usable coordinates and a usable value.
    std::vector<Case> cases = {
        { "no points", { 0., 0. }, { 10., 10. }, {}, {}, 0,
          { { { 0., 0. }, 0. }, { { 5., 5. }, 0. }, { { 10., 10. }, 0. } } },
        { "one point", { 0., 0. }, { 10., 10. }, { { 3.3, 7.1 } }, { 42. }, 1,
          { { { 3.3, 7.1 }, 42. } } },
        { "one point on the upper corner", { 0., 0. }, { 10., 10. },
          { { 10., 10. } }, { -4. }, 1, { { { 10., 10. }, -4. } } },
        { "coincident points average", { 0., 0. }, { 10., 10. },
          { { 4., 4. }, { 4., 4. }, { 4., 4. } }, { 1., 2., 6. }, 3,
          { { { 4., 4. }, 3. } } },
        { "points on a diagonal", { 0., 0. }, { 20., 20. },
          { { 1., 1. }, { 5., 5. }, { 9., 9. }, { 13., 13. }, { 17., 17. } },
          { 1., 2., 3., 4., 5. }, 5,
          { { { 1., 1. }, 1. }, { { 9., 9. }, 3. }, { { 17., 17. }, 5. } } },
        { "single inline", { 50., 0. }, { 50., 30. },
          { { 50., 0. }, { 50., 10. }, { 50., 20. }, { 50., 30. } },
          { 1., 3., 2., 5. }, 4,
          { { { 50., 0. }, 1. }, { { 50., 20. }, 2. }, { { 50., 30. }, 5. } } },
        { "single node", { 5., 5. }, { 5., 5. }, { { 5., 5. } }, { 9. }, 1,
          { { { 5., 5. }, 9. } } },
        { "outside and undefined points skipped", { 0., 0. }, { 10., 10. },
          { { 2., 2. }, { 11., 2. }, { 2., -1. }, { nan, 2. }, { 3., 3. } },
          { 5., 100., 100., 100., nan }, 1, { { { 2., 2. }, 5. } } },
    };
    for (const Case& cs : cases)
    {
        const MBA2D mba(cs.lo, cs.hi, { 2, 2 }, cs.coo, cs.val, 10);
        ASSERT_TRUE(mba.isOK()) << cs.name << ": " << mba.errMsg();
        EXPECT_EQ(mba.nrUsedPoints(), cs.used) << cs.name;
        // Having no level and having no used point must go together, in both directions.
        EXPECT_EQ(mba.nrLevels() == 0, cs.used == 0) << cs.name;
        for (const auto& chk : cs.checks)
            EXPECT_NEAR(mba(chk.first), chk.second,
                        1e-8 * std::max(1., std::fabs(chk.second)))
                << cs.name;
        // Finite everywhere over and around the box
        for (double fx = -0.5; fx <= 1.5; fx += 0.125)
            for (double fy = -0.5; fy <= 1.5; fy += 0.125)
            {
                // The added 1 keeps the scan moving where the box has no extent: 50..50 is scanned
                // from 49.5 to 51.5, and 0..10 from -5.5 to 16.5. Steps of 0.125 are exact in
                // binary, so both ends are reached and 17 x 17 positions are tried.
                const Pt p = { cs.lo[0] + fx * (cs.hi[0] - cs.lo[0] + 1.),
                               cs.lo[1] + fy * (cs.hi[1] - cs.lo[1] + 1.) };
                ASSERT_TRUE(std::isfinite(mba(p))) << cs.name;
            }
    }
}


TEST(MBA2D, OutsideTheBoxTakesTheBorderValue)
{
    const NodeData nd = onNodes(0, 8, 0, 6, [](double x, double y)
                                { return x * x - y; });
    const MBA2D mba({ 0., 0. }, { 8., 6. }, { 2, 2 }, nd.coo, nd.val, 6);
    ASSERT_TRUE(mba.isOK());
    // Each position is paired with the one it is clamped to. The axes are treated separately:
    // (4.2, -1e9) keeps its x and only y moves to 0.
    const std::vector<std::pair<Pt, Pt>> pairs = {
        { { -3., 2.5 }, { 0., 2.5 } }, { { 11., 2.5 }, { 8., 2.5 } },
        { { 4.2, -1e9 }, { 4.2, 0. } }, { { 20., 20. }, { 8., 6. } },
    };
    // Exact equality is fair here, as both calls evaluate at the same clamped position.
    for (const auto& pr : pairs)
        EXPECT_EQ(mba(pr.first), mba(pr.second));
    // An undefined coordinate has to come out as NaN and must not be turned into a border value by
    // the clamping.
    EXPECT_TRUE(std::isnan(mba({ std::nan(""), 1. })));
}


TEST(MBA2D, InitialFunctionIsAddedBack)
{
    const auto trend = [](const Pt& p) { return 100. + 2. * p[0]; };
    const auto full = [](double x, double y)
    { return 100. + 2. * x + 0.1 * y * y; };
    const NodeData nd = onNodes(0, 10, 0, 10, full);
    // The lattices only have to fit what the trend leaves over, 0.1 * y * y, and evaluation adds
    // the trend again.
    const MBA2D mba({ 0., 0. }, { 10., 10. }, { 2, 2 }, nd.coo, nd.val, 8,
                    1e-10, 0.5, trend);
    ASSERT_TRUE(mba.isOK());
    for (size_t idx = 0; idx < nd.coo.size(); idx++)
        ASSERT_NEAR(mba(nd.coo[idx]), nd.val[idx], 1e-6);

    // Data the initial function explains leaves zero residuals: one level
    // of zeros, and the initial function everywhere
    std::vector<double> trendval;
    // The same function on the same points gives bit-identical values, so subtracting the trend
    // leaves exactly 0.
    for (const Pt& p : nd.coo)
        trendval.push_back(trend(p));
    const MBA2D exact({ 0., 0. }, { 10., 10. }, { 2, 2 }, nd.coo, trendval, 8,
                      1e-10, 0.5, trend);
    // One level and not none, because the stop rule is applied after a level has been made. Its
    // control values are zero, so the sum equals the trend without rounding.
    EXPECT_EQ(exact.nrLevels(), 1u);
    EXPECT_EQ(exact({ 3.7, 8.1 }), trend({ 3.7, 8.1 }));
}


TEST(MBA2D, InvalidArgumentsAreRefused)
{
    // A single valid point and value serve as the base, and each case spoils one argument. The
    // cases point to these vectors, which must therefore outlive them.
    const std::vector<Pt> one = { { 1., 1. } };
    const std::vector<double> val1 = { 2. };
    const std::vector<double> val2 = { 2., 3. };
    struct Case
    {
        const char* name;
        Pt lo, hi;
        std::array<size_t, 2> grid;
        const std::vector<double>* val;
        double tol;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // In the last case the lattice would need 5002 * 5002 = 25020004 control points, more than the
    // limit of 2^24 = 16777216, so not even the first level can be made.
    const std::vector<Case> cases = {
        { "sizes differ", { 0., 0. }, { 2., 2. }, { 2, 2 }, &val2, 1e-8 },
        { "inverted box", { 3., 0. }, { 2., 2. }, { 2, 2 }, &val1, 1e-8 },
        { "infinite box", { 0., 0. }, { inf, 2. }, { 2, 2 }, &val1, 1e-8 },
        { "grid of one node", { 0., 0. }, { 2., 2. }, { 1, 2 }, &val1, 1e-8 },
        { "negative tolerance", { 0., 0. }, { 2., 2. }, { 2, 2 }, &val1, -1. },
        { "first lattice too large", { 0., 0. }, { 2., 2. }, { 5000, 5000 },
          &val1, 1e-8 },
    };
    for (const Case& cs : cases)
    {
        const MBA2D mba(cs.lo, cs.hi, cs.grid, one, *cs.val, 8, cs.tol);
        EXPECT_FALSE(mba.isOK()) << cs.name;
        // rfind with position 0 tests only whether the message starts with this prefix; the text
        // after it is left free.
        EXPECT_EQ(mba.errMsg().rfind("MBA2D::MBA2D - ", 0), 0u) << cs.name;
        EXPECT_EQ(mba.nrLevels(), 0u) << cs.name;
    }
}
