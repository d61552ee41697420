// The places of the conversion: each has a name and an offset of its own, and a failure is
// reported at the place it left through.
#include "conversion/places.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/entity_readings.h"
#include "support/in_process_run.h"
#include "support/report_line.h"

namespace quilmar {
namespace {

std::string hex4(std::uint16_t offset) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", offset);
  return text;
}

// The line a short text stands for: its bytes, the first in the lowest byte, its length on top.
std::string textOf(ShortText text) {
  const std::uint64_t key = text.key();
  std::string line;
  for (std::uint64_t i = 0; i < key >> 56; ++i) line += static_cast<char>(key >> (8 * i));
  return line;
}

// The offset of the report when the drawing's entities are `lines` and nothing more.
std::string offsetWhenCutAfter(const std::vector<std::string>& lines) {
  std::vector<std::string> all{"  0", "SECTION", "  2", "ENTITIES"};
  all.insert(all.end(), lines.begin(), lines.end());
  std::string drawing;
  for (const std::string& line : all) drawing += line + "\r\n";
  InProcessRun run(InProcessRun::redirected("PLAN\r"));
  run.files().addFile("/WORK/PLAN.DXF", drawing);
  run.run();
  const auto report = lastReportLine(run.output());
  return report ? report->offset : "no report";
}

TEST(Places, NamesAndOffsetsAreUniqueAndNoneIsZero) {
  std::set<std::string_view> names;
  std::set<std::uint16_t> offsets;
  for (const Place& place : allPlaces()) {
    EXPECT_TRUE(names.insert(place.name).second) << "name twice: " << place.name;
    EXPECT_TRUE(offsets.insert(place.offset).second) << "offset twice: " << place.name;
    EXPECT_NE(place.offset, kNoPlaceOffset) << place.name;
  }
}

TEST(Places, APlaceSinceTheReleaseTakesTheOffsetOfItsName) {
  // Pinned: a changed derivation would move the offsets of every place added after 1.0.
  EXPECT_EQ(hex4(derivedOffset("LINE z1")), "D5B1");
  EXPECT_NE(derivedOffset("LINE z1"), derivedOffset("LINE z2"));
}

TEST(Places, EachReadOfAnEntityReportsItsOwnPlace) {
  for (EntityKind kind : {EntityKind::Line, EntityKind::Circle, EntityKind::Arc, EntityKind::Text,
                          EntityKind::Solid, EntityKind::Point}) {
    const KindReading& reading = readingOf(kind);
    const std::string name(reading.codeRead.name.substr(0, reading.codeRead.name.find(' ')));
    EXPECT_EQ(offsetWhenCutAfter({"  0", name}), hex4(reading.codeRead.offset)) << name;
    for (const ValueRow& row : reading.rows) {
      EXPECT_EQ(offsetWhenCutAfter({"  0", name, textOf(row.code)}), hex4(row.read.offset))
          << row.read.name;
    }
  }
}

TEST(Places, AFailureReportsTheSamePlaceHoweverLateInTheDrawing) {
  const std::string first = offsetWhenCutAfter({"  0", "LINE", " 10", "1", " 20"});
  const std::string later = offsetWhenCutAfter({"  0", "LINE", " 10", "1", " 20", "2", " 11", "3",
                                                " 21", "4", "  0", "CIRCLE", " 10", "1", " 20", "2",
                                                " 40", "3", "  0", "LINE", " 10", "1", " 20"});
  EXPECT_EQ(first, hex4(place("LINE y1").offset));
  EXPECT_EQ(later, first);
}

}  // namespace
}  // namespace quilmar
