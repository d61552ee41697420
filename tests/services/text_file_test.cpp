/*
 * Drives TextFile through its channels against a file system held in memory, and checks both the
 * lines and bytes that come out and the calls that reach the system. The fixture joins the two: a
 * test puts files or devices into `files`, sets faults or read limits there, works through `text`,
 * and then looks at contents, call counts and open handles. Failures are compared by number
 * through failureOf, where 0 stands for a call that returned. Reading is also checked against
 * referenceLines, a slow byte-by-byte form of the line rules. Faults are set by the number of a
 * call, so their order relative to opens, reads and writes matters.
 */
#include "services/text_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dos_rules/run_failure.h"
#include "support/fake_file_system.h"
#include "support/failure_of.h"
#include "support/random.h"
#include "support/whole_line.h"

namespace quilmar {
namespace {

using platform::Fault;
using namespace std::string_literals;

// The number a call fails with, or 0 when it returns.
class TextFileTest : public ::testing::Test {
 protected:
  // Bare names such as PLAN.DXF resolve against this directory, which is why the tests look for
  // /WORK/PLAN.DXF. The call also creates the directory in `files`.
  TextFileTest() { files.setCurrentDirectory("/WORK"); }

  // Every line of the file until atEnd, checking that atEnd and readLine agree.
  std::vector<std::string> readAll(const std::string& name) {
    // Uses channel 1 and leaves it closed, while writeAll uses channel 2, so a test can call
    // either one repeatedly.
    text.open(name, 1, FileMode::Read);
    std::vector<std::string> lines;
    while (!text.atEnd(1)) lines.push_back(readWholeLine(text, 1));
    // atEnd has just returned true, so one more read must fail with 62 instead of giving an empty
    // line.
    EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 62);
    text.close(1);
    return lines;
  }

  // The lines go in without their line ends, since writeLine adds 13 10. Part of the text may
  // reach the file only at the close, so contents are compared after this returns.
  void writeAll(const std::string& name, const std::vector<std::string>& lines) {
    text.open(name, 2, FileMode::Write);
    for (const std::string& line : lines) text.writeLine(2, line);
    text.close(2);
  }

  // Must stay declared before `text`, which is built from it: members are constructed in order of
  // declaration and destroyed in reverse.
  FakeFileSystem files;
  TextFile text{files};
};

// The raw bytes of a file and the lines that reading it to the end must give.
struct LineCase {
  std::string bytes;
  std::vector<std::string> lines;
};

const std::vector<LineCase>& lineCases() {
  // Literals with a 0 inside need the s suffix, or the string would stop at the 0. The pieces
  // after \x1a are split off because a following A or B would be read as another hex digit. In the
  // first boundary case 511 letters make 13 byte 512 and 10 byte 513, so the pair is met in two
  // different blocks.
  static const std::vector<LineCase> cases = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\nB\r\n", {"A\nB"}},
      {"A\nB\nC\n", {"A\nB\nC\n"}},
      {"A\n\rB\r\n", {"A\n\rB"}},
      {"A\n\n\rB\r", {"A\n\n\rB"}},
      {"A\n\r\rB", {"A\n\r", "B"}},
      {"A\n\0\rB"s, {"A\n", "B"}},  // a dropped 0 still stands between 10 and 13
      {"A\r\r\nB\r\n", {"A", "", "B"}},
      {"A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"A\x1a\r\nB", {"A"}},
      {"\x1a"
       "A",
       {}},
      {"A\0B\r\n"s, {"AB"}},
      {"\0\0\r\n"s, {""}},
      {"  A B  \r\n\t\r\n", {"  A B  ", "\t"}},
      {"", {}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"\n", {"\n"}},
      {"A\r", {"A"}},
      {"\xff\x80\x7f\r\n", {"\xff\x80\x7f"}},
      {std::string(300, 'x') + "\r\n", {std::string(300, 'x')}},
      {std::string(600, 'y') + "\r\nZ", {std::string(600, 'y'), "Z"}},
      {std::string(16384, 'k') + "\r\n", {std::string(16384, 'k')}},
      // Line ends and the byte 26 at the block boundary.
      {std::string(511, 'a') + "\r\nB\r\n", {std::string(511, 'a'), "B"}},
      {std::string(510, 'a') + "\n\rB\r\n", {std::string(510, 'a') + "\n\rB"}},
      {std::string(512, 'a') + "\x1a"
                               "B",
       {std::string(512, 'a')}},
      {std::string(1023, 'a') + "\r" + "\n", {std::string(1023, 'a')}},
  };
  return cases;
}

TEST_F(TextFileTest, LineRules) {
  // Each case once in whole blocks, and once delivered a few bytes per read as a slow disk might.
  for (std::size_t limit : {0u, 1u, 7u}) {
    // A limit of 0 means no limit. With 1 or 7 a read returns fewer bytes than asked for, which
    // must not be taken for the end of the file.
    files.limitReads(limit);
    for (const LineCase& c : lineCases()) {
      files.addFile("/WORK/PLAN.DXF", c.bytes);
      EXPECT_EQ(readAll("PLAN.DXF"), c.lines) << "limit " << limit << ", bytes '" << c.bytes << "'";
    }
  }
}

// The line rules spelled out byte by byte, for the random files below.
std::vector<std::string> referenceLines(const std::string& bytes) {
  // The first byte 26 ends the data, and what follows it is ignored. Without one, find returns
  // npos and substr keeps the whole string.
  const std::string data = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < data.size()) {
    std::string line;
    // Starts afresh for each line, so a 13 at the very start of a line ends it as an empty line.
    bool afterLineFeed = false;
    while (i < data.size()) {
      const char byte = data[i++];
      // A 13 right after a 10 is text. In "A\n\r\rB" the first 13 is kept and clears the flag, so
      // the second one ends the line: "A\n\r", then "B".
      if (byte == '\r' && !afterLineFeed) {
        // A 10 is swallowed only directly behind the 13 that ended the line; anywhere else it
        // belongs to the text.
        if (i < data.size() && data[i] == '\n') ++i;
        break;
      }
      // A 0 is left out of the line, yet the next statement still sees it and clears the flag. So
      // in 10 0 13 the 13 ends the line.
      if (byte != 0) line += byte;
      afterLineFeed = byte == '\n';
    }
    // Reached at a 13 and also when the data runs out, so a last line without a line end counts. A
    // 13 at the very end adds no empty line, because the outer loop then stops.
    lines.push_back(line);
  }
  return lines;
}

TEST_F(TextFileTest, RandomFilesSplitAsTheLineRulesSay) {
  // Line bytes mixed with their neighbours in value (9, 14, 0x80, 0xFF) at every place of an
  // eight-byte word and of a block; the buffer of the second readLine must not leak into its
  // lines.
  const std::string alphabet = "AAAAAAAAxx  .-9\t\x0e\x80\xff\x0c\r\r\n\n"s + '\0';
  // A fixed seed gives the same files on every run, so a reported round can be repeated. The
  // unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat
  // soonest in such a generator.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const std::size_t size = next() % 1500;
    for (std::size_t k = 0; k < size; ++k) bytes += alphabet[next() % alphabet.size()];
    // The right side is built before it is appended, so the file becomes the bytes, a 26 and the
    // same bytes again. A reader that runs past the 26 gives too many lines.
    if (round % 10 == 9) bytes += '\x1a' + bytes;
    // Every third round reads in small pieces of up to 19 bytes; a drawn 0 lifts the limit, as in
    // the other rounds.
    files.limitReads(round % 3 == 0 ? next() % 20 : 0);
    files.addFile("/WORK/PLAN.DXF", bytes);
    text.open("PLAN.DXF", 1, FileMode::Read);
    std::vector<std::string> lines;
    // Starts out full of '#', which is not in the alphabet, so leftovers of the buffer would show
    // up in a line.
    std::string reused(40, '#');
    while (!text.atEnd(1)) {
      // Lines alternate between the two ways of reading, which must leave the file at the same
      // place for each other.
      if (lines.size() % 2 == 0) {
        lines.push_back(readWholeLine(text, 1));
      } else {
        // The text is copied into a string of its own at once, since the same buffer is handed to
        // a later readLine.
        lines.emplace_back(text.readLine(1, reused).text());
      }
    }
    text.close(1);
    ASSERT_EQ(lines, referenceLines(bytes)) << "round " << round;
  }
}

TEST_F(TextFileTest, EveryLineIsFollowedByItsSlack) {
  // Lines of the fast path (whole in a block) and of the general path (across blocks, longer
  // than the fast path looks, with 10s and 0s): the kLineSlack bytes after each may be read, and
  // reading them changes nothing. The sanitizer build catches a line without them.
  std::string bytes;
  for (int k = 0; k < 700; ++k) {
    bytes += std::string(static_cast<std::size_t>(k % 97), 'x');
    // A 10 before the 13 10 makes that 13 part of the text, so the line runs on into the next one.
    // For k = 7, seven x, 10, 13 and 10 are followed in the same line by the eight x of k = 8.
    bytes += k % 7 == 0 ? "\n" : k % 11 == 0 ? "\0"s : "";
    bytes += "\r\n";
  }
  files.addFile("/WORK/PLAN.DXF", bytes);
  text.open("PLAN.DXF", 1, FileMode::Read);
  std::string pieces;
  std::vector<std::string> lines;
  // Being volatile, it keeps the compiler from removing the reads below, whose values are not
  // used.
  volatile unsigned char sink = 0;
  while (!text.atEnd(1)) {
    const std::string_view line = text.readLine(1, pieces).text();
    // Reads beyond the end of the view on purpose, before the line is copied and while its buffer
    // is still current.
    for (std::size_t i = 0; i < kLineSlack; ++i) sink = static_cast<unsigned char>(line.data()[line.size() + i]);
    lines.emplace_back(line);
  }
  text.close(1);
  EXPECT_EQ(lines, referenceLines(bytes));
  (void)sink;
}

TEST_F(TextFileTest, QuickLinesOutAreTheLinesInBlocks) {
  // Lines of every length up to beyond a block, written through the fast path where they fit
  // the block at hand and in pieces where not: the file holds each with its 13 10.
  std::vector<std::string> lines;
  std::string expected;
  Random random(4321);
  for (int k = 0; k < 2000; ++k) {
    // Every fiftieth line is drawn with the large bound, so long lines land between short ones at
    // varying fill levels of the block.
    const auto size = static_cast<std::size_t>(random.below(k % 50 == 0 ? 1300 : 60));
    lines.push_back(std::string(size, static_cast<char>('a' + k % 26)));
    expected += lines.back() + "\r\n";
  }
  writeAll("PLAN.PAS", lines);
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), expected);
}

TEST_F(TextFileTest, StatementsInRoomAreTheLinesInBlocks) {
  // Statements of every length a room holds, copied with the room's size where they fit the
  // block at hand, mixed with lines of any length.
  Random random(8765);
  std::string expected;
  text.open("PLAN.PAS", 2, FileMode::Write);
  for (int k = 0; k < 3000; ++k) {
    if (k % 7 == 0) {
      const std::string line(static_cast<std::size_t>(random.below(700)), 'L');
      text.writeLine(2, line);
      expected += line + "\r\n";
      continue;
    }
    // The room's bytes after the line end must not reach the file.
    std::string room(StatementLine::kRoom, '#');
    // The bound leaves two bytes of the room for 13 10 even behind the longest text.
    const auto size = static_cast<std::size_t>(random.below(StatementLine::kRoom - 1));
    // The letters start at a different place for each k, so a statement copied from or to the
    // wrong place shows in the comparison.
    for (std::size_t i = 0; i < size; ++i) room[i] = static_cast<char>('a' + (static_cast<std::size_t>(k) + i) % 26);
    room.replace(size, 2, "\r\n");
    // The length given to StatementLine includes 13 10. When the fast path returns false the
    // statement has not been taken, and writeLine gets the text alone because it adds the line end
    // itself.
    if (!text.writeLineFast(2, StatementLine(room.data(), size + 2))) {
      text.writeLine(2, room.substr(0, size));
    }
    expected += room.substr(0, size + 2);
  }
  text.close(2);
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), expected);

  // A write that takes part of a block: the file keeps the statements taken whole.
  text.open("PLAN.PAS", 2, FileMode::Write);
  // Picks the next write call and lets it take 20 bytes: two statements of 9 bytes and 2 bytes of
  // a third.
  files.shortWrite(static_cast<int>(files.writeCalls()) + 1, 20);
  std::string room(StatementLine::kRoom, '#');
  room.replace(0, 9, "  line(\r\n");
  // Fills the block until a statement no longer fits. The refusal itself makes no write call, so
  // the short write is still to come.
  while (text.writeLineFast(2, StatementLine(room.data(), 9))) {
  }
  // 600 letters cannot stay in the block, which forces the write. It fails with 61, and the 2 odd
  // bytes are cut off, leaving 18.
  EXPECT_EQ(failureOf([&] { text.writeLine(2, std::string(600, 'w')); }), 61);
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "  line(\r\n  line(\r\n");
}

TEST_F(TextFileTest, EmptyFileEndsAtOnce) {
  files.addFile("/WORK/PLAN.DXF", "");
  text.open("plan.dxf", 1, FileMode::Read);
  EXPECT_TRUE(text.atEnd(1));
  EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 62);
  // A second read beyond the end fails in the same way as the first.
  EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 62);
  // The end is met once: the system is not asked again.
  EXPECT_EQ(files.readCalls(), 1u);
}

TEST_F(TextFileTest, ReadsInBlocksAndPutsTheLookAheadBack) {
  std::string bytes;
  for (int k = 0; k < 500; ++k) bytes += "LINE " + std::to_string(k) + "\r\n";
  ASSERT_GT(bytes.size(), 4000u);
  files.addFile("/WORK/PLAN.DXF", bytes);
  const std::vector<std::string> lines = readAll("PLAN.DXF");
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines[499], "LINE 499");
  // One read per block and one that finds the end, however often atEnd looked ahead.
  EXPECT_EQ(files.readCalls(), bytes.size() / kBlockSize + 2);
  // Each read asks for a whole block, also the last ones, which get less or nothing.
  for (std::size_t size : files.readSizes()) EXPECT_EQ(size, kBlockSize);
}

TEST_F(TextFileTest, CharacterDeviceReadsByteByByteAndKeepsByte26) {
  files.addCharacterDevice("/WORK/TTY.DXF",
                           "A\r\n\x1a"
                           "B\r\nC");
  EXPECT_EQ(readAll("TTY.DXF"), (std::vector<std::string>{"A",
                                                          "\x1a"
                                                          "B",
                                                          "C"}));
  // The look-ahead on a device must not ask for more than one byte at a time.
  for (std::size_t size : files.readSizes()) EXPECT_EQ(size, 1u);
  // Eight bytes, and the read that finds none.
  EXPECT_EQ(files.readCalls(), 9u);
}

TEST_F(TextFileTest, LongestLine) {
  const std::string longest(kLongestLine, 'L');
  // A line of exactly kLongestLine bytes is accepted, whether 13 10 or the end of the file follows
  // it.
  files.addFile("/WORK/A.DXF", longest + "\r\n" + longest);
  EXPECT_EQ(readAll("A.DXF"), (std::vector<std::string>{longest, longest}));

  struct Case {
    std::string name;
    std::string bytes;
  };
  // Each line is one byte over the limit, counted before anything is dropped. In the last case the
  // first 13 follows a 10 and is therefore text, which makes it the byte too many.
  const Case tooLong[] = {
      {"/WORK/B.DXF", longest + "L\r\n"},
      {"/WORK/C.DXF", std::string(kLongestLine, '\0') + "L"},  // dropped bytes count
      {"/WORK/D.DXF", std::string(kLongestLine, '\n') + "\r\r\n"},
  };
  for (const Case& c : tooLong) {
    files.addFile(c.name, c.bytes);
    text.open(c.name, 1, FileMode::Read);
    EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 14) << c.name;
    // The failed read leaves the channel open, so it must be closed before the next case can use
    // it.
    text.close(1);
  }
}

TEST_F(TextFileTest, EndlessInputEndsWithOutOfStringSpace) {
  for (bool device : {false, true}) {
    files.addEndlessFile("/WORK/ZERO.DXF", '\0', device);
    text.open("ZERO.DXF", 1, FileMode::Read);
    // The file holds nothing but 0 bytes, which are dropped from lines, yet it is not at its end.
    EXPECT_FALSE(text.atEnd(1));
    // Dropped bytes count towards the longest line, and this is what stops the read: the line
    // itself would stay empty forever.
    EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 14) << device;
    text.close(1);
  }
}

TEST_F(TextFileTest, WriteReplacesLongerContentAtClose) {
  files.addFile("/WORK/PLAN.PAS", std::string(5000, '#'));
  writeAll("PLAN.PAS", {"program plan;", "", std::string(600, 'x')});
  // The new text is far shorter than the 5000 bytes before it, so a '#' left at the end would mean
  // the file was not cut.
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"),
            "program plan;\r\n\r\n" + std::string(600, 'x') + "\r\n");
}

TEST_F(TextFileTest, ClosedWithNothingWrittenIsEmpty) {
  files.addFile("/WORK/PLAN.PAS", "old content\r\n");
  writeAll("PLAN.PAS", {});
  EXPECT_TRUE(files.exists("/WORK/PLAN.PAS"));
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "");
  // The old content is removed by the cut at close alone, without a write call.
  EXPECT_EQ(files.writeCalls(), 0u);
}

TEST_F(TextFileTest, KeepsContentUntilTheFirstBlockIsWrittenOut) {
  const std::string old(2000, '#');
  files.addFile("/WORK/PLAN.PAS", old);
  text.open("PLAN.PAS", 2, FileMode::Write);
  const std::string line(98, 'a');  // 100 bytes with its line end
  // Five lines make 500 bytes, which still wait in memory, so the old content is untouched.
  for (int k = 0; k < 5; ++k) text.writeLine(2, line);
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), old);
  EXPECT_EQ(files.truncateCalls(), 0);
  text.writeLine(2, line);  // the block is full: out it goes, after the cut
  EXPECT_EQ(files.truncateCalls(), 1);
  std::string written;
  for (int k = 0; k < 6; ++k) written += line + "\r\n";
  // Of the 600 bytes only the first block has gone out; the rest of the sixth line follows at the
  // close.
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), written.substr(0, kBlockSize));
  text.close(2);
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), written);
  // The close writes the remainder without cutting a second time.
  EXPECT_EQ(files.truncateCalls(), 1);
}

TEST_F(TextFileTest, WritesInBlocks) {
  std::string expected;
  text.open("BIG.PAS", 2, FileMode::Write);
  for (int k = 0; k < 300; ++k) {
    const std::string line = "  line( " + std::to_string(k) + ", 1, 2, 3 );";
    text.writeLine(2, line);
    expected += line + "\r\n";
  }
  text.close(2);
  EXPECT_EQ(files.contents("/WORK/BIG.PAS"), expected);
  // Rounds up, so a partly filled last block counts. With blocks of 512 bytes, 1025 bytes would
  // take (1025 + 511) / 512 = 3 writes.
  const std::size_t blocks = (expected.size() + kBlockSize - 1) / kBlockSize;
  ASSERT_EQ(files.writeCalls(), blocks);
  for (std::size_t k = 0; k + 1 < blocks; ++k) EXPECT_EQ(files.writeSizes()[k], kBlockSize);
  // What the full blocks leave over; in the same example 1025 - 2 * 512 = 1 byte.
  EXPECT_EQ(files.writeSizes().back(), expected.size() - (blocks - 1) * kBlockSize);
}

TEST_F(TextFileTest, CharacterDeviceWritesEveryByteAtOnceAndDropsByte26) {
  files.addCharacterDevice("/WORK/PRN.PAS");
  text.open("PRN.PAS", 2, FileMode::Write);
  text.writeLine(2,
                 "A\x1a"
                 "B");
  // Checked before the close, since a device gets its bytes during writeLine.
  EXPECT_EQ(files.contents("/WORK/PRN.PAS"), "AB\r\n");
  // A, B, 13 and 10 go out one by one; the dropped 26 causes no call.
  EXPECT_EQ(files.writeSizes(), (std::vector<std::size_t>{1, 1, 1, 1}));
  text.close(2);
  // A device has no old content to cut, so its close makes no truncate call.
  EXPECT_EQ(files.truncateCalls(), 0);
  EXPECT_EQ(files.writeCalls(), 4u);
}

TEST_F(TextFileTest, LinesWrittenBeforeAFailureAreInTheFile) {
  files.addFile("/WORK/PLAN.DXF", "0\r\nSECTION\r\n");
  text.open("PLAN.DXF", 1, FileMode::Read);
  text.open("PLAN.PAS", 2, FileMode::Write);
  text.writeLine(2, "program PLAN;");
  // Copies lines until the read fails at the end of the file. The argument is evaluated before
  // writeLine runs, so the failing round writes nothing.
  int number = 0;
  while (number == 0) number = failureOf([&] { text.writeLine(2, readWholeLine(text, 1)); });
  EXPECT_EQ(number, 62);
  // The lines are still in the block at this point; closing is what brings them into the file.
  text.closeAll();
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "program PLAN;\r\n0\r\nSECTION\r\n");
  EXPECT_EQ(files.openHandles(), 0u);
}

TEST_F(TextFileTest, LetterCaseOfNames) {
  // A new file gets the upper-cased name, created empty at the open.
  text.open("plan.pas", 2, FileMode::Write);
  // Checked before the close, with nothing written yet.
  EXPECT_TRUE(files.exists("/WORK/PLAN.PAS"));
  text.close(2);

  // An existing name in another case is the file opened, and cut.
  files.addFile("/WORK/other.pas", "old");
  writeAll("OTHER.PAS", {"new"});
  EXPECT_EQ(files.contents("/WORK/other.pas"), "new\r\n");
  EXPECT_FALSE(files.exists("/WORK/OTHER.PAS"));

  // Several matches: the first in byte order, unless one matches exactly.
  files.addFile("/WORK/plan.dxf", "lower\r");
  files.addFile("/WORK/Plan.dxf", "mixed\r");
  files.addFile("/WORK/sub/Deep/draw.DXF", "deep\r");
  // Mixed wins because 'P' (80) sorts before 'p' (112), although a file is named exactly as typed.
  // The exact match that counts is the one with the upper-cased name, as the next step shows.
  EXPECT_EQ(readAll("plan.dxf"), std::vector<std::string>{"mixed"});
  files.addFile("/WORK/PLAN.DXF", "exact\r");
  EXPECT_EQ(readAll("plan.dxf"), std::vector<std::string>{"exact"});
  // Directories in the path are matched without regard to case too, part by part.
  EXPECT_EQ(readAll("SUB\\deep\\Draw.dxf"), std::vector<std::string>{"deep"});
  // The directory taken from the current one is used as reported, not looked up.
  files.setCurrentDirectory("/work");
  // /work is a new, empty directory here, since names in `files` differ by case. The drawing in
  // /WORK is therefore not found.
  EXPECT_EQ(failureOf([&] { text.open("PLAN.DXF", 1, FileMode::Read); }), 53);
}

TEST_F(TextFileTest, ChannelTests) {
  files.addFile("/WORK/PLAN.DXF", "A\r\n");
  struct Case {
    const char* name;
    int channel;
    FileMode mode;
    int number;
  };
  // Channels run from 1 to 255, so 0, 256 and -1 fail with 52. A fault in the name is reported
  // before one in the channel: ".DXF" on channel 0 gives 64, and "D:PLAN" on 300 gives 68.
  const Case cases[] = {
      {"PLAN.DXF", 0, FileMode::Read, 52},  {"PLAN.DXF", 256, FileMode::Read, 52},
      {"PLAN.DXF", -1, FileMode::Read, 52}, {"", 1, FileMode::Read, 52},
      {".DXF", 0, FileMode::Read, 64},  // the name rules come first
      {"D:PLAN", 300, FileMode::Read, 68},  {"SCRN:", 0, FileMode::Write, 52},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { text.open(c.name, c.channel, c.mode); }), c.number)
        << c.name << " on " << c.channel;
  }
  text.open("PLAN.DXF", 1, FileMode::Read);
  // The channel is in use, and that is noticed before the missing file is.
  EXPECT_EQ(failureOf([&] { text.open("OTHER.DXF", 1, FileMode::Read); }), 55);
  // Even on a channel in use, a malformed name is reported first.
  EXPECT_EQ(failureOf([&] { text.open("A.B.C", 1, FileMode::Read); }), 64);
  // Read may share a name with another channel; Write may not.
  text.open("plan.dxf", 3, FileMode::Read);
  // The full path names the same file as the bare name opened above, so files are compared after
  // the path is worked out.
  EXPECT_EQ(failureOf([&] { text.open("\\WORK\\PLAN.DXF", 2, FileMode::Write); }), 55);
  EXPECT_EQ(failureOf([&] { text.open("PLAN.DXF", 2, FileMode::Write); }), 55);
  text.open("PLAN.PAS", 255, FileMode::Write);
  // The open file is recognized whatever the letter case, and whichever channel holds it.
  EXPECT_EQ(failureOf([&] { text.open("plan.pas", 2, FileMode::Write); }), 55);
  text.closeAll();
  // Once the readers are closed, the same name can be opened for writing.
  text.open("PLAN.DXF", 2, FileMode::Write);
  text.closeAll();
}

TEST_F(TextFileTest, OperationsOnTheWrongChannel) {
  files.addFile("/WORK/PLAN.DXF", "A\r\n");
  text.open("PLAN.DXF", 1, FileMode::Read);
  text.open("PLAN.PAS", 2, FileMode::Write);
  // Reading a line from an output channel gives 62, while atEnd on it gives 54. Closing a channel
  // that is not open, or a number out of range, is no failure.
  const std::pair<std::function<void()>, int> cases[] = {
      {[&] { text.atEnd(3); }, 52},          {[&] { text.atEnd(0); }, 52},
      {[&] { text.atEnd(2); }, 54},          {[&] { readWholeLine(text, 3); }, 52},
      {[&] { readWholeLine(text, 256); }, 52},     {[&] { readWholeLine(text, 2); }, 62},
      {[&] { text.writeLine(3, "x"); }, 52}, {[&] { text.writeLine(-5, "x"); }, 52},
      {[&] { text.writeLine(1, "x"); }, 54}, {[&] { text.close(3); }, 0},
      {[&] { text.close(0); }, 0},           {[&] { text.close(1000); }, 0},
  };
  for (const auto& [call, number] : cases) EXPECT_EQ(failureOf(call), number);
  // None of the refused calls has moved the input file: its first line is still the next one.
  EXPECT_EQ(readWholeLine(text, 1), "A");
  text.closeAll();
  text.close(1);
  EXPECT_EQ(files.openHandles(), 0u);
}

TEST_F(TextFileTest, DeviceNames) {
  struct Case {
    const char* name;
    FileMode mode;
    int number;
  };
  // The number 0 marks a name that opens. The mode decides along with the name: "KYBD:" opens only
  // for reading here, "SCRN:" only for writing.
  const Case cases[] = {
      {"SCRN:.DXF", FileMode::Read, 54},
      {"cons:.DXF", FileMode::Read, 54},
      {"LPT1:.DXF", FileMode::Read, 54},
      {"KYBD:.PAS", FileMode::Write, 54},
      {"COM1:.DXF", FileMode::Read, 64},
      {"COM2:PLAN.PAS", FileMode::Write, 64},
      {"PIPE:.DXF", FileMode::Read, 68},
      {"pipe:", FileMode::Write, 68},
      {"LPT2:.PAS", FileMode::Write, 64},
      {"LPT3:X", FileMode::Write, 64},
      {"COM1:9600,X", FileMode::Read, 64},
      {"COM1:9600,N,9", FileMode::Read, 64},
      {"KYBD:.DXF", FileMode::Read, 0},
      {"SCRN:", FileMode::Write, 0},
      {"Cons:anything", FileMode::Write, 0},
      {"LPT1:", FileMode::Write, 0},
      {"LPT2:   ", FileMode::Write, 0},
      {"lpt3: bin ", FileMode::Write, 0},
      {"COM1:", FileMode::Read, 0},
      {"COM2:9600,N,8,1", FileMode::Write, 0},
      {"com1:1200,e,7,1.5,RS,CS500", FileMode::Read, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { text.open(c.name, 9, c.mode); }), c.number) << c.name;
    // Frees channel 9 after a successful open and does nothing after a failed one.
    text.close(9);
  }
  EXPECT_EQ(files.openHandles(), 0u);

  // The converter with the typed name "KYBD:": the drawing opens, the program does not.
  text.open("KYBD:.DXF", 1, FileMode::Read);
  EXPECT_EQ(failureOf([&] { text.open("KYBD:.PAS", 2, FileMode::Write); }), 54);
  // The keyboard opens but is at its end at once, so the read below fails with 62.
  EXPECT_TRUE(text.atEnd(1));
  EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 62);
  text.open("SCRN:", 2, FileMode::Write);
  // Opening the screen succeeds; the failure comes with the first line written.
  EXPECT_EQ(failureOf([&] { text.writeLine(2, "x"); }), 57);
  text.closeAll();
  // The device names are handled without a single read or write in the file system.
  EXPECT_EQ(files.readCalls() + files.writeCalls(), 0u);
}

// A fault reported by the file system and the failure number it must turn into.
struct FaultCase {
  Fault fault;
  int number;
};

TEST_F(TextFileTest, OpenFailures) {
  files.addFile("/WORK/PLAN.DXF", "A\r\n");
  files.addFile("/WORK/PLAN.PAS", "A\r\n");
  // NoHandles and Other give 53 here but 67 when writing, so the number depends on the operation
  // and not on the fault alone.
  const FaultCase reading[] = {
      {Fault::NotFound, 53},     {Fault::PathNotFound, 76},  {Fault::SharingViolation, 70},
      {Fault::AccessDenied, 75}, {Fault::NoHandles, 53},     {Fault::Other, 53},
      {Fault::DeviceIo, 57},     {Fault::NotReady, 71},      {Fault::MediaError, 72},
      {Fault::NoSuchDevice, 68}, {Fault::DeviceTimeout, 24}, {Fault::WriteFault, 25},
  };
  for (const FaultCase& c : reading) {
    // An open fault stays in place until it is replaced, so each pass sets the next one over it.
    files.failOpen("/WORK/PLAN.DXF", c.fault);
    EXPECT_EQ(failureOf([&] { text.open("PLAN.DXF", 1, FileMode::Read); }), c.number)
        << static_cast<int>(c.fault);
  }
  const FaultCase writing[] = {
      {Fault::PathNotFound, 76},   {Fault::SharingViolation, 70}, {Fault::AccessDenied, 75},
      {Fault::WriteProtected, 70}, {Fault::NoHandles, 67},        {Fault::Other, 67},
      {Fault::DeviceIo, 57},       {Fault::OutOfPaper, 27},
  };
  for (const FaultCase& c : writing) {
    files.failOpen("/WORK/PLAN.PAS", c.fault);
    EXPECT_EQ(failureOf([&] { text.open("PLAN.PAS", 2, FileMode::Write); }), c.number)
        << static_cast<int>(c.fault);
  }
  // NEW.PAS does not exist, so these faults strike the creation and not the opening of an existing
  // file.
  const FaultCase creating[] = {
      {Fault::DirectoryFull, 67}, {Fault::StorageFull, 67},    {Fault::Other, 67},
      {Fault::AccessDenied, 75},  {Fault::WriteProtected, 70}, {Fault::NotReady, 71},
  };
  for (const FaultCase& c : creating) {
    files.failCreate("/WORK/NEW.PAS", c.fault);
    EXPECT_EQ(failureOf([&] { text.open("NEW.PAS", 2, FileMode::Write); }), c.number)
        << static_cast<int>(c.fault);
    EXPECT_FALSE(files.exists("/WORK/NEW.PAS"));
  }
  // Through the file system itself.
  const std::pair<const char*, int> missing[] = {
      {"NONE.DXF", 53}, {"NOSUCH\\PLAN.DXF", 76}, {"PLAN.DXF\\X", 76}, {"\\", 75}};
  // Clears the fault left by the loop above; from here on the state of the files decides the
  // numbers.
  files.failOpen("/WORK/PLAN.DXF", Fault::None);
  for (const auto& [name, number] : missing) {
    EXPECT_EQ(failureOf([&] { text.open(name, 1, FileMode::Read); }), number) << name;
  }
  EXPECT_EQ(failureOf([&] { text.open("NOSUCH\\PLAN.PAS", 2, FileMode::Write); }), 76);
  files.setCurrentDirectory(std::nullopt);
  // With no current directory a bare name cannot be resolved, which gives 68 even though the file
  // exists.
  EXPECT_EQ(failureOf([&] { text.open("PLAN.DXF", 1, FileMode::Read); }), 68);
  EXPECT_EQ(files.openHandles(), 0u);
}

TEST_F(TextFileTest, ReadFailuresKeepTheChannel) {
  files.addFile("/WORK/PLAN.DXF", std::string(700, 'a') + "\r\n");
  files.addCharacterDevice("/WORK/TTY.DXF", "AB");
  // AccessDenied and Other give 75 on a disk file and 57 on a device, hence the two tables.
  const FaultCase disk[] = {{Fault::AccessDenied, 75},
                            {Fault::SharingViolation, 70},
                            {Fault::DeviceIo, 57},
                            {Fault::Other, 75},
                            {Fault::NotReady, 71}};
  const FaultCase device[] = {{Fault::AccessDenied, 57},
                              {Fault::SharingViolation, 70},
                              {Fault::Other, 57},
                              {Fault::DeviceTimeout, 24}};
  auto expectAll = [&](const char* name, const auto& cases) {
    for (const FaultCase& c : cases) {
      text.open(name, 1, FileMode::Read);
      // Read calls are counted over the whole test, so the next one is readCalls() + 1. Setting it
      // after the open works because opening reads nothing.
      files.failRead(static_cast<int>(files.readCalls()) + 1, c.fault);
      EXPECT_EQ(failureOf([&] { text.atEnd(1); }), c.number) << name << static_cast<int>(c.fault);
      EXPECT_EQ(failureOf([&] { text.open(name, 1, FileMode::Read); }), 55);  // still in use
      text.close(1);
    }
  };
  expectAll("PLAN.DXF", disk);
  expectAll("TTY.DXF", device);
  // A failing second block, in the middle of a line.
  text.open("PLAN.DXF", 1, FileMode::Read);
  // The first block arrives and the second fails. The line has 700 letters and needs both.
  files.failRead(static_cast<int>(files.readCalls()) + 2, Fault::DeviceIo);
  EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 57);
  text.close(1);
}

TEST_F(TextFileTest, DiskFullOnTheSecondBlockReleasesTheChannel) {
  files.addFile("/WORK/PLAN.PAS", "old");
  text.open("PLAN.PAS", 2, FileMode::Write);
  // The first write succeeds and puts one block into the file; the second is refused.
  files.failWrite(2, Fault::StorageFull);
  const std::string line(98, 'b');
  int number = 0;
  int lines = 0;
  // The bound of 20 keeps the test from looping forever should the failure not come.
  while (number == 0 && lines < 20) {
    number = failureOf([&] { text.writeLine(2, line); });
    ++lines;
  }
  EXPECT_EQ(number, 61);
  EXPECT_EQ(lines, 11);  // the eleventh line fills the second block
  // A full disk closes the file and frees the channel, unlike the faults in RefusedWrites. That is
  // why the next writeLine gives 52.
  EXPECT_FALSE(files.isOpen("/WORK/PLAN.PAS"));
  EXPECT_EQ(failureOf([&] { text.writeLine(2, line); }), 52);
  text.closeAll();
  // The first block stays, cut back to its five whole lines; the lost one is not tried again.
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), [&] {
    std::string whole;
    for (int k = 0; k < 5; ++k) whole += line + "\r\n";
    return whole;
  }());
  // Closing after the failure makes no third call.
  EXPECT_EQ(files.writeCalls(), 2u);
}

TEST_F(TextFileTest, ShortWriteIsDiskFull) {
  text.open("PLAN.PAS", 2, FileMode::Write);
  // Both lines take 7 bytes with their line ends. The 10 bytes taken are the first line and 3
  // bytes of the second, which are removed again.
  files.shortWrite(1, 10);
  text.writeLine(2, "whole");
  text.writeLine(2, "short");
  EXPECT_EQ(failureOf([&] { text.close(2); }), 61);
  // The part of a line that was taken is cut off again: whole lines only.
  EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "whole\r\n");
  EXPECT_EQ(files.openHandles(), 0u);

  files.addCharacterDevice("/WORK/PRN.PAS");
  text.open("PRN.PAS", 2, FileMode::Write);
  // The close above was write call 1, so call 2 is the first byte for the device. A device that
  // takes nothing gives 57, not 61.
  files.shortWrite(2, 0);
  EXPECT_EQ(failureOf([&] { text.writeLine(2, "xyz"); }), 57);
  EXPECT_EQ(files.contents("/WORK/PRN.PAS"), "");
  EXPECT_EQ(files.openHandles(), 0u);
}

TEST_F(TextFileTest, RefusedWrites) {
  const FaultCase disk[] = {
      {Fault::AccessDenied, 75},     {Fault::WriteProtected, 70}, {Fault::DeviceIo, 57},
      {Fault::SharingViolation, 70}, {Fault::WriteFault, 25},     {Fault::Other, 75},
  };
  for (const FaultCase& c : disk) {
    // During writeLine the channel stays in use; closeAll then closes it.
    text.open("PLAN.PAS", 2, FileMode::Write);
    // The call number is taken afresh in each pass, since the counter runs on through all of them.
    files.failWrite(static_cast<int>(files.writeCalls()) + 1, c.fault);
    EXPECT_EQ(failureOf([&] { text.writeLine(2, std::string(600, 'w')); }), c.number);
    // The file stays open, so the program could go on writing to the channel.
    EXPECT_TRUE(files.isOpen("/WORK/PLAN.PAS"));
    text.writeLine(2, "after");
    text.closeAll();
    // The refused block is given up, and so is the rest of the line that was being written.
    EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "after\r\n") << static_cast<int>(c.fault);
    // During close it is given up.
    text.open("PLAN.PAS", 2, FileMode::Write);
    text.writeLine(2, "x");
    files.failWrite(static_cast<int>(files.writeCalls()) + 1, c.fault);
    // The failure is reported, but the handle is closed all the same, as the next check shows.
    EXPECT_EQ(failureOf([&] { text.close(2); }), c.number);
    EXPECT_EQ(files.openHandles(), 0u);
  }
  text.open("PLAN.PAS", 2, FileMode::Write);
  // Nothing has been written, so the cut of the old content falls to the close, and its failure is
  // reported there.
  files.failTruncate(files.truncateCalls() + 1, Fault::AccessDenied);
  EXPECT_EQ(failureOf([&] { text.close(2); }), 75);
  EXPECT_EQ(files.openHandles(), 0u);
}

TEST_F(TextFileTest, CloseFailures) {
  files.addFile("/WORK/PLAN.DXF", "A\r\n");
  const FaultCase cases[] = {{Fault::DeviceIo, 57},
                             {Fault::AccessDenied, 75},
                             {Fault::SharingViolation, 70},
                             {Fault::StorageFull, 61}};
  for (const FaultCase& c : cases) {
    text.open("PLAN.DXF", 1, FileMode::Read);
    // Close calls are counted like reads and writes; this picks the one that text.close makes
    // next.
    files.failClose(files.closeCalls() + 1, c.fault);
    EXPECT_EQ(failureOf([&] { text.close(1); }), c.number);
    // Raises nothing, because the failed close has already freed the channel.
    text.close(1);  // already given up
    EXPECT_EQ(files.openHandles(), 0u);
  }
}

TEST_F(TextFileTest, CloseAllGoesOnWithTheRemainingChannels) {
  text.open("ONE.PAS", 1, FileMode::Write);
  text.open("TWO.PAS", 2, FileMode::Write);
  text.writeLine(1, "one");
  text.writeLine(2, "two");
  // Both lines are still in memory, so write call 1 is made by closeAll, for channel 1.
  files.failWrite(1, Fault::StorageFull);
  // Raised although the second file was closed properly after it, as its contents below show.
  EXPECT_EQ(failureOf([&] { text.closeAll(); }), 61);
  // The failure is reported once: no channel is left for a second closeAll.
  EXPECT_EQ(failureOf([&] { text.closeAll(); }), 0);
  EXPECT_EQ(files.contents("/WORK/ONE.PAS"), "");
  EXPECT_EQ(files.contents("/WORK/TWO.PAS"), "two\r\n");
  EXPECT_EQ(files.openHandles(), 0u);
}

}  // namespace
}  // namespace quilmar
