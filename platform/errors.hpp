#pragma once

#include <stdexcept>
#include <string>

// The failure classes of the run-time. Every failure is an exception with a fixed
// English message; the class name is what the run's report prints before it.

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* class_name() const noexcept { return "Exception"; }
};

#define LUMORA_EXCEPTION_CLASS(name, base)                             \
  class name : public base {                                           \
   public:                                                             \
    using base::base;                                                  \
    const char* class_name() const noexcept override { return #name; } \
  }

// An impossible date or a text that is no number.
LUMORA_EXCEPTION_CLASS(EConvertError, Exception);

// Integer division by zero.
LUMORA_EXCEPTION_CLASS(EDivByZero, Exception);

// Floating-point failures: they end the computation instead of passing a NaN or an
// infinity on.
LUMORA_EXCEPTION_CLASS(EMathError, Exception);
LUMORA_EXCEPTION_CLASS(EInvalidOp, EMathError);
LUMORA_EXCEPTION_CLASS(EZeroDivide, EMathError);
LUMORA_EXCEPTION_CLASS(EOverflow, EMathError);

// File and stream failures: a file that cannot be opened for reading
// ("Unable to open file "<name>""), a file that cannot be created or replaced
// ("Unable to create file "<name>"") and a write that stores less than it was given
// ("Stream write error").
LUMORA_EXCEPTION_CLASS(EStreamError, Exception);
LUMORA_EXCEPTION_CLASS(EFileStreamError, EStreamError);
LUMORA_EXCEPTION_CLASS(EFOpenError, EFileStreamError);
LUMORA_EXCEPTION_CLASS(EFCreateError, EFileStreamError);
LUMORA_EXCEPTION_CLASS(EWriteError, EStreamError);

namespace platform {

// The messages of the arithmetic failures.
inline constexpr const char* invalid_op_message = "Invalid floating point operation";
inline constexpr const char* zero_divide_message = "Floating point division by zero";
inline constexpr const char* overflow_message = "Floating point overflow";
inline constexpr const char* div_by_zero_message = "Division by zero";

[[noreturn]] inline void raise_invalid_op() { throw EInvalidOp(invalid_op_message); }
[[noreturn]] inline void raise_zero_divide() { throw EZeroDivide(zero_divide_message); }
[[noreturn]] inline void raise_overflow() { throw EOverflow(overflow_message); }

}  // namespace platform
