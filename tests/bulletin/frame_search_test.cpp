/*
 * Tests the naming and search of picture frames: frame_path joins a prefix, a step and ".png.asc"
 * as they stand; phase_step turns the moon's age at a moment into a step from 0 to 360; and
 * find_frame_path looks in a directory from the moment's step on for the first name that exists,
 * failing with EFrameNotFound when none does. The fixture makes a scratch directory under /tmp,
 * writes frames into it by step, and searches it as a run does.
 */
#include "bulletin/frame_search.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "astro/moon/moon_quantities.hpp"
#include "platform/calendar.hpp"

namespace {
namespace fs = std::filesystem;

// A fixed moment, so phase_step gives the same step on every run.
const TDateTime moment = platform::encode_date(2024, 3, 5) + 0.5;

// The name found refers to the directory searched, so the search takes no temporary one.
template <typename TDir>
constexpr bool searches = requires {
  bulletin::find_frame_path(std::declval<TDir>(), moment);
};
static_assert(searches<const platform::TDirectory&> && !searches<platform::TDirectory>);

// A scratch directory of frames, removed at the end of the test.
class FrameDirectory : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the Xs in place, so pattern then holds the directory made.
    char pattern[] = "/tmp/lumora-frames-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // The trailing slash is needed: frame_path joins the prefix with no separator of its own.
    prefix = dir.string() + "/";
  }
  void TearDown() override { fs::remove_all(dir); }
  // The content is irrelevant; only that the name exists counts.
  void add_frame(std::int32_t step) { std::ofstream(bulletin::frame_path(prefix, step)) << step; }
  // The search from moment, through the directory opened as a run opens it.
  std::string find_frame() const {
    const platform::TDirectory directory = platform::TDirectory::holding(prefix);
    return bulletin::find_frame_path(directory, moment).path();
  }

  fs::path dir;
  std::string prefix;
};

TEST(FrameSearch, StepAndNameOfAMoment) {
  EXPECT_EQ(bulletin::frame_path("", 7), "7.png.asc");
  EXPECT_EQ(bulletin::frame_path("art", 12), "art12.png.asc");
  const astro::real age = moon::lunar_age_days(moment);
  EXPECT_EQ(bulletin::phase_step(moment),
            static_cast<std::int32_t>(std::nearbyint(age * 360 / REAL_C(29.55))));
}

TEST_F(FrameDirectory, FullSetTakesTheStepOfTheMoment) {
  // Steps 0 to 360: 361 frames.
  for (std::int32_t step = 0; step <= 360; ++step) add_frame(step);
  EXPECT_EQ(find_frame(), bulletin::frame_path(prefix, bulletin::phase_step(moment)));
}

TEST_F(FrameDirectory, SparseSetTakesTheNextStepThatExists) {
  const std::int32_t step = bulletin::phase_step(moment);
  // Reduced modulo 361 to stay within 0 to 360.
  add_frame((step + 2) % 361);
  add_frame((step + 5) % 361);
  EXPECT_EQ(find_frame(), bulletin::frame_path(prefix, (step + 2) % 361));
  // A directory or any other entry counts as existing.
  fs::create_directory(bulletin::frame_path(prefix, step));
  EXPECT_EQ(find_frame(), bulletin::frame_path(prefix, step));
}

TEST_F(FrameDirectory, SingleFrameIsFoundFromAnyMoment) {
  const std::int32_t step = (bulletin::phase_step(moment) + 3) % 361;
  add_frame(step);
  EXPECT_EQ(find_frame(), bulletin::frame_path(prefix, step));
}

TEST_F(FrameDirectory, NoFrameFailsNamingThePrefix) {
  // The message names the first name tried, the prefix with step 0.
  EXPECT_THAT([&] { (void)find_frame(); }, testing::ThrowsMessage<bulletin::EFrameNotFound>(
                                               testing::HasSubstr(prefix + "0.png.asc")));
}

}  // namespace
