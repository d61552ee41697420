// read_floor: the least work any reader of a drawing has to do under the block rule of the text
// files, and so the floor that bench/run measures the converter against.
//
//   read_floor FILE
//
// Reads FILE with read() calls of 512 bytes and splits the bytes into lines by the rules of a
// disk file (line_splitter.h). The lines are only counted, not kept or compared; the count goes
// to standard output at the end, so the splitting cannot be optimised away.
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "line_splitter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_floor FILE\n");
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  bench::LineSplitter splitter;
  unsigned char block[bench::kBlockSize + 1];
  for (ssize_t n; (n = bench::readBlock(fd, block)) != 0;) {
    if (n < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (!splitter.feed(block, static_cast<std::size_t>(n))) break;
  }
  ::close(fd);
  std::printf("%llu lines\n", static_cast<unsigned long long>(splitter.lines()));
  return 0;
}
