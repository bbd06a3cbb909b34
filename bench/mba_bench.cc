// Build and evaluation rates of the multilevel B-spline kit, and the k-d tree
// searches the gridders make, on fixed-seed scattered points.

#include "kdtree2d.h"
#include "mba2d.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>

namespace {

using orvmba::MBA2D;
using orvmba::Pt;

// Also the highest node index: nodes run from 0 to 299, hence the + 1 wherever they are counted.
constexpr double gridSize = 299.;   // a 300 x 300 node grid

struct Scattered
{
    std::vector<Pt> coo;
    std::vector<double> val;
};

// Makes a point set on first request and keeps it for later benchmarks. References stay valid as
// the cache grows, because std::map does not move its elements.
const Scattered& scattered(size_t nr)
{
    static std::map<size_t, Scattered> cache;
    Scattered& sc = cache[nr];
    if (sc.coo.empty())
    {
        // The generator restarts for each size, so the 1000-point set is the beginning of the
        // 10,000-point one.
        std::mt19937_64 rng(4242);
        std::uniform_real_distribution<double> uni(0., gridSize);
        for (size_t idx = 0; idx < nr; idx++)
        {
            const Pt p = { uni(rng), uni(rng) };
            sc.coo.push_back(p);
            sc.val.push_back(1000. + 20. * std::sin(p[0] / 17.) *
                                         std::cos(p[1] / 23.) + 0.1 * p[0]);
        }
    }
    return sc;
}

// Times construction of the whole hierarchy; the points are fetched before the loop. Arguments are
// the number of points and the level limit passed to the constructor.
void BM_MBABuild(benchmark::State& state)
{
    const Scattered& sc = scattered(size_t(state.range(0)));
    const unsigned levels = unsigned(state.range(1));
    size_t nrlev = 0;
    for (auto _ : state)
    {
        const MBA2D mba({ 0., 0. }, { gridSize, gridSize }, { 2, 2 }, sc.coo,
                        sc.val, levels, 1e-8, 0.5);
        // Read from the built object instead of repeating the argument, so the counter shows the
        // levels it really has.
        nrlev = mba.nrLevels();
        benchmark::DoNotOptimize(nrlev);
    }
    state.counters["levels"] = double(nrlev);
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// The flag selects at compile time between the object's call operator and sumOfLevels, so the loop
// carries no run-time choice. Building the object is outside the timing.
template <bool merged>
void BM_MBAEvaluate(benchmark::State& state)
{
    const Scattered& sc = scattered(size_t(state.range(0)));
    const MBA2D mba({ 0., 0. }, { gridSize, gridSize }, { 2, 2 }, sc.coo,
                    sc.val, unsigned(state.range(1)), 1e-8, 0.5);
    const int nodes = int(gridSize) + 1;
    for (auto _ : state)
    {
        double sum = 0.;
        for (int ix = 0; ix < nodes; ix++)
            for (int iy = 0; iy < nodes; iy++)
            {
                const Pt p = { double(ix), double(iy) };
                sum += merged ? mba(p) : mba.sumOfLevels(p);
            }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["levels"] = double(mba.nrLevels());
    // Items are node evaluations, 300 x 300 = 90,000 per iteration. The 64-bit iteration count
    // comes first so that the product is computed in 64 bits.
    state.SetItemsProcessed(int64_t(state.iterations()) * nodes * nodes);
}

// Every combination of four point counts and two level limits: eight runs per benchmark.
void meshArgs(benchmark::internal::Benchmark* bm)
{
    for (int64_t nr : { 1000, 10000, 100000, 1000000 })
        for (int64_t lv : { 8, 10 })
            bm->Args({ nr, lv });
}

BENCHMARK(BM_MBABuild)->Apply(meshArgs)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MBAEvaluate, true)->Apply(meshArgs)
    ->Unit(benchmark::kMillisecond);
// One case is run level by level; compare it with the merged run for the same arguments.
BENCHMARK_TEMPLATE(BM_MBAEvaluate, false)->Args({ 100000, 10 })
    ->Unit(benchmark::kMillisecond);

// Every node of the grid a sample; per node the nearest 50 within R
struct Dense
{
    std::vector<std::array<double, 2>> pts;
    Dense()
    {
        for (int ix = 0; ix <= int(gridSize); ix++)
            for (int iy = 0; iy <= int(gridSize); iy++)
                pts.push_back({ double(ix), double(iy) });
    }
};

// Built on first use and kept until the program ends, so trees can refer to the points without
// owning them.
const Dense& dense()
{
    static const Dense dn;
    return dn;
}

using DenseTree = orvkd::KdTree2D<std::vector<std::array<double, 2>>>;

void BM_TreeBuild(benchmark::State& state)
{
    for (auto _ : state)
    {
        DenseTree tree(dense().pts);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(dense().pts.size()));
}
BENCHMARK(BM_TreeBuild)->Unit(benchmark::kMillisecond);

// The first 50 by distance: whole sorted radius set against the growing
// k-nearest visit, which yields the same samples
template <bool growing>
void BM_Nearest50Within(benchmark::State& state)
{
    const DenseTree tree(dense().pts);
    const double r = double(state.range(0));
    // Reused by all queries, which saves allocating a result buffer for each one.
    std::vector<DenseTree::Found> work;
    for (auto _ : state)
    {
        size_t total = 0;
        // Every third node in both directions, moved half a cell, so a query point lies in the
        // middle of four equally distant samples.
        for (int ix = 0; ix <= int(gridSize); ix += 3)
            for (int iy = 0; iy <= int(gridSize); iy += 3)
            {
                if (growing)
                {
                    // Counts per query. The callback returns true for samples 1 to 49 and false at
                    // the 50th, which ends the visit.
                    size_t taken = 0;
                    total += tree.forEachWithin(ix + 0.5, iy + 0.5, r * r,
                        [&](uint32_t, double) { return ++taken < 50; },
                        work, 100);
                }
                else
                {
                    tree.radiusSearch(ix + 0.5, iy + 0.5, r * r, work);
                    // Caps the count at the 50 samples wanted. Away from the edges a radius of 8
                    // holds about 200 samples and one of 32 about 3200, all collected and sorted
                    // before the cap.
                    total += std::min<size_t>(work.size(), 50);
                }
            }
        benchmark::DoNotOptimize(total);
    }
    // Queries per iteration: 299 / 3 + 1 = 100 each way, so 10,000.
    const int64_t per = (int64_t(gridSize) / 3 + 1) * (int64_t(gridSize) / 3 + 1);
    state.SetItemsProcessed(int64_t(state.iterations()) * per);
}
// The argument is the search radius in node spacings.
BENCHMARK_TEMPLATE(BM_Nearest50Within, false)->Arg(8)->Arg(32)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Nearest50Within, true)->Arg(8)->Arg(32)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
