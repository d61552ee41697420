/*
 * Lists the files that match a pattern, in columns, between a directory heading and the free
 * space. The pattern is completed to a full path, whose last part filters the entries of the
 * directory before it. Matching uses the stored names, while sorting and display use their short
 * forms. Failures are raised along the way, so how much has been shown by then depends on the step
 * that failed.
 */
#include "services/file_listing.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "dos_rules/ascii_case.h"
#include "services/file_name.h"
#include "dos_rules/run_failure.h"
#include "dos_rules/short_alias.h"

namespace quilmar {

namespace {

// Eight for the name, four for the dot and extension, six for the directory mark or its blanks.
constexpr int kEntryColumns = 18;
constexpr std::size_t kNameColumns = 8;
constexpr std::size_t kExtensionColumns = 4;  // with the dot

struct Parts {
  std::string_view base;
  std::string_view extension;
  bool hasDot = false;
};

// The last dot divides: "A.B.TXT" gives "A.B" and "TXT".
Parts split(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return Parts{name, {}, false};
  return Parts{name.substr(0, dot), name.substr(dot + 1), true};
}

bool matchesPart(std::string_view text, std::string_view pattern) {
  std::size_t at = 0;
  for (char wanted : pattern) {
    if (wanted == '*') return true;
    if (wanted == '?') {
      if (at < text.size()) ++at;
      continue;
    }
    if (at == text.size() || upperAscii(text[at]) != upperAscii(wanted)) return false;
    ++at;
  }
  return at == text.size();
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
  const Parts text = split(name);
  const Parts wanted = split(pattern);
  // Without a dot the wanted extension is empty, so "*" matches "README" but not "A.TXT".
  return matchesPart(text.base, wanted.base) && matchesPart(text.extension, wanted.extension);
}

std::string listingEntry(std::string_view name, bool isDirectory) {
  const Parts parts = split(name);
  std::string entry(parts.base);
  if (entry.size() < kNameColumns) entry.append(kNameColumns - entry.size(), ' ');
  std::string extension;
  if (!parts.extension.empty()) {
    extension = ".";
    extension += parts.extension;
  }
  if (extension.size() < kExtensionColumns) extension.append(kExtensionColumns - extension.size(), ' ');
  entry += extension;
  entry += isDirectory ? "<DIR> " : "      ";
  return entry;
}

std::string directoryLine(std::string_view posixDirectory) {
  std::string line = "C:\\";
  std::size_t at = 0;
  while (at < posixDirectory.size() && posixDirectory[at] == '/') ++at;
  for (; at < posixDirectory.size(); ++at) {
    line.push_back(posixDirectory[at] == '/' ? '\\' : posixDirectory[at]);
  }
  // The length test keeps the root as "C:\", while "/home/a/" loses its last backslash.
  if (line.size() > 3 && line.back() == '\\') line.pop_back();
  return line;
}

void showListing(platform::FileSystem& files, std::string_view pattern, ConsoleOutput& output,
                 int columns) {
  const std::optional<std::string> current = files.currentDirectory();
  const CompletedName completed =
      completeName(pattern, current, WildcardUse::AllowedInLastName);
  if (!current) raiseFailure(Failure::DeviceUnavailable);

  const std::size_t slash = completed.posixPath.rfind('/');
  // For "/A.TXT" the slash is at 0 and the part before it would be empty, so the root is named
  // outright.
  const std::string directory = slash == 0 ? "/" : completed.posixPath.substr(0, slash);
  const std::string wanted = completed.posixPath.substr(slash + 1);
  const auto entries = files.listDirectory(directory);
  const auto freeBytes = files.freeSpace(directory);
  if (!entries || !freeBytes) raiseFailure(Failure::DeviceUnavailable);

  // The heading names the current directory, even when the pattern lists another one.
  output.showBytes(directoryLine(*current));
  output.showByte(13);

  struct Shown {
    std::string name;
    bool isDirectory;
  };
  std::vector<std::string> names;
  for (const platform::DirectoryEntry& entry : *entries) names.push_back(entry.name);
  // Built from all entries, hidden ones included, so that a file's short name does not change with
  // the pattern.
  const auto aliases = shortAliases(names);
  std::vector<Shown> matches;
  for (const platform::DirectoryEntry& entry : *entries) {
    if (entry.isHidden || entry.name.empty() || entry.name[0] == '.') continue;
    if (!matchesPattern(entry.name, wanted)) continue;
    matches.push_back(Shown{shortNameOf(entry.name, aliases), entry.isDirectory});
  }
  // The heading is already out when this is raised.
  if (matches.empty()) raiseFailure(Failure::FileNotFound);
  std::sort(matches.begin(), matches.end(),
            [](const Shown& a, const Shown& b) { return a.name < b.name; });

  for (const Shown& match : matches) {
    output.showBytes(listingEntry(match.name, match.isDirectory));
    // Breaks the row unless another entry would fit with a column to spare. With 80 columns the
    // fourth entry ends at 72, and 72 + 18 reaches 80, so a row holds four.
    if ((output.column() - 1) + kEntryColumns >= columns) output.showByte(13);
  }
  output.showByte(13);
  output.showFitted(" " + std::to_string(*freeBytes) + " ", columns);
  output.showBytes("Bytes free");
  output.showByte(13);
}

}  // namespace quilmar
