/*
 * Picks the folder entry that a name opens, in one pass over a list that may be in any order.
 */
#include "dos_rules/case_lookup.h"

#include "dos_rules/ascii_case.h"

namespace quilmar {

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (lowerAscii(a[k]) != lowerAscii(b[k])) return false;
  }
  return true;
}

std::optional<std::string> caseLookup(const std::vector<std::string>& entries,
                                      std::string_view component) {
  const std::string* best = nullptr;
  for (const std::string& entry : entries) {
    if (entry == component) return entry;
    // The smallest match is kept, so list order does not matter: for "PLAN", "Plan" beats "plan",
    // as 'P' sorts before 'p'.
    if (sameIgnoringAsciiCase(entry, component) && (best == nullptr || entry < *best)) {
      best = &entry;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

}  // namespace quilmar
