#pragma once

#include <vector>

#include "platform/file_system.h"

namespace quilmar::platform {

// The file system through POSIX calls. Faults come from the errno table in errno_fault.h; open,
// read and write are retried after EINTR, close never is.
class PosixFileSystem final : public FileSystem {
 public:
  std::optional<std::string> currentDirectory() override;
  EntryKind kindOf(const std::string& path) override;
  OpenResult openForReading(const std::string& path) override;
  OpenResult openForWriting(const std::string& path) override;
  Fault createFile(const std::string& path) override;
  bool isCharacterDevice(Handle handle) override;
  TransferResult read(Handle handle, char* into, std::size_t count) override;
  TransferResult write(Handle handle, const char* from, std::size_t count) override;
  Fault truncateAtPosition(Handle handle) override;
  Fault truncateTo(Handle handle, std::uint64_t length) override;
  Fault close(Handle handle) override;
  std::optional<std::vector<DirectoryEntry>> listDirectory(const std::string& path) override;
  std::optional<std::uint64_t> freeSpace(const std::string& path) override;

 private:
  // Whether a read of the handle may wait long (it is no regular file): the terminal's batch
  // is looked at first.
  void noteMayStall(Handle handle, bool mayStall);
  std::vector<bool> mayStall_;
};

}  // namespace quilmar::platform
