/*
 * Judges from the name and mode alone whether opening a device is accepted; no device is touched
 * here. The first four bytes select a device word from the table, and the bytes from the sixth on
 * are its settings. The word then decides which rule applies: the mode alone, the settings alone,
 * both, or refusal in either mode.
 */
#include "services/device_name.h"

#include <array>

#include "dos_rules/ascii_case.h"

namespace quilmar {

namespace {

struct NamedDevice {
  std::string_view word;
  DeviceWord device;
};
constexpr std::array<NamedDevice, 9> kDeviceWords = {{{"KYBD", DeviceWord::Kybd},
                                                      {"SCRN", DeviceWord::Scrn},
                                                      {"CONS", DeviceWord::Cons},
                                                      {"COM1", DeviceWord::Com1},
                                                      {"COM2", DeviceWord::Com2},
                                                      {"LPT1", DeviceWord::Lpt1},
                                                      {"LPT2", DeviceWord::Lpt2},
                                                      {"LPT3", DeviceWord::Lpt3},
                                                      {"PIPE", DeviceWord::Pipe}}};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool sameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Only `text` is raised to capitals, so `word` must be given in capitals or it can never
    // match.
    if (upperAscii(text[k]) != word[k]) return false;
  }
  return true;
}

// Limits the number of digits, not the value: with `longest` 5, "99999" passes and "100000" does
// not. An empty text is refused, so callers that allow one test for it first.
bool allDigits(std::string_view text, std::size_t longest) {
  if (text.empty() || text.size() > longest) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// An option of a settings list: a word, some followed by a number ("CS500").
bool isOption(std::string_view option) {
  for (std::string_view word : {"RS", "LF", "PE", "ASC", "BIN"}) {
    if (sameWord(option, word)) return true;
  }
  for (std::string_view word : {"CS", "DS", "CD", "OP", "TB", "RB"}) {
    if (option.size() >= 2 && sameWord(option.substr(0, 2), word)) {
      const std::string_view number = option.substr(2);
      // The number may be missing: "CS" and "CS500" both pass, "CS123456" fails with six digits.
      if (number.empty() || allDigits(number, 5)) return true;
    }
  }
  return false;
}

// speed, parity, data bits, stop bits, then options; any of the first four may be left empty.
bool isSettingsList(std::string_view text) {
  // `field` counts the commas passed. "9600,N,8,1" is checked as fields 0 to 3 and ends without a
  // further comma, so it is valid; an empty list is valid as one empty speed. From field 4 on an
  // item must be an option and may not be empty, so "9600,N,8,1," fails.
  std::size_t field = 0;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view item = trimmed(text.substr(0, comma));
    bool valid = false;
    switch (field) {
      case 0:
        valid = item.empty() || allDigits(item, 5);
        break;
      case 1:
        valid = item.empty() ||
                (item.size() == 1 &&
                 std::string_view("NEOSM").find(upperAscii(item[0])) != std::string_view::npos);
        break;
      case 2:
        valid = item.empty() || item == "5" || item == "6" || item == "7" || item == "8";
        break;
      case 3:
        valid = item.empty() || item == "1" || item == "1.5" || item == "2";
        break;
      default:
        valid = isOption(item);
    }
    if (!valid) return false;
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
    ++field;
  }
}

}  // namespace

std::optional<DeviceWord> deviceWordOf(std::string_view name) {
  for (const NamedDevice& named : kDeviceWords) {
    // A name shorter than four bytes gives a shorter piece, which the length test in sameWord
    // turns down.
    if (sameWord(name.substr(0, 4), named.word)) return named.device;
  }
  return std::nullopt;
}

Failure deviceOpenFailure(std::string_view name, FileMode mode) {
  const std::optional<DeviceWord> word = deviceWordOf(name);
  // Needs at least five bytes, or substr throws; the fifth is passed over unchecked. "LPT1:"
  // leaves empty settings.
  const std::string_view settings = name.substr(5);
  const bool reading = mode == FileMode::Read;
  if (word == DeviceWord::Kybd) return reading ? Failure::None : Failure::BadFileMode;
  if (word == DeviceWord::Scrn || word == DeviceWord::Cons) {
    return reading ? Failure::BadFileMode : Failure::None;
  }
  if (word == DeviceWord::Pipe) return Failure::DeviceUnavailable;
  if (word == DeviceWord::Com1 || word == DeviceWord::Com2) {
    return isSettingsList(settings) ? Failure::None : Failure::BadFileName;
  }
  // LPT1 to LPT3.
  if (reading) return Failure::BadFileMode;
  const std::string_view rest = trimmed(settings);
  return rest.empty() || sameWord(rest, "BIN") ? Failure::None : Failure::BadFileName;
}

}  // namespace quilmar
