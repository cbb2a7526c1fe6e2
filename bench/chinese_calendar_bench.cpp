#include <benchmark/benchmark.h>

#include <cstdint>

#include "astro/moon.hpp"

namespace {

// The bulletin's Chinese New Year line: two December solstices, up to four new-moon
// searches and up to two month tests, each test two principal-term searches. 2025
// takes the second new moon after testing both months after the solstice month;
// 2034 begins with the third.
void BM_LunarNewYearDate(benchmark::State& state) {
  const auto year = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(moon::lunar_new_year_date(year));
}
BENCHMARK(BM_LunarNewYearDate)->Arg(2024)->Arg(2025)->Arg(2034)->Unit(benchmark::kMillisecond);

// One date: three December solstices, a handful of new moons and, in a span with a
// leap month, the walks over the months before the date. 2024-06-15 lies in a span
// of 12 months; 2023-11-20 late in a span of 13 (leap month 2).
void BM_DatetimeToChineseDate(benchmark::State& state) {
  const TDateTime t = state.range(0) == 0 ? moon::encode_date_with_calendar_switch(2024, 6, 15)
                                          : moon::encode_date_with_calendar_switch(2023, 11, 20);
  state.SetLabel(state.range(0) == 0 ? "2024-06-15, 12-month span" : "2023-11-20, 13-month span");
  for (auto _ : state) benchmark::DoNotOptimize(moon::datetime_to_chinese_date(t));
}
BENCHMARK(BM_DatetimeToChineseDate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
