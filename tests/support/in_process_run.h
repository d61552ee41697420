#pragma once

#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/program_texts.h"
#include "support/scripted_console.h"

namespace quilmar {

// A drawing of the given entity lines, wrapped in an entities section and "EOF".
std::string drawingWithEntities(const std::vector<std::string>& entityLines);

// The whole program in-process: the real file services over a fake file system (current
// directory /WORK) and the real console over a scripted terminal and memory streams.
class InProcessRun {
 public:
  explicit InProcessRun(ScriptedConsole::Options options = redirected(""));

  // Standard input and output both redirected, with `input` as the typed bytes.
  static ScriptedConsole::Options redirected(std::string input);

  FakeFileSystem& files() { return files_; }
  ScriptedConsole& scripted() { return *scripted_; }

  // Runs the program to its end and returns the exit status.
  int run();

  std::string program(const std::string& name = "PLAN") const {
    return files_.contents("/WORK/" + name + ".PAS");
  }
  // The statement lines of the generated program: those between the header and the trailer.
  std::vector<std::string> statements(const std::string& name = "PLAN") const;
  const std::string& output() const { return scripted_->output(); }

 private:
  FakeFileSystem files_;
  std::unique_ptr<ScriptedConsole> scripted_;
};

}  // namespace quilmar
