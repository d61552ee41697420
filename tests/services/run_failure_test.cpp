#include "services/run_failure.h"

#include <gtest/gtest.h>

#include <new>
#include <source_location>
#include <vector>

#include "services/call_site.h"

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

TEST(MessageStore, UnknownNumbersAreUnprintable) {
  for (int number : {0, 1, 60, 100, 254}) {
    EXPECT_EQ(messageText(number), "Unprintable error") << number;
  }
}

TEST(CallSite, FailureLeavingAServiceTakesTheCallersSite) {
  const auto site = std::source_location::current();
  try {
    callFrom(site, [] { raiseFailure(Failure::InputPastEndOfFile); });
    FAIL() << "raiseFailure returned";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::Numbered);
    EXPECT_EQ(failure.number(), 62);
    EXPECT_TRUE(failure.hasSite());
    EXPECT_EQ(failure.location().offset, callSiteOffset(site));
  }
}

TEST(CallSite, FailureKeepsTheFirstSiteItLeavesThrough) {
  const auto inner = std::source_location::current();
  const auto outer = std::source_location::current();
  try {
    callFrom(outer, [&] { callFrom(inner, [] { raiseBreak(); }); });
    FAIL() << "raiseBreak returned";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::Break);
    EXPECT_EQ(failure.location().offset, callSiteOffset(inner));
  }
}

TEST(CallSite, RunningOutOfMemoryInAServiceIsALocatedFailure) {
  const auto site = std::source_location::current();
  try {
    callFrom(site, []() -> int { throw std::bad_alloc(); });
    FAIL() << "callFrom returned";
  } catch (const RunFailure& failure) {
    EXPECT_TRUE(failure.is(Failure::OutOfMemory));
    EXPECT_EQ(failure.location().offset, callSiteOffset(site));
  }
}

TEST(CallSite, ACallThatDoesNotFailGivesItsResult) {
  EXPECT_EQ(callFrom(std::source_location::current(), [] { return 42; }), 42);
}

TEST(CallSite, DistinctPlacesHaveDistinctOffsets) {
  const auto a = std::source_location::current();
  const auto b = std::source_location::current();
  const auto c = std::source_location::current(); const auto d = std::source_location::current();
  EXPECT_NE(callSiteOffset(a), callSiteOffset(b));
  EXPECT_NE(callSiteOffset(c), callSiteOffset(d));
}

TEST(CallSite, APlaceHasOneOffsetHoweverOftenItIsReached) {
  std::vector<std::uint16_t> offsets;
  for (int pass = 0; pass < 3; ++pass) offsets.push_back(callSiteOffset(std::source_location::current()));
  EXPECT_EQ(offsets, std::vector<std::uint16_t>(3, offsets.front()));
}

}  // namespace
}  // namespace quilmar
