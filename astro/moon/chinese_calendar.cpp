#include "astro/moon/chinese_calendar.hpp"

#include <cmath>
#include <vector>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/julian_day.hpp"
#include "astro/moon/moon_quantities.hpp"
#include "astro/moon/phase_search.hpp"
#include "astro/moon/phases.hpp"
#include "astro/moon/solar_terms.hpp"
#include "platform/errors.hpp"

namespace moon {
namespace {

// China time ahead of the library's time, days: 8 hours from 1929 on, the mean time
// of Beijing, 7 h 45 min 40 s (27940 s), before. Each quotient is rounded once.
constexpr std::uint16_t china_standard_time_year = 1929;
constexpr real china_standard_offset_days = real{1} / 3;
constexpr real beijing_mean_time_offset_days = real{27940} / 86400;

// Years from the epoch: the Chinese year that begins in Gregorian year Y is epoch year
// Y + 2637 (epoch year 1 began in 2637 BC); cycle c, year x begins in Gregorian year
// 60 * c + x - 2697.
constexpr std::int32_t epoch_year_offset = 2636;
constexpr std::int32_t cycle_year_offset = 2697;

// The day and month cycles are counted from 6 days before 2000-01-01 and 13 days
// before 1999-01-01.
constexpr real day_cycle_offset_days = 6;
constexpr real month_cycle_offset_days = 13;

// The whole day of a China-time moment: the largest whole number not above it, also
// before 1899-12-30 (-1.5 lies in the day -2).
TDateTime whole_day(TDateTime x) { return std::floor(x); }

// The calendar year of t in the library's calendar.
std::uint16_t year_of(TDateTime t) {
  std::uint16_t year, month, day;
  decode_date_with_calendar_switch(t, year, month, day);
  return year;
}

// The day of the December solstice of `year`: the first principal term from December
// 15 on.
TDateTime december_solstice_day(std::uint16_t year) {
  return next_principal_term_day(encode_date_with_calendar_switch(year, 12, 15));
}

// A span of whole days counted in lunations and rounded halves to even.
std::int64_t lunations_between(TDateTime from, TDateTime to) {
  return round_to_int64((static_cast<real>(to) - from) / lunation_days);
}

TChineseCycle cycle_of(std::int32_t x) {
  return {static_cast<TChineseZodiac>(x % 12), static_cast<TChineseStem>(x % 10)};
}

// 32-bit integer arithmetic that wraps instead of overflowing.
std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrapping_product(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace

TDateTime ut_to_china_time(TDateTime t) {
  if (year_of(t) < china_standard_time_year)
    return static_cast<TDateTime>(t + beijing_mean_time_offset_days);
  return static_cast<TDateTime>(t + china_standard_offset_days);
}

TDateTime china_time_to_ut(TDateTime t) {
  if (year_of(t) < china_standard_time_year)
    return static_cast<TDateTime>(t - beijing_mean_time_offset_days);
  return static_cast<TDateTime>(t - china_standard_offset_days);
}

TDateTime chinese_month_start(TDateTime t) {
  return whole_day(ut_to_china_time(phase_on_or_before(china_time_to_ut(t), TMoonPhase::Newmoon)));
}

TDateTime next_chinese_month_start(TDateTime t) {
  return whole_day(ut_to_china_time(phase_on_or_after(china_time_to_ut(t), TMoonPhase::Newmoon)));
}

TDateTime next_principal_term_day(TDateTime t) {
  return whole_day(ut_to_china_time(next_principal_term(china_time_to_ut(t))));
}

TDateTime last_principal_term_day(TDateTime t) {
  return whole_day(ut_to_china_time(last_principal_term(china_time_to_ut(t))));
}

bool month_has_no_principal_term(TDateTime m) {
  // The last term before the month's first midnight is also the last one before the
  // next month's first midnight.
  return last_principal_term_day(m) == last_principal_term_day(next_chinese_month_start(m + 2));
}

bool no_principal_term_month_between(TDateTime first, TDateTime last) {
  // The months from `last` back to `first`, walked one month at a time (each step
  // goes back at least one day, and the walk ends at `first` or fails before Julian
  // day 0), then tested from the earliest on until one lacks a term. A loop rather
  // than one call level per month, so that a long span cannot exhaust the stack.
  require_finite_moment(first);
  require_finite_moment(last);
  // Every month start the walk can reach lies at or after the day before Julian day 0:
  // for a `first` before that, the walk (or, when last <= first, the test of `last`)
  // fails as the decoder does below Julian day 0, after some 80,000 months from today.
  // It fails so at once.
  if (first < -julian_day_offset - 1) throw EConvertError("Negative julian dates not supported");
  std::vector<TDateTime> months{last};
  while (!(months.back() <= first)) months.push_back(chinese_month_start(months.back() - 1));
  for (auto m = months.rbegin(); m != months.rend(); ++m)
    if (month_has_no_principal_term(*m)) return true;
  return false;
}

TDateTime lunar_new_year_date(std::int32_t y) {
  // The December solstices of y - 1 and y; the encoder takes the years' low 16 bits.
  const TDateTime s1 = december_solstice_day(static_cast<std::uint16_t>(wrapping_sum(y, -1)));
  const TDateTime s2 = december_solstice_day(static_cast<std::uint16_t>(y));
  // The first two month starts after the solstice month of y - 1, and the solstice
  // month of y.
  const TDateTime m1 = next_chinese_month_start(s1 + 1);
  const TDateTime m2 = next_chinese_month_start(m1 + 4);
  const TDateTime m11 = chinese_month_start(s2 + 1);
  // Thirteen months in the span: when one of the two months after the solstice month
  // is the leap month, the year begins with the third new moon.
  if (lunations_between(m1, m11) == 12 &&
      (month_has_no_principal_term(m1) || month_has_no_principal_term(m2)))
    return next_chinese_month_start(m2 + 1);
  return m2;
}

TChineseDate datetime_to_chinese_date(TDateTime t) {
  TChineseDate result{};
  const std::uint16_t Y = year_of(t);
  const TDateTime d = whole_day(t);

  // The solstice span that holds d: first is the month after the solstice month that
  // opens it, end the solstice month that closes it.
  const TDateTime sA = december_solstice_day(static_cast<std::uint16_t>(Y - 1));
  const TDateTime sB = december_solstice_day(Y);
  const TDateTime sC = december_solstice_day(static_cast<std::uint16_t>(Y + 1));
  TDateTime first, end;
  if (sA <= d && d < sB) {
    first = next_chinese_month_start(sA + 1);
    end = chinese_month_start(sB + 1);
  } else {
    first = next_chinese_month_start(sB + 1);
    end = chinese_month_start(sC + 1);
  }

  // The month that holds d and its number counted from first (-1 for the month
  // before first); in a 13-month span the number goes back by one from the leap month
  // on, the first month of the span without a principal term.
  const TDateTime m = chinese_month_start(d + 1);
  result.leap_year = lunations_between(first, end) == 12;
  auto n = static_cast<std::int32_t>(lunations_between(first, m));
  result.leap_month = result.leap_year && month_has_no_principal_term(m) &&
                      !no_principal_term_month_between(first, chinese_month_start(m));
  if (result.leap_year && (no_principal_term_month_between(first, m) || result.leap_month))
    n = n - 1;
  result.month = modulo_one_based(n, 12);
  result.day = static_cast<std::int32_t>(round_to_int64(static_cast<real>(d) - m + 1));

  // Months 11 and 12 in the first half of the Gregorian year belong to the Chinese
  // year that began in the Gregorian year before.
  result.epoch_year = Y + epoch_year_offset;
  if (result.month < 11 || d > encode_date_with_calendar_switch(Y, 7, 1))
    result.epoch_year = result.epoch_year + 1;
  result.cycle = (result.epoch_year - 1) / 60 + 1;
  result.year = modulo_one_based(result.epoch_year, 60);
  result.year_cycle = cycle_of(result.year - 1);

  // Sexagenary cycles of the day (one step a day) and of the month (one step a
  // lunation, leap months included), 1..60.
  const std::int32_t x = modulo_one_based(
      static_cast<std::int32_t>(
          round_to_int64(static_cast<real>(d) - reference_2000 - day_cycle_offset_days)),
      60);
  result.day_cycle = cycle_of(x);
  const std::int32_t z = modulo_one_based(
      static_cast<std::int32_t>(
          round_to_int64((static_cast<real>(m) - reference_1999 - month_cycle_offset_days) /
                         lunation_days) +
          1),
      60);
  result.month_cycle = cycle_of(z);
  return result;
}

TDateTime chinese_date_to_datetime(TChineseDate d) {
  // The Gregorian year in which the date's Chinese year begins (32-bit arithmetic).
  const std::int32_t g =
      wrapping_sum(wrapping_sum(wrapping_product(60, d.cycle), d.year), -cycle_year_offset);
  const TDateTime ny = lunar_new_year_date(g);
  // The month start about month - 1 lunations after the new year; when it is not the
  // month sought (a leap month in between, or the leap month sought), the next one.
  const TDateTime s = next_chinese_month_start(
      ny + static_cast<TDateTime>(wrapping_product(29, wrapping_sum(d.month, -1))));
  TChineseDate c = datetime_to_chinese_date(s);
  TDateTime r;
  if (c.month == d.month && c.leap_month == d.leap_month)
    r = s + d.day - 1;
  else
    r = next_chinese_month_start(s + 5) + d.day - 1;
  // A date exists exactly when its day converts back to it.
  c = datetime_to_chinese_date(r);
  if (c.day != d.day || c.month != d.month || c.leap_month != d.leap_month || c.year != d.year ||
      c.cycle != d.cycle)
    throw EConvertError("Invalid chinese date");
  return r;
}

}  // namespace moon
