#include <benchmark/benchmark.h>

#include "astro/moon.hpp"

namespace {

// One apparent sun: the Earth's VSOP87 series, aberration and the 31-term nutation.
void BM_SunPosition(benchmark::State& state) {
  TDateTime date = moon::encode_date_with_calendar_switch(2024, 1, 1);
  for (auto _ : state) {
    moon::TSkyPosition position{};
    moon::sun_position(position, date);
    benchmark::DoNotOptimize(position);
    date += 0.001;
  }
}
BENCHMARK(BM_SunPosition);

// One apparent moon: 60 + 60 + 60 periodic terms and the nutation.
void BM_MoonPosition(benchmark::State& state) {
  TDateTime date = moon::encode_date_with_calendar_switch(2024, 1, 1);
  for (auto _ : state) {
    moon::TSkyPosition position{};
    moon::moon_position(position, date);
    benchmark::DoNotOptimize(position);
    date += 0.001;
  }
}
BENCHMARK(BM_MoonPosition);

// One age: a sun and a moon position, each with its own nutation.
void BM_LunarAgeDays(benchmark::State& state) {
  TDateTime date = moon::encode_date_with_calendar_switch(2024, 1, 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(moon::lunar_age_days(date));
    date += 0.001;
  }
}
BENCHMARK(BM_LunarAgeDays);

}  // namespace
