/*
 * Turns dates, reals and integers into the bulletin's fixed text forms without any locale:
 * real_text lets snprintf round to 15 significant digits in scientific form, then rebuilds that
 * text in fixed or exponent notation.
 */
#include "bulletin/text_forms.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/errors.hpp"

namespace bulletin {
namespace {

constexpr int significant_digits = 15;

// The fraction's final zeros removed, and the point when nothing is left after it.
void trim_fraction(std::string& text) {
  // Without a point, the zeros belong to the whole number and stay.
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

}  // namespace

std::string date_text(TDateTime t) {
  const platform::TDate date = platform::decode_date(t);
  char text[24];
  std::snprintf(text, sizeof text, "%u-%u-%02u", unsigned{date.day}, unsigned{date.month},
                unsigned{date.year} % 100u);
  return text;
}

std::string real_text(astro::real x) {
  // Infinities and NaN have no e-form to take apart below, so they fail first.
  if (!std::isfinite(x)) platform::raise_invalid_op();
  // The decimal digits, correctly rounded from the working type: d.dddddddddddddde±x.
  char scientific[64];
  if constexpr (astro::extended_build)
    std::snprintf(scientific, sizeof scientific, "%.*Le", significant_digits - 1,
                  static_cast<long double>(x));
  else
    std::snprintf(scientific, sizeof scientific, "%.*e", significant_digits - 1,
                  static_cast<double>(x));
  const std::string text = scientific;
  const bool negative = text[0] == '-';
  const std::size_t first = negative ? 1 : 0;
  const std::size_t e_at = text.find('e');
  std::string digits = text.substr(first, 1) + text.substr(first + 2, e_at - first - 2);  // 15
  const int exponent =
      digits.find_first_not_of('0') == std::string::npos ? 0 : std::atoi(text.c_str() + e_at + 1);

  std::string result = negative ? "-" : "";
  // For 384400.5, digits 384400500000000 and exponent 5 give 384400.500000000, trimmed to
  // 384400.5; for 0.000123, exponent -4 gives 0. and three zeros before the digits.
  if (exponent >= -5 && exponent <= 14) {
    if (exponent >= 0) {
      result += digits.substr(0, static_cast<std::size_t>(exponent) + 1);
      result += '.';
      result += digits.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
      result += "0.";
      result += std::string(static_cast<std::size_t>(-exponent - 1), '0');
      result += digits;
    }
    trim_fraction(result);
    // Negative zero prints as -0.000…, which is trimmed to -0 and then shown as 0.
    if (result == "-0") result = "0";
  } else {
    // For 1e20 the mantissa 1.00000000000000 is trimmed to 1, giving the text 1E20.
    std::string mantissa = digits.substr(0, 1) + "." + digits.substr(1);
    trim_fraction(mantissa);
    result += mantissa + "E" + (exponent < 0 ? "-" : "") + std::to_string(std::abs(exponent));
  }
  return result;
}

std::string integer_text(std::int64_t i) { return std::to_string(i); }

}  // namespace bulletin
