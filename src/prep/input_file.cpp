/*
 * Obtains an input's bytes in one of two ways and presents both as the same view. A regular file
 * is mapped, and its pages can be dropped again through release; anything else is read block by
 * block into a string, with a check of its opening bytes and a limit on its size. The constructor
 * does all of this or throws, and closes the descriptor on each way out, since the destructor
 * handles only the mapping.
 */
#include "prep/input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "prep/retried_call.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kReadBlock = 65536;
// What a stream's first bytes must look like before more of it is read.
constexpr std::size_t kSniffed = 4096;
// The length is given because the sentinel ends in a NUL, which would otherwise cut the view
// short.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
constexpr std::string_view kByteOrderMark{"\xEF\xBB\xBF"};

// The start of a binary DXF, or of an ASCII one: a first line that is a group code (a whole
// number among blanks).
bool startsLikeDxf(std::string_view head) {
  if (head.empty()) return true;  // nothing at all: the reader says what is missing
  // Matches both ways round: a head shorter than the sentinel may be its beginning, a longer one
  // must start with it.
  if (kBinarySentinel.starts_with(head.substr(0, kBinarySentinel.size())) ||
      head.starts_with(kBinarySentinel))
    return true;
  if (head.starts_with(kByteOrderMark)) head.remove_prefix(kByteOrderMark.size());
  std::size_t at = 0;
  while (at < head.size() && (head[at] == ' ' || head[at] == '\t')) ++at;
  if (at < head.size() && head[at] == '-') ++at;
  const std::size_t digits = at;
  while (at < head.size() && head[at] >= '0' && head[at] <= '9') ++at;
  if (at == digits) return false;
  while (at < head.size() && (head[at] == ' ' || head[at] == '\t')) ++at;
  // A head that ends right after the number passes too. "  0" and a line break is accepted, "0x"
  // is not.
  return at == head.size() || head[at] == '\r' || head[at] == '\n';
}

std::string systemError() { return std::strerror(errno); }

void refuseUnlessDxf(int fd, std::string_view head) {
  if (startsLikeDxf(head)) return;
  ::close(fd);
  throw InputFailure("not a DXF drawing: its first bytes are neither a group code nor the start of a binary DXF");
}

}  // namespace

void InputFile::release(std::size_t offset) const {
  if (mapped_ == nullptr) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds down to whole pages, so the page holding `offset` stays: with 4096-byte pages, offset
  // 10000 releases 8192 bytes.
  const std::size_t length = std::min(offset, size_) / page * page;
  if (length > 0) ::madvise(mapped_, length, MADV_DONTNEED);
}

InputFile::InputFile(const std::string& path, std::size_t mostStreamBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputFailure(systemError());
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // The message is taken before close, which may overwrite errno.
    const std::string why = systemError();
    ::close(fd);
    throw InputFailure(why);
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    throw InputFailure("it is a folder");
  }
  if (S_ISREG(info.st_mode)) {
    size_ = static_cast<std::size_t>(info.st_size);
    // mmap rejects a length of zero, so an empty file stays unmapped and bytes() is an empty view.
    if (size_ > 0) {
      mapped_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped_ == MAP_FAILED) {
        mapped_ = nullptr;
        const std::string why = systemError();
        ::close(fd);
        throw InputFailure(why);
      }
      data_ = static_cast<const char*>(mapped_);
    }
    ::close(fd);
    // The mapping remains valid after its descriptor is closed.
    return;
  }
  char block[kReadBlock];
  for (;;) {
    const ssize_t got = retriedOnInterrupt([&] { return ::read(fd, block, sizeof block); });
    if (got == 0) break;
    if (got < 0) {
      const std::string why = systemError();
      ::close(fd);
      throw InputFailure(why);
    }
    // Tested before appending, so the string never grows past the limit.
    if (read_.size() + static_cast<std::size_t>(got) > mostStreamBytes) {
      ::close(fd);
      throw InputFailure("more than " + std::to_string(mostStreamBytes) +
                         " bytes from something that is not a regular file");
    }
    // Noted before the append, so the check runs once, on the block that brings the total to
    // kSniffed.
    const bool sniffing = read_.size() < kSniffed;
    read_.append(block, static_cast<std::size_t>(got));
    if (sniffing && read_.size() >= kSniffed) refuseUnlessDxf(fd, read_);
  }
  // A stream that ended short of kSniffed has not been checked yet.
  if (read_.size() < kSniffed) refuseUnlessDxf(fd, read_);
  ::close(fd);
  // Taken only after the last append, because growing the string can move its bytes.
  data_ = read_.data();
  size_ = read_.size();
}

InputFile::~InputFile() {
  if (mapped_ != nullptr) ::munmap(mapped_, size_);
}

}  // namespace quilmar::prep
