#include "services/run_failure.h"

#include <gtest/gtest.h>

#include <source_location>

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

TEST(CallSite, FailureCarriesTheLastEnteredSite) {
  const auto site = std::source_location::current();
  enterCallSite(site);
  try {
    raiseFailure(62);
    FAIL() << "raiseFailure returned";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.kind(), FailureKind::Numbered);
    EXPECT_EQ(failure.number(), 62);
    EXPECT_EQ(failure.location().offset, callSiteOffset(site));
    EXPECT_EQ(failure.location(), currentCallSite());
  }
}

TEST(CallSite, DistinctPlacesHaveDistinctOffsets) {
  const auto a = std::source_location::current();
  const auto b = std::source_location::current();
  const auto c = std::source_location::current(); const auto d = std::source_location::current();
  EXPECT_NE(callSiteOffset(a), callSiteOffset(b));
  EXPECT_NE(callSiteOffset(c), callSiteOffset(d));
  EXPECT_EQ(callSiteOffset(a), callSiteOffset(a));
}

}  // namespace
}  // namespace quilmar
