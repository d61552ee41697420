// true_floor: the least work any converter has to do under the program's own rules, and so the
// floor that bench/run measures quilmar against.
//
//   true_floor DRAWING PROGRAM PROGRAM_BYTES STREAM_BYTES
//
// Reads DRAWING with read() calls of 512 bytes and splits it into lines by the rules of a disk
// file (line_splitter.h), as read_floor does. Meanwhile it writes PROGRAM_BYTES bytes to the file
// PROGRAM (made if missing, cut to nothing first) in write() calls of 512 bytes, and STREAM_BYTES
// bytes to standard output in write() calls of 64 KiB: the sizes of the converter's program file
// and of its redirected standard output for the same drawing. Both outputs keep pace with the
// reading, as a converter's do; the last partial block of each goes out at the end. The line
// count goes to standard error, so the splitting cannot be optimised away.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "line_splitter.h"

namespace {

constexpr std::size_t kStreamBlock = 64 * 1024;

// What the outputs are made of: drawing statements, one after another.
struct Filler {
  char bytes[kStreamBlock];
  Filler() {
    constexpr char kStatement[] = "  line( 2058,-2627, 1969,-2613 );\r\n";
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = kStatement[i % (sizeof kStatement - 1)];
  }
};

bool writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// One output: `total` bytes in blocks of `block`, a block going out once the reading has come
// far enough that a converter would have filled it.
class PacedOutput {
 public:
  PacedOutput(int fd, std::uint64_t total, std::size_t block, const char* name)
      : fd_(fd), total_(total), block_(block), name_(name) {}

  // `done` of `whole` input bytes read so far.
  bool keepPace(const Filler& filler, std::uint64_t done, std::uint64_t whole) {
    const std::uint64_t due =
        whole == 0 ? total_ : static_cast<std::uint64_t>(static_cast<double>(total_) *
                                                         static_cast<double>(done) /
                                                         static_cast<double>(whole));
    while (written_ + block_ <= std::min(due, total_)) {
      if (!put(filler, block_)) return false;
    }
    return true;
  }
  bool finish(const Filler& filler) {
    while (written_ < total_) {
      if (!put(filler, static_cast<std::size_t>(std::min<std::uint64_t>(block_, total_ - written_)))) return false;
    }
    return true;
  }

 private:
  bool put(const Filler& filler, std::size_t size) {
    if (!writeAll(fd_, filler.bytes, size)) {
      std::perror(name_);
      return false;
    }
    written_ += size;
    return true;
  }

  int fd_;
  std::uint64_t total_;
  std::size_t block_;
  const char* name_;
  std::uint64_t written_ = 0;
};

bool parseCount(const char* text, std::uint64_t& count) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return false;
  count = value;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t programBytes = 0;
  std::uint64_t streamBytes = 0;
  if (argc != 5 || !parseCount(argv[3], programBytes) || !parseCount(argv[4], streamBytes)) {
    std::fprintf(stderr, "usage: true_floor DRAWING PROGRAM PROGRAM_BYTES STREAM_BYTES\n");
    return 2;
  }
  const int drawing = ::open(argv[1], O_RDONLY);
  if (drawing < 0) {
    std::perror(argv[1]);
    return 1;
  }
  struct stat about {};
  if (::fstat(drawing, &about) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const int program = ::open(argv[2], O_WRONLY | O_CREAT, 0644);
  if (program < 0 || ::ftruncate(program, 0) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  static const Filler filler;
  PacedOutput programOut(program, programBytes, bench::kBlockSize, argv[2]);
  PacedOutput streamOut(STDOUT_FILENO, streamBytes, kStreamBlock, "standard output");
  const auto whole = static_cast<std::uint64_t>(about.st_size);

  bench::LineSplitter splitter;
  unsigned char block[bench::kBlockSize + 1];
  std::uint64_t done = 0;
  for (ssize_t n; (n = bench::readBlock(drawing, block)) != 0;) {
    if (n < 0) {
      std::perror(argv[1]);
      return 1;
    }
    done += static_cast<std::uint64_t>(n);
    const bool more = splitter.feed(block, static_cast<std::size_t>(n));
    if (!programOut.keepPace(filler, done, whole) || !streamOut.keepPace(filler, done, whole)) return 1;
    if (!more) break;
  }
  if (!programOut.finish(filler) || ::close(program) != 0 || !streamOut.finish(filler)) return 1;
  ::close(drawing);
  std::fprintf(stderr, "%llu lines\n", static_cast<unsigned long long>(splitter.lines()));
  return 0;
}
