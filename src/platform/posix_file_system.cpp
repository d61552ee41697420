/*
 * Carries out the file operations through POSIX calls. Failed opens and creates are sorted by
 * faultForPath, failures on an open handle by faultFromErrno, while the directory and free-space
 * queries answer with an empty optional. openForReading notes per handle whether a read may wait,
 * read consults the note and close clears it. Handles therefore have to be closed through this
 * object, as the system gives the same numbers out again.
 */
#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/errno_fault.h"
#include "platform/retry_on_interrupt.h"
#include "platform/terminal_output.h"

namespace quilmar::platform {

namespace {

int openRetrying(const std::string& path, int flags, mode_t mode = 0) {
  // O_CLOEXEC keeps the descriptor out of programs started later; mode counts only when O_CREAT is
  // among the flags.
  return retryOnInterrupt([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
}

OpenResult openExisting(const std::string& path, int flags, bool& regularFile) {
  // A FIFO is opened without waiting for its other end: with no writer it reads as empty, with
  // no reader it cannot be opened for writing. Reads and writes then wait as usual.
  const int fd = openRetrying(path, flags | O_NONBLOCK);
  // Opening a FIFO for writing with no reader ends here with ENXIO, which becomes NoSuchDevice.
  if (fd < 0) return {-1, faultForPath(errno, path)};
  // Left set, the flag would make a read of an empty pipe fail with EAGAIN, reported as
  // DeviceTimeout, instead of waiting.
  if (const int modes = ::fcntl(fd, F_GETFL); modes >= 0) ::fcntl(fd, F_SETFL, modes & ~O_NONBLOCK);
  // Linux opens a directory read-only without complaint; it is no file to read.
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    ::close(fd);
    return {-1, Fault::AccessDenied};
  }
  // If fstat failed the kind is unknown, and the handle counts as one that may wait.
  regularFile = known && S_ISREG(status.st_mode);
  return {fd, Fault::None};
}

}  // namespace

std::optional<std::string> PosixFileSystem::currentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  // PATH_MAX is only the first guess: ERANGE means the path did not fit, so the buffer doubles and
  // the call is repeated.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  // Cuts the string at getcwd's terminating NUL; otherwise the padding would count as part of the
  // path.
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

// stat follows links, so a link has the kind of its target and a dangling one is Missing, like any
// path that stat fails on.
EntryKind PosixFileSystem::kindOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return EntryKind::Missing;
  if (S_ISREG(status.st_mode)) return EntryKind::File;
  if (S_ISDIR(status.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

OpenResult PosixFileSystem::openForReading(const std::string& path) {
  bool regularFile = false;
  const OpenResult opened = openExisting(path, O_RDONLY, regularFile);
  noteMayStall(opened.handle, !regularFile);
  return opened;
}

OpenResult PosixFileSystem::openForWriting(const std::string& path) {
  bool regularFile = false;
  return openExisting(path, O_WRONLY, regularFile);
}

void PosixFileSystem::noteMayStall(Handle handle, bool mayStall) {
  if (handle < 0) return;
  const auto index = static_cast<std::size_t>(handle);
  // The handle is the index: handle 7 grows the vector to 8 entries. Handles beyond its end are
  // read without the check.
  if (index >= mayStall_.size()) mayStall_.resize(index + 1, false);
  mayStall_[index] = mayStall;
}

// The umask narrows 0666. A name already in use fails with EEXIST, which the table turns into
// AccessDenied.
Fault PosixFileSystem::createFile(const std::string& path) {
  // O_EXCL: a dangling link is not followed to create a file somewhere else.
  const int fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return faultForPath(errno, path);
  return close(fd);
}

bool PosixFileSystem::isCharacterDevice(Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return false;
  return S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

TransferResult PosixFileSystem::read(Handle handle, char* into, std::size_t count) {
  // A read may wait long (a pipe, a FIFO): the terminal is not left behind meanwhile.
  if (handle >= 0 && static_cast<std::size_t>(handle) < mayStall_.size() &&
      mayStall_[static_cast<std::size_t>(handle)]) {
    TerminalOutput::beforeBlockRead(handle);
  }
  const ssize_t n = retryOnInterrupt([&] { return ::read(handle, into, count); });
  if (n < 0) return {0, faultFromErrno(errno)};
  return {static_cast<std::size_t>(n), Fault::None};
}

// One call may take only part of the data: if 600 of 1000 bytes go, the next starts at from + 600.
// Should that one fail, the result is 600 together with the fault, so the caller knows how much
// was written.
TransferResult PosixFileSystem::write(Handle handle, const char* from, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = retryOnInterrupt([&] { return ::write(handle, from + done, count - done); });
    if (n < 0) return {done, faultFromErrno(errno)};
    if (n == 0) break;  // takes nothing more and names no cause: a short write
    done += static_cast<std::size_t>(n);
  }
  return {done, Fault::None};
}

Fault PosixFileSystem::truncateAtPosition(Handle handle) {
  const off_t position = retryOnInterrupt([&] { return ::lseek(handle, 0, SEEK_CUR); });
  if (position < 0) return faultFromErrno(errno);
  const int result = retryOnInterrupt([&] { return ::ftruncate(handle, position); });
  // errno means something only after a failure; a stale value must not turn success into a fault.
  return faultFromErrno(result == 0 ? 0 : errno);
}

Fault PosixFileSystem::truncateTo(Handle handle, std::uint64_t length) {
  const off_t end = static_cast<off_t>(length);
  // ftruncate does not move the file position, so without the lseek a write after shortening could
  // leave a gap of zeros. If the lseek is what fails, the file has already been cut.
  if (retryOnInterrupt([&] { return ::ftruncate(handle, end); }) != 0 ||
      retryOnInterrupt([&] { return ::lseek(handle, end, SEEK_SET); }) < 0) {
    return faultFromErrno(errno);
  }
  return Fault::None;
}

Fault PosixFileSystem::close(Handle handle) {
  // Cleared before the close, while the number still belongs to this file.
  noteMayStall(handle, false);
  // Never retry close after EINTR: the descriptor is gone and may already be reused.
  if (::close(handle) == 0 || errno == EINTR) return Fault::None;
  return faultFromErrno(errno);
}

std::optional<std::vector<DirectoryEntry>> PosixFileSystem::listDirectory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isDirectory = entry->d_type == DT_DIR;
    // d_type saves a stat for most kinds, but some file systems leave it unknown and a link has to
    // be followed. With flags 0 fstatat does follow, so a link to a directory counts as one and a
    // dangling link does not.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat status {};
      isDirectory =
          ::fstatat(::dirfd(directory), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
    }
    entries.push_back(DirectoryEntry{name, isDirectory, name.front() == '.'});
  }
  ::closedir(directory);
  return entries;
}

std::optional<std::uint64_t> PosixFileSystem::freeSpace(const std::string& path) {
  struct statvfs status {};
  if (::statvfs(path.c_str(), &status) != 0) return std::nullopt;
  // f_bavail leaves out blocks reserved for privileged users and counts in units of f_frsize: 1000
  // blocks of 4096 give 4096000. The cast comes first so that the product is formed in 64 bits.
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

}  // namespace quilmar::platform
