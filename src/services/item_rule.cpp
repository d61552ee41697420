/*
 * Extracts the single item of a typed line, taking either a quoted or a plain path depending on
 * the first byte that is not skipped.
 */
#include "services/item_rule.h"

namespace quilmar {

namespace {

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

std::optional<std::string> takeItem(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && isSkipped(line[at])) ++at;

  if (at < line.size() && line[at] == '"') {
    const std::size_t closing = line.find('"', at + 1);
    // An unclosed quote keeps everything after it, trailing blanks included.
    if (closing == std::string_view::npos) return std::string(line.substr(at + 1));
    std::size_t after = closing + 1;
    while (after < line.size() && isSkipped(line[after])) ++after;
    if (after != line.size()) return std::nullopt;
    return std::string(line.substr(at + 1, closing - at - 1));
  }

  const std::size_t comma = line.find(',', at);
  if (comma != std::string_view::npos) return std::nullopt;
  // Unlike the leading skip, this trims spaces alone, so a trailing tab stays in the item.
  std::size_t end = line.size();
  while (end > at && line[end - 1] == ' ') --end;
  return std::string(line.substr(at, end - at));
}

}  // namespace quilmar
