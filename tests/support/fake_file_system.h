#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quilmar {

// An in-memory file system with fault injection, for running the file services and the whole
// program in-process. Paths are absolute POSIX paths ("/WORK/PLAN.DXF"); parents of an added
// file are created as directories. The current directory starts as "/".
//
//   FakeFileSystem files;
//   files.setCurrentDirectory("/WORK");
//   files.addFile("/WORK/PLAN.DXF", "0\r\nEOF\r\n");
//   files.failWrite(2, platform::Fault::StorageFull);  // the 2nd write call finds the disk full
//   ... run ...
//   EXPECT_EQ(files.contents("/WORK/PLAN.PAS"), "...");
//
// Write and read calls are counted across all handles, 1-based, in the order they are made.
class FakeFileSystem : public platform::FileSystem {
 public:
  using Fault = platform::Fault;

  FakeFileSystem();

  // Set-up.
  void addFile(const std::string& path, std::string bytes);
  void addDirectory(const std::string& path);
  // A character device: reads deliver `input` (as much as asked for), then the end; bytes
  // written to it are collected and shown by contents().
  void addCharacterDevice(const std::string& path, std::string input = {});
  // A file whose reads never end, every byte `fill` (a link to /dev/zero, for instance).
  void addEndlessFile(const std::string& path, char fill, bool characterDevice);
  void setCurrentDirectory(std::optional<std::string> directory);
  void setFreeSpace(std::optional<std::uint64_t> bytes);

  // Faults. An open fault applies to every open of that path (reading and writing); Fault::None
  // takes it away again.
  void failOpen(const std::string& path, Fault fault);
  void failCreate(const std::string& path, Fault fault);
  void failRead(int nthCall, Fault fault);
  void failWrite(int nthCall, Fault fault);
  // The nth write call takes only `taken` bytes and reports no fault, or the fault of
  // failWrite for the same call after them.
  void shortWrite(int nthCall, std::size_t taken);
  void failTruncate(int nthCall, Fault fault);
  // The nth cut to a given length (counted apart from the cuts at the position) fails.
  void failTruncateTo(int nthCall, Fault fault);
  // The handle is closed all the same; the call reports `fault`.
  void failClose(int nthCall, Fault fault);
  // Every read delivers at most `bytes` bytes (as a pipe might).
  void limitReads(std::size_t bytes);

  // Inspection.
  bool exists(const std::string& path) const;
  // The bytes of a file, or what was written to a character device; "" when there is none.
  std::string contents(const std::string& path) const;
  std::size_t readCalls() const { return readSizes_.size(); }
  std::size_t writeCalls() const { return writeSizes_.size(); }
  // The byte counts asked for by each read call, and offered by each write call.
  const std::vector<std::size_t>& readSizes() const { return readSizes_; }
  const std::vector<std::size_t>& writeSizes() const { return writeSizes_; }
  int truncateCalls() const { return truncateCalls_; }
  int truncateToCalls() const { return truncateToCalls_; }
  int closeCalls() const { return closeCalls_; }
  std::size_t openHandles() const { return handles_.size(); }
  bool isOpen(const std::string& path) const;

  // platform::FileSystem
  std::optional<std::string> currentDirectory() override;
  platform::EntryKind kindOf(const std::string& path) override;
  platform::OpenResult openForReading(const std::string& path) override;
  platform::OpenResult openForWriting(const std::string& path) override;
  Fault createFile(const std::string& path) override;
  bool isCharacterDevice(platform::Handle handle) override;
  platform::TransferResult read(platform::Handle handle, char* into, std::size_t count) override;
  platform::TransferResult write(platform::Handle handle, const char* from,
                                 std::size_t count) override;
  Fault truncateAtPosition(platform::Handle handle) override;
  Fault truncateTo(platform::Handle handle, std::uint64_t length) override;
  Fault close(platform::Handle handle) override;
  std::optional<std::vector<platform::DirectoryEntry>> listDirectory(
      const std::string& path) override;
  std::optional<std::uint64_t> freeSpace(const std::string& path) override;

 private:
  enum class NodeKind { File, Directory, CharacterDevice, Endless };
  struct Node {
    NodeKind kind = NodeKind::File;
    std::string bytes;  // file content; for a character device the bytes written to it
    std::string input;  // character device: bytes still to be read
    std::size_t inputRead = 0;
    char fill = 0;
    bool endlessIsDevice = false;
    std::uint64_t order = 0;  // listing order: the order of creation
  };
  struct OpenFile {
    std::string path;
    bool forWriting = false;
    std::size_t position = 0;
  };

  static std::string normalized(const std::string& path);
  static std::string parentOf(const std::string& path);
  Node* find(const std::string& path);
  const Node* find(const std::string& path) const;
  Node& addNode(const std::string& path, NodeKind kind);
  Fault missingFault(const std::string& path) const;
  platform::OpenResult open(const std::string& path, bool forWriting);
  static std::optional<Fault> takeFault(std::map<int, Fault>& faults, int call);

  std::map<std::string, Node> nodes_;
  std::uint64_t nextOrder_ = 0;
  std::map<platform::Handle, OpenFile> handles_;
  platform::Handle nextHandle_ = 3;
  std::optional<std::string> currentDirectory_ = "/";
  std::optional<std::uint64_t> freeSpace_ = 1'000'000;

  std::map<std::string, Fault> openFaults_;
  std::map<std::string, Fault> createFaults_;
  std::map<int, Fault> readFaults_;
  std::map<int, Fault> writeFaults_;
  std::map<int, std::size_t> shortWrites_;
  std::map<int, Fault> truncateFaults_;
  std::map<int, Fault> truncateToFaults_;
  std::map<int, Fault> closeFaults_;
  std::size_t readLimit_ = 0;

  std::vector<std::size_t> readSizes_;
  std::vector<std::size_t> writeSizes_;
  int truncateCalls_ = 0;
  int truncateToCalls_ = 0;
  int closeCalls_ = 0;
};

}  // namespace quilmar
