// The ENTITIES section exploded on threads in chunks: every write, the head and the report as
// one thread makes them, also where the bound on the shapes, a failure or a count that stops
// growing depends on what came before.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "prep/drawing_text.h"
#include "prep/preparation.h"

namespace quilmar::prep {
namespace {

using testing::drawingWith;
using testing::dxfText;
using testing::Pairs;

struct RecordingSink final : ByteSink {
  std::vector<std::string> writes;
  void write(std::string_view bytes) override { writes.emplace_back(bytes); }
};

struct Outcome {
  std::vector<std::string> writes;
  std::string head;
  std::string report;
  std::string error;
};

Outcome outcomeOf(const std::string& bytes, const PrepOptions& options) {
  RecordingSink sink;
  Outcome outcome;
  try {
    const Prepared prepared = prepare(bytes, options, sink);
    outcome.head = prepared.head;
    outcome.report = reportText(prepared) + " statements " + std::to_string(prepared.statements) +
                     ", arguments " + std::to_string(prepared.compilerArguments);
  } catch (const std::exception& e) {
    outcome.error = e.what();
  }
  outcome.writes = std::move(sink.writes);
  return outcome;
}

// Every entity a chunk of its own, on three threads.
PrepOptions inChunks(PrepOptions options) {
  options.jobs = 3;
  options.chunkBytes = 1;
  return options;
}

PrepOptions onOneThread(PrepOptions options) {
  options.jobs = 1;
  return options;
}

void expectSameAsOneThread(const std::string& bytes, const PrepOptions& options = {}) {
  const Outcome one = outcomeOf(bytes, onOneThread(options));
  const Outcome chunked = outcomeOf(bytes, inChunks(options));
  EXPECT_EQ(chunked.error, one.error);
  EXPECT_EQ(chunked.report, one.report);
  EXPECT_EQ(chunked.head, one.head);
  ASSERT_EQ(chunked.writes.size(), one.writes.size());
  for (std::size_t i = 0; i < one.writes.size(); ++i) EXPECT_EQ(chunked.writes[i], one.writes[i]) << "write " << i;
}

// Plain, with --no-explode and with --fit.
void expectSameInEveryMode(const std::string& bytes) {
  expectSameAsOneThread(bytes);
  PrepOptions plain;
  plain.explode = false;
  expectSameAsOneThread(bytes, plain);
  PrepOptions fitted;
  fitted.fit = true;
  expectSameAsOneThread(bytes, fitted);
}

// The same pairs in the binary layout of R13 and later (two-byte codes).
std::string binaryOf(const Pairs& pairs) {
  std::string bytes("AutoCAD Binary DXF\r\n\x1a\0", 22);
  auto little = [&bytes](std::uint64_t value, int width) {
    for (int k = 0; k < width; ++k) bytes += static_cast<char>((value >> (8 * k)) & 0xff);
  };
  for (const auto& [code, value] : pairs) {
    little(static_cast<std::uint16_t>(code), 2);
    if ((code >= 10 && code < 60) || (code >= 210 && code < 240)) {
      little(std::bit_cast<std::uint64_t>(std::stod(value)), 8);
    } else if (code >= 60 && code < 80) {
      little(static_cast<std::uint16_t>(std::stoi(value)), 2);
    } else if (code >= 90 && code < 100) {
      little(static_cast<std::uint32_t>(std::stol(value)), 4);
    } else {
      bytes += value;
      bytes += '\0';
    }
  }
  return bytes;
}

const Pairs kBlocks{{0, "BLOCK"}, {2, "SQUARE"}, {10, "0"}, {20, "0"},
                    {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                    {0, "LINE"}, {10, "1"}, {20, "0"}, {11, "1"}, {21, "1"},
                    {0, "ATTDEF"}, {10, "0"}, {20, "1"}, {40, "0.2"}, {1, "tag"}, {2, "TAG"},
                    {0, "ENDBLK"},
                    {0, "BLOCK"}, {2, "HIDDEN"}, {10, "0"}, {20, "0"},
                    {0, "LINE"}, {8, "OFF"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                    {0, "ENDBLK"}};
const Pairs kTables{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                    {0, "LAYER"}, {2, "OFF"}, {62, "-7"}, {70, "0"}, {0, "ENDTAB"}, {0, "ENDSEC"}};

// Entities of every grouping: a POLYLINE with its VERTEXes and SEQEND, an INSERT with ATTRIBs,
// a stray VERTEX and SEQEND, ones skipped, and curves.
Pairs mixedEntities(int copies, double shift) {
  Pairs pairs;
  for (int k = 0; k < copies; ++k) {
    const std::string x = std::to_string(k * 3 + shift);
    pairs.insert(pairs.end(), {{0, "LINE"}, {8, "0"}, {10, x}, {20, "0"}, {11, "5"}, {21, "7.25"}});
    pairs.insert(pairs.end(), {{0, "POLYLINE"}, {66, "1"}, {70, "1"},
                               {0, "VERTEX"}, {10, x}, {20, "1"}, {42, "0.5"},
                               {0, "VERTEX"}, {10, "2"}, {20, "3"},
                               {0, "VERTEX"}, {10, "4"}, {20, x},
                               {0, "SEQEND"}});
    pairs.insert(pairs.end(), {{0, "INSERT"}, {66, "1"}, {2, "SQUARE"}, {10, x}, {20, "2"},
                               {41, "2"}, {42, "2"}, {50, "30"},
                               {0, "ATTRIB"}, {10, x}, {20, "3"}, {40, "0.5"}, {1, "one"}, {2, "TAG"},
                               {0, "ATTRIB"}, {10, x}, {20, "4"}, {40, "0.5"}, {1, "two"}, {2, "TAG"},
                               {0, "SEQEND"}});
    pairs.insert(pairs.end(), {{0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "SEQEND"}});
    pairs.insert(pairs.end(), {{0, "INSERT"}, {2, "HIDDEN"}, {10, x}, {20, "0"}});
    pairs.insert(pairs.end(), {{0, "CIRCLE"}, {8, "OFF"}, {10, x}, {20, "0"}, {40, "1"}});
    pairs.insert(pairs.end(), {{0, "ARC"}, {10, x}, {20, "-1"}, {40, "2"}, {50, "10"}, {51, "200"}});
    pairs.insert(pairs.end(), {{0, "ELLIPSE"}, {10, x}, {20, "5"}, {11, "3"}, {21, "1"}, {40, "0.4"},
                               {41, "0"}, {42, "6.283185307179586"}});
    pairs.insert(pairs.end(), {{0, "SOLID"}, {10, x}, {20, "0"}, {11, "0.001"}, {21, "0"},
                               {12, "0"}, {22, "0.001"}, {13, "0"}, {23, "0.001"}});
    pairs.insert(pairs.end(), {{0, "MTEXT"}, {10, x}, {20, "9"}, {40, "1"}, {1, "a\\Pb"}});
  }
  return pairs;
}

// Two ENTITIES sections, with the held sections between them.
Pairs mixedDrawing(int copies) {
  Pairs all{{0, "SECTION"}, {2, "ENTITIES"}};
  const Pairs first = mixedEntities(copies, 0);
  all.insert(all.end(), first.begin(), first.end());
  all.insert(all.end(), {{0, "ENDSEC"}});
  all.insert(all.end(), kTables.begin(), kTables.end());
  all.insert(all.end(), {{0, "SECTION"}, {2, "BLOCKS"}});
  all.insert(all.end(), kBlocks.begin(), kBlocks.end());
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  const Pairs second = mixedEntities(copies, 0.5);
  all.insert(all.end(), second.begin(), second.end());
  all.insert(all.end(), {{0, "ENDSEC"}, {0, "EOF"}});
  return all;
}

TEST(ChunkedExplosion, WritesAndReportsAsOneThread) {
  const Pairs drawing = mixedDrawing(12);
  for (const std::string& bytes : {dxfText(drawing), binaryOf(drawing)}) {
    SCOPED_TRACE(bytes.starts_with("AutoCAD") ? "binary" : "ASCII");
    expectSameInEveryMode(bytes);
    PrepOptions noFills;
    noFills.fills = false;
    noFills.text = TextMode::Strokes;
    expectSameAsOneThread(bytes, noFills);
  }
}

TEST(ChunkedExplosion, ChunksOfManyEntitiesAndMoreThreadsThanChunks) {
  const std::string bytes = dxfText(mixedDrawing(20));
  const Outcome one = outcomeOf(bytes, onOneThread({}));
  for (const std::size_t chunkBytes : {std::size_t{300}, std::size_t{4000}, std::size_t{20000}}) {
    for (const std::size_t jobs : {std::size_t{2}, std::size_t{9}}) {
      PrepOptions options;
      options.jobs = jobs;
      options.chunkBytes = chunkBytes;
      const Outcome chunked = outcomeOf(bytes, options);
      EXPECT_EQ(chunked.report, one.report) << chunkBytes << " bytes, " << jobs << " jobs";
      EXPECT_EQ(chunked.writes, one.writes) << chunkBytes << " bytes, " << jobs << " jobs";
    }
  }
}

// The default tolerance comes from every chunk's points: a curve flattened by the reach of a
// line far away in the first chunk or the last.
TEST(ChunkedExplosion, ToleranceFromEveryChunk) {
  const Pairs ellipse{{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "3"}, {21, "1"}, {40, "0.4"},
                      {41, "0"}, {42, "6.283185307179586"}};
  const Pairs far{{0, "LINE"}, {10, "900"}, {20, "-700"}, {11, "901"}, {21, "-700"}};
  for (const bool farFirst : {false, true}) {
    Pairs entities = farFirst ? far : ellipse;
    const Pairs& last = farFirst ? ellipse : far;
    entities.insert(entities.end(), last.begin(), last.end());
    expectSameAsOneThread(drawingWith(entities));
  }
}

// A number that is none, in the 30th of 40 entities: the writes before it, then its message.
TEST(ChunkedExplosion, FailureInALaterChunkComesAfterTheChunksBefore) {
  Pairs entities;
  for (int k = 0; k < 40; ++k)
    entities.insert(entities.end(), {{0, "LINE"}, {10, std::to_string(k)}, {20, "0"},
                                     {11, k == 29 ? "wide" : "1"}, {21, "1"}});
  for (int k = 0; k < 3000; ++k)  // enough text before it for whole blocks to be written
    entities.insert(entities.begin(), {{0, "CIRCLE"}, {10, std::to_string(k)}, {20, "1"}, {40, "2"}});
  const std::string bytes = drawingWith(entities);
  const Outcome chunked = outcomeOf(bytes, inChunks({}));
  EXPECT_NE(chunked.error.find("expected a number for group code 11"), std::string::npos) << chunked.error;
  EXPECT_FALSE(chunked.writes.empty());
  expectSameAsOneThread(bytes);
  PrepOptions fitted;
  fitted.fit = true;
  expectSameAsOneThread(bytes, fitted);
}

// The bound on the shapes counts what the chunks before made: a chunk that fits alone but not
// after them fails as with one thread, for a single shape and for a block array.
TEST(ChunkedExplosion, BoundOnTheShapesCountsTheChunksBefore) {
  Pairs lines;
  for (int k = 0; k < 20; ++k)
    lines.insert(lines.end(), {{0, "LINE"}, {10, std::to_string(k)}, {20, "0"}, {11, "1"}, {21, "1"}});
  Pairs array = lines;
  array.insert(array.end(), {{0, "INSERT"}, {2, "SQUARE"}, {10, "0"}, {20, "0"}, {70, "3"},
                             {71, "3"}, {44, "2"}, {45, "2"}});
  for (const std::size_t most : {std::size_t{15}, std::size_t{25}, std::size_t{37}, std::size_t{38}}) {
    SCOPED_TRACE(most);
    PrepOptions bounded;
    bounded.mostShapes = most;
    expectSameAsOneThread(drawingWith(lines, kBlocks), bounded);
    expectSameAsOneThread(drawingWith(array, kBlocks), bounded);
    bounded.fit = true;
    expectSameAsOneThread(drawingWith(lines, kBlocks), bounded);
    expectSameAsOneThread(drawingWith(array, kBlocks), bounded);
  }
}

// --fit explodes first at the default tolerance, finer than the fit's: a bound between the
// two counts of lines stops the run there, as with one thread, though every chunk alone is
// within it and the later passes make fewer.
TEST(ChunkedExplosion, FitStopsAtTheBoundInItsFirstPass) {
  Pairs ellipses;
  for (int k = 0; k < 6; ++k)
    ellipses.insert(ellipses.end(), {{0, "ELLIPSE"}, {10, std::to_string(k * 10)}, {20, "0"},
                                     {11, "4"}, {21, "1"}, {40, "0.3"}, {41, "0"},
                                     {42, "6.283185307179586"}});
  const std::string bytes = drawingWith(ellipses);
  for (std::size_t most = 20; most < 1200; most += 23) {
    SCOPED_TRACE(most);
    PrepOptions bounded;
    bounded.fit = true;
    bounded.mostShapes = most;
    expectSameAsOneThread(bytes, bounded);
  }
}

// Copy arrays of a block that draws nothing count their skips up to a bound where the count
// stops: two of them in two chunks reach it once, as with one thread.
TEST(ChunkedExplosion, SkipCountsStopAtTheirBoundAcrossChunks) {
  const Pairs huge{{0, "INSERT"}, {2, "HIDDEN"}, {10, "0"}, {20, "0"}, {70, "2000000000"},
                   {71, "2000000000"}};
  Pairs entities = huge;
  entities.insert(entities.end(), {{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}});
  entities.insert(entities.end(), huge.begin(), huge.end());
  const std::string bytes = drawingWith(entities, kBlocks, kTables);
  expectSameAsOneThread(bytes);
  EXPECT_NE(outcomeOf(bytes, inChunks({})).report.find("1000000000000000000"), std::string::npos);
}

// A chunk that writes more than a piece may hold is written as it is made.
TEST(ChunkedExplosion, ChunkTooLargeToHoldIsWrittenAsItIsMade) {
  Pairs entities{{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"}};
  entities.insert(entities.end(), {{0, "INSERT"}, {2, "SQUARE"}, {10, "0"}, {20, "0"}, {70, "400"},
                                   {71, "400"}, {44, "2"}, {45, "2"}});
  entities.insert(entities.end(), {{0, "CIRCLE"}, {10, "0"}, {20, "0"}, {40, "1"}});
  expectSameAsOneThread(drawingWith(entities, kBlocks));
}

// Every drawing of examples/ and of the corpus, plain, with --no-explode and with --fit.
TEST(ChunkedExplosion, EveryKnownDrawingAsOneThread) {
  std::size_t drawings = 0;
  for (const std::string folder : {QUILMAR_PREP_EXAMPLES, QUILMAR_PREP_CORPUS}) {
    if (folder.empty() || !std::filesystem::is_directory(folder)) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      const std::string name = file.path().filename().string();
      if (!file.is_regular_file() || (!name.ends_with(".dxf") && !name.ends_with(".DXF"))) continue;
      SCOPED_TRACE(file.path().string());
      std::ifstream in(file.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      expectSameInEveryMode(bytes);
      ++drawings;
    }
  }
  EXPECT_GT(drawings, 0U);
}

}  // namespace
}  // namespace quilmar::prep
