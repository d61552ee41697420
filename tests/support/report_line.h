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
  std::size_t start = 0;  // where the line starts in the text it was found in
  std::string address() const { return area + ":" + offset; }
};

// `line` (without its line end) as a report line, or nothing when it is not one.
inline std::optional<ReportLine> parseReportLine(std::string_view line) {
  static constexpr std::string_view kMiddle = " in module QUILMAR  at address ";
  constexpr std::size_t kAddress = 9;  // AAAA:OOOO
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
                    std::string(address.substr(5)), 0};
}

// Every report line of `text`, in order; lines end at CR or LF.
inline std::vector<ReportLine> reportLines(std::string_view text) {
  std::vector<ReportLine> reports;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find_first_of("\r\n", start);
    const std::size_t length = end == std::string_view::npos ? text.size() - start : end - start;
    if (auto report = parseReportLine(text.substr(start, length))) {
      report->start = start;
      reports.push_back(*std::move(report));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return reports;
}

// The report that ends `output`, its line ended by CR LF as the program writes it; nothing when
// the output ends otherwise.
inline std::optional<ReportLine> finalReport(std::string_view output) {
  if (!output.ends_with("\r\n")) return std::nullopt;
  output.remove_suffix(2);
  const std::size_t lineEnd = output.find_last_of("\r\n");
  const std::size_t start = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
  auto report = parseReportLine(output.substr(start));
  if (report) report->start = start;
  return report;
}

inline std::optional<ReportLine> lastReportLine(std::string_view text) {
  std::vector<ReportLine> reports = reportLines(text);
  if (reports.empty()) return std::nullopt;
  return std::move(reports.back());
}

}  // namespace quilmar
