#pragma once

#include <cstddef>
#include <cstring>

#include "services/statement_line.h"

namespace quilmar {

// The redirected standard output's block with its stream column, where a statement can go
// without a call: from column 1 a statement and its CR LF go in as they are, and the column
// stays 1.
struct LineBlock {
  // The block holds `size` bytes of output and StatementLine::kRoom bytes of room after them.
  char* bytes = nullptr;
  std::size_t size = 0;
  std::size_t used = 0;
  int column = 1;

  // False where the statement would fill the block, which then goes out: a call's work.
  bool take(StatementLine line) {
    if (column != 1 || line.size() >= size - used) return false;
    std::memcpy(bytes + used, line.room(), StatementLine::kRoom);
    used += line.size();
    return true;
  }
};

}  // namespace quilmar
