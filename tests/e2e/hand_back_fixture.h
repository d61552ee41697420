#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/program_runner.h"
#include "e2e/tmux_session.h"

namespace quilmar::e2e {

// A tmux pane at 80 x 25 in a folder holding PLAN.DXF, running a program between two readings
// of the terminal's modes: `stty -g` before and after land in files beside the drawing, with the
// program's status, and the shell writes ENDED when it is done.
class HandBackFixture : public ::testing::Test {
 protected:
  static inline const std::string kNamePrompt = "FILE WITHOUT EXTENSION : ? ";

  void start(const std::string& program) {
    std::filesystem::copy_file(kExamples / "PLAN.DXF", folder_.path() / "PLAN.DXF");
    pane_ = std::make_unique<TmuxSession>(sockets_.path(), folder_.path(),
                                          "stty -g > before; " + program +
                                              "; echo $? > status; stty -g > after; echo ENDED; "
                                              "exec sleep 600");
  }

  // The program started (its environment led by `environment`, "NAME=value " words), and
  // `typed` shown after its prompt for the drawing's name.
  void startAndType(const std::string& typed, const std::string& environment = "") {
    start(environment + shellQuoted(QUILMAR_BINARY));
    ASSERT_TRUE(pane_->waitForText(kNamePrompt.substr(0, kNamePrompt.size() - 1)))
        << pane_->screen();
    pane_->sendText(typed);
    ASSERT_TRUE(pane_->waitForText(kNamePrompt + typed)) << pane_->screen();
  }

  std::string fileText(const std::string& name) { return readFile(folder_.path() / name); }
  std::string paneModes() { return toolOutput({"stty", "-g", "-F", pane_->format("#{pane_tty}")}); }

  // The program has ended and the terminal is as it was: modes, a visible cursor, no region.
  void expectTerminalHandedBack() {
    ASSERT_TRUE(pane_->waitForText("ENDED")) << pane_->screen();
    EXPECT_FALSE(fileText("before").empty());
    EXPECT_EQ(fileText("after"), fileText("before"));
    EXPECT_EQ(pane_->format("#{cursor_flag}"), "1");
    EXPECT_EQ(pane_->format("#{scroll_region_upper}:#{scroll_region_lower}"), "0:24");
  }

  TempFolder folder_;
  TempFolder sockets_;
  std::unique_ptr<TmuxSession> pane_;
};

}  // namespace quilmar::e2e
