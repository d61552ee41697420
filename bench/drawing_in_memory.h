// A file system for the benchmarks: every file it opens for reading is one piece of a drawing
// repeated without end, delivered in the blocks asked for; what is written goes nowhere.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace quilmar::bench {

class DrawingInMemory final : public platform::FileSystem {
 public:
  explicit DrawingInMemory(std::string piece) : piece_(std::move(piece)) {}

  std::optional<std::string> currentDirectory() override { return "/BENCH"; }
  platform::EntryKind kindOf(const std::string&) override { return platform::EntryKind::File; }
  platform::OpenResult openForReading(const std::string&) override {
    return {3, platform::Fault::None};
  }
  platform::OpenResult openForWriting(const std::string&) override {
    return {4, platform::Fault::None};
  }
  platform::Fault createFile(const std::string&) override { return platform::Fault::None; }
  bool isCharacterDevice(platform::Handle) override { return false; }
  platform::TransferResult read(platform::Handle, char* into, std::size_t count) override {
    for (std::size_t done = 0; done < count;) {
      const std::size_t part = std::min(count - done, piece_.size() - at_);
      std::memcpy(into + done, piece_.data() + at_, part);
      done += part;
      at_ = (at_ + part) % piece_.size();
    }
    return {count, platform::Fault::None};
  }
  platform::TransferResult write(platform::Handle, const char*, std::size_t count) override {
    return {count, platform::Fault::None};
  }
  platform::Fault truncateAtPosition(platform::Handle) override { return platform::Fault::None; }
  platform::Fault truncateTo(platform::Handle, std::uint64_t) override {
    return platform::Fault::None;
  }
  platform::Fault close(platform::Handle) override { return platform::Fault::None; }
  std::optional<std::vector<platform::DirectoryEntry>> listDirectory(const std::string&) override {
    return std::vector<platform::DirectoryEntry>{{"PLAN.DXF", false, false},
                                                 {"PLAN.PAS", false, false}};
  }
  std::optional<std::uint64_t> freeSpace(const std::string&) override { return 1'000'000'000; }

 private:
  std::string piece_;
  std::size_t at_ = 0;
};

// One LINE entity as CAD programs write it, from its name to the code 0 of the next one.
inline const std::string kLineEntity =
    "LINE\r\n  5\r\n2F\r\n  8\r\nSURVEY-PTS\r\n 62\r\n     4\r\n 10\r\n2401.373357996205\r\n"
    " 20\r\n2593.970808727836\r\n 30\r\n0.0\r\n 11\r\n2382.03328865241\r\n 21\r\n"
    "2698.580246780447\r\n 31\r\n0.0\r\n  0\r\n";

}  // namespace quilmar::bench
