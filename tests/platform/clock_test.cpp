#include "platform/clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

// The TDateTime of the system clock in universal time: days since 1899-12-30, which is
// 25569 days before the Unix epoch.
double utc_now() {
  timespec moment{};
  clock_gettime(CLOCK_REALTIME, &moment);
  return 25569.0 +
         (static_cast<double>(moment.tv_sec) + static_cast<double>(moment.tv_nsec) * 1e-9) /
             86400.0;
}

// Sets TZ for the scope of the object.
class TZoneSetting {
 public:
  explicit TZoneSetting(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TZoneSetting() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  TZoneSetting(const TZoneSetting&) = delete;
  TZoneSetting& operator=(const TZoneSetting&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Fixed-offset zones in POSIX form (no time-zone files needed); the offset is the
// local time minus universal time.
struct ZoneCase {
  const char* tz;
  double offset_hours;
};
constexpr ZoneCase zones[] = {
    {"UTC0", 0}, {"<+0530>-5:30", 5.5}, {"<-10>10", -10}, {"<+1245>-12:45", 12.75}};

TEST(Clock, NowIsLocalTimeOfTheZoneInTz) {
  constexpr double millisecond = 1.0 / 86'400'000;
  for (const ZoneCase& zone : zones) {
    SCOPED_TRACE(zone.tz);
    const TZoneSetting setting(zone.tz);
    const double before = utc_now();
    const TDateTime local = platform::now();
    const double after = utc_now();
    const double universal = local - zone.offset_hours / 24;
    // The milliseconds are truncated, so the reading may lie up to 1 ms early.
    EXPECT_GE(universal, before - 2 * millisecond);
    EXPECT_LE(universal, after + millisecond);
  }
}

// 2040-02-29 23:34:56.789 UTC, past the 32-bit time of the C library.
TEST(Clock, LocalDateTimeOfAFixedMoment) {
  constexpr std::int64_t seconds = 2'214'171'296;
  const struct {
    const char* tz;
    std::uint16_t year, month, day, hour, minute;
  } cases[] = {{"UTC0", 2040, 2, 29, 23, 34},
               {"<+0530>-5:30", 2040, 3, 1, 5, 4},
               {"<-10>10", 2040, 2, 29, 13, 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tz);
    const TZoneSetting setting(c.tz);
    const TDateTime expected =
        platform::encode_date(c.year, c.month, c.day) +
        static_cast<double>(((c.hour * 60 + c.minute) * 60 + 56) * 1000 + 789) / 86'400'000;
    EXPECT_EQ(platform::local_date_time(seconds, 789'999'999), expected);
  }
}

// Before 1899-12-30 the local moment is the day minus the time of day, in universal
// time and in a zone east of Greenwich; 1899-12-30 00:00 is the edge.
TEST(Clock, LocalDateTimeBeforeDayZero) {
  constexpr std::int64_t hour = 3600;
  const struct {
    const char* tz;
    std::int64_t seconds;
    long nanoseconds;
    TDateTime expected;
  } cases[] = {
      {"UTC0", -2'209'183'200, 0, -1.75},                // 1899-12-29 18:00
      {"<+09>-9", -2'209'183'200 - 9 * hour, 0, -1.75},  // the same local time
      {"UTC0", -2'209'161'600, 0, 0},                    // 1899-12-30 00:00
      {"<+09>-9", -2'209'161'600 - 9 * hour, 0, 0},
      {"UTC0", -2'209'248'000, 0, -1},  // 1899-12-29 00:00
      {"UTC0", -2'209'161'601, 999'999'999, -1 - 86'399'999 / 86'400'000.0},
      {"UTC0", -11'670'868'800, 0, -109'511.5},  // 1600-03-01 12:00
      {"<+09>-9", -11'670'868'800 - 9 * hour, 0, -109'511.5},
      {"<+09>-9", -11'670'868'800 - 3 * hour, 0, -109'511.75},  // 18:00 there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tz << ' ' << c.seconds);
    const TZoneSetting setting(c.tz);
    EXPECT_EQ(platform::local_date_time(c.seconds, c.nanoseconds), c.expected);
  }
}

TEST(Clock, NowCarriesWholeMilliseconds) {
  const TDateTime t = platform::now();
  const double ms = (t - std::floor(t)) * 86'400'000;
  EXPECT_NEAR(ms, std::nearbyint(ms), 1e-3);
}

TEST(Clock, TodayIsTheLocalDateAtMidnight) {
  for (const ZoneCase& zone : zones) {
    SCOPED_TRACE(zone.tz);
    const TZoneSetting setting(zone.tz);
    const double before = std::floor(platform::now());
    const TDateTime day = platform::today();
    const double after = std::floor(platform::now());
    EXPECT_EQ(day, std::floor(day));
    EXPECT_TRUE(day == before || day == after) << day;  // midnight may pass between
  }
}

}  // namespace
