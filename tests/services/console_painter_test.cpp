// Statements painted on the painter's thread give the terminal the picture and the scrollback
// that the program's own painting gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/line_painter.h"
#include "support/fake_file_system.h"
#include "support/scripted_console.h"

namespace quilmar {
namespace {

struct Picture {
  std::vector<std::string> scrollback;
  std::string screen;
};

// A statement of `length` bytes that no other one equals.
std::string statement(int index, std::size_t length) {
  std::string text = std::to_string(index) + ":";
  while (text.size() < length) text.push_back(static_cast<char>('a' + (text.size() + static_cast<std::size_t>(index)) % 26));
  text.resize(length);
  return text;
}

Picture paint(bool alongside, const std::function<void(Console&)>& script) {
  FakeFileSystem files;
  ScriptedConsole::Options options;
  options.drawsAlongside = alongside;
  ScriptedConsole scripted(files, options);
  script(scripted.console());
  scripted.console().restoreScreen();
  return {scripted.terminal().scrollback(), scripted.screenText()};
}

struct Script {
  const char* name;
  std::function<void(Console&)> run;
};

class ConsolePainter : public ::testing::TestWithParam<Script> {};

TEST_P(ConsolePainter, GivesThePictureAndScrollbackOfTheProgramsOwnPainting) {
  const Picture own = paint(false, GetParam().run);
  const Picture alongside = paint(true, GetParam().run);
  EXPECT_EQ(alongside.scrollback, own.scrollback);
  EXPECT_EQ(alongside.screen, own.screen);
  EXPECT_FALSE(own.scrollback.empty());
}

// Many times the painter's queue, in lengths that end anywhere in it, and rows that wrap.
void manyLengths(Console& console) {
  console.clearScreen();
  for (int i = 0; i < 40000; ++i) {
    const std::string text = statement(i, static_cast<std::size_t>(i * 7 % 131));
    console.showPrintableLine(PrintableText{text});
  }
}

// The program's own texts between statements: each finds every statement before it shown.
void textsBetween(Console& console) {
  console.clearScreen();
  for (int i = 0; i < 6000; ++i) {
    const std::string text = statement(i, 20 + static_cast<std::size_t>(i % 50));
    console.showPrintableLine(PrintableText{text});
    if (i % 997 == 0) console.showLine("between " + std::to_string(i));
    if (i % 1409 == 0) console.showText("half a row ");
  }
}

// A statement longer than the painter takes goes through the program, in its place.
void aLongStatement(Console& console) {
  console.clearScreen();
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = i == 1500 ? LinePainter::kLongestLine + 300 : 40;
    const std::string text = statement(i, length);
    console.showPrintableLine(PrintableText{text});
  }
}

INSTANTIATE_TEST_SUITE_P(Every, ConsolePainter,
                         ::testing::Values(Script{"ManyLengths", manyLengths},
                                           Script{"TextsBetween", textsBetween},
                                           Script{"ALongStatement", aLongStatement}),
                         [](const ::testing::TestParamInfo<Script>& script) {
                           return std::string(script.param.name);
                         });

}  // namespace
}  // namespace quilmar
