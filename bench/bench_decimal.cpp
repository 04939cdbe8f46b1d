// Cost of the decimal arithmetic that slip totals, tax and printing run per line.

#include "base/CDecimal.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{

// A spread of amounts, quantities and prices as slips hold them.
const std::array<const char *, 8> kTexts
    = { "1200", "12.5", "-3", "0.0001", "1,234,567.89", "98.765", "-4321.0009", "77777777.7777" };

// Parses the texts once per benchmark, ahead of the timed loop, so parsing stays out of the other
// figures. The loops pick entries with i & 7, which fits exactly eight entries; another array size
// needs another mask.
std::array<_CDecimal, 8> values()
{
    std::array<_CDecimal, 8> v;
    for (size_t i = 0; i < kTexts.size(); ++i)
        v[i] = _CDecimal(kTexts[i]);
    return v;
}

void BM_Sum(benchmark::State &state)
{
    const auto v = values();
    size_t i = 0;
    for (auto _ : state) {
        _CDecimal r = v[i & 7] + v[(i + 3) & 7];
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_Sum);

// Masking with 6 clears the lowest bit, so only entries 0, 2, 4 and 6 are multiplied: i = 5 takes
// entries 4 and 6, 1234567.89 × -4321.0009. Entry 7, 77777777.7777, is never an operand.
void BM_Product(benchmark::State &state)
{
    const auto v = values();
    size_t i = 0;
    for (auto _ : state) {
        // The largest operand pair stays inside the range.
        _CDecimal r = v[i & 6] * v[(i + 2) & 6];
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_Product);

void BM_ProductWithDouble(benchmark::State &state)
{
    const _CDecimal price("1234.5678");
    double rate = 0.08;
    for (auto _ : state) {
        // Makes the compiler treat rate as possibly changed, so the product cannot be computed
        // once and reused.
        benchmark::DoNotOptimize(rate);
        _CDecimal r = price * rate;
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ProductWithDouble);

void BM_Quotient(benchmark::State &state)
{
    const auto v = values();
    size_t i = 0;
    for (auto _ : state) {
        // Every entry becomes a divisor in turn, so kTexts must hold no zero. At i = 6 the divisor
        // is entry 3: -4321.0009 / 0.0001.
        _CDecimal r = v[i & 7] / v[(i + 5) & 7];
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_Quotient);

void BM_DivideByInt(benchmark::State &state)
{
    const auto v = values();
    size_t i = 0;
    for (auto _ : state) {
        // A fresh copy each round, since /= changes its operand; the copy is timed too.
        _CDecimal r = v[i & 7];
        r /= 7;
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_DivideByInt);

void BM_RoundToStr(benchmark::State &state)
{
    const auto v = values();
    size_t i = 0;
    for (auto _ : state) {
        _CDecimal r = v[i & 7];
        // The second argument cycles through 0, 1, 2; with eight values, all 24 combinations come
        // up.
        const char *text = r.ToStr(2, int(i % 3));
        benchmark::DoNotOptimize(text);
        ++i;
    }
}
BENCHMARK(BM_RoundToStr);

void BM_ParseText(benchmark::State &state)
{
    size_t i = 0;
    for (auto _ : state) {
        // Parsing itself is timed here, including the text with grouping commas.
        _CDecimal r(kTexts[i & 7]);
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_ParseText);

void BM_ToPlainString(benchmark::State &state)
{
    const auto v = values();
    size_t i = 0;
    for (auto _ : state) {
        QString text = v[i & 7].toPlainString();
        benchmark::DoNotOptimize(text);
        ++i;
    }
}
BENCHMARK(BM_ToPlainString);

// A slip's line loop: quantity × price, rounded, summed, written.
void BM_SlipLines(benchmark::State &state)
{
    const _CDecimal qty("12.5");
    const _CDecimal price("1980");
    for (auto _ : state) {
        _CDecimal total;
        for (int line = 0; line < state.range(0); ++line) {
            // Each line gives 12.5 × 1980 = 24750, so 100 lines total 2475000.
            _CDecimal amount = qty * price;
            amount.Round(0, 0);
            total += amount;
        }
        benchmark::DoNotOptimize(total.ToStr(0, 0));
    }
    // Counts lines, not slips, so the rates for 100 and 10000 lines compare directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SlipLines)->Arg(100)->Arg(10000);

} // namespace
