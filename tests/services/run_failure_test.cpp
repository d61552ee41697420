/*
 * Checks the message text for failure numbers and how a failure gets the place it is reported at.
 * callFrom runs a body under a Place; a RunFailure that leaves the body takes that place's offset
 * unless it already has one. The tests throw through one, two or no such calls and then read the
 * caught failure.
 */
#include "dos_rules/run_failure.h"

#include <gtest/gtest.h>

#include <new>

#include "services/call_site.h"
#include "services/place.h"

namespace quilmar {
namespace {

TEST(MessageStore, KnownNumbersHaveTheirText) {
  const std::pair<int, const char*> cases[] = {
      {5, "Illegal function call"}, {6, "Overflow"},       {13, "Type mismatch"},
      {53, "File not found"},       {62, "Input past end of file"},
      {64, "Bad file name"},        {75, "Path/File access error"},
      {76, "Path not found"},       {255, "Unprintable error"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(messageText(number), text) << number;
}

// Numbers without a message of their own share the text of 255, so a lookup gives printable text
// for these too, 0 included.
TEST(MessageStore, UnknownNumbersAreUnprintable) {
  for (int number : {0, 1, 60, 100, 254}) {
    EXPECT_EQ(messageText(number), "Unprintable error") << number;
  }
}

constexpr Place kInner{"inner place", 0x1234};
constexpr Place kOuter{"outer place", 0xBEEF};

TEST(CallSite, FailureLeavingAServiceTakesTheCallersPlace) {
  try {
    callFrom(kInner, [] { raiseFailure(Failure::InputPastEndOfFile); });
    // Reached only if no exception was thrown; without it a body that returned would let the test
    // pass unchecked.
    FAIL() << "raiseFailure returned";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::Numbered);
    EXPECT_EQ(failure.number(), 62);
    EXPECT_TRUE(failure.hasSite());
    EXPECT_EQ(failure.location().offset, kInner.offset);
  }
}

TEST(CallSite, FailureKeepsTheFirstPlaceItLeavesThrough) {
  try {
    // The break passes the inner call first and is given 0x1234. The outer call must not overwrite
    // that with 0xBEEF, or reports would name the outermost caller instead of the nearest.
    callFrom(kOuter, [&] { callFrom(kInner, [] { raiseBreak(); }); });
    FAIL() << "raiseBreak returned";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::Break);
    EXPECT_EQ(failure.location().offset, kInner.offset);
  }
}

TEST(CallSite, RunningOutOfMemoryInAServiceIsALocatedFailure) {
  try {
    // A standard exception is turned into the OutOfMemory failure and located like any other. The
    // lambda needs its declared int result because it has no return statement to deduce one from.
    callFrom(kInner, []() -> int { throw std::bad_alloc(); });
    FAIL() << "callFrom returned";
  } catch (const RunFailure& failure) {
    EXPECT_TRUE(failure.is(Failure::OutOfMemory));
    EXPECT_EQ(failure.location().offset, kInner.offset);
  }
}

TEST(CallSite, ACallThatDoesNotFailGivesItsResult) {
  EXPECT_EQ(callFrom(kInner, [] { return 42; }), 42);
}

// Raised without callFrom, the failure has no site, yet its location can still be read and holds
// the offset set aside for that case.
TEST(CallSite, AFailureOutsideEveryPlaceHasOffsetZero) {
  try {
    raiseFailure(Failure::Overflow);
  } catch (const RunFailure& failure) {
    EXPECT_FALSE(failure.hasSite());
    EXPECT_EQ(failure.location().offset, kNoPlaceOffset);
  }
}

}  // namespace
}  // namespace quilmar
