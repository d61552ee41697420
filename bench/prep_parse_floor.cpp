// prep_parse_floor: the least a reader of a DXF drawing must do, and so the floor that
// bench/prep measures quilmar-prep against: maps the file and splits it into group-code pairs
// with the preparer's own reader, nothing more. The pair count goes to standard output.
//
//   prep_parse_floor FILE
#include <cstdio>

#include "prep/dxf_reader.h"
#include "prep/input_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: prep_parse_floor FILE\n");
    return 2;
  }
  try {
    const quilmar::prep::InputFile input(argv[1], std::size_t{1} << 30);
    quilmar::prep::PairReader reader(input.bytes());
    quilmar::prep::GroupPair pair;
    unsigned long long pairs = 0;
    while (reader.next(pair)) ++pairs;
    std::printf("%llu pairs\n", pairs);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "prep_parse_floor: %s\n", e.what());
    return 1;
  }
  return 0;
}
