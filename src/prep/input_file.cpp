#include "prep/input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quilmar::prep {
namespace {

constexpr std::size_t kReadBlock = 65536;

std::string systemError() { return std::strerror(errno); }

}  // namespace

void InputFile::release(std::size_t offset) const {
  if (mapped_ == nullptr) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t length = std::min(offset, size_) / page * page;
  if (length > 0) ::madvise(mapped_, length, MADV_DONTNEED);
}

InputFile::InputFile(const std::string& path, std::size_t mostStreamBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw InputFailure(systemError());
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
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
    return;
  }
  char block[kReadBlock];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      const std::string why = systemError();
      ::close(fd);
      throw InputFailure(why);
    }
    if (read_.size() + static_cast<std::size_t>(got) > mostStreamBytes) {
      ::close(fd);
      throw InputFailure("more than " + std::to_string(mostStreamBytes) +
                         " bytes from something that is not a regular file");
    }
    read_.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  data_ = read_.data();
  size_ = read_.size();
}

InputFile::~InputFile() {
  if (mapped_ != nullptr) ::munmap(mapped_, size_);
}

}  // namespace quilmar::prep
