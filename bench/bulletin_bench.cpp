#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "bulletin/frame_search.hpp"
#include "bulletin/run.hpp"
#include "bulletin/sections.hpp"
#include "platform/calendar.hpp"
#include "platform/text_file.hpp"

namespace {
namespace fs = std::filesystem;

const TDateTime moment = platform::encode_date(2024, 3, 5) + 0.5;

class TFixedClock final : public bulletin::TClock {
 public:
  TDateTime now() const override { return moment; }
  TDateTime today() const override { return std::floor(moment); }
};

// A scratch directory with the frames of the given steps, removed afterwards.
struct TFrameDirectory {
  explicit TFrameDirectory(int first_step, int last_step) {
    char pattern[] = "/tmp/lumora-bench-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp");
    dir = pattern;
    prefix = dir.string() + "/";
    for (int step = first_step; step <= last_step; ++step)
      std::ofstream(bulletin::frame_path(prefix, step)) << "|15@@@@\n|08....\n";
  }
  ~TFrameDirectory() { fs::remove_all(dir); }
  fs::path dir;
  std::string prefix;
};

// Everything a run computes and writes with a full frame set, but the process start.
void BM_WholeBulletin(benchmark::State& state) {
  const TFrameDirectory frames(0, 360);
  const TFixedClock clock;
  for (auto _ : state) {
    const platform::TDirectory directory = platform::TDirectory::holding(frames.prefix);
    platform::TTextLines lines = platform::load_lines(bulletin::find_frame_path(directory, moment));
    bulletin::centre_lines(lines);
    bulletin::append_bulletin_sections(lines, 2024, clock);
    platform::save_lines(lines, directory.file("lumora.ans"),
                         platform::TWritePolicy::fail_on_partial);
  }
}
BENCHMARK(BM_WholeBulletin)->Unit(benchmark::kMillisecond);

// The worst case of a single frame: the step just passed, nearly a lunation away.
void BM_FrameSearchSingleFrame(benchmark::State& state) {
  const int step = bulletin::phase_step(moment);
  const TFrameDirectory frames(step == 0 ? 360 : step - 1, step == 0 ? 360 : step - 1);
  const platform::TDirectory directory = platform::TDirectory::holding(frames.prefix);
  for (auto _ : state) benchmark::DoNotOptimize(bulletin::find_frame_path(directory, moment));
}
BENCHMARK(BM_FrameSearchSingleFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
