#pragma once

// The report line of a failure, "<message> in module QUILMAR  at address AAAA:OOOO", taken
// apart. Header-only, so that the end-to-end tests, which link no quilmar_core, share it; by
// hand rather than by a regular expression, which recurses once per byte and overflows the
// stack on the long lines a hostile drawing can show.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmar {

struct ReportLine {
  std::string message;  // "Disk full"
  std::string area;     // four upper-case hex digits; may change from run to run
  std::string offset;   // four upper-case hex digits; fixed per call site
  std::string address() const { return area + ":" + offset; }
};

// `line` (without its line end; blanks after the address allowed, as on a screen row) as a
// report line, or nothing when it is not one.
inline std::optional<ReportLine> parseReportLine(std::string_view line) {
  static constexpr std::string_view kMiddle = " in module QUILMAR  at address ";
  constexpr std::size_t kAddress = 9;  // AAAA:OOOO
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (line.size() < kMiddle.size() + kAddress) return std::nullopt;
  const std::size_t middle = line.size() - kAddress - kMiddle.size();
  if (line.substr(middle, kMiddle.size()) != kMiddle) return std::nullopt;
  const std::string_view address = line.substr(line.size() - kAddress);
  for (std::size_t i = 0; i < kAddress; ++i) {
    const char c = address[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return std::nullopt;
  }
  return ReportLine{std::string(line.substr(0, middle)), std::string(address.substr(0, 4)),
                    std::string(address.substr(5))};
}

// Every report line of `text`, in order; lines end at CR or LF.
inline std::vector<ReportLine> reportLines(std::string_view text) {
  std::vector<ReportLine> reports;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    if (auto report = parseReportLine(text.substr(0, end))) reports.push_back(*std::move(report));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return reports;
}

inline std::optional<ReportLine> lastReportLine(std::string_view text) {
  std::vector<ReportLine> reports = reportLines(text);
  if (reports.empty()) return std::nullopt;
  return std::move(reports.back());
}

}  // namespace quilmar
