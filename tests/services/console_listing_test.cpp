// The drawing listing: directory line, entries in 18 columns, row rule, free-space line.
#include <gtest/gtest.h>

#include <string>

#include "dos_rules/run_failure.h"
#include "support/fake_file_system.h"
#include "support/scripted_console.h"

namespace quilmar {
namespace {

// Lists the drawings of a directory on a scripted screen and compares the rows with the exact text
// expected. The fixture sets the directory and the free space, then builds the console at the
// width asked for; a test adds its files before it calls list(). An entry takes 18 columns: 8 for
// the name, 4 for the extension with its dot, 6 for a directory mark or blanks. The width decides
// how many entries share a row.
class ConsoleListing : public ::testing::Test {
 protected:
  explicit ConsoleListing(int columns = 80) {
    files_.setCurrentDirectory("/WORK");
    files_.addDirectory("/WORK");
    files_.setFreeSpace(1457664);
    ScriptedConsole::Options options;
    options.size = {columns, 25};
    scripted_ = std::make_unique<ScriptedConsole>(files_, options);
    scripted_->console().clearScreen();
  }

  void addDrawings(std::initializer_list<const char*> names) {
    // The content is the same for all, as the listing shows nothing of it.
    for (const char* name : names) files_.addFile(std::string("/WORK/") + name, "0\r\nEOF\r\n");
  }
  std::string list() {
    scripted_->console().listFiles("*.DXF");
    return scripted_->screenText();
  }
  // A row with its trailing blanks.
  std::string fullRow(int row) { return scripted_->terminal().rowText(row); }

  // The console is built on files_, so it is declared after it and destroyed before it.
  FakeFileSystem files_;
  std::unique_ptr<ScriptedConsole> scripted_;
};

TEST_F(ConsoleListing, ThreeDrawingsSortedOnOneRow) {
  addDrawings({"SITE.DXF", "PLAN.DXF", "HOUSE.DXF"});
  EXPECT_EQ(list(),
            "C:\\WORK\n"
            "HOUSE   .DXF      PLAN    .DXF      SITE    .DXF\n"
            " 1457664 Bytes free");
  // The screen text drops trailing blanks, so the padding of the last entry is checked on the full
  // row: 3 x 18 = 54.
  EXPECT_EQ(fullRow(2).substr(0, 54),
            "HOUSE   .DXF      PLAN    .DXF      SITE    .DXF      ");
  EXPECT_EQ(scripted_->cursorRow(), 4);
}

// Four entries take 72 of the 80 columns and a fifth would need 90. When the last entry fills its
// row, an empty row comes before the free space.
TEST_F(ConsoleListing, FourDrawingsFillTheRowAndLeaveAnEmptyOne) {
  addDrawings({"A.DXF", "B.DXF", "C.DXF", "D.DXF"});
  EXPECT_EQ(list(),
            "C:\\WORK\n"
            "A       .DXF      B       .DXF      C       .DXF      D       .DXF\n"
            "\n"
            " 1457664 Bytes free");
  EXPECT_EQ(fullRow(2).substr(0, 72), std::string(
      "A       .DXF      B       .DXF      C       .DXF      D       .DXF      "));
}

// The fifth entry leaves its row unfilled, so no empty row follows.
TEST_F(ConsoleListing, FiveDrawingsTakeTwoRowsWithoutAnEmptyOne) {
  addDrawings({"A.DXF", "B.DXF", "C.DXF", "D.DXF", "E.DXF"});
  EXPECT_EQ(list(),
            "C:\\WORK\n"
            "A       .DXF      B       .DXF      C       .DXF      D       .DXF\n"
            "E       .DXF\n"
            " 1457664 Bytes free");
}

TEST_F(ConsoleListing, OneLetterNameHasItsExactColumns) {
  addDrawings({"X.DXF"});
  list();
  EXPECT_EQ(fullRow(2).substr(0, 19), "X       .DXF       ");
  EXPECT_EQ(fullRow(2).substr(0, 18), std::string("X") + std::string(7, ' ') + ".DXF" +
                                          std::string(6, ' '));
}

TEST_F(ConsoleListing, DirectoryWithTheExtensionIsListedWithItsMark) {
  addDrawings({"PLAN.DXF"});
  files_.addDirectory("/WORK/OLD.DXF");
  list();
  // The mark takes the place of the six blanks, and the directory is sorted in among the files.
  EXPECT_EQ(fullRow(2).substr(0, 36), "OLD     .DXF<DIR> PLAN    .DXF      ");
}

TEST_F(ConsoleListing, NamesAreMatchedInEitherCaseAndShownUpperCasedOrByTheirAlias) {
  // Three of the eight match. A bare DXF, a name that starts with a dot, and an extension that
  // only begins with dxf are left out. The long name loses its dots and keeps six characters
  // before ~1.
  addDrawings({"plan.dxf", "Site.Dxf", "notes.txt", "DXF", ".hidden.dxf", "plan.dxf.bak",
               "a.very.long-name.dxf", "ab.dxfx"});
  EXPECT_EQ(list(),
            "C:\\WORK\n"
            "AVERYL~1.DXF      PLAN    .DXF      SITE    .DXF\n"
            " 1457664 Bytes free");
}

TEST_F(ConsoleListing, NoMatchFailsWith53AfterTheDirectoryLine) {
  addDrawings({"PLAN.TXT"});
  try {
    scripted_->console().listFiles("*.DXF");
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number(), 53);
  }
  // The directory line is written before the search, so it stays on the screen when nothing
  // matches.
  EXPECT_EQ(scripted_->screenText(), "C:\\WORK");
  EXPECT_EQ(scripted_->cursorRow(), 2);
  EXPECT_EQ(scripted_->cursorColumn(), 1);
}

TEST_F(ConsoleListing, UnreadableDirectoryFailsWith68BeforeAnything) {
  // Without a current directory the first line cannot be made, so the failure comes while the
  // screen is still empty.
  files_.setCurrentDirectory(std::nullopt);
  try {
    scripted_->console().listFiles("*.DXF");
    FAIL() << "no failure";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.number(), 68);
  }
  EXPECT_EQ(scripted_->screenText(), "");
}

TEST_F(ConsoleListing, RootAndDeeperDirectoriesInTheDirectoryLine) {
  files_.addFile("/PLAN.DXF", "");
  files_.addFile("/home/ana/Work/PLAN.DXF", "");
  files_.setFreeSpace(0);
  // The path gets a drive and backslashes but keeps its letter case, unlike the file names.
  // Deduction turns the literals into const char*, so both pairs have one type despite their
  // different lengths.
  for (const auto& [directory, line] : {std::pair{"/", "C:\\"},
                                        std::pair{"/home/ana/Work", "C:\\home\\ana\\Work"}}) {
    files_.setCurrentDirectory(directory);
    // Without this the second listing would go below the first and the whole-screen comparison
    // would fail.
    scripted_->console().clearScreen();
    EXPECT_EQ(list(), std::string(line) + "\nPLAN    .DXF\n 0 Bytes free");
  }
}

TEST_F(ConsoleListing, FreeSpaceBeyond32BitsInFullDigits) {
  addDrawings({"PLAN.DXF"});
  // Well above 4294967295, the largest value 32 bits hold.
  files_.setFreeSpace(123456789012345ull);
  list();
  EXPECT_EQ(scripted_->row(3), " 123456789012345 Bytes free");
}

class NarrowConsoleListing : public ConsoleListing {
 protected:
  NarrowConsoleListing() : ConsoleListing(40) {}
};

// Two entries take 36 of the 40 columns and a third would need 54. The last row is half filled, so
// no empty row follows it.
TEST_F(NarrowConsoleListing, TwoEntriesARowAtWidth40) {
  addDrawings({"A.DXF", "B.DXF", "C.DXF"});
  EXPECT_EQ(list(),
            "C:\\WORK\n"
            "A       .DXF      B       .DXF\n"
            "C       .DXF\n"
            " 1457664 Bytes free");
}

}  // namespace
}  // namespace quilmar
