#include "prep/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quilmar::prep {
namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr mode_t kNewFileMode = 0666;

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void fail() { throw OutputFailure(std::strerror(errno)); }

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = EIO;
      fail();
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

int temporaryBeside(const std::string& path, std::string& temporary) {
  temporary = folderOf(path) + "/.quilmar-prep-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) fail();
  return fd;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  body_ = temporaryBeside(path_, bodyPath_);
  buffer_.reserve(kBlock);
}

OutputFile::~OutputFile() {
  if (body_ >= 0) ::close(body_);
  if (!bodyPath_.empty()) ::unlink(bodyPath_.c_str());
}

void OutputFile::write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kBlock) flush();
}

void OutputFile::flush() {
  writeAll(body_, buffer_);
  buffer_.clear();
}

void OutputFile::commit(std::string_view head) {
  flush();
  std::string finalPath;
  const int out = temporaryBeside(path_, finalPath);
  try {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out, kNewFileMode & ~mask) != 0) fail();
    writeAll(out, head);
    off_t from = 0;
    const off_t size = ::lseek(body_, 0, SEEK_END);
    if (size < 0) fail();
    while (from < size) {
      const ssize_t copied = ::copy_file_range(body_, &from, out, nullptr,
                                               static_cast<std::size_t>(size - from), 0);
      if (copied < 0 && errno == EINTR) continue;
      if (copied <= 0) {
        if (copied == 0) errno = EIO;
        fail();
      }
    }
  } catch (...) {
    ::close(out);
    ::unlink(finalPath.c_str());
    throw;
  }
  if (::close(out) != 0) {
    const int saved = errno;
    ::unlink(finalPath.c_str());
    errno = saved;
    fail();
  }
  if (::rename(finalPath.c_str(), path_.c_str()) != 0) {
    const int saved = errno;
    ::unlink(finalPath.c_str());
    errno = saved;
    fail();
  }
  committed_ = true;
}

}  // namespace quilmar::prep
