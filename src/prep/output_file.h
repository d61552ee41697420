// The prepared drawing's way to disk: a temporary file beside OUTPUT that takes the body as it
// is made, and at the end gets its head put before the body and is renamed into place, so that
// a failure leaves no partial drawing.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quilmar::prep {

// The output cannot be written; the message says why (the caller names the path).
class OutputFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the body's bytes go as they are made.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

class OutputFile : public ByteSink {
 public:
  // Throws OutputFailure.
  explicit OutputFile(std::string path);
  ~OutputFile() override;  // abandons the temporary files unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes) override;  // buffered; throws OutputFailure
  // Writes `head` and then the body to the output's place. Throws OutputFailure.
  void commit(std::string_view head);

 private:
  void flush();
  std::string path_;
  std::string bodyPath_;
  int body_ = -1;
  std::string buffer_;
  bool committed_ = false;
};

}  // namespace quilmar::prep
