#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace quilmar::platform {
namespace {

// The keys a run of bytes gives, the wait after them included.
std::vector<int> decode(const std::string& bytes, unsigned char backspace = 127) {
  KeyDecoder decoder(backspace);
  std::vector<int> keys;
  for (char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), keys);
  decoder.timeout(keys);
  return keys;
}

struct Sequence {
  const char* bytes;
  int key;
};

TEST(KeyDecoder, EverySequenceGivesItsKey) {
  const Sequence cases[] = {
      {"\x1b[A", key::kArrowUp}, {"\x1b[B", key::kArrowDown},
      {"\x1b[C", key::kArrowRight}, {"\x1b[D", key::kArrowLeft},
      {"\x1bOA", key::kArrowUp}, {"\x1bOD", key::kArrowLeft},  // application cursor mode
      {"\x1b[1;2D", key::kArrowLeft},  // Shift changes nothing
      {"\x1b[1;5D", key::kCtrlLeft}, {"\x1b[1;5C", key::kCtrlRight},
      {"\x1b[5D", key::kCtrlLeft}, {"\x1bOd", key::kCtrlLeft}, {"\x1bOc", key::kCtrlRight},
      {"\x1bO5C", key::kCtrlRight}, {"\x1b[1;3D", key::kOther}, {"\x1b[1;5A", key::kOther},
      {"\x1b[d", key::kArrowLeft},  // rxvt Shift-Left
      {"\x1b[H", key::kHome}, {"\x1bOH", key::kHome}, {"\x1b[1~", key::kHome},
      {"\x1b[7~", key::kHome}, {"\x1b[F", key::kEnd}, {"\x1bOF", key::kEnd},
      {"\x1b[4~", key::kEnd}, {"\x1b[8~", key::kEnd},
      {"\x1b[1;5H", key::kCtrlHome}, {"\x1b[1;5F", key::kCtrlEnd}, {"\x1b[7^", key::kCtrlHome},
      {"\x1b[8^", key::kCtrlEnd}, {"\x1b[4;5~", key::kCtrlEnd},
      {"\x1b[2~", key::kInsert}, {"\x1b[3~", key::kDelete}, {"\x1b[3;5~", key::kOther},
      {"\x1b[5~", key::kPageUp}, {"\x1b[6~", key::kPageDown}, {"\x1b[6;5~", key::kCtrlPageDown},
      {"\x1b[6^", key::kCtrlPageDown}, {"\x1b[5;5~", key::kCtrlPageUp},
      {"\x1b[Z", key::kShiftTab},
      {"\x1bOP", key::kF1}, {"\x1bOS", key::kF1 + 3}, {"\x1b[11~", key::kF1},
      {"\x1b[15~", key::kF1 + 4}, {"\x1b[17~", key::kF1 + 5}, {"\x1b[21~", key::kF1 + 9},
      {"\x1b[23~", key::kF1 + 10}, {"\x1b[24~", key::kF1 + 11},
      {"\x1b[[A", key::kF1}, {"\x1b[[E", key::kF1 + 4},  // Linux console
      {"\x1b[1;2P", key::kShiftF1}, {"\x1b[1;5Q", key::kCtrlF1 + 1},
      {"\x1b[1;3S", key::kAltF1 + 3}, {"\x1b[15;2~", key::kShiftF1 + 4},
      {"\x1b[24;7~", key::kAltF1 + 11}, {"\x1bO2P", key::kShiftF1},
      {"\x1b" "a", key::kAltA}, {"\x1bZ", key::kAltA + 25}, {"\x1b" "5", key::kAlt0 + 5},
      {"\x1b.", key::kOther}, {"\x1b\x7f", key::kOther},
      {"\x1bOM", 13}, {"\x1bOp", '0'}, {"\x1bOk", '+'},
      {"\x1b[200~", key::kOther}, {"\x1b[?1;2c", key::kOther}, {"\x1b[I", key::kOther},
      {"\x1b", 27},  // alone, after the wait
      {"\x7f", 8}, {"\b", 8}, {"\r", 13}, {"\n", 10}, {"\x03", 3}, {"\x1c", 28},
      {"\xe9", 0xe9}, {"A", 'A'},
  };
  for (const Sequence& c : cases) {
    EXPECT_EQ(decode(c.bytes), std::vector<int>{c.key}) << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, BytesAroundSequencesStayKeysOfTheirOwn) {
  EXPECT_EQ(decode("a\x1b[Db"), (std::vector<int>{'a', key::kArrowLeft, 'b'}));
  // Two Esc presses at once, then a sequence straight after an Esc.
  EXPECT_EQ(decode("\x1b\x1b"), (std::vector<int>{27, 27}));
  EXPECT_EQ(decode("\x1b\x1b[A"), (std::vector<int>{27, key::kArrowUp}));
  // Esc followed by Enter: the Esc key, then Enter.
  EXPECT_EQ(decode("\x1b\r"), (std::vector<int>{27, 13}));
  // Unknown sequences are swallowed whole, none of their bytes typed.
  EXPECT_EQ(decode("\x1b[1;5X!"), (std::vector<int>{key::kOther, '!'}));
  // A sequence cut by a control byte: the byte is kept.
  EXPECT_EQ(decode("\x1b[1\r"), (std::vector<int>{13}));
}

TEST(KeyDecoder, UnfinishedSequenceWaitsForMoreBytes) {
  KeyDecoder decoder;
  std::vector<int> keys;
  for (char byte : std::string("\x1b[1;5")) decoder.feed(static_cast<unsigned char>(byte), keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed('D', keys);
  EXPECT_EQ(keys, std::vector<int>{key::kCtrlLeft});
  EXPECT_FALSE(decoder.pending());
  // Cut off by the wait: dropped.
  decoder.feed(0x1b, keys);
  decoder.feed('[', keys);
  decoder.timeout(keys);
  EXPECT_EQ(keys, std::vector<int>{key::kCtrlLeft});
}

TEST(KeyDecoder, AltIsEscAndAKeyAsTheLastTwoBytesOfWhatCameAtOnce) {
  struct Pieces {
    std::vector<std::string> reads;
    std::vector<int> keys;
  };
  const int altP = key::kAltA + ('p' - 'a');
  const Pieces cases[] = {
      {{"\x1bp"}, {altP}},
      {{"ab\x1bp"}, {'a', 'b', altP}},                          // typed just before it
      {{"XX\x1bPLAN\r"}, {'X', 'X', 27, 'P', 'L', 'A', 'N', 13}},  // Esc and a name typed ahead
      {{"\x1b", "p"}, {27, 'p'}},                                // Esc, then a key on its own
      {{"\x1b", "pq"}, {27, 'p', 'q'}},
      {{"\x1b", "[D"}, {key::kArrowLeft}},                       // a sequence split anywhere
      {{"\x1b[", "1;5D"}, {key::kCtrlLeft}},
      {{"\x1b\x1bp"}, {27, altP}},
  };
  for (const Pieces& c : cases) {
    KeyDecoder decoder;
    std::vector<int> keys;
    for (const std::string& read : c.reads) decoder.feed(std::string_view(read), keys);
    decoder.timeout(keys);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.reads);
  }
}

TEST(KeyDecoder, TerminalWhoseBackspaceSendsCtrlH) {
  EXPECT_EQ(decode("\b\x7f", 8), (std::vector<int>{8, 127}));
}

}  // namespace
}  // namespace quilmar::platform
