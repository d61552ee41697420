#pragma once

namespace quilmar {

// The bytes the text screen acts on instead of showing their symbol, by what they do there.
namespace control {
inline constexpr unsigned char kBell = 7;
inline constexpr unsigned char kTab = 9;              // blanks up to the next column 8k + 1
inline constexpr unsigned char kLineFeed = 10;        // with 13, the end of a line
inline constexpr unsigned char kHome = 11;            // the cursor to row 1, column 1
inline constexpr unsigned char kClearScreen = 12;
inline constexpr unsigned char kCarriageReturn = 13;
inline constexpr unsigned char kCursorRight = 28;
inline constexpr unsigned char kCursorLeft = 29;
inline constexpr unsigned char kCursorUp = 30;
inline constexpr unsigned char kCursorDown = 31;
}  // namespace control

}  // namespace quilmar
