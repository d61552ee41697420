#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilmar::platform {

// Turns the bytes a VT/xterm-style terminal sends into keys (see keys.h). Fed a byte at a time;
// an unfinished sequence is kept for the next byte. Understood: CSI sequences in general
// (parameters split at ';', the second one the modifier plus 1), SS3 sequences, the Linux
// console's ESC [ [ A to E, rxvt's ~ ^ $ @ forms and its lower-case arrows, ESC + byte as Alt.
// A sequence that is complete but means nothing here gives key::kOther, so that none of its
// bytes is ever taken as typed text.
class KeyDecoder {
 public:
  // `backspace` is the byte the terminal's Backspace key sends (its erase character, 127 on
  // most terminals): it is decoded as the Backspace key 8.
  explicit KeyDecoder(unsigned char backspace = 127) : backspace_(backspace) {}

  // Appends the keys that `byte` completes to `keys`.
  void feed(unsigned char byte, std::vector<int>& keys);
  // The bytes the terminal sent at once (one read). A terminal sends Alt with a key as ESC and
  // the key together, so ESC and a byte are Alt + that key only when they are the last two
  // bytes of such a piece; an ESC followed by more bytes (keys typed ahead) or by a byte that
  // came separately is the Esc key. Key sequences (ESC [, ESC O) may be split anywhere.
  void feed(std::string_view bytes, std::vector<int>& keys);
  // No byte followed within the wait for a sequence: a lone ESC is the Esc key, any other
  // unfinished sequence is dropped.
  void timeout(std::vector<int>& keys);
  // True while bytes of an unfinished sequence are held.
  bool pending() const { return state_ != State::Ground; }
  void reset();

 private:
  enum class State { Ground, Escape, Csi, Ss3, LinuxFunction };

  void feedGround(unsigned char byte, std::vector<int>& keys);
  void finishCsi(unsigned char final, std::vector<int>& keys);
  void finishSs3(unsigned char final, std::vector<int>& keys);

  unsigned char backspace_;
  State state_ = State::Ground;
  std::string parameters_;  // the parameter bytes of a CSI or SS3 sequence
  bool intermediates_ = false;
};

}  // namespace quilmar::platform
