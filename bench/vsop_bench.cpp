#include <benchmark/benchmark.h>

#include "astro/vsop.hpp"
#include "platform/calendar.hpp"

namespace {

// One Earth position: every row of the 2425-term series, one cosine each.
void BM_EarthHeliocentricCoordinates(benchmark::State& state) {
  TDateTime date = platform::encode_date(2024, 1, 1);
  for (auto _ : state) {
    astro::real L, B, R;
    vsop::earth_heliocentric_coordinates(date, L, B, R);
    benchmark::DoNotOptimize(L);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(R);
    date += 0.001;
  }
}
BENCHMARK(BM_EarthHeliocentricCoordinates);

}  // namespace
