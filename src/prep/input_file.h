// The drawing's bytes: a regular file mapped into memory, anything else (a pipe, a device) read
// up to a bound.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quilmar::prep {

// The input cannot be had; the message says why (the caller names the path).
class InputFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InputFile {
 public:
  // Throws InputFailure.
  InputFile(const std::string& path, std::size_t mostStreamBytes);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::string_view bytes() const { return {data_, size_}; }
  // The mapped pages wholly before `offset` are given back (read again from the page cache
  // when touched), so that reading a large file leaves it out of the resident memory. Nothing
  // for an input that was read.
  void release(std::size_t offset) const;

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  void* mapped_ = nullptr;  // the mapping of a regular file, else null
  std::string read_;        // what was read from anything else
};

}  // namespace quilmar::prep
