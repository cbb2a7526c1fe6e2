// Every public function of the library, and the platform's date routines that the
// library calls, swept over hostile arguments (support/sweep.h says which values and
// what each call must do). The tables below are the coverage, every function of each
// header:
//
//   astro/angle_math.hpp                                          AngleMath
//   astro/integer_conversion.hpp, arithmetic_checks.hpp           ConversionsAndChecks
//   astro/vsop/vsop.hpp (both planets; sum_series through the three series methods,
//     set_date through the methods that read the date back)     Vsop
//   astro/moon/julian_day.hpp                                     JulianDay
//   astro/moon/module_values.hpp, runtime_bridge.hpp              ModuleStartupAndRuntimeBridge
//   astro/moon/nutation.hpp, sun_position.hpp, moon_position.hpp  NutationAndPositions
//   astro/moon/moon_quantities.hpp                                MoonQuantities
//   astro/moon/phases.hpp                                         Phases
//   astro/moon/phase_search.hpp                                   PhaseSearch
//   astro/moon/apsides.hpp, perihelion.hpp                        ApsidesAndPerihelion
//   astro/moon/week_easter.hpp, jewish_calendar.hpp               WeekEasterAndJewishCalendar
//   astro/moon/solar_terms.hpp                                    SolarTerms
//   astro/moon/chinese_calendar.hpp                               ChineseCalendar
//   astro/moon/sidereal.hpp, topocentric.hpp                      SiderealAndTopocentric
//   astro/moon/rise_set.hpp                                       RiseSetAndTransit
//   astro/moon/eclipses.hpp                                       Eclipses
//   platform/calendar.hpp                                         PlatformDateRoutines
//
// The other headers hold types, constants and tables only (real, errors, sky_position,
// moon_terms, perigee_terms, series_tables), the start-up object (unit_startup) or
// gather the others (moon.hpp, vsop.hpp).

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "astro/angle_math.hpp"
#include "astro/arithmetic_checks.hpp"
#include "astro/integer_conversion.hpp"
#include "astro/moon.hpp"
#include "astro/vsop.hpp"
#include "platform/calendar.hpp"
#include "support/sweep.h"

namespace {
using astro::real;
using sweep::bool_argument;
using sweep::enum_argument;
using sweep::int32_argument;
using sweep::moment_argument;
using sweep::real_argument;
using sweep::TArgs;
using sweep::TFunction;
using sweep::TResults;
using sweep::uint16_argument;

// 2024-03-05 12:00, the valid moment of every function that takes one.
constexpr TDateTime t0 = 45356.5;
// The Chinese month starts 2024-02-10 and 2024-04-09 (China time).
constexpr TDateTime month_start = 45332;
// Sits 59 days after month_start. no_principal_term_month_between takes it as its "last" argument,
// so the valid call spans the months between the two starts named in the comment above.
constexpr TDateTime later_month_start = 45391;

// Hands each entry to sweep::run in list order. The harness test below expects its failures to be
// nonfatal, so one misbehaving function does not stop the remaining entries from being swept.
void sweep_all(const std::vector<TFunction>& functions) {
  for (const TFunction& f : functions) {
    // The trace sits inside the loop, so it is pushed and popped once per entry. Every failure
    // gtest prints during that run is labelled with this function's name and with no other.
    SCOPED_TRACE(f.name);
    sweep::run(f);
  }
}

// A cheap function, swept also with hostile values in two arguments at once.
TFunction in_pairs(TFunction f) {
  // Takes the entry by value and returns the changed copy. A braced TFunction literal can
  // therefore be wrapped inline, as most callers below do.
  f.pairs = true;
  return f;
}

// Shapes that many functions share.
TFunction real_to_real(std::string name, real (*f)(real), real x) {
  // A one-argument entry whose valid value is x. The lambda reads argument 0 as a real and reports
  // the return value as "result", so it goes through the sweep's checks on reals.
  return {std::move(name), {real_argument("x", x)}, [f](const TArgs& a, TResults& out) {
            out.real("result", f(a.r(0)));
          }};
}
// The argument names come from the caller, so a report names the real parameter ("y", "x",
// "gamma"). Every entry built here goes through in_pairs, so both arguments are also made hostile
// together.
TFunction two_reals_to_real(std::string name, real (*f)(real, real), std::string first, real x,
                            std::string second, real y) {
  return in_pairs({std::move(name),
                   {real_argument(std::move(first), x), real_argument(std::move(second), y)},
                   [f](const TArgs& a, TResults& out) { out.real("result", f(a.r(0), a.r(1))); }});
}
// Always uses t0 as the valid moment; the only thing swept is the single TDateTime argument "t".
TFunction moment_to_real(std::string name, real (*f)(TDateTime)) {
  return {std::move(name), {moment_argument("t", t0)}, [f](const TArgs& a, TResults& out) {
            out.real("result", f(a.t(0)));
          }};
}
// The valid moment defaults to t0. Every caller in this file takes the default, so the parameter
// only matters for a future caller that needs a different valid moment.
TFunction moment_to_moment(std::string name, TDateTime (*f)(TDateTime), TDateTime t = t0) {
  // A returned moment is reported as a real, so it gets the same result checks as any other real
  // result.
  return {std::move(name), {moment_argument("t", t)}, [f](const TArgs& a, TResults& out) {
            out.real("result", f(a.t(0)));
          }};
}
// Wraps a function of a year given as std::int32_t. The caller chooses the valid year, for example
// 1500 for julian_easter_sunday and 2024 elsewhere.
TFunction int32_to_moment(std::string name, TDateTime (*f)(std::int32_t), std::int32_t year) {
  return {std::move(name), {int32_argument("year", year)}, [f](const TArgs& a, TResults& out) {
            out.real("result", f(a.i32(0)));
          }};
}
// An entry with an empty argument list and no results; the lambda ignores both TArgs and TResults
// and only makes the call.
TFunction no_arguments(std::string name, void (*f)()) {
  return {std::move(name), {}, [f](const TArgs&, TResults&) { f(); }};
}

// Year 0 is not checked.
void report_date(TResults& out, std::uint16_t year, std::uint16_t month, std::uint16_t day) {
  if (year != 0) out.integer("year", year, 1, 9999);
  // Month must lie in 1..12. The day check that follows uses 31 for every month, so it is only a
  // coarse range test and does not check day against month length.
  out.integer("month", month, 1, 12);
  out.integer("day", day, 1, 31);
}

// Reports the four parts of a time of day with their clock ranges. Milliseconds stop at 999, so a
// value rounded up to 1000 fails.
void report_time(TResults& out, std::uint16_t hour, std::uint16_t minute, std::uint16_t second,
                 std::uint16_t millisecond) {
  out.integer("hour", hour, 0, 23);
  out.integer("minute", minute, 0, 59);
  out.integer("second", second, 0, 59);
  out.integer("millisecond", millisecond, 0, 999);
}

// Reports all eight fields of a TSkyPosition. Fields that the called function leaves alone are
// checked too, which is why callers start from a zeroed or fully valid record.
void report(TResults& out, const moon::TSkyPosition& p) {
  out.real("longitude", p.longitude);
  out.real("latitude", p.latitude);
  out.real("distance", p.distance);
  out.real("right_ascension", p.right_ascension);
  out.real("declination", p.declination);
  out.real("parallax", p.parallax);
  out.real("altitude", p.altitude);
  out.real("azimuth", p.azimuth);
}

// The sun's and the moon's apparent positions near t0, as valid records to read.
moon::TSkyPosition sun_record() { return {345, 0, 148000000, 346, -6, 0, 0, 0}; }
// Used as the starting record wherever a function needs a moon position. Only the fields a given
// test sweeps are overwritten; the rest keep these valid values.
moon::TSkyPosition moon_record() { return {300, 2, 380000, 302, -18, REAL_C(0.95), 0, 0}; }

// ---------------------------------------------------------------------------------

TEST(ArgumentSweep, AngleMath) {
  // Each entry is valid at its given value. The two arctan2 entries are also swept in pairs
  // through two_reals_to_real, and so is modulo_one_based through in_pairs.
  sweep_all({
      real_to_real("degrees_to_radians", astro::degrees_to_radians, REAL_C(123.456)),
      real_to_real("radians_to_degrees", astro::radians_to_degrees, REAL_C(2.5)),
      real_to_real("tangent", astro::tangent, REAL_C(0.5)),
      two_reals_to_real("arctan2_radians", astro::arctan2_radians, "y", 1, "x", -2),
      real_to_real("arcsin_radians", astro::arcsin_radians, REAL_C(0.5)),
      real_to_real("arccos_radians", astro::arccos_radians, REAL_C(-0.5)),
      real_to_real("sin_degrees", astro::sin_degrees, 30),
      real_to_real("cos_degrees", astro::cos_degrees, 60),
      real_to_real("tan_degrees", astro::tan_degrees, 45),
      two_reals_to_real("arctan2_degrees", astro::arctan2_degrees, "y", -1, "x", -1),
      real_to_real("arcsin_degrees", astro::arcsin_degrees, REAL_C(0.5)),
      real_to_real("arccos_degrees", astro::arccos_degrees, REAL_C(-0.5)),
      real_to_real("arctan_degrees", astro::arctan_degrees, 1),
      real_to_real("normalize_degrees", astro::normalize_degrees, -90),
      in_pairs({"modulo_one_based",
                {int32_argument("a", -13), int32_argument("n", 12)},
                [](const TArgs& a, TResults& out) {
                  // The result must lie in 1..max(n, 1). The max keeps the upper bound at or above
                  // the lower bound when n is zero or negative: for example n = -5 gives the range
                  // 1..1.
                  out.integer("result", astro::modulo_one_based(a.i32(0), a.i32(1)), 1,
                              std::max(a.i32(1), 1));
                }}),
  });
}

// Checks the library's own guard and conversion helpers with hostile input.
TEST(ArgumentSweep, ConversionsAndChecks) {
  // require_finite_moment, round_to_int64 and trunc_to_int64 report nothing, so only how each call
  // behaves (returning, failing, hanging) is observed. Their return values are discarded with
  // (void).
  sweep_all({
      {"require_finite_moment",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults&) { astro::require_finite_moment(a.t(0)); }},
      in_pairs({"checked_result(x * y, x, y)",
                {real_argument("x", REAL_C(1.5)), real_argument("y", REAL_C(-2.5))},
                [](const TArgs& a, TResults& out) {
                  // The product is formed at the call site and passed along with both operands.
                  // When x and y are swept in pairs, the product itself can overflow or become NaN
                  // before checked_result sees it.
                  out.real("result", astro::checked_result(a.r(0) * a.r(1), a.r(0), a.r(1)));
                }}),
      {"round_to_int64",
       {real_argument("x", REAL_C(2.5))},
       [](const TArgs& a, TResults&) { (void)astro::round_to_int64(a.r(0)); }},
      {"trunc_to_int64",
       {real_argument("x", REAL_C(-2.5))},
       [](const TArgs& a, TResults&) { (void)astro::trunc_to_int64(a.r(0)); }},
  });
}

// ---------------------------------------------------------------------------------

template <class Planet>
std::vector<TFunction> planet_functions(const std::string& planet) {
  using Accessor = vsop::TVSOPEntry (vsop::TVSOP::*)(std::int32_t, std::int32_t) const;
  using Series = real (vsop::TVSOP::*)() const;
  // Collects, for one planet type, an entry for each term accessor, each date-based series method,
  // fk5_correction and the free planet_heliocentric_coordinates. The entry names are prefixed with
  // the planet's name.
  std::vector<TFunction> functions;
  // These are pointers to members of the base vsop::TVSOP, invoked on a Planet instance, so Planet
  // must derive from TVSOP. The accessors are sswept with nr = 1 and index = 0 as the valid pair.
  const std::pair<const char*, Accessor> accessors[] = {
      {"longitude_term", &vsop::TVSOP::longitude_term},
      {"latitude_term", &vsop::TVSOP::latitude_term},
      {"radius_term", &vsop::TVSOP::radius_term}};
  // Only the member pointer is captured by the lambda; the name is used solely to build the
  // entry's label.
  for (const auto& [name, accessor] : accessors)
    functions.push_back({planet + "::" + name,
                         {int32_argument("nr", 1), int32_argument("index", 0)},
                         [accessor](const TArgs& a, TResults& out) {
                           // A fresh const instance is built for every call, so no state from one
                           // swept value carries into the next.
                           const Planet instance;
                           const vsop::TVSOPEntry e = (instance.*accessor)(a.i32(0), a.i32(1));
                           out.real("A", e.A);
                           out.real("B", e.B);
                           out.real("C", e.C);
                         }});
  // These methods take no arguments and read the date stored by set_date. The entries built below
  // therefore always call set_date first.
  const std::pair<const char*, Series> series[] = {
      {"millennia_since_j2000", &vsop::TVSOP::millennia_since_j2000},
      {"longitude_series", &vsop::TVSOP::longitude_series},
      {"latitude_series", &vsop::TVSOP::latitude_series},
      {"radius_series", &vsop::TVSOP::radius_series}};
  // Each series entry sweeps only the date, with t0 as its valid value.
  for (const auto& [name, method] : series)
    functions.push_back({planet + "::" + name,
                         {moment_argument("date", t0)},
                         [method](const TArgs& a, TResults& out) {
                           // A new instance per call; set_date must run before the method so the
                           // method reads the swept date and not a leftover one.
                           Planet instance;
                           instance.set_date(a.t(0));
                           out.real("result", (instance.*method)());
                         }});
  // Sweeps the date and both coordinates, also in pairs. L and B are in-out arguments, so the
  // corrected values are what gets reported.
  functions.push_back(in_pairs({planet + "::fk5_correction",
                                {moment_argument("date", t0), real_argument("L", REAL_C(152.5)),
                                 real_argument("B", REAL_C(-3e-6))},
                                [](const TArgs& a, TResults& out) {
                                  Planet instance;
                                  instance.set_date(a.t(0));
                                  // Copies the arguments into locals because fk5_correction
                                  // changes them through its reference parameters.
                                  real L = a.r(1), B = a.r(2);
                                  // The date has already been set on the line above, so the
                                  // correction works with the swept date together with the swept L
                                  // and B.
                                  instance.fk5_correction(L, B);
                                  out.real("L", L);
                                  out.real("B", B);
                                }}));
  // Calls the free function, with vsop::class_of<Planet> selecting the planet, and reports the
  // three outputs it fills.
  functions.push_back({"planet_heliocentric_coordinates(" + planet + ")",
                       {moment_argument("date", t0)},
                       [](const TArgs& a, TResults& out) {
                         // L, B and R are left unset here; the call is expected to write all three
                         // before they are reported.
                         real L, B, R;
                         vsop::planet_heliocentric_coordinates(a.t(0), vsop::class_of<Planet>, L, B,
                                                               R);
                         out.real("L", L);
                         out.real("B", B);
                         out.real("R", R);
                       }});
  return functions;
}

// Wraps the planet-specific coordinate functions, which have the same out-parameter shape as
// planet_heliocentric_coordinates.
TFunction coordinates(std::string name, void (*f)(TDateTime, real&, real&, real&)) {
  return {std::move(name), {moment_argument("date", t0)}, [f](const TArgs& a, TResults& out) {
            real L, B, R;
            f(a.t(0), L, B, R);
            out.real("L", L);
            out.real("B", B);
            out.real("R", R);
          }};
}

// The same family of entries is built for each planet type through the template above.
TEST(ArgumentSweep, Vsop) {
  // Earth's entries run first, then Jupiter's; both use the same valid values, argument names and
  // result names.
  sweep_all(planet_functions<vsop::TVSOPEarth>("TVSOPEarth"));
  sweep_all(planet_functions<vsop::TVSOPJupiter>("TVSOPJupiter"));
  // The start-up and shut-down routines run last, as entries that take no arguments, after every
  // planet entry has been swept.
  sweep_all({
      coordinates("earth_heliocentric_coordinates", vsop::earth_heliocentric_coordinates),
      coordinates("jupiter_heliocentric_coordinates", vsop::jupiter_heliocentric_coordinates),
      no_arguments("vsop_unit_initialization", vsop::vsop_unit_initialization),
      no_arguments("vsop_unit_finalization", vsop::vsop_unit_finalization),
  });
}

// ---------------------------------------------------------------------------------

using TDateToJd = real (*)(std::uint16_t, std::uint16_t, std::uint16_t);
using TJdToDate = void (*)(real, std::uint16_t&, std::uint16_t&, std::uint16_t&);

// All three date parts are 16-bit unsigned values and are also swept in pairs. The valid date
// matches the date of t0.
TFunction date_to_jd(std::string name, TDateToJd f) {
  return in_pairs(
      {std::move(name),
       {uint16_argument("year", 2024), uint16_argument("month", 3), uint16_argument("day", 5)},
       [f](const TArgs& a, TResults& out) { out.real("jd", f(a.u16(0), a.u16(1), a.u16(2))); }});
}
// The decoded year, month and day are discarded, so only how the call itself behaves under a
// hostile Julian day is checked.
TFunction jd_to_date(std::string name, TJdToDate f) {
  return {
      std::move(name), {real_argument("jd", REAL_C(2460374.5))}, [f](const TArgs& a, TResults&) {
        // These locals are filled by the call but never reported, unlike
        // decode_date_with_calendar_switch below.
        std::uint16_t y, m, d;
        f(a.r(0), y, m, d);
      }};
}

// Covers conversions between moments, Julian days and calendar dates, with and without an explicit
// calendar switch.
TEST(ArgumentSweep, JulianDay) {
  sweep_all({
      moment_to_real("datetime_to_julian_day", moon::datetime_to_julian_day),
      {"julian_day_to_datetime",
       {real_argument("jd", REAL_C(2460375.0))},
       [](const TArgs& a, TResults& out) {
         // The returned moment is reported as a real and gets the usual result checks.
         out.real("result", moon::julian_day_to_datetime(a.r(0)));
       }},
      {"leap_year_with_calendar_switch",
       {uint16_argument("year", 2024)},
       [](const TArgs& a, TResults&) { (void)moon::leap_year_with_calendar_switch(a.u16(0)); }},
      date_to_jd("julian_calendar_date_to_jd", moon::julian_calendar_date_to_jd),
      date_to_jd("gregorian_calendar_date_to_jd", moon::gregorian_calendar_date_to_jd),
      in_pairs({"calendar_date_to_jd_with_switch",
                {uint16_argument("year", 2024), uint16_argument("month", 3),
                 uint16_argument("day", 5), real_argument("switch_jd", moon::calendar_switch_jd)},
                [](const TArgs& a, TResults& out) {
                  // The switch point is swept as a fourth real, in pairs with the date parts. Its
                  // valid value is the library's own calendar_switch_jd.
                  out.real("jd", moon::calendar_date_to_jd_with_switch(a.u16(0), a.u16(1), a.u16(2),
                                                                       a.r(3)));
                }}),
      date_to_jd("calendar_date_to_jd", moon::calendar_date_to_jd),
      jd_to_date("jd_to_julian_calendar_date", moon::jd_to_julian_calendar_date),
      jd_to_date("jd_to_gregorian_calendar_date", moon::jd_to_gregorian_calendar_date),
      in_pairs({"jd_to_calendar_date_with_switch",
                {real_argument("jd", REAL_C(2460374.5)),
                 real_argument("switch_jd", moon::calendar_switch_jd)},
                [](const TArgs& a, TResults&) {
                  // The decoded date is discarded here too; only the switch argument and the
                  // Julian day vary.
                  std::uint16_t y, m, d;
                  moon::jd_to_calendar_date_with_switch(a.r(0), y, m, d, a.r(1));
                }}),
      jd_to_date("jd_to_calendar_date", moon::jd_to_calendar_date),
      in_pairs(
          {"encode_date_with_calendar_switch",
           {uint16_argument("year", 2024), uint16_argument("month", 3), uint16_argument("day", 5)},
           [](const TArgs& a, TResults& out) {
             // The result is a moment from the three date parts, with the same valid date as the
             // other encoders.
             out.real("result",
                      moon::encode_date_with_calendar_switch(a.u16(0), a.u16(1), a.u16(2)));
           }}),
      {"decode_date_with_calendar_switch",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults& out) {
         // All three outputs are filled by the call, but the year is not range-checked.
         std::uint16_t y, m, d;
         moon::decode_date_with_calendar_switch(a.t(0), y, m, d);
         // Passing 0 as the year makes report_date skip the year check, while month and day are
         // still held to 1..12 and 1..31.
         report_date(out, 0, m, d);  // years outside 1..9999 wrap to 16 bits
       }},
  });
}

// Covers the module's start-up, shut-down and runtime probing routines plus the time-of-day
// decoder and the runtime moment converter.
TEST(ArgumentSweep, ModuleStartupAndRuntimeBridge) {
  sweep_all({
      no_arguments("moon_unit_initialization", moon::moon_unit_initialization),
      no_arguments("moon_unit_finalization", moon::moon_unit_finalization),
      no_arguments("probe_runtime_date_conventions", moon::probe_runtime_date_conventions),
      {"decode_time_of_day",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults& out) {
         // Every part of the decoded time is checked against its clock range through report_time.
         std::uint16_t h, m, s, ms;
         moon::decode_time_of_day(a.t(0), h, m, s, ms);
         report_time(out, h, m, s, ms);
       }},
      moment_to_moment("to_runtime_datetime", moon::to_runtime_datetime),
  });
}

// ---------------------------------------------------------------------------------

using TPositionAt = void (*)(moon::TSkyPosition&, TDateTime);

// Wraps the position functions that fill a TSkyPosition for a date and reports all eight of its
// fields.
TFunction position_at(std::string name, TPositionAt f) {
  return {std::move(name), {moment_argument("date", t0)}, [f](const TArgs& a, TResults& out) {
            // Value-initialised, so any field the function does not set is reported as zero
            // instead of as indeterminate memory.
            moon::TSkyPosition p{};
            f(p, a.t(0));
            report(out, p);
          }};
}

// Covers nutation and obliquity, the ecliptic-to-equatorial conversion and the sun and moon
// position routines.
TEST(ArgumentSweep, NutationAndPositions) {
  sweep_all({
      moment_to_real("julian_centuries_since_j2000", moon::julian_centuries_since_j2000),
      {"nutation_and_obliquity",
       {moment_argument("date", t0)},
       [](const TArgs& a, TResults& out) {
         // Both are out-parameters filled by the call and then reported under their own names.
         real delta_psi, epsilon;
         moon::nutation_and_obliquity(a.t(0), delta_psi, epsilon);
         out.real("nutation_longitude", delta_psi);
         out.real("obliquity", epsilon);
       }},
      in_pairs({"ecliptic_to_equatorial",
                {real_argument("longitude", 345), real_argument("latitude", REAL_C(1e-4)),
                 moment_argument("date", t0)},
                [](const TArgs& a, TResults& out) {
                  // Starts from the valid sun record so the fields that are not swept hold
                  // consistent values. Only longitude and latitude are replaced by swept reals;
                  // the date is the third argument.
                  moon::TSkyPosition p = sun_record();
                  p.longitude = a.r(0);
                  p.latitude = a.r(1);
                  moon::ecliptic_to_equatorial(p, a.t(2));
                  report(out, p);
                }}),
      position_at("sun_position_without_nutation", moon::sun_position_without_nutation),
      position_at("sun_position", moon::sun_position),
      position_at("sun_position_low_precision_without_nutation",
                  moon::sun_position_low_precision_without_nutation),
      position_at("sun_position_low_precision", moon::sun_position_low_precision),
      {"moon_mean_elements",
       {real_argument("T", REAL_C(0.2417))},
       [](const TArgs& a, TResults& out) {
         // Takes the time argument directly as a real, not as a moment. All nine mean elements are
         // reported under the single name "element", so each of them must pass the result checks.
         const moon::TMoonMeanElements m = moon::moon_mean_elements(a.r(0));
         for (real x : {m.D, m.M, m.M_prime, m.F, m.E, m.L_prime, m.A1, m.A2, m.A3})
           out.real("element", x);
       }},
      position_at("moon_position_without_nutation", moon::moon_position_without_nutation),
      position_at("moon_position", moon::moon_position),
  });
}

// Covers lunar age, phase angle, illuminated fraction, distances and apparent diameters.
TEST(ArgumentSweep, MoonQuantities) {
  sweep_all({
      two_reals_to_real("lunar_age_from_longitudes", moon::lunar_age_from_longitudes,
                        "moon_longitude", 300, "sun_longitude", 345),
      moment_to_real("lunar_age_days", moon::lunar_age_days),
      in_pairs({"lunar_phase_angle_from_positions",
                {real_argument("sun.longitude", 345), real_argument("sun.distance", 148000000),
                 real_argument("moon.longitude", 300), real_argument("moon.latitude", 2),
                 real_argument("moon.distance", 380000)},
                [](const TArgs& a, TResults& out) {
                  // Both records start valid. Five fields, the sun's longitude and distance and
                  // the moon's longitude, latitude and distance, are overwritten with swept
                  // values, also in pairs.
                  moon::TSkyPosition sun = sun_record(), moon = moon_record();
                  sun.longitude = a.r(0);
                  sun.distance = a.r(1);
                  moon.longitude = a.r(2);
                  moon.latitude = a.r(3);
                  moon.distance = a.r(4);
                  // The result depends only on the two records built above; no date is involved.
                  out.real("result", moon::lunar_phase_angle_from_positions(sun, moon));
                }}),
      moment_to_real("lunar_phase_angle", moon::lunar_phase_angle),
      real_to_real("illuminated_fraction_from_phase_angle",
                   moon::illuminated_fraction_from_phase_angle, -135),
      moment_to_real("illuminated_fraction", moon::illuminated_fraction),
      moment_to_real("earth_moon_distance_km", moon::earth_moon_distance_km),
      moment_to_real("earth_sun_distance_au", moon::earth_sun_distance_au),
      moment_to_real("sun_apparent_diameter", moon::sun_apparent_diameter),
      moment_to_real("moon_apparent_diameter", moon::moon_apparent_diameter),
  });
}

// ---------------------------------------------------------------------------------

using moon::TMoonPhase;

TFunction phase_function(std::string name, TDateTime (*f)(TDateTime, TMoonPhase),
                         TMoonPhase phase) {
  return {
      std::move(name),
      {moment_argument("t", t0), enum_argument("phase", phase, 8)},
      [f](const TArgs& a, TResults& out) { out.real("result", f(a.t(0), a.e<TMoonPhase>(1))); }};
}

// Covers the mean phase elements and the three functions that time a phase near a moment.
TEST(ArgumentSweep, Phases) {
  sweep_all({
      {"mean_phase_elements",
       {moment_argument("t", t0), enum_argument("phase", TMoonPhase::Fullmoon, 8)},
       [](const TArgs& a, TResults& out) {
         // Seven out-parameters, each reported under "element", so every one of them must be set
         // to a value that passes the checks.
         real JDE, k, M, M_prime, F, omega, E;
         // The phase argument is read back as a TMoonPhase through a.e, the same way
         // phase_function reads it.
         moon::mean_phase_elements(a.t(0), a.e<TMoonPhase>(1), JDE, k, M, M_prime, F, omega, E);
         for (real x : {JDE, k, M, M_prime, F, omega, E}) out.real("element", x);
       }},
      phase_function("principal_phase_time", moon::principal_phase_time, TMoonPhase::Fullmoon),
      phase_function("intermediate_phase_time", moon::intermediate_phase_time,
                     TMoonPhase::WaxingGibbous),
      phase_function("phase_time", moon::phase_time, TMoonPhase::LastQuarter),
  });
}

// Covers the phase-search routines, blue moons and the lunation counter.
TEST(ArgumentSweep, PhaseSearch) {
  sweep_all({
      phase_function("phase_on_or_before", moon::phase_on_or_before, TMoonPhase::Newmoon),
      phase_function("phase_on_or_after", moon::phase_on_or_after, TMoonPhase::WaningCrescent),
      {"phase_at_moment",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults& out) {
         // The phase found for a moment is checked as an ordinal with 8 values.
         out.ordinal("phase", moon::phase_at_moment(a.t(0)), 8);
       }},
      {"blue_moon_on_or_after_with_offset",
       {moment_argument("t", t0), real_argument("offset_days", REAL_C(0.5))},
       [](const TArgs& a, TResults& out) {
         // The offset is a second swept real, so both a hostile moment and a hostile offset are
         // tried.
         out.real("result", moon::blue_moon_on_or_after_with_offset(a.t(0), a.r(1)));
       }},
      moment_to_moment("blue_moon_on_or_after", moon::blue_moon_on_or_after),
      {"lunation_has_blue_moon",
       {int32_argument("n", 1254)},
       [](const TArgs& a, TResults&) { (void)moon::lunation_has_blue_moon(a.i32(0)); }},
      {"lunation_count",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults&) { (void)moon::lunation_count(a.t(0)); }},
  });
}

// The bool argument is named by the caller ("apogee", "aphelion") so reports say which event the
// flag chooses. Its valid value is true.
TFunction event_time(std::string name, TDateTime (*f)(TDateTime, bool), std::string which) {
  return {std::move(name),
          {moment_argument("t", t0), bool_argument(std::move(which), true)},
          [f](const TArgs& a, TResults& out) { out.real("result", f(a.t(0), a.b(1))); }};
}

// Covers the lunar apsides and the earth's perihelion and aphelion.
TEST(ArgumentSweep, ApsidesAndPerihelion) {
  sweep_all({
      event_time("perigee_apogee_time", moon::perigee_apogee_time, "apogee"),
      moment_to_moment("perigee_on_or_after", moon::perigee_on_or_after),
      moment_to_moment("apogee_on_or_after", moon::apogee_on_or_after),
      event_time("perihelion_aphelion_time", moon::perihelion_aphelion_time, "aphelion"),
      moment_to_moment("perihelion_on_or_after", moon::perihelion_on_or_after),
      moment_to_moment("aphelion_on_or_after", moon::aphelion_on_or_after),
  });
}

// ---------------------------------------------------------------------------------

TEST(ArgumentSweep, WeekEasterAndJewishCalendar) {
  // Covers the week number, the Easter and Passover dates and the Jewish calendar conversions.
  sweep_all({
      {"week_of_year",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults& out) {
         // The week number must lie in 1..53.
         out.integer("week", moon::week_of_year(a.t(0)), 1, 53);
       }},
      int32_to_moment("easter_sunday", moon::easter_sunday, 2024),
      int32_to_moment("gregorian_easter_sunday", moon::gregorian_easter_sunday, 2024),
      int32_to_moment("julian_easter_sunday", moon::julian_easter_sunday, 1500),
      int32_to_moment("passover_date", moon::passover_date, 2024),
      {"jewish_year_kind",
       {uint16_argument("jy", 5784)},
       [](const TArgs& a, TResults&) { (void)moon::jewish_year_kind(a.u16(0)); }},
      in_pairs(
          {"jewish_date_to_datetime",
           {uint16_argument("jy", 5784), uint16_argument("month", 7), uint16_argument("day", 1)},
           [](const TArgs& a, TResults& out) {
             // All three Jewish date parts are swept, also in pairs. The valid date uses year
             // 5784, month 7 and day 1.
             out.real("result", moon::jewish_date_to_datetime(a.u16(0), a.u16(1), a.u16(2)));
           }}),
      {"datetime_to_jewish_date",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults& out) {
         // The Jewish year is filled but not range-checked; only month and day are held to ranges.
         std::uint16_t jy, month, day;
         moon::datetime_to_jewish_date(a.t(0), jy, month, day);
         // Months run to 13, which admits the extra month of a leap year, and days run to 30.
         out.integer("month", month, 1, 13);
         out.integer("day", day, 1, 30);
       }},
  });
}

// Covers solar terms, seasons and the principal-term helpers.
TEST(ArgumentSweep, SolarTerms) {
  using moon::TSeason;
  using moon::TSolarTerm;
  // Both enum arguments give their number of values (24 terms, 4 seasons) together with the valid
  // value.
  sweep_all({
      {"solar_term_time",
       {int32_argument("year", 2024), enum_argument("term", TSolarTerm::st_z5, 24)},
       [](const TArgs& a, TResults& out) {
         // The term is read back as TSolarTerm through a.e.
         out.real("result", moon::solar_term_time(a.i32(0), a.e<TSolarTerm>(1)));
       }},
      {"season_begin_time",
       {int32_argument("year", 2024), enum_argument("season", TSeason::Winter, 4)},
       [](const TArgs& a, TResults& out) {
         // The season is read back as TSeason through a.e.
         out.real("result", moon::season_begin_time(a.i32(0), a.e<TSeason>(1)));
       }},
      {"principal_term_of_month",
       {int32_argument("month", 3)},
       [](const TArgs& a, TResults& out) {
         // The term returned for a month must be an ordinal within the 24 terms.
         out.ordinal("term", moon::principal_term_of_month(a.i32(0)), 24);
       }},
      moment_to_moment("next_principal_term", moon::next_principal_term),
      moment_to_moment("last_principal_term", moon::last_principal_term),
      two_reals_to_real("detail::signed_angle_difference", moon::detail::signed_angle_difference,
                        "a", 350, "b", 10),
  });
}

// Covers time-zone shifts, month starts, principal-term days, the New Year date and both
// conversions of a Chinese date.
TEST(ArgumentSweep, ChineseCalendar) {
  sweep_all({
      moment_to_moment("ut_to_china_time", moon::ut_to_china_time),
      moment_to_moment("china_time_to_ut", moon::china_time_to_ut),
      moment_to_moment("chinese_month_start", moon::chinese_month_start),
      moment_to_moment("next_chinese_month_start", moon::next_chinese_month_start),
      moment_to_moment("next_principal_term_day", moon::next_principal_term_day),
      moment_to_moment("last_principal_term_day", moon::last_principal_term_day),
      {"month_has_no_principal_term",
       {moment_argument("m", month_start)},
       [](const TArgs& a, TResults&) { (void)moon::month_has_no_principal_term(a.t(0)); }},
      {"no_principal_term_month_between",
       {moment_argument("first", month_start), moment_argument("last", later_month_start)},
       [](const TArgs& a, TResults&) {
         (void)moon::no_principal_term_month_between(a.t(0), a.t(1));
       }},
      int32_to_moment("lunar_new_year_date", moon::lunar_new_year_date, 2024),
      {"datetime_to_chinese_date",
       {moment_argument("t", t0)},
       [](const TArgs& a, TResults& out) {
         // The year, day and month cycles are each checked in turn, in the order given in the
         // list.
         const moon::TChineseDate d = moon::datetime_to_chinese_date(a.t(0));
         for (const moon::TChineseCycle& c : {d.year_cycle, d.day_cycle, d.month_cycle}) {
           // Each cycle's zodiac is checked as an ordinal with 12 values and its stem with 10.
           out.ordinal("zodiac", c.zodiac, 12);
           out.ordinal("stem", c.stem, 10);
         }
       }},
      {"chinese_date_to_datetime",
       {int32_argument("cycle", 78), int32_argument("year", 41), int32_argument("month", 1),
        bool_argument("leap_month", false), int32_argument("day", 26)},
       [](const TArgs& a, TResults& out) {
         // Value-initialised, so any field not set below starts at zero. Five fields are filled
         // from the swept arguments.
         moon::TChineseDate d{};
         d.cycle = a.i32(0);
         d.year = a.i32(1);
         d.month = a.i32(2);
         d.leap_month = a.b(3);
         d.day = a.i32(4);
         // The result is a moment built from the Chinese date fields alone.
         out.real("result", moon::chinese_date_to_datetime(d));
       }},
  });
}

// ---------------------------------------------------------------------------------

using TAltitude = moon::THorizontalCoordinates (*)(TDateTime, real, real);
using TEventTime = TDateTime (*)(TDateTime, real, real);

// Sweeps the moment and both observer coordinates. Here longitude comes before latitude, whereas
// event_at below passes latitude first.
TFunction altitude(std::string name, TAltitude f) {
  return {std::move(name),
          {moment_argument("t", t0), real_argument("observer_longitude", -13),
           real_argument("observer_latitude", 52)},
          [f](const TArgs& a, TResults& out) {
            // Only the altitude and azimuth of the returned horizontal coordinates are reported.
            const moon::THorizontalCoordinates h = f(a.t(0), a.r(1), a.r(2));
            out.real("altitude", h.altitude);
            out.real("azimuth", h.azimuth);
          }};
}

// Covers sidereal time, the equatorial-to-horizontal conversion, the sun and moon altitudes and
// the topocentric correction.
TEST(ArgumentSweep, SiderealAndTopocentric) {
  sweep_all({
      moment_to_real("apparent_sidereal_time", moon::apparent_sidereal_time),
      in_pairs({"equatorial_to_horizontal",
                {real_argument("right_ascension", 346), real_argument("declination", -6),
                 moment_argument("t", t0), real_argument("observer_longitude", -13),
                 real_argument("observer_latitude", 52)},
                [](const TArgs& a, TResults& out) {
                  // Starts from the valid sun record. Right ascension and declination are swept
                  // along with the moment and observer position, and all fields are reported after
                  // the conversion.
                  moon::TSkyPosition p = sun_record();
                  p.right_ascension = a.r(0);
                  p.declination = a.r(1);
                  moon::equatorial_to_horizontal(p, a.t(2), a.r(3), a.r(4));
                  report(out, p);
                }}),
      altitude("moon_altitude", moon::moon_altitude),
      altitude("sun_altitude", moon::sun_altitude),
      in_pairs({"topocentric_correction",
                {real_argument("right_ascension", 302), real_argument("declination", -18),
                 moment_argument("t", t0), real_argument("observer_latitude", 52),
                 real_argument("observer_longitude", -13), real_argument("height", 100)},
                [](const TArgs& a, TResults& out) {
                  // The moon record is used because the topocentric correction reads its distance
                  // and parallax fields. Six arguments are swept, also in pairs.
                  moon::TSkyPosition p = moon_record();
                  p.right_ascension = a.r(0);
                  p.declination = a.r(1);
                  moon::topocentric_correction(p, a.t(2), a.r(3), a.r(4), a.r(5));
                  report(out, p);
                }}),
  });
}

// Passes latitude before longitude, the order in which the rise, set and twilight functions take
// them.
TFunction event_at(std::string name, TEventTime f) {
  return {std::move(name),
          {moment_argument("t", t0), real_argument("observer_latitude", 52),
           real_argument("observer_longitude", -13)},
          [f](const TArgs& a, TResults& out) { out.real("result", f(a.t(0), a.r(1), a.r(2))); }};
}

// Covers the general rise/set/transit routine, its sun and moon shortcuts, the twilight times and
// the three-point interpolation helper.
TEST(ArgumentSweep, RiseSetAndTransit) {
  sweep_all({
      {"rise_set_transit",
       {moment_argument("t", t0), real_argument("observer_latitude", 52),
        real_argument("observer_longitude", -13), bool_argument("is_sun", false),
        enum_argument("event_kind", moon::rs_set, 9)},
       [](const TArgs& a, TResults& out) {
         // The event kind is swept as an enum with 9 values and read back as TRiseSetEvent. is_sun
         // chooses the body.
         out.real("result", moon::rise_set_transit(a.t(0), a.r(1), a.r(2), a.b(3),
                                                   a.e<moon::TRiseSetEvent>(4)));
       }},
      event_at("sunrise_time", moon::sunrise_time),
      event_at("sunset_time", moon::sunset_time),
      event_at("sun_culmination_time", moon::sun_culmination_time),
      event_at("moonrise_time", moon::moonrise_time),
      event_at("moonset_time", moon::moonset_time),
      event_at("moon_culmination_time", moon::moon_culmination_time),
      event_at("civil_dawn", moon::civil_dawn),
      event_at("civil_dusk", moon::civil_dusk),
      event_at("nautical_dawn", moon::nautical_dawn),
      event_at("nautical_dusk", moon::nautical_dusk),
      event_at("astronomical_dawn", moon::astronomical_dawn),
      event_at("astronomical_dusk", moon::astronomical_dusk),
      in_pairs({"detail::interpolate_three_values",
                {real_argument("y1", 350), real_argument("y2", 355), real_argument("y3", 1),
                 real_argument("n", REAL_C(0.3))},
                [](const TArgs& a, TResults& out) {
                  // The three samples and the interpolation factor are swept, also in pairs. The
                  // valid samples include a step from 355 to 1.
                  out.real("result",
                           moon::detail::interpolate_three_values(a.r(0), a.r(1), a.r(2), a.r(3)));
                }}),
  });
}

// ---------------------------------------------------------------------------------

using TSyzygyKind = moon::TEclipse (*)(TDateTime&, bool);
using TEclipseKind = moon::TEclipse (*)(real, real);

// The moment is passed by reference and may be moved by the call, so it is reported after the call
// returns.
TFunction syzygy_kind(std::string name, TSyzygyKind f, bool solar) {
  return {std::move(name),
          {moment_argument("t", t0), bool_argument("solar", solar)},
          [f](const TArgs& a, TResults& out) {
            // Copies the swept moment into a local because the function takes it by non-const
            // reference.
            TDateTime t = a.t(0);
            // The eclipse kind is checked as an ordinal with 7 values.
            out.ordinal("kind", f(t, a.b(1)), 7);
            out.real("t", t);
          }};
}

// Sweeps gamma and u, also in pairs. The caller picks a valid u that fits the eclipse type.
TFunction eclipse_kind(std::string name, TEclipseKind f, real u) {
  return in_pairs(
      {std::move(name),
       {real_argument("gamma", REAL_C(0.4)), real_argument("u", u)},
       [f](const TArgs& a, TResults& out) { out.ordinal("kind", f(a.r(0), a.r(1)), 7); }});
}

// Covers eclipse search at a syzygy, the classification by gamma and u, and both magnitudes.
TEST(ArgumentSweep, Eclipses) {
  sweep_all({
      {"syzygy_eclipse",
       {moment_argument("t", t0), bool_argument("solar", true)},
       [](const TArgs& a, TResults& out) {
         // Every field of the returned record is reported, with its kind checked against the same
         // 7 values.
         const moon::TSyzygyEclipse s = moon::syzygy_eclipse(a.t(0), a.b(1));
         out.ordinal("kind", s.kind, 7);
         out.real("moment", s.moment);
         out.real("gamma", s.gamma);
         out.real("u", s.u);
       }},
      syzygy_kind("eclipse_at_syzygy", moon::eclipse_at_syzygy, false),
      syzygy_kind("eclipse_at_next_syzygy", moon::eclipse_at_next_syzygy, true),
      {"eclipse_possible",
       {real_argument("sin_F", REAL_C(0.2))},
       [](const TArgs& a, TResults&) { (void)moon::eclipse_possible(a.r(0)); }},
      eclipse_kind("solar_eclipse_kind", moon::solar_eclipse_kind, REAL_C(0.002)),
      two_reals_to_real("umbral_magnitude", moon::umbral_magnitude, "gamma", REAL_C(0.4), "u",
                        REAL_C(0.27)),
      two_reals_to_real("penumbral_magnitude", moon::penumbral_magnitude, "gamma", REAL_C(0.4), "u",
                        REAL_C(0.27)),
      eclipse_kind("lunar_eclipse_kind", moon::lunar_eclipse_kind, REAL_C(0.27)),
  });
}

// ---------------------------------------------------------------------------------

TFunction platform_routine(TFunction f) {
  // Sets the flag that exempts the platform's own routines from the moment rule. That rule is the
  // one sweep_moment_returning_for_nan shows failing when a function returns for a moment that is
  // not finite.
  f.moment_rule_exempt = true;
  return f;
}

// Sweeps the platform's date routines that the library calls, each wrapped by platform_routine.
TEST(ArgumentSweep, PlatformDateRoutines) {
  sweep_all({
      platform_routine(in_pairs(
          {"platform::encode_date",
           {uint16_argument("year", 2024), uint16_argument("month", 3), uint16_argument("day", 5)},
           [](const TArgs& a, TResults& out) {
             // Encodes the swept date, then checks that decoding it gives back the same year,
             // month and day.
             const TDateTime t = platform::encode_date(a.u16(0), a.u16(1), a.u16(2));
             out.real("result", t);
             const platform::TDate d = platform::decode_date(t);
             // When encode_date returns for a date it cannot represent, this round trip is what
             // catches a wrong result.
             out.require(d.year == a.u16(0) && d.month == a.u16(1) && d.day == a.u16(2),
                         "the date does not decode back to itself");
           }})),
      platform_routine({"platform::decode_date",
                        {moment_argument("t", t0)},
                        [](const TArgs& a, TResults& out) {
                          // The decoded year is checked here because report_date gets the real
                          // year, not 0.
                          const platform::TDate d = platform::decode_date(a.t(0));
                          report_date(out, d.year, d.month, d.day);
                        }}),
      platform_routine({"platform::decode_time",
                        {moment_argument("t", t0)},
                        [](const TArgs& a, TResults& out) {
                          // The time of day is held to its clock ranges through report_time.
                          const platform::TTimeOfDay time = platform::decode_time(a.t(0));
                          report_time(out, time.hour, time.minute, time.second, time.millisecond);
                        }}),
      platform_routine({"platform::day_of_week",
                        {moment_argument("t", t0)},
                        [](const TArgs& a, TResults& out) {
                          // The weekday must lie in 1..7.
                          out.integer("day", platform::day_of_week(a.t(0)), 1, 7);
                        }}),
      platform_routine({"platform::day_of_year",
                        {moment_argument("t", t0)},
                        [](const TArgs& a, TResults& out) {
                          // The day of year must lie in 1..366, which allows for leap years.
                          out.integer("day", platform::day_of_year(a.t(0)), 1, 366);
                        }}),
  });
}

// ---------------------------------------------------------------------------------

// The sweep itself reports each kind of misbehaviour, once, and goes on after a call
// that hangs or ends the process (functions that misbehave for one value each).
TFunction misbehaving(std::string name, real (*f)(real)) {
  // Valid at x = 1; each function below misbehaves for exactly one swept value.
  TFunction function{std::move(name), {real_argument("x", 1)}, [f](const TArgs& a, TResults& out) {
                       out.real("result", f(a.r(0)));
                     }};
  // A one-second limit, which is the limit the expected "did not end within 1 s" message names.
  function.limit_seconds = 1;
  return function;
}
// Loops forever only when x is NaN.
real hang_for_nan(real x) {
  // volatile forces y to be re-read on each test, so the loop cannot be folded away and really
  // hangs for NaN.
  volatile real y = x;
  while (std::isnan(y)) {
  }
  return x;
}
real abort_for_minus_zero(real x) {
  // -0 == 0 is true, so signbit is needed to pick out negative zero alone. Positive zero returns
  // normally.
  if (x == 0 && std::signbit(x)) std::abort();
  return x;
}
real foreign_failure_for_1e300(real x) {
  // Throws a std::runtime_error, which the sweep is expected to report as a failure outside the
  // library.
  if (x == static_cast<real>(1e300)) throw std::runtime_error("not a library failure");
  return x;
}
real silent_overflow_for_max(real x) {
  // volatile makes the doubling actually run at run time, so FE_OVERFLOW is raised even though the
  // returned x stays finite and unchanged.
  volatile real y = x;
  if (x == std::numeric_limits<real>::max()) y = y * 2;
  return x;
}
real infinity_for_denorm_min(real x) {
  // Returns infinity only for the smallest subnormal input, producing a result that is not finite.
  if (x == std::numeric_limits<real>::denorm_min()) return std::numeric_limits<real>::infinity();
  return x;
}
// These wrappers exist because EXPECT_NONFATAL_FAILURE cannot refer to local non-static variables,
// so each sweep is a free function that builds its own entry.
void sweep_hanging() { sweep::run(misbehaving("hang", hang_for_nan)); }
void sweep_aborting() { sweep::run(misbehaving("abort", abort_for_minus_zero)); }
void sweep_foreign() { sweep::run(misbehaving("foreign", foreign_failure_for_1e300)); }
void sweep_overflowing() { sweep::run(misbehaving("overflow", silent_overflow_for_max)); }
void sweep_infinite() { sweep::run(misbehaving("infinite", infinity_for_denorm_min)); }
void sweep_moment_returning_for_nan() {
  // Raises invalid_op only for infinite moments. For a NaN moment it returns normally, which is
  // the case the last expectation reports.
  sweep::run({"moment", {moment_argument("t", t0)}, [](const TArgs& a, TResults&) {
                if (std::isinf(a.t(0))) platform::raise_invalid_op();
              }});
}

// Each expectation runs one sweep and requires a nonfatal failure whose message contains the given
// text. This shows that every kind of misbehaviour is detected, including after a hang or an
// abort.
TEST(SweepHarness, ReportsEachKindOfMisbehaviour) {
  // The reported value is written as "nan", and the time limit comes from limit_seconds.
  EXPECT_NONFATAL_FAILURE(sweep_hanging(), "hang(x=nan): did not end within 1 s");
  // The abort ends the call's process with a signal; the sweep reports it, and this test goes on
  // to the next expectation.
  EXPECT_NONFATAL_FAILURE(sweep_aborting(), "abort(x=-0): ended the process with signal");
  EXPECT_NONFATAL_FAILURE(sweep_foreign(), "foreign(x=1e300): raised a failure outside");
  // Only the floating-point flag reveals this case, since the value returned is ordinary.
  EXPECT_NONFATAL_FAILURE(sweep_overflowing(), "overflow(x=max): returned with FE_OVERFLOW raised");
  EXPECT_NONFATAL_FAILURE(sweep_infinite(), "infinite(x=denorm_min): result is not finite");
  // The invalid_op raised for infinities passes the moment rule; returning normally for NaN is
  // what fails.
  EXPECT_NONFATAL_FAILURE(sweep_moment_returning_for_nan(),
                          "moment(t=nan): returned for a moment that is not finite");
}

}  // namespace
