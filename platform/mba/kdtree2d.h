#pragma once
// 2D k-d tree over a caller's point container, on nanoflann. Every nanoflann
// call lives in this header, so a change of its interface touches one file.
//
// The container needs size() and operator[]; its elements either have x and
// y members (Coord) or are indexable as p[0], p[1] (std::array<double,2>).
// It must outlive the tree and must not change while the tree exists.
//
// Results are ordered by (squared distance, index), so that equal distances
// give the same answer on every run and on every platform.

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvkd {

namespace detail {

template <class T, class = void>
struct HasXY : std::false_type {};
template <class T>
struct HasXY<T, std::void_t<decltype(std::declval<const T&>().x),
                            decltype(std::declval<const T&>().y)>>
    : std::true_type {};

template <class T>
inline double coordOf(const T& p, size_t d)
{
    if constexpr (HasXY<T>::value)
        return d == 0 ? double(p.x) : double(p.y);
    else
        return double(p[d]);
}

} // namespace detail


template <class Points>
class PointsAdaptor
{
public:
    explicit PointsAdaptor(const Points& pts, size_t count)
        : pts_(pts), count_(count) {}

    size_t kdtree_get_point_count() const { return count_; }
    double kdtree_get_pt(uint32_t idx, size_t d) const
    {
        return detail::coordOf(pts_[idx], d);
    }
    template <class BB>
    bool kdtree_get_bbox(BB&) const { return false; }

private:
    const Points& pts_;
    size_t count_;
};


template <class Points>
class KdTree2D
{
public:
    using Index = uint32_t;
    using Found = std::pair<Index, double>;   // point index, squared distance
    using Adaptor = PointsAdaptor<Points>;
    using Tree = nanoflann::KDTreeSingleIndexAdaptor<
        nanoflann::L2_Simple_Adaptor<double, Adaptor>, Adaptor, 2, Index>;

    static constexpr size_t leafSize() { return 10; }

    //! Builds the index; a container too large for 32-bit indices gives an
    //! empty tree that is not OK
    explicit KdTree2D(const Points& pts)
        : ok_(size_t(pts.size()) <= size_t(std::numeric_limits<Index>::max()))
        , adaptor_(pts, ok_ ? size_t(pts.size()) : 0)
        , tree_(2, adaptor_,
                nanoflann::KDTreeSingleIndexAdaptorParams(leafSize()))
    {}

    //! The tree keeps a reference to the points: no temporaries
    explicit KdTree2D(const Points&&) = delete;
    KdTree2D(const KdTree2D&) = delete;
    KdTree2D& operator=(const KdTree2D&) = delete;

    bool isOK() const { return ok_; }
    size_t size() const { return adaptor_.kdtree_get_point_count(); }

    //! Every point with squared distance strictly below r2 (a squared
    //! radius), ordered by (squared distance, index). Returns the count.
    size_t radiusSearch(double x, double y, double r2,
                        std::vector<Found>& out) const
    {
        out.clear();
        if (size() == 0 || !std::isfinite(x) || !std::isfinite(y) ||
            !(r2 > 0.))
            return 0;
        const double q[2] = { x, y };
#if NANOFLANN_VERSION < 0x150
        tree_.radiusSearch(q, r2, out, nanoflann::SearchParams(32, 0, false));
#else
        std::vector<nanoflann::ResultItem<Index, double>> items;
        tree_.radiusSearch(q, r2, items,
                           nanoflann::SearchParameters(0, false));
        out.reserve(items.size());
        for (const auto& it : items)
            out.emplace_back(it.first, it.second);
#endif
        sortFound(out);
        return out.size();
    }

    //! The min(k, size) nearest points, ordered by (squared distance,
    //! index); of points tied at the k-th distance the lowest indices win.
    size_t knnSearch(double x, double y, size_t k,
                     std::vector<Found>& out) const
    {
        out.clear();
        const size_t n = size();
        k = std::min(k, n);
        if (k == 0 || !std::isfinite(x) || !std::isfinite(y))
            return 0;

        // One more than asked tells whether the k-th place is tied
        const size_t ask = k < n ? k + 1 : k;
        thread_local std::vector<Index> idxs;
        thread_local std::vector<double> d2s;
        idxs.resize(ask);
        d2s.resize(ask);
        const double q[2] = { x, y };
        const size_t got = tree_.knnSearch(q, ask, idxs.data(), d2s.data());
        if (got == 0)
            return 0;

        if (got > k && !(d2s[k] > d2s[k - 1]))
        {
            // Gather every point up to the tied distance, then cut by index
            radiusSearch(x, y, std::nextafter(d2s[k - 1],
                            std::numeric_limits<double>::infinity()), out);
            if (out.size() > k)
                out.resize(k);
            return out.size();
        }

        const size_t nr = std::min(got, k);
        out.reserve(nr);
        for (size_t idx = 0; idx < nr; idx++)
            out.emplace_back(idxs[idx], d2s[idx]);
        sortFound(out);
        return out.size();
    }

    /*! Visits the points with squared distance below r2 in (squared
      distance, index) order, the same order as radiusSearch, calling
      take(index, d2) until it returns false. The k-nearest set grows by
      doubling, so only about as many points are searched as are visited.
      work is a buffer the caller may reuse across calls.
      Returns the number of points visited. */
    template <class Fn>
    size_t forEachWithin(double x, double y, double r2, Fn&& take,
                         std::vector<Found>& work, size_t firstk = 16) const
    {
        const size_t n = size();
        if (n == 0 || !(r2 > 0.))
            return 0;

        size_t k = std::min(std::max<size_t>(firstk, 1), n);
        size_t done = 0, visited = 0;
        for (;;)
        {
            const size_t got = knnSearch(x, y, k, work);
            for (size_t idx = done; idx < got; idx++)
            {
                if (!(work[idx].second < r2))
                    return visited;
                visited++;
                if (!take(work[idx].first, work[idx].second))
                    return visited;
            }
            if (got < k || k == n)
                return visited;
            done = got;
            k = n / 2 < k ? n : 2 * k;
        }
    }

private:
    static void sortFound(std::vector<Found>& found)
    {
        std::sort(found.begin(), found.end(),
                  [](const Found& a, const Found& b)
                  {
                      return a.second < b.second ||
                             (a.second == b.second && a.first < b.first);
                  });
    }

    bool ok_;
    Adaptor adaptor_;
    Tree tree_;
};

} // namespace orvkd
