// Every drawing of the corpus through the real program. What each should give is worked out here
// from the file's bytes by a plain re-statement of the reading rules, independent of the
// converter's code, and for the plain files also from the entity counts of the corpus listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "e2e/program_runner.h"
#include "support/report_line.h"

namespace quilmar::e2e {
namespace {

namespace fs = std::filesystem;

// The longest line the program holds; a longer one ends the run with "Out of string space".
constexpr std::size_t kLongestLine = 32000;

struct Expected {
  std::vector<std::string> statementKinds;  // "line", "circle", ... in order; fills left out
  int solids = 0;
  std::string failure;  // the report's message, empty for a normal end
};

// A line ends at a CR that does not directly follow an LF; CR LF is one line end; byte 0 is
// dropped; a byte 26 ends the data.
std::vector<std::string> splitLines(std::string data, bool& tooLong) {
  if (auto eof = data.find('\x1A'); eof != std::string::npos) data.resize(eof);
  std::vector<std::string> lines;
  std::string line;
  std::size_t taken = 0;
  tooLong = false;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' && (line.empty() || line.back() != '\n')) {
      lines.push_back(line);
      line.clear();
      taken = 0;
      if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
      continue;
    }
    if (++taken > kLongestLine) {
      tooLong = true;
      return lines;
    }
    if (c != '\0') line.push_back(c);
  }
  if (!line.empty() || taken > 0) lines.push_back(line);
  return lines;
}

Expected expectedFor(const std::string& data) {
  static const std::map<std::string, std::pair<std::string, std::vector<std::string>>> kReaders{
      {"LINE", {" 21", {"line"}}},     {"CIRCLE", {" 40", {"circle"}}},
      {"ARC", {" 51", {"arc"}}},       {"TEXT", {"  1", {"OutTextXY"}}},
      {"SOLID", {" 22", {"line", "line", "line"}}}, {"POINT", {" 20", {"PutPixel"}}},
  };
  static const std::map<std::string, std::vector<std::string>> kCodes{
      {"LINE", {" 10", " 20", " 11", " 21"}},
      {"CIRCLE", {" 10", " 20", " 40"}},
      {"ARC", {" 10", " 20", " 40", " 50", " 51"}},
      {"TEXT", {" 10", " 20", "  1"}},
      {"SOLID", {" 10", " 20", " 11", " 21", " 12", " 22"}},
      {"POINT", {" 10", " 20"}},
  };
  Expected expected;
  bool tooLong = false;
  const std::vector<std::string> lines = splitLines(data, tooLong);
  std::size_t next = 0;
  auto read = [&]() -> std::optional<std::string> {
    if (next < lines.size()) return lines[next++];
    return std::nullopt;
  };
  auto endOfData = [&] {
    expected.failure = tooLong ? "Out of string space" : "Input past end of file";
  };
  // The section search tests for the end; the entity loop and the readers do not.
  bool found = false;
  while (next < lines.size()) {
    if (lines[next++] == "ENTITIES") {
      found = true;
      break;
    }
  }
  if (!found) {
    if (tooLong) expected.failure = "Out of string space";
    return expected;
  }
  for (;;) {
    auto line = read();
    if (!line) return endOfData(), expected;
    if (*line == "EOF") return expected;
    auto reader = kReaders.find(*line);
    if (reader == kReaders.end()) continue;
    const auto& codes = kCodes.at(*line);
    for (;;) {
      auto code = read();
      if (!code) return endOfData(), expected;
      if (std::find(codes.begin(), codes.end(), *code) == codes.end()) continue;
      if (!read()) return endOfData(), expected;
      if (*code == reader->second.first) break;
    }
    for (const auto& kind : reader->second.second) expected.statementKinds.push_back(kind);
    if (*line == "SOLID") ++expected.solids;
  }
}

// The statements of a generated program, by the word each begins with.
std::vector<std::string> statementKinds(const std::string& program, int& fills) {
  std::vector<std::string> kinds;
  fills = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = program.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    const std::string line = program.substr(start, end - start);
    if (!line.starts_with("  ")) continue;
    const std::string word = line.substr(2, line.find('(') - 2);
    if (word == "FloodFill") {
      ++fills;
    } else {
      kinds.push_back(word);
    }
  }
  return kinds;
}

// LINE, CIRCLE, ARC, TEXT, SOLID, POINT as the corpus listing counts them, for the drawings
// with CR LF line ends, right-justified codes and no value line that reads like a kind.
const std::map<std::string, std::array<int, 6>> kListedCounts{
    {"libredwg-r2.6-entities.dxf", {1, 1, 1, 1, 1, 1}},
    {"libredwg-r2.10-entities.dxf", {1, 1, 1, 1, 1, 2}},
    {"libredwg-r10-entities.dxf", {1, 1, 1, 1, 1, 1}},
    {"libredwg-r11-entities-2d.dxf", {1, 1, 1, 1, 1, 1}},
    {"libredwg-2000-entities-2d.dxf", {1, 1, 1, 1, 1, 1}},
    {"gh109_1.dxf", {4, 0, 0, 1, 0, 0}},
    {"issue42.dxf", {10, 7, 6, 0, 0, 0}},
    {"rendering.dxf", {164, 18, 18, 2, 0, 2}},
    {"Summing Centroids v2.dxf", {90, 21, 0, 0, 11, 0}},
};

// The corpus is an optional input: where it is absent its tests are skipped, saying why, unless
// QUILMAR_REQUIRE_CORPUS=1 (as in CI) makes that a failure.
bool corpusRequired() {
  const char* required = std::getenv("QUILMAR_REQUIRE_CORPUS");
  return required != nullptr && std::string_view(required) == "1";
}

bool corpusPresent() {
  std::error_code error;
  return !std::string_view(QUILMAR_CORPUS_DIR).empty() &&
         fs::is_directory(QUILMAR_CORPUS_DIR, error);
}

#define SKIP_WITHOUT_CORPUS()                                                              \
  do {                                                                                     \
    if (!corpusPresent()) {                                                                \
      if (corpusRequired()) FAIL() << "no corpus at '" QUILMAR_CORPUS_DIR "'";             \
      GTEST_SKIP() << "no corpus (configure with -DQUILMAR_CORPUS_DIR=... to convert it)"; \
    }                                                                                      \
  } while (false)

class CorpusDrawing : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusDrawing);

TEST_P(CorpusDrawing, ConvertsAsTheReadingRulesSay) {
  const fs::path source = fs::path(QUILMAR_CORPUS_DIR) / GetParam();
  const std::string data = readFile(source);
  TempFolder folder;
  writeFile(folder.path() / "D.DXF", data);
  const ProgramResult result = runQuilmar(folder.path(), "D\r");
  EXPECT_EQ(result.exitStatus, 0);

  const Expected expected = expectedFor(data);
  const std::string program = readFile(folder.path() / "D.PAS");
  if (expected.failure.empty()) {
    EXPECT_TRUE(result.output.ends_with(" \r\nTHE END\r\n")) << result.output.substr(0, 2000);
    EXPECT_TRUE(program.ends_with("\r\nend.\r\n \r\n"));
  } else {
    EXPECT_EQ(lastReportLine(result.output).value_or(ReportLine{}).message, expected.failure)
        << result.output.substr(0, 2000);
    EXPECT_EQ(program.find("end."), std::string::npos);
  }
  int fills = 0;
  EXPECT_EQ(statementKinds(program, fills), expected.statementKinds);
  EXPECT_LE(fills, expected.solids);

  if (auto listed = kListedCounts.find(GetParam()); listed != kListedCounts.end()) {
    const auto& [lines, circles, arcs, texts, solids, points] = listed->second;
    const auto kinds = statementKinds(program, fills);
    auto count = [&](const char* kind) {
      return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
    };
    EXPECT_EQ(count("line"), lines + 3 * solids);
    EXPECT_EQ(count("circle"), circles);
    EXPECT_EQ(count("arc"), arcs);
    EXPECT_EQ(count("OutTextXY"), texts);
    EXPECT_EQ(count("PutPixel"), points);
    EXPECT_LE(fills, solids);
  }
}

std::vector<std::string> corpusFiles() {
  std::vector<std::string> names;
  if (!corpusPresent()) return names;
  for (const auto& entry : fs::directory_iterator(QUILMAR_CORPUS_DIR)) {
    if (entry.path().extension() == ".dxf") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDrawing, ::testing::ValuesIn(corpusFiles()),
                         [](const auto& test) {
                           std::string name;
                           for (char c : test.param) {
                             name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
                           }
                           return name;
                         });

TEST(Corpus, IsThere) {
  SKIP_WITHOUT_CORPUS();
  EXPECT_GE(corpusFiles().size(), 30u);
}

}  // namespace
}  // namespace quilmar::e2e
