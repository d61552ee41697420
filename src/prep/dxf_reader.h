// Bytes of a DXF file to its group-code pairs: ASCII with any line end and padding, and binary.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quilmar::prep {

// Where a pair stands in the file: a line number (ASCII, counting from 1) or a byte offset
// (binary), for the messages.
struct Place {
  bool binary = false;
  std::size_t at = 0;
};

struct GroupPair {
  int code = 0;
  std::string value;  // the value line as it stands (ASCII), or the value as text (binary)
  Place place;
  // The value as a number, kept by numberOf once read: a block's pairs are read again at every
  // INSERT of it. The reader clears it with each pair it writes.
  mutable double number = 0;
  mutable bool numberKnown = false;
};

// The input cannot be read as DXF; the message says where and what was expected.
class ReadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string describe(const Place& place);

// Where a reader stands between two pairs: the byte offset into the whole input and, for the
// messages, the number of the last line taken (ASCII).
struct ReadPoint {
  std::size_t offset = 0;
  std::size_t lineNumber = 0;
};

// How the pairs of an input are laid out, so that a stretch of it can be read on its own.
struct PairLayout {
  bool binary = false;
  bool twoByteCodes = false;
};

// The pairs from one read point up to a byte offset where a pair begins.
struct PairStretch {
  ReadPoint from;
  std::size_t end = 0;
};

// The pairs one at a time, ASCII or binary, as readGroupPairs gives them; the caller's pair is
// overwritten, so its text's storage is used again.
class PairReader {
 public:
  explicit PairReader(std::string_view bytes);
  // Only the pairs of `stretch`, found earlier by a reader of the same bytes.
  PairReader(std::string_view bytes, const PairLayout& layout, const PairStretch& stretch);
  // False after code 0 "EOF" or at the end of the data. Throws ReadFailure.
  bool next(GroupPair& pair);
  bool binary() const { return binary_; }
  bool endedAtEof() const { return endedAtEof_; }
  PairLayout layout() const { return {binary_, twoByteCodes_}; }
  ReadPoint point() const { return {offset(), lineNumber_}; }
  // How far into the bytes given reading has come.
  std::size_t offset() const { return skipped_ + at_; }
  // Where reading stopped: the last line taken (ASCII) or the byte reached (binary).
  Place reached() const { return binary_ ? Place{true, at_} : Place{false, lineNumber_}; }

 private:
  bool nextAscii(GroupPair& pair);
  bool nextBinary(GroupPair& pair);
  bool nextLine(std::string_view& line);

  std::string_view data_;
  std::size_t skipped_ = 0;  // a byte-order mark before data_
  std::size_t at_ = 0;
  std::size_t lineNumber_ = 0;  // of the last line taken
  bool binary_ = false;
  bool twoByteCodes_ = false;
  bool ended_ = false;
  bool endedAtEof_ = false;
};

// Every pair up to and including code 0 "EOF" (or the end of the data). Throws ReadFailure.
std::vector<GroupPair> readGroupPairs(std::string_view bytes);

}  // namespace quilmar::prep
