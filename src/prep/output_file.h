// The prepared drawing's way to disk: the body goes, as it is made, into an unnamed temporary
// file beside OUTPUT; at the end the head and the body go into a second temporary file there,
// which is written out and renamed into place, so that a failure, a crash or an ending signal
// leaves the old file or the whole new one, and no debris.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quilmar::prep {

// OUTPUT may not be written at all (it exists and may not be replaced, or is not a regular
// file); a usage error.
class OutputRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  // An existing regular OUTPUT (a symbolic link counts as what it points to, and one that
  // points nowhere as existing) is replaced only when `replace`; its mode, owner and group
  // go to the new file. Throws OutputRefused and OutputFailure.
  OutputFile(const std::string& path, bool replace);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes) override;  // buffered; throws OutputFailure
  // Writes `head` and then the body to the output's place. Throws OutputFailure.
  void commit(std::string_view head);

  // The other names of the old file (hard links), which keep the old drawing.
  std::size_t otherLinks() const { return otherLinks_; }

 private:
  void flush();
  void copyBodyTo(int out);
  void putInPlace(const std::string& temporary);

  std::string destination_;  // OUTPUT, or the file a symbolic link OUTPUT points to
  std::string folder_;
  bool replacing_ = false;
  struct OldFile {
    mode_t mode;
    uid_t owner;
    gid_t group;
  };
  std::optional<OldFile> old_;
  std::size_t otherLinks_ = 0;
  int body_ = -1;
  std::string bodyPath_;  // only while a named body could not lose its name
  std::string buffer_;
};

}  // namespace quilmar::prep
