#pragma once

// A sweep of a function over hostile arguments. A function is described once: its
// name, each argument with a valid value, and a call that hands its results back.
// The sweep calls it with the valid values, then once for each hostile value of each
// argument in turn while the others keep their valid values, and for cheap functions
// also with every pair of hostile values in every two arguments other than moments:
//   reals and moments (TDateTime): NaN, +inf, -inf, +-1e300, the largest finite
//     values (+-max), the smallest subnormal ones (+-denorm_min), 0 and -0, each of
//     its own type (a moment is a double in both builds);
//   signed 32-bit integers: the lowest and the highest, -1, 0 and 1;
//   16-bit unsigned integers: 0, 65535, and 255, 256, 257 around the low byte;
//   enumerations: the first and the last valid ordinal, the one past the last, the
//     highest value of the underlying type and, when it is signed, -1 and the lowest.
// Every call runs in a forked child under a watchdog (an alarm per call), so that a
// call that never ends names its case, and the sweep goes on with the next one.
//
// What each call must do:
//   - end, by returning or by raising one of the library's failures (a class rooted
//     in Exception), never by a signal or another exception;
//   - when it returns, leave the floating-point exception flags FE_INVALID,
//     FE_DIVBYZERO and FE_OVERFLOW clear, whatever its arguments: a raised flag is an
//     invalid operation (an ordering comparison with a NaN, the difference of two
//     infinities, the cosine of one), a division by zero or an overflow that passed on
//     silently instead of ending the computation. Quiet NaNs that arithmetic only
//     carries through raise none, and may come out as they went in;
//   - when it returns and every argument is finite, give finite reals only, integers
//     and enumeration values inside their ranges, and the properties its call checks;
//   - when a moment is not finite, raise EInvalidOp "Invalid floating point
//     operation", unless the function is marked as exempt.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfenv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "astro/real.hpp"
#include "platform/calendar.hpp"
#include "platform/errors.hpp"

// Seconds a single call may take before the watchdog ends it. Natively a few seconds
// hold the slowest call many times over; under the emulators of the cross builds the
// x87 arithmetic of the extended build runs some forty times slower than natively.
#ifndef LUMORA_TEST_TIME_SCALE
#define LUMORA_TEST_TIME_SCALE 1
#endif

namespace sweep {

using astro::real;

inline constexpr unsigned call_limit_seconds = 5 * LUMORA_TEST_TIME_SCALE;

enum class TKind : std::uint8_t { real, moment, int32, uint16, boolean, ordinal };

// One argument: its kind and its current value (in the field of its kind).
struct TArgument {
  std::string name;
  TKind kind;
  real r = 0;                            // real
  double t = 0;                          // moment
  std::int64_t i = 0;                    // integers, Booleans and enumeration ordinals
  std::string label{};                   // the value as a case's name shows it, when not the number
  std::int64_t ordinal_count = 0;        // enumerations: valid ordinals 0..count-1
  std::int64_t lowest = 0, highest = 0;  // enumerations: the underlying type's range
};

inline TArgument real_argument(std::string name, real value) {
  return {std::move(name), TKind::real, value};
}
inline TArgument moment_argument(std::string name, TDateTime value) {
  return {std::move(name), TKind::moment, 0, value};
}
inline TArgument int32_argument(std::string name, std::int32_t value) {
  return {std::move(name), TKind::int32, 0, 0, value};
}
inline TArgument uint16_argument(std::string name, std::uint16_t value) {
  return {std::move(name), TKind::uint16, 0, 0, value};
}
inline TArgument bool_argument(std::string name, bool value) {
  return {std::move(name), TKind::boolean, 0, 0, value ? 1 : 0};
}
template <class E>
TArgument enum_argument(std::string name, E value, std::int64_t ordinal_count) {
  using U = std::underlying_type_t<E>;
  TArgument a{std::move(name), TKind::ordinal, 0, 0, static_cast<std::int64_t>(value)};
  a.ordinal_count = ordinal_count;
  a.lowest = std::numeric_limits<U>::min();
  a.highest = std::numeric_limits<U>::max();
  return a;
}

// The arguments of one call, read by position.
class TArgs {
 public:
  explicit TArgs(std::vector<TArgument> arguments) : arguments_(std::move(arguments)) {}
  real r(std::size_t k) const { return arguments_.at(k).r; }
  TDateTime t(std::size_t k) const { return arguments_.at(k).t; }
  std::int32_t i32(std::size_t k) const { return static_cast<std::int32_t>(arguments_.at(k).i); }
  std::uint16_t u16(std::size_t k) const { return static_cast<std::uint16_t>(arguments_.at(k).i); }
  bool b(std::size_t k) const { return arguments_.at(k).i != 0; }
  template <class E>
  E e(std::size_t k) const {
    return static_cast<E>(static_cast<std::underlying_type_t<E>>(arguments_.at(k).i));
  }

 private:
  std::vector<TArgument> arguments_;
};

// The results of one call: every real result, integer results with their range and
// enumeration results with the count of their valid ordinals. Collects what is wrong
// with them.
class TResults {
 public:
  template <std::floating_point F>
  void real(const char* what, F x) {
    if (!std::isfinite(x)) faults_ += std::string(" ") + what + " is not finite;";
  }
  void integer(const char* what, std::int64_t n, std::int64_t lowest, std::int64_t highest) {
    if (n < lowest || n > highest)
      faults_ += std::string(" ") + what + " = " + std::to_string(n) + " lies outside " +
                 std::to_string(lowest) + ".." + std::to_string(highest) + ";";
  }
  template <class E>
  void ordinal(const char* what, E value, std::int64_t ordinal_count) {
    integer(what, static_cast<std::int64_t>(value), 0, ordinal_count - 1);
  }
  // A property of the results that does not hold.
  void require(bool holds, const char* what) {
    if (!holds) faults_ += std::string(" ") + what + ";";
  }
  const std::string& faults() const { return faults_; }

 private:
  std::string faults_;
};

// A public function under the sweep.
struct TFunction {
  std::string name;
  std::vector<TArgument> arguments;
  std::function<void(const TArgs&, TResults&)> call;
  // A non-finite moment need not raise EInvalidOp (the platform's date routines,
  // which have failures of their own).
  bool moment_rule_exempt = false;
  // Cheap functions are also swept with hostile values in two arguments at once.
  bool pairs = false;
  // The watchdog's limit for one call.
  unsigned limit_seconds = call_limit_seconds;
};

namespace detail {

template <class F>
std::string float_text(F x) {
  std::ostringstream out;
  out << std::setprecision(std::numeric_limits<F>::max_digits10) << x;
  return out.str();
}

template <class F>
std::vector<std::pair<std::string, F>> hostile_floats() {
  using L = std::numeric_limits<F>;
  return {{"nan", L::quiet_NaN()},
          {"inf", L::infinity()},
          {"-inf", -L::infinity()},
          {"1e300", static_cast<F>(1e300)},
          {"-1e300", static_cast<F>(-1e300)},
          {"max", L::max()},
          {"-max", L::lowest()},
          {"denorm_min", L::denorm_min()},
          {"-denorm_min", -L::denorm_min()},
          {"0", static_cast<F>(0)},
          {"-0", static_cast<F>(-0.0)}};
}

inline std::vector<std::int64_t> hostile_integers(const TArgument& a) {
  switch (a.kind) {
    case TKind::int32:
      return {std::numeric_limits<std::int32_t>::min(), -1, 0, 1,
              std::numeric_limits<std::int32_t>::max()};
    case TKind::uint16:
      return {0, 255, 256, 257, std::numeric_limits<std::uint16_t>::max()};
    case TKind::boolean:
      return {0, 1};
    case TKind::ordinal: {
      std::vector<std::int64_t> values{0, a.ordinal_count - 1, a.ordinal_count, a.highest};
      if (a.lowest < 0) values.insert(values.begin(), {a.lowest, -1});
      return values;
    }
    default:
      return {};
  }
}

inline std::string value_text(const TArgument& a) {
  if (!a.label.empty()) return a.label;
  switch (a.kind) {
    case TKind::real:
      return float_text(a.r);
    case TKind::moment:
      return float_text(a.t);
    case TKind::boolean:
      return a.i != 0 ? "true" : "false";
    default:
      return std::to_string(a.i);
  }
}

inline bool is_finite(const TArgument& a) {
  if (a.kind == TKind::real) return std::isfinite(a.r);
  if (a.kind == TKind::moment) return std::isfinite(a.t);
  return true;
}

struct TCase {
  std::string text;
  TArgs args;
  bool all_finite;
  bool moment_not_finite;
};

inline TCase make_case(const TFunction& f, std::vector<TArgument> arguments) {
  std::string text = f.name + "(";
  bool all_finite = true, moment_not_finite = false;
  for (std::size_t k = 0; k < arguments.size(); ++k) {
    const TArgument& a = arguments[k];
    text += (k == 0 ? "" : ", ") + a.name + "=" + value_text(a);
    all_finite = all_finite && is_finite(a);
    moment_not_finite = moment_not_finite || (a.kind == TKind::moment && !is_finite(a));
  }
  text += ")";
  return {text, TArgs(std::move(arguments)), all_finite, moment_not_finite};
}

// The argument with each of the hostile values of its kind.
inline std::vector<TArgument> hostile_versions(const TArgument& nominal) {
  std::vector<TArgument> versions;
  if (nominal.kind == TKind::real) {
    for (const auto& [label, x] : hostile_floats<real>()) {
      versions.push_back(nominal);
      versions.back().r = x;
      versions.back().label = label;
    }
  } else if (nominal.kind == TKind::moment) {
    for (const auto& [label, x] : hostile_floats<double>()) {
      versions.push_back(nominal);
      versions.back().t = x;
      versions.back().label = label;
    }
  } else {
    for (std::int64_t n : hostile_integers(nominal)) {
      versions.push_back(nominal);
      versions.back().i = n;
    }
  }
  return versions;
}

// The valid call first, then each hostile value of each argument in turn; for a
// function swept in pairs, then every pair of hostile values of every two arguments
// other than moments (a moment that is not finite fails at once whatever the others).
inline std::vector<TCase> cases_of(const TFunction& f) {
  const std::size_t count = f.arguments.size();
  std::vector<std::vector<TArgument>> versions;
  for (const TArgument& a : f.arguments) versions.push_back(hostile_versions(a));
  std::vector<TCase> cases{make_case(f, f.arguments)};
  for (std::size_t k = 0; k < count; ++k) {
    for (const TArgument& version : versions[k]) {
      std::vector<TArgument> arguments = f.arguments;
      arguments[k] = version;
      cases.push_back(make_case(f, std::move(arguments)));
    }
  }
  if (!f.pairs) return cases;
  for (std::size_t j = 0; j < count; ++j) {
    for (std::size_t k = j + 1; k < count; ++k) {
      if (f.arguments[j].kind == TKind::moment || f.arguments[k].kind == TKind::moment) continue;
      for (const TArgument& first : versions[j]) {
        for (const TArgument& second : versions[k]) {
          std::vector<TArgument> arguments = f.arguments;
          arguments[j] = first;
          arguments[k] = second;
          cases.push_back(make_case(f, std::move(arguments)));
        }
      }
    }
  }
  return cases;
}

inline std::string flag_text(int flags) {
  std::string text;
  if (flags & FE_INVALID) text += " FE_INVALID";
  if (flags & FE_DIVBYZERO) text += " FE_DIVBYZERO";
  if (flags & FE_OVERFLOW) text += " FE_OVERFLOW";
  return text;
}

// The verdict on one call: empty when it behaved, else what went wrong.
inline std::string run_case(const TFunction& f, const TCase& c) {
  constexpr int watched_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  TResults results;
  std::feclearexcept(FE_ALL_EXCEPT);
  try {
    f.call(c.args, results);
  } catch (const Exception& failure) {
    const bool invalid_op = dynamic_cast<const EInvalidOp*>(&failure) != nullptr &&
                            std::strcmp(failure.what(), platform::invalid_op_message) == 0;
    if (c.moment_not_finite && !f.moment_rule_exempt && !invalid_op)
      return std::string("a moment that is not finite raised ") + failure.class_name() + " \"" +
             failure.what() + "\", not EInvalidOp";
    return {};
  } catch (const std::exception& other) {
    return std::string("raised a failure outside the library's classes: ") + other.what();
  } catch (...) {
    return "raised something that is no failure class";
  }
  const int flags = std::fetestexcept(watched_flags);
  std::string verdict;
  if (c.moment_not_finite && !f.moment_rule_exempt)
    verdict += " returned for a moment that is not finite;";
  if (flags != 0) verdict += " returned with" + flag_text(flags) + " raised;";
  if (c.all_finite) verdict += results.faults();
  return verdict;
}

inline void write_line(int fd, const std::string& line) {
  std::string text = line;
  for (char& ch : text)
    if (ch == '\n') ch = ' ';
  text += '\n';
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t count = ::write(fd, data, left);
    if (count <= 0) ::_exit(3);
    data += count;
    left -= static_cast<std::size_t>(count);
  }
}

// In the child: runs the cases from `first` on, reporting "S <i>" before case i and
// "E <i> <verdict>" after it. The alarm ends a case that does not end in time.
[[noreturn]] inline void child(const TFunction& f, const std::vector<TCase>& cases,
                               std::size_t first, int fd) {
  ::signal(SIGALRM, SIG_DFL);
  for (std::size_t i = first; i < cases.size(); ++i) {
    write_line(fd, "S " + std::to_string(i));
    ::alarm(f.limit_seconds);
    const std::string verdict = run_case(f, cases[i]);
    ::alarm(0);
    write_line(fd, "E " + std::to_string(i) + " " + verdict);
  }
  ::_exit(0);
}

}  // namespace detail

// Runs the sweep of f and adds one test failure for each case that misbehaved.
inline void run(const TFunction& f) {
  const std::vector<detail::TCase> cases = detail::cases_of(f);
  std::size_t first = 0;
  while (first < cases.size()) {
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(channel[0]);
      detail::child(f, cases, first, channel[1]);
    }
    ::close(channel[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
      output.append(buffer, static_cast<std::size_t>(count));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    // The verdicts, and the case that was running when the child ended.
    std::istringstream lines(output);
    std::string line;
    std::size_t running = cases.size();
    while (std::getline(lines, line)) {
      const std::size_t i = std::stoul(line.substr(2));
      if (line[0] == 'S') {
        running = i;
        continue;
      }
      running = cases.size();
      const std::size_t verdict_at = line.find_first_not_of(' ', line.find(' ', 2));
      if (verdict_at != std::string::npos)
        ADD_FAILURE() << cases[i].text << ": " << line.substr(verdict_at);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
    if (running == cases.size()) {
      ADD_FAILURE() << f.name << ": the sweep's child ended between cases, status " << status;
      break;
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
      ADD_FAILURE() << cases[running].text << ": did not end within " << f.limit_seconds << " s";
    else if (WIFSIGNALED(status))
      ADD_FAILURE() << cases[running].text << ": ended the process with signal " << WTERMSIG(status)
                    << " (" << ::strsignal(WTERMSIG(status)) << ")";
    else
      ADD_FAILURE() << cases[running].text << ": ended the process with status " << status;
    first = running + 1;
  }
}

}  // namespace sweep
