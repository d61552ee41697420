#include "services/text_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "services/device_name.h"
#include "services/file_failure.h"
#include "services/file_name.h"
#include "services/name_lookup.h"
#include "dos_rules/run_failure.h"

namespace quilmar {

using platform::Fault;

namespace {

constexpr int kLowestChannel = 1;
constexpr char kEndOfData = 26;  // Ctrl-Z ends the data of a disk file

enum class ChannelKind {
  DiskFile,
  CharacterDevice,  // and pipes: one byte at a time, byte 26 is data
  Device,           // a device-form name: transfers nothing (see writeLine)
};

struct Channel : detail::ChannelBlock {
  FileMode mode = FileMode::Read;
  ChannelKind kind = ChannelKind::DiskFile;
  std::string completedName;  // empty for a device-form name
  platform::Handle handle = -1;
  std::size_t blockSize = kBlockSize;
  bool dataLeft = false;
  bool lastBlock = false;  // reading: the block ends at a byte 26, ask the system no more
  bool cutPending = false;
  // Writing a disk file: the bytes the system has taken, and the end of the last whole line
  // among them.
  std::uint64_t written = 0;
  std::uint64_t wholeWritten = 0;
};

// Bytes that end the quick scan of a line: 13, 10 and 0 need a look each.
constexpr std::array<bool, 256> kLineBytes = [] {
  std::array<bool, 256> table{};
  table[0] = table['\n'] = table['\r'] = true;
  return table;
}();

// The first byte in [begin, end) that is 13, 10 or 0, or end. Eight bytes are looked at
// together: (w - 14 * ones) & ~w & highs flags the bytes below 14, and the lowest flag is exact
// (a borrow only runs upward), so the scan steps to the lowest one and looks at that byte alone.
[[gnu::always_inline]] inline const char* nextLineByte(const char* begin, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t below14 = (word - 14 * kOnes) & ~word & kHighs;
      if (below14 == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(below14) / 8;
      if (kLineBytes[static_cast<unsigned char>(*p)]) return p;
      ++p;  // a TAB or another control byte: part of the line
    }
  }
  while (p < end && !kLineBytes[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Marks the bytes 0 to 13 of a disk file's block that was just read, bit i for byte i: the line
// bytes 0, 10 and 13 among them, and a few that only send the fast path to the line rules.
// Returns how many of its `count` bytes are data: all of them, or those before a byte 26.
std::size_t markLineBytes(const char* bytes, std::size_t count,
                          std::array<std::uint64_t, kBlockSize / 64 + 2>& bits) {
  bool endOfData = false;
#if defined(__SSE2__)
  const __m128i thirteen = _mm_set1_epi8(13);
  const __m128i ctrlZ = _mm_set1_epi8(kEndOfData);
  __m128i anyCtrlZ = _mm_setzero_si128();
  for (std::size_t word = 0; word < kBlockSize / 64; ++word) {
    std::uint64_t mask = 0;
#pragma GCC unroll 4
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + word * 64 + part * 16));
      const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, thirteen), v);
      mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(low)))
              << (part * 16);
      anyCtrlZ = _mm_or_si128(anyCtrlZ, _mm_cmpeq_epi8(v, ctrlZ));
    }
    bits[word] = mask;
  }
  endOfData = _mm_movemask_epi8(anyCtrlZ) != 0;
#else
  bits = {};
  for (std::size_t i = 0; i < kBlockSize; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    bits[i / 64] |= std::uint64_t{byte <= 13} << (i % 64);
    endOfData = endOfData || byte == kEndOfData;
  }
#endif
  // A 26 anywhere in the block, valid or left over from before: where the first valid one is.
  if (endOfData) {
    if (const void* mark = std::memchr(bytes, kEndOfData, count)) {
      count = static_cast<std::size_t>(static_cast<const char*>(mark) - bytes);
    }
  }
  // Bytes past the data are left over from before, or follow a 26: no bits for them.
  if (count < kBlockSize) {
    for (std::size_t word = 0; word < kBlockSize / 64; ++word) {
      const std::size_t from = word * 64;
      if (count <= from) {
        bits[word] = 0;
      } else if (count - from < 64) {
        bits[word] &= (std::uint64_t{1} << (count - from)) - 1;
      }
    }
  }
  return count;
}

}  // namespace

struct TextFile::Impl {
  using Quick = std::array<detail::ChannelBlock*, kHighestChannel + 1>;

  Impl(platform::FileSystem& fileSystem, Quick& readingBlocks, Quick& writingBlocks,
       detail::ChannelBlock& nothingToReadBlock, detail::ChannelBlock& noRoomBlock)
      : files(fileSystem), reading(readingBlocks), writing(writingBlocks),
        nothingToRead(nothingToReadBlock), noRoom(noRoomBlock) {
    reading.fill(&nothingToRead);
    writing.fill(&noRoom);
  }

  platform::FileSystem& files;
  std::array<std::unique_ptr<Channel>, kHighestChannel + 1> channels;
  Quick& reading;
  Quick& writing;
  detail::ChannelBlock& nothingToRead;
  detail::ChannelBlock& noRoom;

  // The channel table and the fast paths change together.
  void place(int number, std::unique_ptr<Channel> channel) {
    const auto slot = static_cast<std::size_t>(number);
    const bool diskFile = channel->kind == ChannelKind::DiskFile;
    reading[slot] = diskFile && channel->mode == FileMode::Read ? channel.get() : &nothingToRead;
    writing[slot] = diskFile && channel->mode == FileMode::Write ? channel.get() : &noRoom;
    channels[slot] = std::move(channel);
  }
  std::unique_ptr<Channel> takeOut(int number) {
    const auto slot = static_cast<std::size_t>(number);
    reading[slot] = &nothingToRead;
    writing[slot] = &noRoom;
    return std::move(channels[slot]);
  }

  Channel* find(int number) {
    if (number < kLowestChannel || number > kHighestChannel) return nullptr;
    return channels[static_cast<std::size_t>(number)].get();
  }

  Channel& inUse(int number) {
    Channel* channel = find(number);
    if (channel == nullptr) raiseFailure(Failure::BadFileNameOrNumber);
    return *channel;
  }

  // Takes the channel out of the table and closes its handle, ignoring what the system says.
  void release(int number) {
    std::unique_ptr<Channel> channel = takeOut(number);
    if (channel && channel->handle >= 0) files.close(channel->handle);
  }

  void openFile(const std::string& completedName, const std::string& path, int number,
                FileMode mode);
  bool fill(Channel& channel);
  void collectLine(Channel& channel, std::string& line);
  void writeOut(Channel& channel, int number);
  void append(Channel& channel, int number, const char* bytes, std::size_t size);
};

// Fetching: makes a byte available at channel.block[channel.next], asking the system for the
// next block when this one is used up. False at the end of the data, and for good after it.
bool TextFile::Impl::fill(Channel& channel) {
  if (channel.next < channel.count) return true;
  if (!channel.dataLeft) return false;
  if (channel.lastBlock) {
    channel.dataLeft = false;
    return false;
  }
  const platform::TransferResult got =
      files.read(channel.handle, channel.block.data(), channel.blockSize);
  if (got.fault != Fault::None) {
    raiseFailure(transferFailureNumber(got.fault, channel.kind == ChannelKind::CharacterDevice));
  }
  std::size_t size = std::min(got.count, channel.blockSize);
  if (channel.kind == ChannelKind::DiskFile) {
    const std::size_t data = markLineBytes(channel.block.data(), size, channel.lineBytes);
    if (data < size) {
      size = data;
      channel.lastBlock = true;
    }
    // A 0 after the data: a line end found by the fast path is never taken for 13 10 there.
    channel.block[size] = '\0';
  }
  channel.count = size;
  channel.next = 0;
  if (size == 0) {
    channel.dataLeft = false;
    return false;
  }
  return true;
}

// Writing out a block: the pending cut first, then the block's bytes. The count is reset
// before the transfer, so a block whose transfer fails is given up, not tried again.
void TextFile::Impl::writeOut(Channel& channel, int number) {
  const bool device = channel.kind == ChannelKind::CharacterDevice;
  const std::size_t size = channel.count;
  const std::size_t lineEnds = channel.lineEndCount;
  channel.count = 0;
  channel.lineEndCount = 0;
  if (channel.cutPending) {
    channel.cutPending = false;
    if (const Fault fault = files.truncateAtPosition(channel.handle); fault != Fault::None) {
      // Nothing may go over the old content: the block goes with the channel, and the file
      // keeps what it held.
      release(number);
      raiseFailure(transferFailureNumber(fault, device));
    }
  }
  if (size == 0) return;
  const platform::TransferResult put = files.write(channel.handle, channel.block.data(), size);
  if (put.fault == Fault::None && put.count >= size) {
    if (lineEnds > 0) channel.wholeWritten = channel.written + channel.lineEnds[lineEnds - 1];
    channel.written += size;
    return;
  }
  // Refused, or taken only in part: the rest of the block is lost. A disk file is cut back to
  // its last whole line, so that no failed write leaves half a line behind, and the next line
  // goes on from there. A full disk gives the channel up, and so does a cut back that fails:
  // nothing could be placed after it soundly.
  const bool full = put.fault == Fault::StorageFull || put.fault == Fault::None;
  bool cutBack = true;
  if (!device) {
    const std::size_t taken = std::min(put.count, size);
    std::uint64_t whole = channel.wholeWritten;
    for (std::size_t k = 0; k < lineEnds && channel.lineEnds[k] <= taken; ++k) {
      whole = channel.written + channel.lineEnds[k];
    }
    cutBack = files.truncateTo(channel.handle, whole) == Fault::None;
    channel.written = channel.wholeWritten = whole;
  }
  if (full || !cutBack) release(number);
  if (full) raiseFailure(device ? Failure::DeviceIoError : Failure::DiskFull);
  raiseFailure(transferFailureNumber(put.fault, device));
}

void TextFile::Impl::append(Channel& channel, int number, const char* bytes, std::size_t size) {
  if (channel.kind == ChannelKind::CharacterDevice) {
    for (std::size_t k = 0; k < size; ++k) {
      if (bytes[k] == kEndOfData) continue;  // never sent to a device
      if (channel.count == channel.blockSize) writeOut(channel, number);
      channel.block[channel.count++] = bytes[k];
    }
    return;
  }
  while (size > 0) {
    if (channel.count == channel.blockSize) writeOut(channel, number);
    const std::size_t part = std::min(size, channel.blockSize - channel.count);
    std::memcpy(channel.block.data() + channel.count, bytes, part);
    channel.count += part;
    bytes += part;
    size -= part;
  }
}

void TextFile::Impl::openFile(const std::string& completedName, const std::string& path, int number,
                              FileMode mode) {
  platform::OpenResult opened;
  if (mode == FileMode::Read) {
    opened = files.openForReading(path);
    if (opened.fault != Fault::None) raiseFailure(openFailureNumber(opened.fault, mode));
  } else {
    opened = files.openForWriting(path);
    if (opened.fault == Fault::NotFound) {
      // A new file is created, empty, as an ordinary file, and opened again.
      if (const Fault fault = files.createFile(path); fault != Fault::None) {
        raiseFailure(createFailureNumber(fault));
      }
      opened = files.openForWriting(path);
    }
    if (opened.fault != Fault::None) raiseFailure(openFailureNumber(opened.fault, mode));
  }
  std::unique_ptr<Channel> channel;
  try {
    channel = std::make_unique<Channel>();
    channel->completedName = completedName;
  } catch (const std::bad_alloc&) {
    files.close(opened.handle);
    raiseFailure(Failure::OutOfMemory);
  }
  channel->mode = mode;
  channel->handle = opened.handle;
  if (files.isCharacterDevice(opened.handle)) {
    channel->kind = ChannelKind::CharacterDevice;
    channel->blockSize = 1;
  }
  channel->dataLeft = mode == FileMode::Read;
  channel->cutPending = mode == FileMode::Write && channel->kind == ChannelKind::DiskFile;
  place(number, std::move(channel));
}

TextFile::TextFile(platform::FileSystem& files)
    : impl_(new Impl(files, reading_, writing_, nothingToRead_, noRoom_)) {}

TextFile::~TextFile() {
  delete impl_;
}

void TextFile::open(std::string_view name, int channel, FileMode mode) {
  // The name rules come before the channel tests.
  const bool device = isDeviceForm(name);
  CompletedName completed;
  if (!device) completed = completeName(name, impl_->files.currentDirectory());

  if (channel < kLowestChannel || channel > kHighestChannel) raiseFailure(Failure::BadFileNameOrNumber);
  if (impl_->find(channel) != nullptr) raiseFailure(Failure::FileAlreadyOpen);

  if (device) {
    if (const Failure refused = deviceOpenFailure(name, mode); refused != Failure::None) {
      raiseFailure(refused);
    }
    auto opened = std::make_unique<Channel>();
    opened->mode = mode;
    opened->kind = ChannelKind::Device;
    impl_->place(channel, std::move(opened));
    return;
  }
  if (mode == FileMode::Write) {
    for (const auto& other : impl_->channels) {
      if (other && other->kind != ChannelKind::Device &&
          other->completedName == completed.dosName) {
        raiseFailure(Failure::FileAlreadyOpen);
      }
    }
  }
  impl_->openFile(completed.dosName, resolvePath(impl_->files, completed), channel, mode);
}

bool TextFile::atEnd(int channel) {
  Channel& open = impl_->inUse(channel);
  if (open.mode == FileMode::Write) raiseFailure(Failure::BadFileMode);
  // Looks at the next byte without taking it: it stays in the block.
  return !impl_->fill(open);
}

// Every line the fast path leaves: across blocks, with 0s and 10s, from devices, and the
// failures.
PaddedLine TextFile::readLineGeneral(int channel, std::string& pieces) {
  Channel& open = impl_->inUse(channel);
  if (open.mode == FileMode::Write) raiseFailure(Failure::InputPastEndOfFile);
  if (!impl_->fill(open)) raiseFailure(Failure::InputPastEndOfFile);
  impl_->collectLine(open, pieces);
  const std::size_t size = pieces.size();
  pieces.append(kLineSlack, '\0');
  return PaddedLine({pieces.data(), size});
}

// Every line by the line rules: in pieces across blocks, with dropped bytes 0 and with 10s.
void TextFile::Impl::collectLine(Channel& open, std::string& line) {
  line.clear();
  std::size_t taken = 0;  // every byte of the line, dropped ones too
  bool afterLineFeed = false;
  // The block is asked for more only when it is used up.
  while (open.next < open.count || fill(open)) {
    const char* begin = open.block.data() + open.next;
    const char* end = open.block.data() + open.count;
    const char* stop = nextLineByte(begin, end);
    const std::size_t run = static_cast<std::size_t>(stop - begin);
    if (run > 0) {
      if (taken + run > kLongestLine) raiseFailure(Failure::OutOfStringSpace);
      line.append(begin, run);
      taken += run;
      open.next += run;
      afterLineFeed = false;
      if (stop == end) continue;
    }
    const char byte = *stop;
    ++open.next;
    if (byte == '\r' && !afterLineFeed) {
      // The line end; a 10 right after it belongs to it, any other byte stays for the next line.
      if ((open.next < open.count || fill(open)) && open.block[open.next] == '\n') ++open.next;
      return;
    }
    if (++taken > kLongestLine) raiseFailure(Failure::OutOfStringSpace);
    if (byte != 0) line += byte;
    afterLineFeed = byte == '\n';
  }
}

void TextFile::writeLineGeneral(int channel, std::string_view text) {
  Channel& open = impl_->inUse(channel);
  if (open.mode == FileMode::Read) raiseFailure(Failure::BadFileMode);
  // No device of the device-form names is attached to this program.
  if (open.kind == ChannelKind::Device) raiseFailure(Failure::DeviceIoError);
  impl_->append(open, channel, text.data(), text.size());
  impl_->append(open, channel, "\r\n", 2);
  if (open.kind == ChannelKind::DiskFile) noteLineEnd(open);
  // A device gets every byte before writeLine returns.
  if (open.kind == ChannelKind::CharacterDevice) impl_->writeOut(open, channel);
}

void TextFile::close(int channel) {
  if (impl_->find(channel) == nullptr) return;
  // Every failure while closing gives the channel up first.
  std::unique_ptr<Channel> open = impl_->takeOut(channel);
  if (open->kind == ChannelKind::Device) return;
  const bool device = open->kind == ChannelKind::CharacterDevice;
  if (open->mode == FileMode::Write) {
    try {
      impl_->writeOut(*open, channel);
    } catch (const RunFailure&) {
      impl_->files.close(open->handle);
      throw;
    }
  }
  if (const Fault fault = impl_->files.close(open->handle); fault != Fault::None) {
    raiseFailure(transferFailureNumber(fault, device));
  }
}

void TextFile::closeAll() {
  for (int channel = kLowestChannel; channel <= kHighestChannel; ++channel) close(channel);
}

}  // namespace quilmar
