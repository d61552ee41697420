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
};

// The input cannot be read as DXF; the message says where and what was expected.
class ReadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string describe(const Place& place);

// Every pair up to and including code 0 "EOF" (or the end of the data). Throws ReadFailure.
std::vector<GroupPair> readGroupPairs(std::string_view bytes);

}  // namespace quilmar::prep
