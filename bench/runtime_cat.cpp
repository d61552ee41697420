// runtime_cat: cat of one file to standard output, as a program linked with the C++ runtime the
// way quilmar is (the shared libstdc++ and libgcc_s). bench/terminal_run sends quilmar's
// terminal stream through it as well as through cat: what starting such a program costs in
// front of the same bytes, which no conversion can go below.
//
//   runtime_cat FILE
//
// Writes in blocks of 128 KiB, as cat does.
#include <cstdio>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlock = 128 * 1024;
char gBlock[kBlock];

void writeAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes, size);
    if (put <= 0) throw std::runtime_error("standard output could not be written");
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: runtime_cat FILE\n", stderr);
    return 2;
  }
  try {
    const std::string path = argv[1];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    ssize_t got = 0;
    while ((got = ::read(fd, gBlock, kBlock)) > 0) writeAll(gBlock, static_cast<std::size_t>(got));
    if (got < 0) throw std::runtime_error("cannot read " + path);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "runtime_cat: %s\n", failure.what());
    return 1;
  }
  return 0;
}
