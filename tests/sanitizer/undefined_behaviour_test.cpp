// Built into the unit suites only where they are compiled with -fsanitize=undefined: the
// sanitizer must end the process at the first undefined behaviour that it detects, so
// that no test can pass over one. A build without the sanitizer, or one that recovers
// from its findings, lets the overflow below run on and fails this test.

#include <gtest/gtest.h>

#include <limits>

namespace {

// The largest int plus one, from operands that the compiler cannot see, so that the
// addition is made at run time, where the sanitizer checks it.
int overflowing_sum() {
  volatile int largest = std::numeric_limits<int>::max();
  volatile int one = 1;
  return largest + one;
}

TEST(UndefinedBehaviourSanitizer, SignedOverflowEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        volatile int sum = overflowing_sum();
        (void)sum;
      },
      "runtime error: signed integer overflow");
}

}  // namespace
