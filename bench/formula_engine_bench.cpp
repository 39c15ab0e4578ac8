// The workbook's formula engine: a SUM over a million numbers calculated from scratch
// (target under 1 s), and 100,000 formula cells recalculated after one edit that they
// all depend on (target under 100 ms), with the formulas parsed once beforehand.
#include "workbook/sheet_book.h"

#include <benchmark/benchmark.h>

namespace {

void sum_million_from_scratch(benchmark::State& state)
{
    workbook::sheet_book b;
    b.begin_update();
    for (int r = 1; r <= 1'000'000; ++r)
        b.set_number(0, r, 1, r * 0.5);
    b.set_text(0, 1, 2, QStringLiteral("=SUM(A1:A1000000)"));
    b.end_update();
    for (auto _ : state) {
        b.recalculate();  // drops the engine's copy: parse, index and evaluate anew
        benchmark::DoNotOptimize(b.numeric_value(0, 1, 2));
    }
}
BENCHMARK(sum_million_from_scratch)->Unit(benchmark::kMillisecond);

// B(r) = A(r) * $D$1 + B(r-1): every formula depends on D1, through a chain as long as
// the column; C(r) = B(r) / 2 + ROUND(A(r), 1) doubles the count.
void recalculate_after_one_edit(benchmark::State& state)
{
    const int n = int(state.range(0));
    workbook::sheet_book b;
    b.begin_update();
    b.set_number(0, 1, 4, 1);
    for (int r = 1; r <= n / 2; ++r) {
        b.set_number(0, r, 1, r);
        b.set_text(0, r, 2, r == 1 ? QStringLiteral("=A1*$D$1") : QStringLiteral("=A%1*$D$1+B%2").arg(r).arg(r - 1));
        b.set_text(0, r, 3, QStringLiteral("=B%1/2+ROUND(A%1,1)").arg(r));
    }
    b.end_update();
    benchmark::DoNotOptimize(b.numeric_value(0, n / 2, 3));
    int k = 1;
    for (auto _ : state) {
        b.set_number(0, 1, 4, ++k);
        benchmark::DoNotOptimize(b.numeric_value(0, n / 2, 3));
    }
    state.counters["formulas"] = n;
}
BENCHMARK(recalculate_after_one_edit)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One edit that a single formula of the 100,000 depends on.
void recalculate_after_a_local_edit(benchmark::State& state)
{
    workbook::sheet_book b;
    b.begin_update();
    for (int r = 1; r <= 100'000; ++r) {
        b.set_number(0, r, 1, r);
        b.set_text(0, r, 2, QStringLiteral("=A%1*2+1").arg(r));
    }
    b.end_update();
    benchmark::DoNotOptimize(b.numeric_value(0, 1, 2));
    int k = 1;
    for (auto _ : state) {
        b.set_number(0, 50'000, 1, ++k);
        benchmark::DoNotOptimize(b.numeric_value(0, 50'000, 2));
    }
}
BENCHMARK(recalculate_after_a_local_edit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
