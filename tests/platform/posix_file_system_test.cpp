#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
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
#include "dos_rules/run_failure.h"
#include "services/text_file.h"
#include "support/failure_of.h"
#include "support/whole_line.h"

namespace quilmar::platform {
namespace {

namespace fs = std::filesystem;

// Causes no test can bring about on an ordinary machine, without special devices, file systems
// or a user other than root: the table is the only witness.
TEST(ErrnoFault, CausesWithoutARealTrigger) {
  const std::pair<int, Fault> cases[] = {
      {EPERM, Fault::AccessDenied},      {EBUSY, Fault::SharingViolation},
      {ENFILE, Fault::NoHandles},        {EMLINK, Fault::DirectoryFull},
      {EDQUOT, Fault::StorageFull},      {EROFS, Fault::WriteProtected},
      {ENODEV, Fault::NoSuchDevice},     {ENOMEDIUM, Fault::NotReady},
      {EMEDIUMTYPE, Fault::MediaError},  {ETIMEDOUT, Fault::DeviceTimeout},
      {EIO, Fault::DeviceIo},            {ESTALE, Fault::DeviceIo},
      {EINVAL, Fault::Other},            {ENOMEM, Fault::Other},
  };
  for (const auto& [error, fault] : cases) {
    EXPECT_EQ(faultFromErrno(error), fault) << error;
  }
}

// A process limit lowered for as long as it lives.
class LoweredLimit {
 public:
  LoweredLimit(int resource, rlim_t soft) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ::setrlimit(resource_, &lowered);
  }
  ~LoweredLimit() { ::setrlimit(resource_, &saved_); }
  LoweredLimit(const LoweredLimit&) = delete;
  LoweredLimit& operator=(const LoweredLimit&) = delete;

 private:
  int resource_;
  rlimit saved_{};
};

// A signal ignored for as long as the guard lives.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(signal_, &ignore, &saved_);
  }
  ~IgnoredSignal() { ::sigaction(signal_, &saved_, nullptr); }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int signal_;
  struct sigaction saved_ {};
};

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
    while (!text.atEnd(1)) lines.push_back(readWholeLine(text, 1));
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

// Real failures of the system, brought about through the real file system, and the fault each
// one is taken as (root included, as CI runs).
TEST_F(PosixFileSystemTest, RealFailuresAndTheirFaults) {
  put("FILE", "x");
  ASSERT_EQ(::symlink("LOOP2", "LOOP1"), 0);
  ASSERT_EQ(::symlink("LOOP1", "LOOP2"), 0);
  ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
  auto writeFault = [&](const std::string& path, std::size_t count) {
    const OpenResult out = files.openForWriting(path);
    if (out.fault != Fault::None) return out.fault;
    const std::string bytes(count, 'x');
    const Fault fault = files.write(out.handle, bytes.data(), bytes.size()).fault;
    files.close(out.handle);
    return fault;
  };
  const struct {
    const char* what;
    std::function<Fault()> attempt;
    Fault fault;
  } cases[] = {
      // EACCES: a read-only kernel setting refuses writing to every user.
      {"a read-only setting opened for writing",
       [&] { return files.openForWriting("/proc/sys/kernel/ostype").fault; }, Fault::AccessDenied},
      // EISDIR
      {"a directory opened for writing", [&] { return files.openForWriting(".").fault; },
       Fault::AccessDenied},
      // ENOSPC
      {"a write to /dev/full", [&] { return writeFault("/dev/full", 1); }, Fault::StorageFull},
      // EFBIG: the file size limit, with its signal ignored as the program's own is not.
      {"a write past the file size limit",
       [&] {
         IgnoredSignal quiet(SIGXFSZ);
         LoweredLimit limit(RLIMIT_FSIZE, 16);
         return writeFault("FILE", 64);
       },
       Fault::StorageFull},
      // EMFILE: no descriptor left below the limit.
      {"an open with every handle taken",
       [&] {
         const int next = ::open("/dev/null", O_RDONLY);
         ::close(next);
         LoweredLimit limit(RLIMIT_NOFILE, static_cast<rlim_t>(next));
         return files.openForReading("FILE").fault;
       },
       Fault::NoHandles},
      // ELOOP
      {"a loop of links", [&] { return files.openForReading("LOOP1").fault; },
       Fault::PathNotFound},
      // ENAMETOOLONG
      {"a name longer than a name may be",
       [&] { return files.openForReading(std::string(300, 'N')).fault; }, Fault::PathNotFound},
      // ETXTBSY: the running test program itself.
      {"the running program opened for writing",
       [&] { return files.openForWriting("/proc/self/exe").fault; }, Fault::SharingViolation},
      // ENXIO
      {"a FIFO without a reader opened for writing",
       [&] { return files.openForWriting("FIFO").fault; }, Fault::NoSuchDevice},
      // EPIPE, with SIGPIPE ignored as during a run.
      {"a write to a pipe whose reader has gone",
       [&] {
         int ends[2];
         if (::pipe(ends) != 0) return Fault::Other;
         ::close(ends[0]);
         IgnoredSignal quiet(SIGPIPE);
         const Fault fault = files.write(ends[1], "x", 1).fault;
         ::close(ends[1]);
         return fault;
       },
       Fault::DeviceIo},
      // EAGAIN: a descriptor that does not wait, with nothing to give.
      {"a read of an empty pipe that does not wait",
       [&] {
         int ends[2];
         if (::pipe2(ends, O_NONBLOCK) != 0) return Fault::Other;
         char byte = 0;
         const Fault fault = files.read(ends[0], &byte, 1).fault;
         ::close(ends[0]);
         ::close(ends[1]);
         return fault;
       },
       Fault::DeviceTimeout},
      // EBADF
      {"a read of a closed handle",
       [&] {
         const OpenResult in = files.openForReading("FILE");
         files.close(in.handle);
         char byte = 0;
         return files.read(in.handle, &byte, 1).fault;
       },
       Fault::AccessDenied},
      // EEXIST
      {"a file created where one is", [&] { return files.createFile("FILE"); },
       Fault::AccessDenied},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.attempt(), c.fault) << c.what;
  }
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
  EXPECT_EQ(failureOf([&] { readWholeLine(text, 1); }), 14);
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
  EXPECT_EQ(readWholeLine(text, 1), "A");
  EXPECT_EQ(readWholeLine(text, 1), "\x1a" "B");
  EXPECT_EQ(readWholeLine(text, 1), "C");
  ::close(writer);
  EXPECT_TRUE(text.atEnd(1));
  text.close(1);
}

}  // namespace
}  // namespace quilmar::platform
