#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quilmar::platform {

// Why the operating system refused or failed an access, sorted into the classes that the
// failure tables of the file services tell apart. The POSIX layer maps errno onto these in one
// table; the services map them onto failure numbers.
enum class Fault {
  None,
  NotFound,          // no such file
  PathNotFound,      // a directory of the path does not exist
  SharingViolation,  // another program's sharing mode or lock
  AccessDenied,      // denied for another reason: permissions, a directory, a read-only file
  DirectoryFull,     // no room for a new entry
  NoHandles,         // no free file handle
  StorageFull,       // no room for data
  WriteProtected,    // the medium is read-only
  NoSuchDevice,      // the drive or unit does not exist
  OutOfPaper,
  WriteFault,
  NotReady,
  MediaError,
  DeviceTimeout,
  DeviceIo,          // any other failure of the device itself
  Other,
};

using Handle = int;

struct OpenResult {
  Handle handle = -1;
  Fault fault = Fault::None;
};

struct TransferResult {
  std::size_t count = 0;  // bytes transferred; 0 with Fault::None at the end of the data
  Fault fault = Fault::None;
};

enum class EntryKind { Missing, File, Directory, Other };

struct DirectoryEntry {
  std::string name;  // as stored, without any path
  bool isDirectory = false;
  bool isHidden = false;  // dot-files on POSIX
};

// The file system as the file and console services see it. Paths are POSIX paths. Every
// operation reports failure through its result and never throws.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The current directory ("/home/ana/WORK"), or nothing when it cannot be reported.
  virtual std::optional<std::string> currentDirectory() = 0;
  virtual EntryKind kindOf(const std::string& path) = 0;

  // Opens an existing file read-only, or write-only without changing it.
  virtual OpenResult openForReading(const std::string& path) = 0;
  virtual OpenResult openForWriting(const std::string& path) = 0;
  // Creates a new, empty ordinary file and leaves it closed.
  virtual Fault createFile(const std::string& path) = 0;

  // True for character devices and pipes: they are read and written a byte at a time.
  virtual bool isCharacterDevice(Handle handle) = 0;
  virtual TransferResult read(Handle handle, char* into, std::size_t count) = 0;
  virtual TransferResult write(Handle handle, const char* from, std::size_t count) = 0;
  // Cuts the file at its current position.
  virtual Fault truncateAtPosition(Handle handle) = 0;
  // Cuts the file to its first `length` bytes; the next write goes on from there.
  virtual Fault truncateTo(Handle handle, std::uint64_t length) = 0;
  virtual Fault close(Handle handle) = 0;

  // The entries of a directory in no particular order, "." and ".." left out; nothing when the
  // directory cannot be read.
  virtual std::optional<std::vector<DirectoryEntry>> listDirectory(const std::string& path) = 0;
  // Bytes free for the user on the file system holding `path`.
  virtual std::optional<std::uint64_t> freeSpace(const std::string& path) = 0;
};

}  // namespace quilmar::platform
