/*
 * Checks a 2D k-d tree against exhaustive scans of the same points, and in the last test against a
 * reference script. Hits are compared as exact lists of index and squared distance, so order and
 * ties count as well as membership. The scans rely on integer or half-integer coordinates, for
 * which squared distances carry no rounding and can be compared with plain equality. The result
 * vectors are reused from query to query, so a search has to replace their old content.
 */
#include "kdtree2d.h"
#include "oracle_run.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace orvmbatest;

namespace {

struct XY
{
    double x, y;
};

// Stands for a host point list: int size and int subscripts
struct PointList
{
    std::vector<XY> pts_;
    int size() const { return int(pts_.size()); }
    const XY& operator[](int idx) const { return pts_[size_t(idx)]; }
};

using Tree = orvkd::KdTree2D<PointList>;
using Found = Tree::Found;

// Both overload checks run at compile time: a named list is accepted and a temporary refused,
// because the tree goes on reading the list after construction. The list has to outlive the tree.
static_assert(std::is_constructible_v<Tree, const PointList&>);
static_assert(!std::is_constructible_v<Tree, PointList&&>,
              "a tree over a temporary list would dangle");

// Every point with d2 < r2, by (d2, index)
std::vector<Found> bruteRadius(const PointList& pl, double qx, double qy,
                               double r2)
{
    // The comparison is strict, so a point at exactly the radius is left out: from (0,0), the
    // point (3,4) has d2 = 25 and is missed with r2 = 25 but found with r2 = 50.
    std::vector<Found> res;
    for (int idx = 0; idx < pl.size(); idx++)
    {
        const double dx = qx - pl[idx].x, dy = qy - pl[idx].y;
        const double d2 = dx * dx + dy * dy;
        if (d2 < r2)
            res.emplace_back(uint32_t(idx), d2);
    }
    // Coincident points have equal d2, so the index decides between them. That gives one possible
    // order, and the result can be compared element by element although std::sort is not stable.
    std::sort(res.begin(), res.end(), [](const Found& a, const Found& b)
              { return a.second != b.second ? a.second < b.second
                                            : a.first < b.first; });
    return res;
}

std::vector<Found> bruteKnn(const PointList& pl, double qx, double qy,
                            size_t k)
{
    // An infinite radius admits every point at a finite distance, which yields the complete
    // ranking; cutting it to k gives the neighbours. With k above the list size the whole list is
    // returned.
    std::vector<Found> all = bruteRadius(pl, qx, qy,
                                         std::numeric_limits<double>::infinity());
    if (all.size() > k)
        all.resize(k);
    return all;
}

// Integer positions in a small square: many coincident points and many
// points exactly on integer radii
PointList integerPoints(size_t nr, int span, unsigned seed)
{
    // The seed is fixed, but the standard leaves the distribution's algorithm open, so the points
    // may differ between libraries. The tests therefore compute their reference from the same list
    // and store no indices. 600 points on 21 x 21 = 441 positions must contain duplicates.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> uni(0, span);
    PointList pl;
    for (size_t idx = 0; idx < nr; idx++)
        pl.pts_.push_back({ double(uni(rng)), double(uni(rng)) });
    return pl;
}

// Positions on grid points, between them and outside the square, so that searches also start from
// beyond the extent of the data.
const std::vector<std::array<double, 2>> integerQueries = {
    { 0., 0. }, { 10., 10. }, { 10.5, 3. }, { 20., 20. }, { -3., 7. },
    { 4., 17.5 }, { 25., -2. }, { 13., 13. },
};

} // namespace


TEST(KdTree2D, RadiusSearchEqualsBruteForceWithPointsOnTheRadius)
{
    const PointList pl = integerPoints(600, 20, 7);
    const Tree tree(pl);
    ASSERT_TRUE(tree.isOK());
    ASSERT_EQ(tree.size(), 600u);
    std::vector<Found> found;
    // Counts hits at exactly the radius. No double lies between r2 and its successor, so raising
    // r2 by that one step adds just the points with d2 == r2; without such points the strict
    // comparison would go untested.
    size_t onradius = 0;
    for (const auto& q : integerQueries)
        for (double r2 : { 0.25, 1., 2., 9., 25., 50., 1e4 })
        {
            const std::vector<Found> ref = bruteRadius(pl, q[0], q[1], r2);
            EXPECT_EQ(tree.radiusSearch(q[0], q[1], r2, found), ref.size());
            ASSERT_EQ(found, ref) << q[0] << "," << q[1] << " r2 " << r2;
            // The fixture must have points at exactly the radius
            onradius += bruteRadius(pl, q[0], q[1], std::nextafter(r2, 1e300))
                            .size() - ref.size();
        }
    EXPECT_GT(onradius, 50u);
}


TEST(KdTree2D, KnnEqualsBruteForceWithTiesByIndex)
{
    const PointList pl = integerPoints(300, 12, 11);
    const Tree tree(pl);
    std::vector<Found> found;
    for (const auto& q : integerQueries)
        for (size_t k : { 0, 1, 2, 5, 17, 64, 299, 300, 301, 100000 })
        {
            // The k values include 0, which must give an empty result, and 299, 300 and 301, which
            // straddle the number of points.
            const std::vector<Found> ref = bruteKnn(pl, q[0], q[1], k);
            EXPECT_EQ(tree.knnSearch(q[0], q[1], k, found), ref.size());
            ASSERT_EQ(found, ref) << q[0] << "," << q[1] << " k " << k;
        }
}


TEST(KdTree2D, ForEachWithinVisitsTheSortedRadiusSetInOrder)
{
    const PointList pl = integerPoints(2000, 40, 3);
    const Tree tree(pl);
    std::vector<Found> work;
    for (const auto& q : integerQueries)
        for (double r2 : { 4., 36., 400., 1e6 })
            for (size_t stopat : { size_t(1), size_t(7), size_t(50),
                                   size_t(100000) })
            {
                const std::vector<Found> ref = bruteRadius(pl, q[0], q[1], r2);
                std::vector<Found> seen;
                // The visitor returns false to stop, and the visit that returns false still
                // counts: with stopat = 1 the first call stores one point, 1 < 1 is false, and the
                // result is 1.
                const size_t nr = tree.forEachWithin(
                    q[0], q[1], r2,
                    [&](uint32_t idx, double d2)
                    {
                        seen.emplace_back(idx, d2);
                        return seen.size() < stopat;
                    },
                    work, 4);
                const size_t expnr = std::min(stopat, ref.size());
                EXPECT_EQ(nr, expnr);
                ASSERT_EQ(seen, std::vector<Found>(ref.begin(),
                                                   ref.begin() + long(expnr)))
                    << q[0] << "," << q[1] << " r2 " << r2 << " stop " << stopat;
            }
}


TEST(KdTree2D, EmptyAndUndefinedQueries)
{
    const PointList empty;
    const Tree tree(empty);
    EXPECT_TRUE(tree.isOK());
    EXPECT_EQ(tree.size(), 0u);
    // A stale entry is put in first, to show that a search without hits empties the vector.
    std::vector<Found> found = { { 1u, 1. } };
    EXPECT_EQ(tree.radiusSearch(1., 1., 100., found), 0u);
    EXPECT_TRUE(found.empty());
    found = { { 1u, 1. } };
    EXPECT_EQ(tree.knnSearch(1., 1., 5, found), 0u);
    EXPECT_TRUE(found.empty());
    std::vector<Found> work;
    EXPECT_EQ(tree.forEachWithin(1., 1., 100., [](uint32_t, double)
                                 { return true; }, work), 0u);

    const PointList pl = integerPoints(50, 5, 1);
    const Tree full(pl);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An undefined position, an undefined radius and a negative squared radius each have to give
    // no hits.
    EXPECT_EQ(full.radiusSearch(nan, 1., 100., found), 0u);
    EXPECT_EQ(full.knnSearch(1., nan, 3, found), 0u);
    EXPECT_EQ(full.radiusSearch(1., 1., nan, found), 0u);
    EXPECT_EQ(full.radiusSearch(1., 1., -4., found), 0u);
}


TEST(KdTree2D, ArrayPointsAndScipyReference)
{
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> uni(-50., 150.);
    std::vector<std::array<double, 2>> pts(3000);
    for (auto& p : pts)
        p = { uni(rng), uni(rng) };
    std::vector<std::array<double, 2>> qs(200);
    for (auto& q : qs)
        q = { uni(rng), uni(rng) };
    const size_t k = 12;
    const double r2 = 60.;

    // numText writes digits that read back as the same double, so the script ranks the very same
    // coordinates.
    std::string in = "points " + std::to_string(pts.size()) + "\n";
    for (const auto& p : pts)
        in += numText(p[0]) + " " + numText(p[1]) + "\n";
    in += "k " + std::to_string(k) + "\nr2 " + numText(r2) + "\nqueries " +
          std::to_string(qs.size()) + "\n";
    for (const auto& q : qs)
        in += numText(q[0]) + " " + numText(q[1]) + "\n";
    std::string out, err;
    ASSERT_TRUE(runOracle("mba_kdtree_oracle.py", in, out, err)) << err;
    const std::vector<std::string> toks = tokens(out);

    const orvkd::KdTree2D<std::vector<std::array<double, 2>>> tree(pts);
    std::vector<orvkd::KdTree2D<std::vector<std::array<double, 2>>>::Found> found;
    // pos walks through the output. Each query gives "knn", k indices, "ball" and then the indices
    // within the radius, without a count; the next "knn" or the end of the text closes that list.
    size_t pos = 0, nrball = 0;
    for (const auto& q : qs)
    {
        ASSERT_LT(pos, toks.size());
        ASSERT_EQ(toks[pos++], "knn");
        tree.knnSearch(q[0], q[1], k, found);
        ASSERT_EQ(found.size(), k);
        for (size_t idx = 0; idx < k; idx++)
            EXPECT_EQ(found[idx].first, uint32_t(toNum(toks[pos++])));

        ASSERT_EQ(toks[pos++], "ball");
        tree.radiusSearch(q[0], q[1], r2, found);
        nrball += found.size();
        for (const auto& fnd : found)
        {
            ASSERT_LT(pos, toks.size());
            EXPECT_EQ(fnd.first, uint32_t(toNum(toks[pos++])));
        }
        ASSERT_TRUE(pos == toks.size() || toks[pos] == "knn")
            << "reference found more points";
    }
    // Guards against comparing mostly empty lists. About 3000 / 40000 * pi * 60 = 14 points are
    // expected in a circle away from the border, far above the 1 per query needed here.
    EXPECT_GT(nrball, 200u);
}
