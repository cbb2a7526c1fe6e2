#include "astro/moon/jewish_calendar.hpp"

#include <cmath>

#include "astro/errors.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon/julian_day.hpp"
#include "platform/errors.hpp"

namespace moon {
namespace {

// Days from Passover (15 Nisan) to the following 1 Tishri.
constexpr std::int32_t passover_to_new_year_days = 163;
// Jewish year J holds the Passover of the civil year J - 3760 and begins in the
// autumn of the civil year J - 3761.
constexpr std::int32_t jewish_year_of_passover = 3760;
constexpr std::int32_t jewish_year_of_new_year = 3761;
// The first year the rule accepts, and the first year of its Gregorian century term.
constexpr std::int32_t first_passover_year = 359;
constexpr std::int32_t first_gregorian_year = 1583;

// Days of month 1..13 in a year of kind 0..5.
std::uint16_t month_length(std::int32_t month, std::int32_t kind) {
  return jewish_month_lengths[static_cast<std::size_t>(month - 1)][static_cast<std::size_t>(kind)];
}

}  // namespace

TDateTime passover_date(std::int32_t y) {
  if (y < first_passover_year) throw E_OutOfAlgorithmRange("Out of range of the algorithm");
  // The date encoder refuses the same years; refusing them before the arithmetic
  // also keeps a year above 65535 from reaching the encoder as its low 16 bits and
  // the integer terms below within 32 bits.
  if (y > 9999) throw EConvertError("Invalid year");

  // Century term, from the first Gregorian year on
  const std::int32_t C = y / 100;
  const std::int32_t S = y < first_gregorian_year ? 0 : (3 * C - 5) / 4;

  // a: place in the 19-year cycle (0..18); b: place in the leap-year cycle (0..3)
  const std::int32_t a = (12 * y + 12) % 19;
  const std::int32_t b = y % 4;

  // Q: day of March before the postponements, with its fraction m; negative in some
  // years before 1583
  const real Q = REAL_C(-1.904412361576) + REAL_C(1.554241796621) * a + REAL_C(0.25) * b -
                 REAL_C(0.003177794022) * y + S;
  const real M_floor = std::floor(Q);
  const std::int32_t M = static_cast<std::int32_t>(M_floor);
  const real m = Q - M_floor;  // 0 <= m < 1

  // Day of the week and the postponements; the dividend is positive for y >= 359
  const std::int32_t j = (M + 3 * y + 5 * b + 2 - S) % 7;  // 0..6
  std::int32_t D;
  if (j == 2 || j == 4 || j == 6) {
    D = M + 23;
  } else if (j == 1 && a > 6 && m >= REAL_C(0.63287037)) {
    D = M + 24;
  } else if (j == 0 && a > 11 && m >= REAL_C(0.897723765)) {
    D = M + 23;
  } else {
    D = M + 22;
  }

  // Day D counted from the start of March; April days beyond 30 run on into May
  const auto year = static_cast<std::uint16_t>(y);
  if (D <= 31) return encode_date_with_calendar_switch(year, 3, static_cast<std::uint16_t>(D));
  return encode_date_with_calendar_switch(year, 4, static_cast<std::uint16_t>(D - 31));
}

std::int32_t jewish_year_kind(std::uint16_t jy) {
  const TDateTime passover_before = passover_date(jy - jewish_year_of_new_year);
  const TDateTime passover_after = passover_date(jy - jewish_year_of_passover);
  const std::int64_t length = round_to_int64(passover_after - passover_before);
  for (std::size_t kind = 0; kind < jewish_year_lengths.size(); ++kind)
    if (jewish_year_lengths[kind] == length) return static_cast<std::int32_t>(kind);
  // Every year from 4120 to 13759 has one of the six lengths.
  throw E_OutOfAlgorithmRange("Out of range of the algorithm");
}

TDateTime jewish_date_to_datetime(std::uint16_t jy, std::uint16_t month, std::uint16_t day) {
  const std::int32_t kind = jewish_year_kind(jy);
  if (month < 1 || month > jewish_month_count) throw EConvertError("Invalid month");
  if (month == 13 && kind < 3) throw EConvertError("Invalid month");
  if (day < 1 || day > month_length(month, kind)) throw EConvertError("Invalid day");

  // Place of the month in the year counted from Tishri: Tishri 1, Adar 6, month 13 7,
  // Nisan 8, Elul 13
  const std::int32_t place = ((month + 6) % 13) + 1;
  // Days of the year before this day; month 13 adds 0 in a common year
  std::int32_t days_before = day - 1;
  for (std::int32_t i = 1; i <= place - 1; ++i)
    days_before += month_length(((i + 5) % 13) + 1, kind);

  return passover_date(jy - jewish_year_of_new_year) + passover_to_new_year_days + days_before;
}

void datetime_to_jewish_date(TDateTime t, std::uint16_t& jy, std::uint16_t& month,
                             std::uint16_t& day) {
  std::uint16_t civil_year, civil_month, civil_day;
  decode_date_with_calendar_switch(t, civil_year, civil_month, civil_day);

  // 1 Tishri of the Jewish year that holds t: in the autumn of this civil year or of
  // the one before
  std::int32_t year;
  TDateTime new_year = passover_date(civil_year) + passover_to_new_year_days;
  if (new_year <= t) {
    year = civil_year + jewish_year_of_new_year;
  } else {
    new_year = passover_date(civil_year - 1) + passover_to_new_year_days;
    year = civil_year + jewish_year_of_passover;
  }
  const std::int32_t kind = jewish_year_kind(static_cast<std::uint16_t>(year));

  // Day of the year, 1..385. A larger count means the decoder's 16-bit year has
  // wrapped for a moment beyond the year 65535, which lies past the last accepted year.
  std::int64_t day_count = trunc_to_int64(t - new_year) + 1;
  if (day_count > jewish_year_lengths[static_cast<std::size_t>(kind)])
    throw EConvertError("Invalid year");

  // Month by month from Tishri; month 13 of a common year has no days
  std::int32_t month_number = 7;
  while (month_length(month_number, kind) < day_count) {
    day_count = day_count - month_length(month_number, kind);
    month_number = (month_number % 13) + 1;
  }

  jy = static_cast<std::uint16_t>(year);
  month = static_cast<std::uint16_t>(month_number);
  day = static_cast<std::uint16_t>(day_count);
}

}  // namespace moon
