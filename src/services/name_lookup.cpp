/*
 * Resolves the typed part of a path one component at a time, listing the directory reached so far
 * and appending the entry that findEntry picks there, until a component matches nothing.
 */
#include "services/name_lookup.h"

#include <optional>
#include <vector>

#include "dos_rules/case_lookup.h"
#include "dos_rules/short_alias.h"

namespace quilmar {

namespace {

// The entry of `directory` that `component` names, or nothing.
std::optional<std::string> findEntry(platform::FileSystem& files, const std::string& directory,
                                     std::string_view component) {
  // The prefix is empty when the typed part starts at the root's own separator.
  const auto entries = files.listDirectory(directory.empty() ? "/" : directory);
  if (!entries) return std::nullopt;
  std::vector<std::string> names;
  for (const platform::DirectoryEntry& entry : *entries) names.push_back(entry.name);
  std::optional<std::string> found = caseLookup(names, component);
  // Aliases are built from the whole listing, so only a component with a tilde pays for them.
  if (found || component.find('~') == std::string_view::npos) return found;
  // The short alias of a name that a short name cannot hold.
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
    // A doubled or trailing slash gives an empty component, which ends the walk.
    if (component.empty()) break;
    const std::optional<std::string> entry = findEntry(files, resolved, component);
    if (!entry) break;
    resolved += '/';
    resolved += *entry;
    start = end;
  }
  // start is still at the separator before the first unresolved component: "/d/FOO/NEW" with
  // typedStart 2 and an entry "foo" gives "/d/foo" plus "/NEW".
  return resolved + written.substr(start);
}

}  // namespace quilmar
