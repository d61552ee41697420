// The name input on arbitrary key bytes: the bytes a terminal sends, decoded by the real key
// decoder, fed to the line editor alone and to the whole console. The line never grows beyond
// 255 bytes, the editing position stays inside it, and the item rule reads only the line's
// own bytes (it gets an exact-size copy, so a read past it is an AddressSanitizer finding).
//
// Input: one byte, the size of the groups in which characters arrive together (1 to 16); then
// the terminal's bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/key_decoder.h"
#include "services/item_rule.h"
#include "services/line_editor.h"
#include "dos_rules/run_failure.h"
#include "support/fake_file_system.h"
#include "support/scripted_console.h"

namespace quilmar::fuzz {
namespace {

void checkLine(const LineEditor& editor) {
  require(editor.line().size() <= LineEditor::kLongestLine, "the line holds at most 255 bytes",
          editor.line());
  require(editor.position() <= editor.line().size(), "the position stays inside the line");
}

void checkItem(const std::string& line) {
  // Exactly the line's bytes on the heap: nothing behind them may be read.
  const std::unique_ptr<char[]> exact(new char[line.size() ? line.size() : 1]);
  line.copy(exact.get(), line.size());
  const std::optional<std::string> item = takeItem(std::string_view(exact.get(), line.size()));
  if (item) {
    require(item->size() <= line.size(), "the item is no longer than the line", line);
    require(line.find(*item) != std::string::npos || item->empty(),
            "the item is bytes of the line as typed", line);
  }
}

void editAlone(const std::vector<int>& keys, std::size_t groupSize) {
  LineEditor editor;
  std::string group;
  auto feedGroup = [&] {
    if (group.empty()) return;
    editor.feedCharacters(group);
    group.clear();
    checkLine(editor);
  };
  for (int key : keys) {
    if (LineEditor::isCharacter(key)) {
      group.push_back(static_cast<char>(key));
      if (group.size() == groupSize) feedGroup();
      continue;
    }
    feedGroup();
    const LineEditor::Result result = editor.feed(key);
    checkLine(editor);
    if (result == LineEditor::Result::Entered) checkItem(editor.line());
    if (result == LineEditor::Result::Entered || result == LineEditor::Result::Interrupted) {
      editor = LineEditor();
    }
  }
  feedGroup();
  checkItem(editor.line());
}

void editOnTheConsole(std::string_view bytes) {
  FakeFileSystem files;
  ScriptedConsole scripted(files);
  scripted.type(bytes);
  for (int item = 0; item < 4; ++item) {
    try {
      const std::string typed = scripted.console().readItem("");
      require(typed.size() <= LineEditor::kLongestLine, "an item holds at most 255 bytes", typed);
    } catch (const RunFailure&) {
      break;  // the keys ran out (62) or the interrupt key came (Break)
    }
    require(scripted.cursorRow() >= 1 && scripted.cursorRow() <= 25 &&
                scripted.cursorColumn() >= 1 && scripted.cursorColumn() <= 80,
            "the cursor stays on the screen");
  }
  scripted.console().restoreScreen();
}

}  // namespace
}  // namespace quilmar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilmar;
  using namespace quilmar::fuzz;
  InputBytes input(data, size);
  const std::size_t groupSize = 1 + input.take() % LineEditor::kLongestGroup;
  const std::string bytes = input.rest();

  platform::KeyDecoder decoder;
  std::vector<int> keys;
  for (const char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), keys);
  decoder.timeout(keys);
  editAlone(keys, groupSize);
  editOnTheConsole(bytes);
  return 0;
}
