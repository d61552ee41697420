// Terminal control sequences inside a drawing and inside a file name, under tmux: they show as
// glyphs and leave the terminal alone (no cleared screen, no new window title). A byte 7 shown
// on the console sounds the bell, as every byte 7 does; it is the program's own bell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/program_runner.h"
#include "e2e/tmux_session.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

TEST(HostileText, ControlSequencesShowAsGlyphs) {
  TempFolder folder;
  // ESC [2J clears a screen, ESC ]0;x BEL names the window, byte 155 is the 8-bit CSI.
  const std::string hostile =
      "\x1b[2J\x1b]0;x\x07\x9b"
      "2J";
  writeFile(folder.path() / "ESC.DXF",
            "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nTEXT\r\n 10\r\n5.0\r\n 20\r\n10.0\r\n"
            "  1\r\n" +
                hostile + "\r\n  0\r\nEOF\r\n");
  writeFile(folder.path() / "\x1b]0;y\x07.DXF", "  0\r\nEOF\r\n");
  TempFolder sockets;
  TmuxSession pane(
      sockets.path(), folder.path(),
      "printf 'BEFORE\\n'; " + shellQuoted(QUILMAR_BINARY) + "; echo ENDED; exec sleep 600");
  ASSERT_TRUE(pane.waitForText("FILE WITHOUT EXTENSION : ?")) << pane.screen();
  const std::string title = pane.format("#{pane_title}");
  pane.sendText("ESC");
  pane.sendKeys({"Enter"});
  ASSERT_TRUE(pane.waitForText("ENDED")) << pane.screen();
  const std::string screen = pane.screen();

  // The statement: the control bytes as #N outside the quotes, byte 155 as its glyph; the file
  // name, which a short name cannot hold, in the listing by its alias.
  EXPECT_NE(screen.find("  OutTextXY( 5, 183,''#27'[2J'#27']0;x'#7'\u00a22J');"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("0Y~1    .DXF"), std::string::npos) << screen;
  EXPECT_NE(screen.find("THE END"), std::string::npos) << screen;
  // Nothing acted on the terminal: the screen was cleared only by the program's own start, the
  // window keeps its title.
  EXPECT_NE(screen.find("FILE WITHOUT EXTENSION : ? ESC"), std::string::npos) << screen;
  EXPECT_EQ(pane.format("#{pane_title}"), title);
  EXPECT_EQ(readFile(folder.path() / "ESC.PAS").find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace quilmar::e2e
