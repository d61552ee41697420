#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <tuple>

#include "platform/errno_fault.h"
#include "services/run_failure.h"
#include "services/text_file.h"
#include "support/failure_of.h"

namespace quilmar::platform {
namespace {

namespace fs = std::filesystem;

TEST(ErrnoFault, OneTable) {
  const std::pair<int, Fault> cases[] = {
      {0, Fault::None},
      {ENOENT, Fault::NotFound},
      {ENOTDIR, Fault::PathNotFound},
      {ENAMETOOLONG, Fault::PathNotFound},
      {ELOOP, Fault::PathNotFound},
      {EACCES, Fault::AccessDenied},
      {EPERM, Fault::AccessDenied},
      {EISDIR, Fault::AccessDenied},
      {ETXTBSY, Fault::SharingViolation},
      {EBUSY, Fault::SharingViolation},
      {EMFILE, Fault::NoHandles},
      {ENFILE, Fault::NoHandles},
      {EMLINK, Fault::DirectoryFull},
      {ENOSPC, Fault::StorageFull},
      {EDQUOT, Fault::StorageFull},
      {EFBIG, Fault::StorageFull},
      {EROFS, Fault::WriteProtected},
      {ENXIO, Fault::NoSuchDevice},
      {ENODEV, Fault::NoSuchDevice},
      {ENOMEDIUM, Fault::NotReady},
      {EMEDIUMTYPE, Fault::MediaError},
      {ETIMEDOUT, Fault::DeviceTimeout},
      {EAGAIN, Fault::DeviceTimeout},
      {EIO, Fault::DeviceIo},
      {EPIPE, Fault::DeviceIo},
      {EINVAL, Fault::Other},
      {ENOMEM, Fault::Other},
  };
  for (const auto& [error, fault] : cases) {
    EXPECT_EQ(faultFromErrno(error), fault) << error;
  }
}

// A fresh directory that is the current directory for the test's lifetime.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/quilmar-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = fs::canonical(pattern);
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  static void put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> readAll(const std::string& name) {
    text.open(name, 1, FileMode::Read);
    std::vector<std::string> lines;
    while (!text.atEnd(1)) lines.push_back(text.readLine(1));
    text.close(1);
    return lines;
  }

  fs::path previous_;
  fs::path directory_;
  PosixFileSystem files;
  TextFile text{files};
};

TEST_F(PosixFileSystemTest, PathFaults) {
  fs::create_directory("SUB");
  put("FILE", "x");
  EXPECT_EQ(faultForPath(ENOENT, directory_.string() + "/SUB/NONE"), Fault::NotFound);
  EXPECT_EQ(faultForPath(ENOENT, directory_.string() + "/NONE/NONE"), Fault::PathNotFound);
  EXPECT_EQ(faultForPath(ENOENT, directory_.string() + "/FILE/NONE"), Fault::PathNotFound);
  EXPECT_EQ(faultForPath(EACCES, directory_.string() + "/NONE/NONE"), Fault::AccessDenied);

  EXPECT_EQ(files.openForReading("SUB/NONE").fault, Fault::NotFound);
  EXPECT_EQ(files.openForReading("NONE/NONE").fault, Fault::PathNotFound);
  EXPECT_EQ(files.openForWriting("FILE/NONE").fault, Fault::PathNotFound);
  EXPECT_EQ(files.openForReading("SUB").fault, Fault::AccessDenied);
  EXPECT_EQ(files.openForWriting("SUB").fault, Fault::AccessDenied);
  EXPECT_EQ(files.createFile("NONE/NEW"), Fault::PathNotFound);
  EXPECT_EQ(files.createFile("FILE"), Fault::AccessDenied);  // never replaces a file
}

TEST_F(PosixFileSystemTest, Primitives) {
  EXPECT_EQ(files.currentDirectory(), directory_.string());
  fs::create_directory("SUB");
  ASSERT_EQ(files.createFile("NEW"), Fault::None);
  EXPECT_EQ(files.kindOf("NEW"), EntryKind::File);
  EXPECT_EQ(files.kindOf("SUB"), EntryKind::Directory);
  EXPECT_EQ(files.kindOf("NONE"), EntryKind::Missing);
  EXPECT_EQ(files.kindOf("/dev/null"), EntryKind::Other);

  const OpenResult out = files.openForWriting("NEW");
  ASSERT_EQ(out.fault, Fault::None);
  EXPECT_FALSE(files.isCharacterDevice(out.handle));
  EXPECT_EQ(files.write(out.handle, "abcdef", 6).count, 6u);
  EXPECT_EQ(files.read(out.handle, nullptr, 0).fault, Fault::AccessDenied);  // EBADF
  EXPECT_EQ(files.close(out.handle), Fault::None);
  EXPECT_EQ(files.close(out.handle), Fault::AccessDenied);

  // Opening for writing changes nothing; the cut is at the position.
  const OpenResult again = files.openForWriting("NEW");
  EXPECT_EQ(contents("NEW"), "abcdef");
  EXPECT_EQ(files.write(again.handle, "XY", 2).count, 2u);
  EXPECT_EQ(files.truncateAtPosition(again.handle), Fault::None);
  EXPECT_EQ(files.close(again.handle), Fault::None);
  EXPECT_EQ(contents("NEW"), "XY");

  const OpenResult in = files.openForReading("NEW");
  char buffer[8];
  EXPECT_EQ(files.read(in.handle, buffer, sizeof buffer).count, 2u);
  const TransferResult end = files.read(in.handle, buffer, sizeof buffer);
  EXPECT_EQ(end.count, 0u);
  EXPECT_EQ(end.fault, Fault::None);
  files.close(in.handle);

  const OpenResult null = files.openForReading("/dev/null");
  EXPECT_TRUE(files.isCharacterDevice(null.handle));
  files.close(null.handle);
  ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
  const int fifo = ::open("FIFO", O_RDONLY | O_NONBLOCK);
  EXPECT_TRUE(files.isCharacterDevice(fifo));
  ::close(fifo);

  auto entries = files.listDirectory(".");
  ASSERT_TRUE(entries.has_value());
  std::vector<std::pair<std::string, bool>> names;
  for (const DirectoryEntry& entry : *entries) names.push_back({entry.name, entry.isDirectory});
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::pair<std::string, bool>>{
                       {"FIFO", false}, {"NEW", false}, {"SUB", true}}));
  EXPECT_FALSE(files.listDirectory("NONE").has_value());
  EXPECT_TRUE(files.freeSpace(".").has_value());
  EXPECT_FALSE(files.freeSpace("NONE").has_value());
}

TEST_F(PosixFileSystemTest, TextFilesOnDisk) {
  put("PLAN.PAS", std::string(3000, '#'));
  text.open("plan.pas", 2, FileMode::Write);
  EXPECT_EQ(contents("PLAN.PAS").size(), 3000u);  // untouched until the first block goes out
  for (int k = 0; k < 100; ++k) text.writeLine(2, "line " + std::to_string(k));
  text.close(2);
  const std::vector<std::string> lines = readAll("PLAN.PAS");
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_EQ(lines.back(), "line 99");
  EXPECT_EQ(contents("PLAN.PAS").substr(0, 16), "line 0\r\nline 1\r\n");

  // New files get the upper-cased name; stored names in another case are found.
  text.open("new.pas", 2, FileMode::Write);
  text.closeAll();
  EXPECT_TRUE(fs::exists("NEW.PAS"));
  fs::create_directory("Sub");
  put("Sub/plan.dxf", "A\r\nB");
  EXPECT_EQ(readAll("sub\\PLAN.DXF"), (std::vector<std::string>{"A", "B"}));
}

TEST_F(PosixFileSystemTest, OpenFailuresOnDisk) {
  fs::create_directory("SUB");
  put("FILE.DXF", "");
  const std::tuple<const char*, FileMode, int> cases[] = {
      {"NOSUCH\\PLAN.DXF", FileMode::Read, 76},
      {"NOSUCH\\PLAN.PAS", FileMode::Write, 76},
      {"FILE.DXF\\X", FileMode::Read, 76},
      {"NONE.DXF", FileMode::Read, 53},
      {"SUB", FileMode::Read, 75},
      {"SUB", FileMode::Write, 75},
  };
  for (const auto& [name, mode, number] : cases) {
    EXPECT_EQ(failureOf([&] { text.open(name, 1, mode); }), number) << name;
  }
  EXPECT_FALSE(fs::exists("NOSUCH"));
}

TEST_F(PosixFileSystemTest, AccessDeniedEvenForRoot) {
  // A read-only kernel setting refuses writing to every user, root included.
  if (!fs::exists("/proc/sys/kernel/ostype")) GTEST_SKIP() << "no /proc/sys";
  EXPECT_EQ(failureOf([&] { text.open("\\proc\\sys\\kernel\\ostype", 2, FileMode::Write); }), 75);
  const std::vector<std::string> lines = readAll("\\PROC\\SYS\\KERNEL\\OSTYPE");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].back(), '\n');  // a lone 10 stays inside the line

  // Permission bits: refused for a user, ignored for root (as CI runs).
  put("RO.PAS", "old");
  fs::permissions("RO.PAS", fs::perms::owner_read);
  const int number = failureOf([&] { text.open("RO.PAS", 2, FileMode::Write); });
  if (::geteuid() == 0) {
    EXPECT_EQ(number, 0);
    text.closeAll();
    EXPECT_EQ(contents("RO.PAS"), "");
  } else {
    EXPECT_EQ(number, 75);
    EXPECT_EQ(contents("RO.PAS"), "old");
  }
}

TEST_F(PosixFileSystemTest, LinkToDevZeroEndsWithOutOfStringSpace) {
  fs::create_symlink("/dev/zero", "ZERO.DXF");
  text.open("zero.dxf", 1, FileMode::Read);
  EXPECT_FALSE(text.atEnd(1));
  EXPECT_EQ(failureOf([&] { text.readLine(1); }), 14);
  text.close(1);
}

TEST_F(PosixFileSystemTest, LinkToDevFullIsADeviceThatFills) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", "FULL.PAS");
  text.open("FULL.PAS", 2, FileMode::Write);
  // A character device: the first byte goes out at once and finds no room.
  EXPECT_EQ(failureOf([&] { text.writeLine(2, "x"); }), 57);
  EXPECT_EQ(failureOf([&] { text.writeLine(2, "x"); }), 52);  // released
}

TEST_F(PosixFileSystemTest, FifoIsReadByteByByteAndKeepsByte26) {
  ASSERT_EQ(::mkfifo("PIPE.DXF", 0600), 0);
  // Without a writer the open does not wait: the drawing is empty.
  EXPECT_TRUE(readAll("pipe.dxf").empty());

  // A writer end held here; the data is read up to its last line end, then the end comes with
  // the writer's close.
  const int writer = ::open("PIPE.DXF", O_RDWR);
  ASSERT_GE(writer, 0);
  const std::string bytes =
      "A\r\n\x1a"
      "B\r\nC\r\n";
  ASSERT_EQ(::write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  text.open("pipe.dxf", 1, FileMode::Read);
  EXPECT_EQ(text.readLine(1), "A");
  EXPECT_EQ(text.readLine(1), "\x1a" "B");
  EXPECT_EQ(text.readLine(1), "C");
  ::close(writer);
  EXPECT_TRUE(text.atEnd(1));
  text.close(1);
}

}  // namespace
}  // namespace quilmar::platform
