// bench/row_table_bench.cpp: RowTable and SortedRowTable filled with keys in sorted order, then searched and walked.
// Sorted input is the worst case for an unbalanced tree or a linear search: times should grow about
// as n log n, never as n squared.
#include <string>

#include <benchmark/benchmark.h>

#include "toolkit/row_table.h"

namespace {

using vexa::KeyCompare;
using vexa::RowTable;
using vexa::SortedRowTable;

void BM_SortedTableSortedKeys(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SortedRowTable table(2, true, false, KeyCompare::Integer);
        for (int i = 0; i < rows; ++i)
            if (!table.AddRowF("%d", i))
                state.SkipWithError("a row was refused");
        for (int i = rows - 1; i >= 0; i -= 7)
            if (!table.FindRowF("%d", i))
                state.SkipWithError("a row was not found");
        int walked = 0;
        for (bool more = table.FindRow(nullptr); more; more = table.NextRow())
            ++walked;
        benchmark::DoNotOptimize(walked);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedTableSortedKeys)->Arg(25000)->Arg(50000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_PlainTableSortedKeys(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        RowTable table(2);
        for (int i = 0; i < rows; ++i)
            if (!table.AddRowF("K%06d", i))
                state.SkipWithError("a row was refused");
        for (int i = rows - 1; i >= 0; i -= 7)
            if (!table.FindRowF("k%06d", i))
                state.SkipWithError("a row was not found");
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainTableSortedKeys)->Arg(25000)->Arg(50000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
