#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <span>

#include "astro/vsop.hpp"
#include "astro/vsop/series_tables.hpp"
#include "platform/calendar.hpp"

namespace {

using astro::real;

// One Earth position: every row of the 2425-term series, one cosine each.
void BM_EarthHeliocentricCoordinates(benchmark::State& state) {
  TDateTime date = platform::encode_date(2024, 1, 1);
  for (auto _ : state) {
    real L, B, R;
    vsop::earth_heliocentric_coordinates(date, L, B, R);
    benchmark::DoNotOptimize(L);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(R);
    date += 0.001;
  }
}
BENCHMARK(BM_EarthHeliocentricCoordinates);

// The floor for the call above: the same rows summed by a plain loop over the tables,
// with nothing around it but the powers of tau.
real plain_series(const std::span<const vsop::TVSOPEntry> (&series)[6], real tau) {
  real S[6];
  for (int p = 0; p < 6; ++p) {
    S[p] = 0;
    for (const vsop::TVSOPEntry& e : series[p]) S[p] = S[p] + e.A * std::cos(e.B + e.C * tau);
  }
  return (S[0] + tau * (S[1] + tau * (S[2] + tau * (S[3] + tau * (S[4] + tau * S[5]))))) *
         REAL_C(1e-8);
}

// tau of the date, as the series take it.
real millennia_since_j2000(TDateTime date) {
  return (static_cast<real>(date) - static_cast<real>(vsop::vsop_epoch) - REAL_C(0.5)) / 365250;
}

void plain_earth(TDateTime date) {
  const real tau = millennia_since_j2000(date);
  benchmark::DoNotOptimize(plain_series(vsop::earth_series.radius, tau));
  benchmark::DoNotOptimize(plain_series(vsop::earth_series.longitude, tau));
  benchmark::DoNotOptimize(plain_series(vsop::earth_series.latitude, tau));
}

void library_earth(TDateTime date) {
  real L, B, R;
  vsop::earth_heliocentric_coordinates(date, L, B, R);
  benchmark::DoNotOptimize(L);
  benchmark::DoNotOptimize(B);
  benchmark::DoNotOptimize(R);
}

void BM_EarthSeriesPlainLoop(benchmark::State& state) {
  TDateTime date = platform::encode_date(2024, 1, 1);
  for (auto _ : state) {
    plain_earth(date);
    date += 0.001;
  }
}
BENCHMARK(BM_EarthSeriesPlainLoop);

// The library's call against the plain loop, timed in turns at the same dates so that
// the ratio (counter library/plain) is read from one run, whatever else the machine does.
void BM_EarthCoordinatesOverPlainLoop(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  clock::duration library{}, plain{};
  TDateTime date = platform::encode_date(2024, 1, 1);
  bool library_first = true;
  for (auto _ : state) {
    const auto start = clock::now();
    if (library_first)
      library_earth(date);
    else
      plain_earth(date);
    const auto middle = clock::now();
    if (library_first)
      plain_earth(date);
    else
      library_earth(date);
    const auto end = clock::now();
    library += library_first ? middle - start : end - middle;
    plain += library_first ? end - middle : middle - start;
    library_first = !library_first;
    date += 0.001;
  }
  state.counters["library/plain"] =
      std::chrono::duration<double>(library) / std::chrono::duration<double>(plain);
}
BENCHMARK(BM_EarthCoordinatesOverPlainLoop);

}  // namespace
