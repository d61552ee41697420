#pragma once

#include <string>
#include <string_view>

#include "services/line_block.h"
#include "services/statement_line.h"

namespace quilmar {

// A text without a byte below 32, such as every drawing statement.
struct PrintableText {
  std::string_view text;
};

// The converter's whole dialogue with the user: a text screen with its cursor, wrap and scroll
// rules, the drawing listing, and the line editor of the name input. When standard output or
// input is redirected, the same operations write to or read from that byte stream instead.
class Console {
 public:
  virtual ~Console() = default;

  // Settled once at start: standard output / input is the console, not a file or a pipe.
  virtual bool outputIsConsole() const = 0;
  virtual bool inputIsConsole() const = 0;

  virtual void clearScreen() = 0;
  // May raise 53 (nothing matches), 64 or 68.
  virtual void listFiles(std::string_view pattern) = 0;
  virtual void showText(std::string_view text) = 0;
  virtual void showLine(std::string_view text) = 0;
  // showLine for a text that is known to be printable.
  virtual void showPrintableLine(PrintableText line) { showLine(line.text); }
  // showPrintableLine for a statement, without a call where the console has nothing else to do
  // for it; false leaves it to showPrintableLine.
  bool showStatementFast(StatementLine line) {
    return statementBlock_ != nullptr && statementBlock_->take(line);
  }
  // May raise 62 (redirected input ended) or Break (the interrupt key).
  virtual std::string readItem(std::string_view prompt) = 0;

  // For the failure frame: bytes straight to standard output, after everything shown before,
  // without the fit and wrap rules (the report line, "*Break*", the closing prompt).
  virtual void writeDirect(std::string_view bytes) = 0;
  // Drops every key typed so far.
  virtual void discardTypeAhead() = 0;
  // The closing prompt's wait: a short pause, every key typed so far dropped, then one new key
  // read without echo (any key, Ctrl-C included).
  virtual void awaitKeyPress() = 0;
  // Hands the display back: cursor shape and position, function-key line removed, scroll
  // region reset, terminal modes restored, everything buffered written out. Never throws.
  virtual void restoreScreen() noexcept = 0;

 protected:
  // Set once, by a console whose statements may go straight into this block.
  void takeStatementsInto(LineBlock& block) { statementBlock_ = &block; }

 private:
  LineBlock* statementBlock_ = nullptr;
};

}  // namespace quilmar
