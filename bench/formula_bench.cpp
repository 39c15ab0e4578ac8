// ns per grid point of a formula spectrum's recalculation: parse once, then for every
// point X = grid position (rounded to float), Y = current value, value = f(X, Y).
#include "formula/checked_double.h"
#include "formula/formula.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#ifdef TRACTO_WITH_MUPARSER
#include <muParser.h>
#endif

namespace {

// A million grid points spread from 0 to 10000.
constexpr int points = 1000000;
constexpr float x_min = 0, x_max = 10000;
const char* const expression = "SIN(X/100)*EXP(-X/2000)+0.1*Y";

// Start values repeat 0, 0.001, ..., 0.999 every 1000 points.
std::vector<float> start_values()
{
    std::vector<float> v(points);
    for (int i = 0; i < points; ++i)
        v[std::size_t(i)] = float(i % 1000) / 1000.0f;
    return v;
}

// The step 10000/999999 is taken in long double and the position rounded to float. i = 0 gives 0
// and i = 999999 gives 10000.
float grid_position(int i)
{
    return float(x_min + (static_cast<long double>(x_max) - x_min) / (points - 1) * i);
}

void per_point_counter(benchmark::State& state)
{
    // The rate counter gives points per second over all iterations; kInvert turns it into time per
    // point.
    state.counters["ns_per_point"] = benchmark::Counter(
        double(points),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void formula_recalculate(benchmark::State& state)
{
    std::vector<float> values = start_values();
    for (auto _ : state) {
        // Parsing and freeing are timed with the loop, so their cost is spread over the million
        // points. values carry over between iterations, so Y is the previous iteration's result.
        formula::formula_tree_ptr tree = formula::parse_formula(QString::fromLatin1(expression));
        for (int i = 0; i < points; ++i) {
            float& y = values[std::size_t(i)];
            y = float(formula::evaluate_formula(tree, grid_position(i), y));
        }
        formula::free_formula(tree);
        benchmark::DoNotOptimize(values.data());
    }
    per_point_counter(state);
}
BENCHMARK(formula_recalculate)->Unit(benchmark::kMillisecond);

// The same with the grid positions made first and the points evaluated in blocks.
void formula_recalculate_points(benchmark::State& state)
{
    std::vector<float> values = start_values();
    std::vector<float> x(points);
    for (auto _ : state) {
        formula::formula_tree_ptr tree = formula::parse_formula(QString::fromLatin1(expression));
        // The grid positions are filled inside the timed loop too. values serve both as the Y
        // input and as the output.
        for (int i = 0; i < points; ++i)
            x[std::size_t(i)] = grid_position(i);
        formula::evaluate_formula_points(tree, x, values, values);
        formula::free_formula(tree);
        benchmark::DoNotOptimize(values.data());
    }
    per_point_counter(state);
    // Share of the points the double fast path leaves to the extended evaluation.
    formula::formula_tree_ptr tree = formula::parse_formula(QString::fromLatin1(expression));
    const auto fast = formula::checked::compile(tree->root());
    std::vector<float> y = start_values(), out(formula::checked::block);
    std::vector<unsigned char> proven(formula::checked::block);
    formula::checked::workspace w;
    long unproven = 0;
    for (int start = 0; fast && start < points; start += formula::checked::block) {
        // The last block is shorter when fewer than block points remain.
        const int m = std::min(formula::checked::block, points - start);
        unproven += formula::checked::run(*fast, w, x.data() + start, y.data() + start,
                                          out.data(), proven.data(), m);
    }
    // With exactly a million points the sum reads directly as a count per million. A failed
    // compile reports all 1e6 points.
    state.counters["fallback_per_million"] = fast ? double(unproven) : 1e6;
}
BENCHMARK(formula_recalculate_points)->Unit(benchmark::kMillisecond);

#ifdef TRACTO_WITH_MUPARSER
void muparser_recalculate(benchmark::State& state)
{
    std::vector<float> values = start_values();
    for (auto _ : state) {
        // muparser binds X and Y by address, so setting x and y before each Eval feeds it the
        // point. The parser is rebuilt in every iteration.
        double x = 0, y = 0;
        mu::Parser parser;
        parser.DefineVar("X", &x);
        parser.DefineVar("Y", &y);
        parser.SetExpr("sin(X/100)*exp(-X/2000)+0.1*Y");
        for (int i = 0; i < points; ++i) {
            x = grid_position(i);
            y = values[std::size_t(i)];
            values[std::size_t(i)] = float(parser.Eval());
        }
        benchmark::DoNotOptimize(values.data());
    }
    per_point_counter(state);
}
BENCHMARK(muparser_recalculate)->Unit(benchmark::kMillisecond);

// muparser's bulk mode, its fastest; Debian builds it with OpenMP, so run the benchmark
// with OMP_NUM_THREADS=1 for a one-core comparison.
void muparser_bulk(benchmark::State& state)
{
    std::vector<float> values = start_values();
    // Bulk mode binds the variables to arrays; Eval(result, points) evaluates every entry at once.
    // Copying into and out of the double buffers is timed.
    std::vector<double> x(points), y(points), result(points);
    for (auto _ : state) {
        mu::Parser parser;
        parser.DefineVar("X", x.data());
        parser.DefineVar("Y", y.data());
        parser.SetExpr("sin(X/100)*exp(-X/2000)+0.1*Y");
        for (int i = 0; i < points; ++i) {
            x[std::size_t(i)] = grid_position(i);
            y[std::size_t(i)] = values[std::size_t(i)];
        }
        parser.Eval(result.data(), points);
        for (int i = 0; i < points; ++i)
            values[std::size_t(i)] = float(result[std::size_t(i)]);
        benchmark::DoNotOptimize(values.data());
    }
    per_point_counter(state);
}
BENCHMARK(muparser_bulk)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
