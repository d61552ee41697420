// What a user at a real terminal meets beyond single keys: the scrollback after a long listing
// and a long conversion, statements shown while the drawing is still being read, a window that
// changes size during a listing or a conversion, keys typed
// before the program started, Esc typed ahead. Under tmux at 80 x 25.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <filesystem>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/program_runner.h"
#include "e2e/syscall_hold.h"
#include "e2e/tmux_session.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kPromptRow = "FILE WITHOUT EXTENSION : ?";

// A drawing of `count` LINEs, the i-th from (i, 0) to (i, 10).
std::string drawingOfLines(int count) {
  std::string text = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
  for (int i = 1; i <= count; ++i) {
    const std::string x = std::to_string(i);
    text += "  0\r\nLINE\r\n 10\r\n" + x + "\r\n 20\r\n0\r\n 11\r\n" + x + "\r\n 21\r\n10\r\n";
  }
  return text + "  0\r\nENDSEC\r\n";
}

const std::string kDrawingEnd = "  0\r\nEOF\r\n";

// The drawing statements of a generated program: its lines between the header and the trailer.
std::vector<std::string> statementsOf(const fs::path& program) {
  std::vector<std::string> lines;
  std::istringstream in(readFile(program));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  constexpr std::size_t kHeaderLines = 20;
  constexpr std::size_t kTrailerLines = 8;
  if (lines.size() < kHeaderLines + kTrailerLines) return {};
  return {lines.begin() + kHeaderLines, lines.end() - kTrailerLines};
}

// True when `wanted` stands in `lines` as consecutive lines.
bool holdsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  return std::search(lines.begin(), lines.end(), wanted.begin(), wanted.end()) != lines.end();
}

class TmuxConsole : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(work_); }

  void start(const std::string& before = "") {
    session_ = std::make_unique<TmuxSession>(
        root_.path(), work_,
        before + shellQuoted(QUILMAR_BINARY) + "; exec sleep 600");
  }
  std::string screen() { return session_->screen(); }
  std::string directoryLine() { return dosDirectory(fs::canonical(work_)); }

  TempFolder root_;
  fs::path work_ = root_.path() / "work";
  std::unique_ptr<TmuxSession> session_;
};

TEST_F(TmuxConsole, ScrollbackHoldsTheWholeListingAndEveryStatementInOrder) {
  std::vector<std::string> expected{directoryLine()};
  std::string row;
  for (int i = 0; i < 120; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "D%03d", i);
    writeFile(work_ / (std::string(name) + ".DXF"), drawingOfLines(1) + kDrawingEnd);
    row += std::string(name) + "    .DXF";
    if (i % 4 == 3) {
      expected.push_back(row);
      row.clear();
    } else {
      row += "      ";
    }
  }
  expected.push_back("");  // the last row of entries was full
  writeFile(work_ / "D000.DXF", drawingOfLines(300) + kDrawingEnd);
  start();
  ASSERT_TRUE(session_->waitForText(kPromptRow)) << screen();
  EXPECT_TRUE(holdsInOrder(session_->history(), expected)) << screen();

  session_->sendText("D000");
  session_->sendKeys({"Enter"});
  ASSERT_TRUE(session_->waitForText("THE END")) << screen();
  std::vector<std::string> statements = statementsOf(work_ / "D000.PAS");
  ASSERT_EQ(statements.size(), 300u);
  statements.insert(statements.begin(), kPromptRow + " D000");
  statements.insert(statements.end(), {"", "THE END"});
  EXPECT_TRUE(holdsInOrder(session_->history(), statements)) << screen();
}

TEST_F(TmuxConsole, StatementsAreShownWhileTheDrawingIsStillComing) {
  writeFile(work_ / "HOUSE.DXF", drawingOfLines(1) + kDrawingEnd);
  const fs::path pipe = root_.path() / "drawing";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, work_ / "PLAN.DXF");
  start();
  ASSERT_TRUE(session_->waitForText(kPromptRow)) << screen();
  // Held open for writing (and reading, so that the open does not wait), the pipe has the
  // start of a drawing and no end yet when the program reads it.
  const int writer = ::open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  const std::string start = drawingOfLines(3);
  ASSERT_EQ(::write(writer, start.data(), start.size()), static_cast<ssize_t>(start.size()));
  session_->sendText("PLAN");
  session_->sendKeys({"Enter"});
  // The program waits for more of the drawing; what it converted is on the screen meanwhile.
  EXPECT_TRUE(session_->waitForText("  line( 3, 199, 3, 191 );")) << screen();
  EXPECT_EQ(screen().find("THE END"), std::string::npos);
  ASSERT_EQ(::write(writer, kDrawingEnd.data(), kDrawingEnd.size()),
            static_cast<ssize_t>(kDrawingEnd.size()));
  ::close(writer);
  EXPECT_TRUE(session_->waitForText("THE END")) << screen();
}

TEST_F(TmuxConsole, StopsAndContinuesDuringAConversionKeepEveryStatementOnceInTheScrollback) {
  // Within tmux's scrollback of 2000 rows, and fed slowly enough to be stopped twice.
  constexpr int kLines = 1200;
  constexpr int kChunks = 40;
  writeFile(work_ / "HOUSE.DXF", drawingOfLines(1) + kDrawingEnd);
  const fs::path pipe = root_.path() / "drawing";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, work_ / "PLAN.DXF");
  // A shell with job control, as a user has: it says when the program stops, and fg goes on.
  session_ = std::make_unique<TmuxSession>(root_.path(), work_,
                                           "PS1='$ ' exec bash --norc --noprofile -i");
  ASSERT_TRUE(session_->waitForText("$")) << screen();
  session_->sendText(shellQuoted(QUILMAR_BINARY));
  session_->sendKeys({"Enter"});
  ASSERT_TRUE(session_->waitForText(kPromptRow)) << screen();
  const int writer = ::open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  session_->sendText("PLAN");
  session_->sendKeys({"Enter"});
  const std::string drawing = drawingOfLines(kLines) + kDrawingEnd;
  std::thread feeder([&] {
    const std::size_t chunk = drawing.size() / kChunks + 1;
    for (std::size_t at = 0; at < drawing.size(); at += chunk) {
      const std::size_t size = std::min(chunk, drawing.size() - at);
      if (::write(writer, drawing.data() + at, size) != static_cast<ssize_t>(size)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const int pid = session_->programPid();
  for (int stop = 0; stop < 2; ++stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(session_->waitFor([](const auto& rows) {
      return std::any_of(rows.begin(), rows.end(),
                         [](const std::string& row) { return row.find("Stopped") != std::string::npos; });
    })) << screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    session_->sendText("fg");
    session_->sendKeys({"Enter"});
  }
  feeder.join();
  ::close(writer);
  ASSERT_TRUE(session_->waitForText("THE END", std::chrono::seconds(30))) << screen();
  const std::vector<std::string> statements = statementsOf(work_ / "PLAN.PAS");
  ASSERT_EQ(statements.size(), static_cast<std::size_t>(kLines));
  std::vector<std::string> shown;
  std::string rows;
  for (const std::string& row : session_->history()) {
    if (row.rfind("  line(", 0) == 0) shown.push_back(row);
    rows += row + "\n";
  }
  EXPECT_EQ(shown, statements) << rows;
}

TEST_F(TmuxConsole, AConversionGoesOnAtTheWindowsNewSize) {
  constexpr int kLines = 600;
  constexpr int kChunks = 20;
  writeFile(work_ / "HOUSE.DXF", drawingOfLines(1) + kDrawingEnd);
  const fs::path pipe = root_.path() / "drawing";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(pipe, work_ / "PLAN.DXF");
  start();
  ASSERT_TRUE(session_->waitForText(kPromptRow)) << screen();
  const int writer = ::open(pipe.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  session_->sendText("PLAN");
  session_->sendKeys({"Enter"});
  const std::string drawing = drawingOfLines(kLines) + kDrawingEnd;
  const std::size_t chunk = drawing.size() / kChunks + 1;
  std::size_t fed = 0;
  const auto feed = [&](int chunks) {
    for (; chunks > 0 && fed < drawing.size(); --chunks, fed += chunk) {
      const std::size_t size = std::min(chunk, drawing.size() - fed);
      ASSERT_EQ(::write(writer, drawing.data() + fed, size), static_cast<ssize_t>(size));
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  };
  // The new size is followed at the next output: the window has changed before more comes.
  const auto resize = [&](int columns, int rows) {
    toolOutput({"tmux", "-S", (root_.path() / "tmux.sock").string(), "resize-window", "-x",
                std::to_string(columns), "-y", std::to_string(rows)});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  const std::regex statement("  line\\( [0-9]+, 199, [0-9]+, 191 \\);");
  // Every row of the text area above the cursor's is a whole statement; the cursor's row and
  // the function-key row are blank.
  const auto wholeRows = [&](const std::vector<std::string>& rows) {
    for (std::size_t row = 0; row + 2 < rows.size(); ++row) {
      if (!std::regex_match(rows[row], statement)) return false;
    }
    return rows[rows.size() - 2].empty() && rows.back().empty();
  };
  ASSERT_NO_FATAL_FAILURE(feed(8));
  resize(40, 12);
  ASSERT_NO_FATAL_FAILURE(feed(4));
  EXPECT_TRUE(session_->waitFor([&](const auto& rows) {
    return rows.size() == 12 && wholeRows(rows);
  })) << screen();
  resize(90, 30);
  ASSERT_NO_FATAL_FAILURE(feed(4));
  EXPECT_TRUE(session_->waitFor([&](const auto& rows) {
    return rows.size() == 30 && wholeRows(rows);
  })) << screen();
  ASSERT_NO_FATAL_FAILURE(feed(kChunks));
  ::close(writer);
  ASSERT_TRUE(session_->waitForText("THE END")) << screen();
  EXPECT_EQ(statementsOf(work_ / "PLAN.PAS").size(), static_cast<std::size_t>(kLines));
  const auto rows = session_->rows();
  EXPECT_EQ(rows[27], "THE END") << screen();
  EXPECT_TRUE(std::regex_match(rows[25], statement)) << screen();
}

// A window that changes size while a long listing goes out to a slow terminal.
struct ListingResize {
  const char* name;
  int columns;
  int rows;
  std::size_t promptRow;  // from 0
};

void PrintTo(const ListingResize& resize, std::ostream* out) { *out << resize.name; }

class ListingAtANewSize : public TmuxConsole,
                          public ::testing::WithParamInterface<ListingResize> {};

TEST_P(ListingAtANewSize, EndsWithThePromptInTheNewTextArea) {
  const ListingResize& resize = GetParam();
  // Far more listing rows than the program's pending output holds, and a terminal slowed to a
  // few of its batches a second: the listing is still going out when the window changes.
  constexpr int kDrawings = 20000;
  constexpr std::chrono::milliseconds kWriteHold(400);
  for (int i = 0; i < kDrawings; ++i) writeFile(work_ / ("D" + std::to_string(i) + ".DXF"), "");
  session_ = std::make_unique<TmuxSession>(
      root_.path(), work_,
      SyscallHold::commandPrefix("write", SyscallHold::At::Entry, kWriteHold) +
          shellQuoted(QUILMAR_BINARY) + "; exec sleep 600");
  const std::regex entry("D[0-9]+ +\\.DXF.*");
  ASSERT_TRUE(session_->waitFor([&](const auto& rows) {
    return std::regex_match(rows[0], entry);
  })) << screen();
  ASSERT_EQ(screen().find(kPromptRow), std::string::npos) << "the listing ended before";
  toolOutput({"tmux", "-S", (root_.path() / "tmux.sock").string(), "resize-window", "-x",
              std::to_string(resize.columns), "-y", std::to_string(resize.rows)});
  // The rows kept (down to the cursor, cut at a narrower width) and the prompt below them, the
  // function-key row blank.
  const std::size_t height = static_cast<std::size_t>(resize.rows);
  const std::size_t prompt = resize.promptRow;
  ASSERT_TRUE(session_->waitFor(
      [&](const auto& rows) { return rows.size() == height && rows[prompt] == kPromptRow; },
      std::chrono::seconds(60)))
      << screen();
  const auto rows = session_->rows();
  const std::regex whole("(D[0-9]+ +\\.DXF *){4}");
  for (std::size_t row = 0; row + 3 < prompt; ++row) {
    if (resize.columns >= 80) {
      EXPECT_TRUE(std::regex_match(rows[row], whole)) << screen();
    } else {
      EXPECT_TRUE(rows[row].size() == static_cast<std::size_t>(resize.columns) &&
                  std::regex_match(rows[row], entry))
          << screen();
    }
  }
  EXPECT_EQ(rows[prompt - 3], "") << screen();
  EXPECT_TRUE(std::regex_match(rows[prompt - 2], std::regex(" [0-9]+ Bytes free"))) << screen();
  EXPECT_EQ(rows[prompt - 1], "") << screen();
  for (std::size_t row = prompt + 1; row < height; ++row) EXPECT_EQ(rows[row], "") << screen();
  EXPECT_EQ(session_->format("#{scroll_region_upper}:#{scroll_region_lower}"),
            "0:" + std::to_string(resize.rows - 2));
  EXPECT_EQ(session_->format("#{cursor_x} #{cursor_y}"), "27 " + std::to_string(prompt));
}

// Shrunk, the last rows down to the cursor stay; grown, the rows stay where they were and the
// prompt goes on below them without a scroll.
INSTANTIATE_TEST_SUITE_P(ShrunkAndGrown, ListingAtANewSize,
                         ::testing::Values(ListingResize{"Shrunk", 40, 12, 10},
                                           ListingResize{"Grown", 90, 30, 24}),
                         [](const auto& resize) { return std::string(resize.param.name); });

TEST_F(TmuxConsole, EnterTypedBeforeTheProgramStartedEndsTheName) {
  writeFile(work_ / "PLAN.DXF", drawingOfLines(2) + kDrawingEnd);
  start("sleep 1; ");
  session_->sendText("PLAN");
  session_->sendKeys({"Enter"});
  EXPECT_TRUE(session_->waitForText("THE END")) << screen();
  EXPECT_TRUE(session_->waitForText(kPromptRow + " PLAN")) << screen();
  EXPECT_TRUE(fs::exists(work_ / "PLAN.PAS"));
}

TEST_F(TmuxConsole, EscTypedAheadClearsTheLine) {
  writeFile(work_ / "PLAN.DXF", drawingOfLines(2) + kDrawingEnd);
  start();
  ASSERT_TRUE(session_->waitForText(kPromptRow)) << screen();
  session_->sendKeys({"X", "X", "Escape", "P", "L", "A", "N", "Enter"});
  EXPECT_TRUE(session_->waitForText("THE END")) << screen();
  EXPECT_TRUE(session_->waitForText(kPromptRow + " PLAN")) << screen();
  EXPECT_TRUE(fs::exists(work_ / "PLAN.PAS"));
}

TEST_F(TmuxConsole, AltWithALetterLeavesTheLineAlone) {
  writeFile(work_ / "PLAN.DXF", drawingOfLines(2) + kDrawingEnd);
  start();
  ASSERT_TRUE(session_->waitForText(kPromptRow)) << screen();
  session_->sendText("PL");
  ASSERT_TRUE(session_->waitForText(kPromptRow + " PL")) << screen();
  session_->sendKeys({"M-p"});
  session_->sendText("AN");
  ASSERT_TRUE(session_->waitForText(kPromptRow + " PLAN")) << screen();
  session_->sendKeys({"Enter"});
  EXPECT_TRUE(session_->waitForText("THE END")) << screen();
}

}  // namespace
}  // namespace quilmar::e2e
