#include "prep/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "prep/ending_signals.h"
#include "prep/retried_call.h"

namespace quilmar::prep {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// A piece at least this long, with nothing buffered before it, is written without a copy.
constexpr std::size_t kWrittenAsItIs = std::size_t{1} << 16;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

[[noreturn]] void fail() { throw OutputFailure(std::strerror(errno)); }

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = retriedOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (put <= 0) {
      if (put == 0) errno = EIO;
      fail();
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// A temporary file in `folder`, named like no drawing.
int temporaryIn(const std::string& folder, std::string& path) {
  path = folder + "/.quilmar-prep-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) fail();
  return fd;
}

// A file created by another program while this one wrote stays as it is.
bool renameWithoutReplacing(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a second name, taken only while `to` does not exist.
  if (::link(from, to) != 0) return false;
  ::unlink(from);
  return true;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, bool replace) : destination_(path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) == 0) {
    struct stat target {};
    const bool dangling = S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) != 0;
    if (!dangling && !S_ISLNK(link.st_mode)) target = link;
    if (dangling) {
      if (!replace) throw OutputRefused("exists (a symbolic link to nothing); give --force to replace it, or another OUTPUT");
    } else if (S_ISDIR(target.st_mode)) {
      throw OutputRefused("is a folder");
    } else if (!S_ISREG(target.st_mode)) {
      throw OutputRefused("is not a regular file; it is never replaced");
    } else if (!replace) {
      throw OutputRefused("exists; give --force to replace it, or another OUTPUT");
    } else {
      if (S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) fail();
        destination_ = resolved;
      }
      old_ = OldFile{target.st_mode & kPermissionBits, target.st_uid, target.st_gid};
      if (target.st_nlink > 1) otherLinks_ = static_cast<std::size_t>(target.st_nlink - 1);
    }
    replacing_ = true;
  } else if (errno != ENOENT) {
    fail();
  }
  folder_ = folderOf(destination_);
  // Nameless, so that nothing of it can stay behind; where the file system cannot make such a
  // file, a named one that loses its name at once.
  body_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (body_ < 0) {
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail();
    body_ = temporaryIn(folder_, bodyPath_);
    if (::unlink(bodyPath_.c_str()) == 0) bodyPath_.clear();
    else addTemporary(bodyPath_.c_str());
  }
  buffer_.reserve(kBlock);
}

OutputFile::~OutputFile() {
  if (body_ >= 0) ::close(body_);
  if (!bodyPath_.empty()) {
    ::unlink(bodyPath_.c_str());
    removeTemporary(bodyPath_.c_str());
  }
}

void OutputFile::write(std::string_view bytes) {
  if (buffer_.empty() && bytes.size() >= kWrittenAsItIs) return writeAll(body_, bytes);
  buffer_ += bytes;
  if (buffer_.size() >= kBlock) flush();
}

void OutputFile::flush() {
  writeAll(body_, buffer_);
  buffer_.clear();
}

void OutputFile::copyBodyTo(int out) {
  const off_t size = ::lseek(body_, 0, SEEK_END);
  if (size < 0) fail();
  off_t from = 0;
  while (from < size) {
    const auto left = static_cast<std::size_t>(size - from);
    const ssize_t copied =
        retriedOnInterrupt([&] { return ::copy_file_range(body_, &from, out, nullptr, left, 0); });
    if (copied > 0) continue;
    if (copied == 0) {
      errno = EIO;
      fail();
    }
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) fail();
    // No copy in the kernel here: through a buffer.
    std::string block(kBlock, '\0');
    while (from < size) {
      const ssize_t got =
          retriedOnInterrupt([&] { return ::pread(body_, block.data(), block.size(), from); });
      if (got <= 0) {
        if (got == 0) errno = EIO;
        fail();
      }
      writeAll(out, std::string_view(block.data(), static_cast<std::size_t>(got)));
      from += got;
    }
  }
}

void OutputFile::putInPlace(const std::string& temporary) {
  const bool placed = replacing_ ? ::rename(temporary.c_str(), destination_.c_str()) == 0
                                 : renameWithoutReplacing(temporary.c_str(), destination_.c_str());
  if (!placed) {
    if (errno == EEXIST)
      throw OutputFailure("another program created it meanwhile; it is left as it is");
    fail();
  }
}

void OutputFile::commit(std::string_view head) {
  flush();
  std::string temporary;
  const int out = temporaryIn(folder_, temporary);
  addTemporary(temporary.c_str());
  auto abandon = [&] {
    const int saved = errno;
    ::unlink(temporary.c_str());
    removeTemporary(temporary.c_str());
    errno = saved;
  };
  try {
    if (old_) {
      // The owner first: changing it clears the set-id bits that the mode then gives back.
      if (::fchown(out, old_->owner, old_->group) != 0) (void)::fchown(out, static_cast<uid_t>(-1), old_->group);
      if (::fchmod(out, old_->mode) != 0) fail();
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      if (::fchmod(out, kNewFileMode & ~mask) != 0) fail();
    }
    writeAll(out, head);
    copyBodyTo(out);
    if (::fsync(out) != 0) fail();
  } catch (...) {
    ::close(out);
    abandon();
    throw;
  }
  if (::close(out) != 0) {
    abandon();
    fail();
  }
  try {
    putInPlace(temporary);
  } catch (...) {
    abandon();
    throw;
  }
  removeTemporary(temporary.c_str());
  // The new name itself written out, so that a crash now leaves it.
  if (const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace quilmar::prep
