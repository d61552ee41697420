#include "services/name_lookup.h"

#include <optional>
#include <vector>

#include "services/ascii_case.h"
#include "services/short_alias.h"

namespace quilmar {

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (lowerAscii(a[k]) != lowerAscii(b[k])) return false;
  }
  return true;
}

// The entry of `directory` that `component` names, or nothing.
std::optional<std::string> findEntry(platform::FileSystem& files, const std::string& directory,
                                     std::string_view component) {
  const auto entries = files.listDirectory(directory.empty() ? "/" : directory);
  if (!entries) return std::nullopt;
  std::optional<std::string> best;
  for (const platform::DirectoryEntry& entry : *entries) {
    if (entry.name == component) return entry.name;
    if (sameIgnoringCase(entry.name, component) && (!best || entry.name < *best)) {
      best = entry.name;
    }
  }
  if (best || component.find('~') == std::string_view::npos) return best;
  // The short alias of a name that a short name cannot hold.
  std::vector<std::string> names;
  for (const platform::DirectoryEntry& entry : *entries) names.push_back(entry.name);
  for (const auto& [name, alias] : shortAliases(names)) {
    if (alias == component) return name;
  }
  return std::nullopt;
}

}  // namespace

std::string resolvePath(platform::FileSystem& files, const CompletedName& name) {
  const std::string& written = name.posixPath;
  if (files.kindOf(written) != platform::EntryKind::Missing) return written;
  std::string resolved = written.substr(0, name.typedStart);
  std::size_t start = name.typedStart;
  while (start < written.size()) {
    // written[start] is the separator before the next component.
    std::size_t end = written.find('/', start + 1);
    if (end == std::string::npos) end = written.size();
    const std::string_view component = std::string_view(written).substr(start + 1, end - start - 1);
    if (component.empty()) break;
    const std::optional<std::string> entry = findEntry(files, resolved, component);
    if (!entry) break;
    resolved += '/';
    resolved += *entry;
    start = end;
  }
  return resolved + written.substr(start);
}

}  // namespace quilmar
