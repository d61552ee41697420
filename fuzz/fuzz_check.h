#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quilmar::fuzz {

// A promise of the program does not hold: say which, and stop, so that libFuzzer keeps the
// input as a finding.
[[noreturn]] inline void broken(std::string_view what, std::string_view detail = {}) {
  std::fprintf(stderr, "\nBROKEN: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fputs("  detail:", stderr);
    for (std::size_t i = 0; i < detail.size() && i < 256; ++i) {
      std::fprintf(stderr, " %02X", static_cast<unsigned char>(detail[i]));
    }
    if (detail.size() > 256) std::fprintf(stderr, " ... (%zu bytes)", detail.size());
    std::fputc('\n', stderr);
  }
  std::abort();
}

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) broken(what, detail);
}

// The fuzz input read front to back; past its end every byte reads as 0.
class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t take() { return at_ < size_ ? data_[at_++] : 0; }
  std::string take(std::size_t count) {
    const std::size_t part = count < size_ - at_ ? count : size_ - at_;
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), part);
    at_ += part;
    return bytes;
  }
  std::string rest() { return take(size_ - at_); }
  bool empty() const { return at_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace quilmar::fuzz
