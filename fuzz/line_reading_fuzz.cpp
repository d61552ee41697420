// Arbitrary bytes read as lines through TextFile on the in-memory file system, against a plain
// re-statement of the line rules: every line and every end test must agree with it.
//
// Input: one byte of settings, then the file's bytes.
//   bit 0     the file is a character device (byte 26 is data, one byte per read)
//   bits 1-3  reads deliver at most 1, 2, 3, 7, 100, 511 or 513 bytes (0: no limit)
//   bit 4     a run of one byte around the longest line's length is put into the data
//   bit 5     atEnd asked twice before each line; else only before every other line
//   bit 6     a read fails part way (the call and the fault from the next byte)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_check.h"
#include "platform/file_system.h"
#include "dos_rules/run_failure.h"
#include "services/text_file.h"
#include "support/failure_of.h"
#include "support/fake_file_system.h"
#include "support/whole_line.h"

namespace quilmar::fuzz {
namespace {

constexpr int kChannel = 1;
constexpr std::size_t kReadLimits[] = {0, 1, 2, 3, 7, 100, 511, 513};
constexpr platform::Fault kReadFaults[] = {platform::Fault::DeviceIo, platform::Fault::AccessDenied,
                                           platform::Fault::NotReady, platform::Fault::Other};

// The line rules said once more, on the whole data at once: a line ends at the first 13 that
// does not directly follow a 10, and a 10 right after that 13 goes with it; bytes 0 are
// dropped but count towards the longest line; a disk file's data stops before its first 26.
class ReferenceLines {
 public:
  ReferenceLines(std::string bytes, bool device) : data_(std::move(bytes)) {
    if (!device) data_ = data_.substr(0, data_.find('\x1a'));
  }

  bool atEnd() const { return at_ == data_.size(); }

  // The next line, or nothing when it is longer than a line may be.
  std::optional<std::string> next() {
    std::size_t end = at_;
    while (end < data_.size() && !(data_[end] == '\r' && (end == at_ || data_[end - 1] != '\n'))) {
      ++end;
    }
    if (end - at_ > kLongestLine) return std::nullopt;
    std::string line;
    for (std::size_t i = at_; i < end; ++i) {
      if (data_[i] != '\0') line.push_back(data_[i]);
    }
    at_ = end;
    if (at_ < data_.size()) {
      ++at_;
      if (at_ < data_.size() && data_[at_] == '\n') ++at_;
    }
    return line;
  }

 private:
  std::string data_;
  std::size_t at_ = 0;
};

bool isReadFault(int number) {
  switch (number) {
    case 24: case 25: case 27: case 57: case 70: case 71: case 72: case 75:
      return true;
    default:
      return false;
  }
}

}  // namespace
}  // namespace quilmar::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quilmar;
  using namespace quilmar::fuzz;
  InputBytes input(data, size);
  const std::uint8_t settings = input.take();
  const bool device = settings & 1;
  const bool stretch = settings & 0x10;
  const bool askTwice = settings & 0x20;
  const bool faulty = settings & 0x40;
  const std::uint8_t faultChoice = faulty ? input.take() : 0;
  const std::uint8_t runByte = stretch ? input.take() : 0;
  const std::uint8_t runPlace = stretch ? input.take() : 0;
  std::string bytes = input.rest();
  if (stretch) {
    const std::size_t place = bytes.empty() ? 0 : runPlace % (bytes.size() + 1);
    bytes.insert(place, kLongestLine - 2 + runByte % 5, static_cast<char>(runByte));
  }

  FakeFileSystem files;
  if (device) {
    files.addCharacterDevice("/IN.DXF", bytes);
  } else {
    files.addFile("/IN.DXF", bytes);
  }
  files.limitReads(kReadLimits[(settings >> 1) & 7]);
  TextFile text(files);
  text.open("IN.DXF", kChannel, FileMode::Read);
  if (faulty) {
    files.failRead(static_cast<int>(files.readCalls()) + 1 + (faultChoice & 15),
                   kReadFaults[(faultChoice >> 4) & 3]);
  }

  ReferenceLines reference(bytes, device);
  for (int line = 0;; ++line) {
    if (askTwice || line % 2 == 0) {
      bool end = false;
      for (int ask = 0; ask < (askTwice ? 2 : 1); ++ask) {
        const int number = failureOf([&] { end = text.atEnd(kChannel); });
        if (number != 0) {
          require(faulty && isReadFault(number), "atEnd fails only on a failing read");
          return 0;
        }
        require(end == reference.atEnd(), "atEnd agrees with the line rules");
      }
    }
    if (reference.atEnd()) {
      // Unless an end test met the end first, the read that meets it asks the file again, and
      // an injected fault may strike that read.
      const int number = failureOf([&] { readWholeLine(text, kChannel); });
      require(number == 62 || (faulty && isReadFault(number)), "readLine at the end fails with 62");
      break;
    }
    const std::optional<std::string> expected = reference.next();
    std::string got;
    const int number = failureOf([&] { got = readWholeLine(text, kChannel); });
    if (number != 0 && faulty && isReadFault(number)) return 0;
    if (!expected) {
      require(number == 14, "a line beyond the longest fails with 14");
      return 0;
    }
    require(number == 0, "readLine gives the line");
    require(got == *expected, "the line agrees with the line rules", got);
  }
  text.closeAll();
  require(files.openHandles() == 0, "closeAll leaves no handle open");
  return 0;
}
