#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "astro/moon/module_values.hpp"

// The Jewish calendar, from Gauss's rule for the date of Passover (15 Nisan): the new
// year (1 Tishri) follows 163 days after Passover, and the distance between two
// Passovers fixes the kind of year and so the lengths of its months. Jewish year J
// begins in the autumn of the Julian or Gregorian year J - 3761. Civil dates are read
// in the Julian calendar before 1582-10-15 and in the Gregorian one from then on.
// Source: Gauss's Passover rule as given by Meeus, Astronomical Algorithms, 2nd ed.
// (1998), ch. 9.

namespace moon {

// Months are numbered from Nisan: 1 Nisan, 2 Iyar, 3 Sivan, 4 Tammuz, 5 Av, 6 Elul,
// 7 Tishri, 8 Heshvan, 9 Kislev, 10 Tevet, 11 Shevat, 12 Adar, 13 the second Adar of
// a leap year. A year runs from month 7 to 13, then from 1 to 6.
inline constexpr std::uint16_t jewish_month_count = 13;

// Days in each kind of year: kinds 0..2 are common years, 3..5 leap years (with
// month 13).
inline constexpr std::array<std::int32_t, 6> jewish_year_lengths = {353, 354, 355, 383, 384, 385};

// Days of month m (row m - 1) in each kind of year (column); month 13 has no days in
// a common year. Each column adds up to the length of its kind of year.
inline constexpr std::array<std::array<std::uint16_t, 6>, jewish_month_count> jewish_month_lengths =
    {{
        {30, 30, 30, 30, 30, 30},  // Nisan
        {29, 29, 29, 29, 29, 29},  // Iyar
        {30, 30, 30, 30, 30, 30},  // Sivan
        {29, 29, 29, 29, 29, 29},  // Tammuz
        {30, 30, 30, 30, 30, 30},  // Av
        {29, 29, 29, 29, 29, 29},  // Elul
        {30, 30, 30, 30, 30, 30},  // Tishri
        {29, 29, 30, 29, 29, 30},  // Heshvan
        {29, 30, 30, 29, 30, 30},  // Kislev
        {29, 29, 29, 29, 29, 29},  // Tevet
        {30, 30, 30, 30, 30, 30},  // Shevat
        {29, 29, 29, 30, 30, 30},  // Adar
        {0, 0, 0, 29, 29, 29},     // Adar 2
    }};

// Names and three-letter abbreviations of month m at index m - 1. Constant text: the
// module's close-down has nothing to release.
inline constexpr std::array<std::string_view, jewish_month_count> jewish_month_names = {
    "Nisan",   "Iyar",   "Sivan", "Tammuz", "Av",   "Elul",  "Tishri",
    "Heshvan", "Kislev", "Tevet", "Shevat", "Adar", "Adar 2"};
inline constexpr std::array<std::string_view, jewish_month_count> jewish_month_abbreviations = {
    "Nis", "Iya", "Siv", "Tam", "Av", "Elu", "Tis", "Hes", "Kis", "Tev", "She", "Ada", "Ad2"};

// Whole-day TDateTime of Passover (15 Nisan) in the Julian (before 1583) or Gregorian
// year y; in late years it can fall in May (3430-05-01).
// E_OutOfAlgorithmRange "Out of range of the algorithm" for y below 359, EConvertError
// "Invalid year" above 9999.
TDateTime passover_date(std::int32_t y);

// Kind 0..5 of the Jewish year jy: the index of its length in jewish_year_lengths.
// Fails as passover_date for jy - 3761 and jy - 3760: accepts 4120..13759.
std::int32_t jewish_year_kind(std::uint16_t jy);

// Whole-day TDateTime of day `day` of month `month` (1..13) of the Jewish year jy.
// Fails first as jewish_year_kind, then EConvertError "Invalid month" (outside 1..13,
// or 13 in a common year), then "Invalid day" (outside the month's length).
TDateTime jewish_date_to_datetime(std::uint16_t jy, std::uint16_t month, std::uint16_t day);

// The Jewish date of the day that holds t, from 1 Tishri 4120 (autumn of 359) to the
// day before 1 Tishri 13760 (autumn of 9999); the outputs are written only on
// success. Fails as passover_date and decode_date_with_calendar_switch outside them.
void datetime_to_jewish_date(TDateTime t, std::uint16_t& jy, std::uint16_t& month,
                             std::uint16_t& day);

}  // namespace moon
