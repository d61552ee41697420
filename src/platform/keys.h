#pragma once

namespace quilmar::platform {

// A key as the console reads it. A key that gives a byte is that byte (0 to 255); the keys that
// give none have codes above the byte range, so one switch handles both.
namespace key {

// The control bytes the line editor acts on, by the key that gives them.
inline constexpr int kCtrlAt = 0;  // Ctrl-2
inline constexpr int kCtrlB = 2;
inline constexpr int kCtrlC = 3;
inline constexpr int kCtrlE = 5;
inline constexpr int kCtrlF = 6;
inline constexpr int kCtrlG = 7;
inline constexpr int kBackspace = 8;  // Ctrl-H
inline constexpr int kTab = 9;
inline constexpr int kCtrlJ = 10;  // line feed
inline constexpr int kCtrlK = 11;
inline constexpr int kCtrlL = 12;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlN = 14;
inline constexpr int kCtrlR = 18;
inline constexpr int kCtrlT = 20;
inline constexpr int kCtrlU = 21;
inline constexpr int kEscape = 27;
inline constexpr int kCtrlBackslash = 28;
inline constexpr int kCtrlRightBracket = 29;

inline constexpr int kArrowUp = 1000;
inline constexpr int kArrowDown = 1001;
inline constexpr int kArrowLeft = 1002;
inline constexpr int kArrowRight = 1003;
inline constexpr int kHome = 1004;
inline constexpr int kEnd = 1005;
inline constexpr int kInsert = 1006;
inline constexpr int kDelete = 1007;
inline constexpr int kPageUp = 1008;
inline constexpr int kPageDown = 1009;
inline constexpr int kCtrlLeft = 1010;
inline constexpr int kCtrlRight = 1011;
inline constexpr int kCtrlHome = 1012;
inline constexpr int kCtrlEnd = 1013;
inline constexpr int kCtrlPageUp = 1014;
inline constexpr int kCtrlPageDown = 1015;
inline constexpr int kShiftTab = 1016;
// A key with a modifier that has no meaning of its own here (Ctrl-Up, Alt-Left, Ctrl-Del...).
inline constexpr int kOther = 1017;

// F1 to F12 are kF1 + 0 to kF1 + 11; the same with Shift, Ctrl or Alt (Alt wins over Ctrl,
// Ctrl over Shift when several are held).
inline constexpr int kF1 = 1100;
inline constexpr int kShiftF1 = 1120;
inline constexpr int kCtrlF1 = 1140;
inline constexpr int kAltF1 = 1160;
inline constexpr int kFunctionKeys = 12;

// Alt with a letter (kAltA + 0 to 25, either case) or a digit (kAlt0 + 0 to 9).
inline constexpr int kAltA = 1200;
inline constexpr int kAlt0 = 1230;

// F1 to F12 with a modifier.
inline constexpr bool isModifiedFunctionKey(int code) {
  for (int first : {kShiftF1, kCtrlF1, kAltF1}) {
    if (code >= first && code < first + kFunctionKeys) return true;
  }
  return false;
}

}  // namespace key
}  // namespace quilmar::platform
