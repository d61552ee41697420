/*
 * Runs a state machine over the terminal's input bytes and appends key codes to the caller's
 * vector. feedGround passes ordinary bytes on and notices ESC; feed collects a sequence, and
 * finishCsi or finishSs3 turns its final byte and parsed parameters into one key through the
 * mapping functions at the top. Between calls state_, parameters_ and intermediates_ hold the
 * unfinished sequence, and reset clears them together. As ESC is also a key by itself, the caller
 * has to call timeout when no byte follows, or a lone ESC stays held.
 */
#include "platform/key_decoder.h"

#include <array>

#include "platform/keys.h"

namespace quilmar::platform {

namespace {

constexpr unsigned char kEsc = 27;
// Longer parameter strings are no key sequence of any terminal.
constexpr std::size_t kLongestParameters = 16;

// xterm modifier bits, after subtracting 1 from the parameter.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

struct Parameters {
  int first = 0;   // 0 when absent
  int modifiers = 0;
  // The modifier of a key whose number is fixed (arrows, Home, End, F1 to F4): the second
  // parameter, or the only one in the older "ESC [ 5 D" form.
  int keyModifiers = 0;
};

// Reads up to two numbers and ignores the rest. "5;3" gives first 5 and both modifier fields 3 - 1
// = 2 (Alt). "5" gives first 5, modifiers 0 and keyModifiers 4 (Ctrl), because without a separator
// the number may be either the key or its modifier, and the final byte decides which field is
// used.
Parameters parse(const std::string& text) {
  std::array<int, 2> values{0, 0};
  std::size_t index = 0;
  for (char c : text) {
    if (c == ';' || c == ':') {
      if (++index >= values.size()) break;
    } else if (c >= '0' && c <= '9') {
      values[index] = values[index] * 10 + (c - '0');
      // The cap keeps a long run of digits from overflowing int: the largest value before it is
      // 9999 * 10 + 9.
      if (values[index] > 9999) values[index] = 9999;
    }
  }
  const int modifiers = values[1] > 1 ? values[1] - 1 : 0;
  const int onlyModifier = index == 0 && values[0] > 1 ? values[0] - 1 : 0;
  return Parameters{values[0], modifiers, index > 0 ? modifiers : onlyModifier};
}

// index runs from 0 to 11. The order of the tests sets which modifier wins: Ctrl and Alt with F3
// (index 2, modifiers 6) gives kAltF1 + 2 = 1162.
int functionKey(int index, int modifiers) {
  if (modifiers & (kAlt | kMeta)) return key::kAltF1 + index;
  if (modifiers & kCtrl) return key::kCtrlF1 + index;
  if (modifiers & kShift) return key::kShiftF1 + index;
  return key::kF1 + index;
}

// An editing key with modifiers: Shift leaves it as it is; Ctrl gives its Ctrl form where the
// keyboard has one; anything else has no meaning here.
int editingKey(int plain, int modifiers) {
  if (modifiers & (kAlt | kMeta)) return key::kOther;
  if (modifiers & kCtrl) {
    switch (plain) {
      case key::kArrowLeft: return key::kCtrlLeft;
      case key::kArrowRight: return key::kCtrlRight;
      case key::kHome: return key::kCtrlHome;
      case key::kEnd: return key::kCtrlEnd;
      case key::kPageUp: return key::kCtrlPageUp;
      case key::kPageDown: return key::kCtrlPageDown;
      default: return key::kOther;
    }
  }
  return plain;
}

// The keys of the "CSI n ~" family (and rxvt's ^ $ @ endings).
int tildeKey(int number, int modifiers) {
  switch (number) {
    case 1: case 7: return editingKey(key::kHome, modifiers);
    case 4: case 8: return editingKey(key::kEnd, modifiers);
    case 2: return editingKey(key::kInsert, modifiers);
    case 3: return editingKey(key::kDelete, modifiers);
    case 5: return editingKey(key::kPageUp, modifiers);
    case 6: return editingKey(key::kPageDown, modifiers);
    // The numbering skips 16 and 22, so the offset grows by one at each gap: 15 - 11 = 4 (F5), 17
    // - 12 = 5 (F6), 21 - 12 = 9 (F10), 23 - 13 = 10 (F11).
    case 11: case 12: case 13: case 14: case 15: return functionKey(number - 11, modifiers);
    case 17: case 18: case 19: case 20: case 21: return functionKey(number - 12, modifiers);
    case 23: case 24: return functionKey(number - 13, modifiers);
    default: return key::kOther;
  }
}

// Callers pass only 'A' to 'D', so the default stands for 'D'.
int arrowKey(unsigned char final) {
  switch (final) {
    case 'A': return key::kArrowUp;
    case 'B': return key::kArrowDown;
    case 'C': return key::kArrowRight;
    default: return key::kArrowLeft;
  }
}

int altKey(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return key::kAltA + (byte - 'a');
  if (byte >= 'A' && byte <= 'Z') return key::kAltA + (byte - 'A');
  if (byte >= '0' && byte <= '9') return key::kAlt0 + (byte - '0');
  return key::kOther;
}

}  // namespace

void KeyDecoder::reset() {
  state_ = State::Ground;
  parameters_.clear();
  intermediates_ = false;
}

// With backspace_ at 127, a received 127 becomes 8 and a received 8 passes through unchanged, so
// both give the Backspace key.
void KeyDecoder::feedGround(unsigned char byte, std::vector<int>& keys) {
  if (byte == kEsc) {
    state_ = State::Escape;
  } else if (byte == backspace_) {
    keys.push_back(8);
  } else {
    keys.push_back(byte);
  }
}

void KeyDecoder::feed(unsigned char byte, std::vector<int>& keys) {
  switch (state_) {
    case State::Ground:
      feedGround(byte, keys);
      return;
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == kEsc) {
        keys.push_back(kEsc);  // the first ESC was the key; the second may start a sequence
      } else if (byte >= 0x20 && byte <= 0x7F) {
        keys.push_back(altKey(byte));
        reset();
      } else {
        // A control byte or one above 0x7F makes no Alt key. The held ESC goes out first to keep
        // the typed order: ESC and 13 give 27, then 13.
        keys.push_back(kEsc);
        reset();
        feedGround(byte, keys);
      }
      return;
    case State::Csi:
      // Only straight after "ESC [" does a second '[' mean the Linux form; later it falls in the
      // final-byte range and ends the sequence.
      if (byte == '[' && parameters_.empty() && !intermediates_) {
        state_ = State::LinuxFunction;
      } else if (byte == '$' && !parameters_.empty() && !intermediates_) {
        // '$' also lies in the intermediate range 0x20 to 0x2F, so this test has to come before
        // that one.
        finishCsi(byte, keys);  // rxvt: Shift with an editing key
      } else if (byte >= 0x30 && byte <= 0x3F && !intermediates_) {
        parameters_.push_back(static_cast<char>(byte));
        if (parameters_.size() > kLongestParameters) reset();
      } else if (byte >= 0x20 && byte <= 0x2F) {
        // The byte itself is not kept: finishCsi gives kOther for a sequence with an intermediate.
        intermediates_ = true;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        finishCsi(byte, keys);
      } else {
        // Not a sequence after all: drop what was held and take the byte on its own.
        reset();
        feedGround(byte, keys);
      }
      return;
    case State::Ss3:
      if (byte >= '0' && byte <= '9' && parameters_.size() < kLongestParameters) {
        parameters_.push_back(static_cast<char>(byte));
      } else if (byte >= 0x40 && byte <= 0x7E) {
        finishSs3(byte, keys);
      } else {
        reset();
        feedGround(byte, keys);
      }
      return;
    case State::LinuxFunction:
      keys.push_back(byte >= 'A' && byte <= 'E' ? key::kF1 + (byte - 'A') : key::kOther);
      reset();
      return;
  }
}

// Settles a held ESC before the single-byte feed sees what follows. In the piece ESC x, x is the
// last byte and altPair holds, so feed makes it Alt-X. In ESC x y, another byte follows x, so Esc,
// x and y come out separately. An ESC kept from an earlier piece meets its next byte at i = 0,
// where altPair is false, and is Esc as well.
void KeyDecoder::feed(std::string_view bytes, std::vector<int>& keys) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const bool altPair = i > 0 && i + 1 == bytes.size();
    if (state_ == State::Escape && !altPair && byte != '[' && byte != 'O' && byte != kEsc) {
      keys.push_back(kEsc);
      reset();
    }
    feed(byte, keys);
  }
}

void KeyDecoder::finishCsi(unsigned char final, std::vector<int>& keys) {
  const Parameters p = parse(parameters_);
  // The marker keeps a terminal's report such as "ESC [ ? 1 ; 2 c" from being taken for rxvt's
  // lower-case arrow.
  const bool privateForm = !parameters_.empty() && parameters_[0] >= 0x3C;  // < = > ?
  int code = key::kOther;
  if (!intermediates_ && !privateForm) {
    switch (final) {
      case 'A': case 'B': case 'C': case 'D':
        code = editingKey(arrowKey(final), p.keyModifiers);
        break;
      case 'a': case 'b': case 'c': case 'd':  // rxvt: Shift with an arrow
        code = arrowKey(static_cast<unsigned char>(final - 'a' + 'A'));
        break;
      case 'H': code = editingKey(key::kHome, p.keyModifiers); break;
      case 'F': code = editingKey(key::kEnd, p.keyModifiers); break;
      case 'Z': code = key::kShiftTab; break;
      case 'P': case 'Q': case 'R': case 'S':
        code = functionKey(final - 'P', p.keyModifiers);
        break;
      // The first number names the key here, so modifiers is used and not keyModifiers: "ESC [ 5
      // ~" is plain Page Up, and "ESC [ 5 ; 5 ~" is Ctrl-Page Up.
      case '~': code = tildeKey(p.first, p.modifiers); break;
      case '^': code = tildeKey(p.first, kCtrl); break;
      case '$': code = tildeKey(p.first, kShift); break;
      case '@': code = tildeKey(p.first, kCtrl | kShift); break;
      default: break;
    }
  }
  keys.push_back(code);
  reset();
}

void KeyDecoder::finishSs3(unsigned char final, std::vector<int>& keys) {
  // Some terminals put the modifier straight after the O ("ESC O 5 D").
  const Parameters p = parse(parameters_);
  // No separator is collected after "ESC O", so the one number is the modifier: 5 - 1 = 4 is
  // kCtrl, and "ESC O 5 D" gives kCtrlLeft.
  const int modifiers = p.first > 1 ? p.first - 1 : 0;
  int code = key::kOther;
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': code = editingKey(arrowKey(final), modifiers); break;
    case 'H': code = editingKey(key::kHome, modifiers); break;
    case 'F': code = editingKey(key::kEnd, modifiers); break;
    case 'P': case 'Q': case 'R': case 'S': code = functionKey(final - 'P', modifiers); break;
    case 'c': code = key::kCtrlRight; break;  // rxvt
    case 'd': code = key::kCtrlLeft; break;
    case 'M': code = 13; break;  // keypad Enter
    case 'X': code = '='; break;
    case 'j': code = '*'; break;
    case 'k': code = '+'; break;
    case 'l': code = ','; break;
    case 'm': code = '-'; break;
    case 'n': code = '.'; break;
    case 'o': code = '/'; break;
    default:
      // Keypad digits in application mode: 'p' is 0, 'u' is 5, 'y' is 9.
      if (final >= 'p' && final <= 'y') code = '0' + (final - 'p');
      break;
  }
  keys.push_back(code);
  reset();
}

void KeyDecoder::timeout(std::vector<int>& keys) {
  if (state_ == State::Escape) keys.push_back(kEsc);
  reset();
}

}  // namespace quilmar::platform
