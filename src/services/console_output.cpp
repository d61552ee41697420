/*
 * Puts text on the console, starting a new row first when a text would not fit, and hands the
 * screen's share to the screen model.
 */
#include "services/console_output.h"

namespace quilmar {

void ConsoleOutput::showFitted(std::string_view text, int columns) {
  // With 80 columns and the cursor in column 71, room is 10, so an eleventh byte moves the whole
  // text down.
  const long room = static_cast<long>(columns) - (column() - 1);
  if (column() > 1 && static_cast<long>(text.size()) > room) showByte(13);
  showBytes(text);
}

void ScreenOutput::showBytes(std::string_view bytes) { screen_.showBytes(bytes); }

void ScreenOutput::showPrintableLine(std::string_view text, int columns) {
  const long room = static_cast<long>(columns) - (column() - 1);
  if (column() > 1 && static_cast<long>(text.size()) > room) screen_.endOfLine();
  screen_.showSymbols(text);
  screen_.endOfLine();
}

void ScreenOutput::writeDirect(std::string_view bytes) {
  for (char byte : bytes) screen_.showTeletypeByte(static_cast<unsigned char>(byte));
}

}  // namespace quilmar
