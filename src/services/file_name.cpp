/*
 * Turns a typed file name into a DOS path and the matching POSIX path. completeName strips the
 * drive, seeds a Completion with the current directory when the name is relative, runs the typed
 * bytes through addTyped and returns what finish builds. These steps share one list of path
 * components, so a typed ".." can also remove a directory that came from the current directory. A
 * broken rule leaves through raiseFailure, so no partial result is returned.
 */
#include "services/file_name.h"

#include <array>
#include <string>
#include <vector>

#include "dos_rules/ascii_case.h"
#include "services/device_name.h"
#include "dos_rules/run_failure.h"

namespace quilmar {

namespace {

constexpr char kDrive = 'C';
constexpr std::size_t kLongestBase = 8;
constexpr std::size_t kLongestExtension = 3;
constexpr std::string_view kRefusedBytes = "\"+,:;<=>[]|";

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}
bool isRefused(char c) {
  // The cast keeps bytes from 128 up out of the control range where char is signed.
  return static_cast<unsigned char>(c) < 32 || kRefusedBytes.find(c) != std::string_view::npos;
}

[[noreturn]] void badName() {
  raiseFailure(Failure::BadFileName);
}

// Collects the components of the completed name. The directory part of the current directory is
// taken as reported; the typed part is checked and shaped byte by byte.
class Completion {
 public:
  explicit Completion(WildcardUse wildcards) : wildcards_(wildcards) {}

  void keepDirectory(std::string_view directory) {
    std::size_t start = 0;
    while (start < directory.size()) {
      std::size_t end = directory.find('/', start);
      if (end == std::string_view::npos) end = directory.size();
      // Empty pieces are skipped, so "/" yields no components; case and length stay as reported.
      if (end > start) components_.emplace_back(directory.substr(start, end - start));
      start = end + 1;
    }
    kept_ = components_.size();
  }

  void addTyped(std::string_view typed) {
    for (char c : typed) {
      c = upperAscii(c);
      if (isSeparator(c)) {
        endComponent();
      } else if (isRefused(c)) {
        badName();
      } else {
        addByte(c);
      }
    }
    // Read before endComponent() resets both fields. A typed part ending in a separator, "." or
    // ".." names a directory, and finish() then adds a trailing separator.
    endsInName_ = !current_.empty() && dots_ == 0;
    endComponent();
    if (endsInName_ && wildcards_ == WildcardUse::Refused &&
        components_.back().find_first_of("*?") != std::string::npos) {
      badName();
    }
  }

  CompletedName finish() const {
    CompletedName result;
    result.dosName = std::string(1, kDrive) + ":";
    for (std::size_t k = 0; k < components_.size(); ++k) {
      if (k == kept_) result.typedStart = result.posixPath.size();
      result.dosName += '\\';
      result.dosName += components_[k];
      result.posixPath += '/';
      result.posixPath += components_[k];
    }
    // With no typed component left, the loop never meets index kept_, so the whole path counts as
    // reported. This is set before the final slash is added.
    if (kept_ >= components_.size()) result.typedStart = result.posixPath.size();
    if (components_.empty() || !endsInName_) {
      result.dosName += '\\';
      result.posixPath += '/';
    }
    if (result.dosName.size() > kLongestCompletedName) badName();
    return result;
  }

 private:
  void addByte(char c) {
    if (current_.empty() && (c == '.' || dots_ > 0)) {
      // "." and ".." are the only components that begin with a dot.
      if (c != '.' || ++dots_ == 3) badName();
      return;
    }
    if (dots_ > 0) badName();
    if (c == '.') {
      if (inExtension_) badName();
      inExtension_ = true;
      current_ += c;
    } else if (inExtension_) {
      // Further extension bytes are dropped without a failure: "PLAN.DXFOLD" becomes "PLAN.DXF".
      if (extensionLength_ < kLongestExtension) {
        current_ += c;
        ++extensionLength_;
      }
    } else if (baseLength_ == kLongestBase) {
      // The ninth base byte begins the extension.
      current_ += '.';
      current_ += c;
      inExtension_ = true;
      // The byte just added already counts: "PLANNUMBER12" gives "PLANNUMB.ER1", and a later dot
      // in that component fails.
      extensionLength_ = 1;
    } else {
      current_ += c;
      ++baseLength_;
    }
  }

  void endComponent() {
    if (dots_ == 2) {
      if (components_.empty()) badName();
      components_.pop_back();
      // With "/home/ana" and a typed "..\X", kept_ drops from 2 to 1, so X counts as typed and
      // typedStart is 5, the length of "/home".
      if (kept_ > components_.size()) kept_ = components_.size();
    } else if (dots_ == 0 && !current_.empty()) {
      components_.push_back(std::move(current_));
    }
    // An empty component (two separators in a row) adds nothing.
    current_.clear();
    dots_ = 0;
    baseLength_ = 0;
    extensionLength_ = 0;
    inExtension_ = false;
  }

  WildcardUse wildcards_;
  std::vector<std::string> components_;
  std::size_t kept_ = 0;
  std::string current_;
  int dots_ = 0;
  std::size_t baseLength_ = 0;
  std::size_t extensionLength_ = 0;
  bool inExtension_ = false;
  bool endsInName_ = false;
};

}  // namespace

CompletedName completeName(std::string_view name,
                           const std::optional<std::string>& currentDirectory,
                           WildcardUse wildcards) {
  if (name.empty()) raiseFailure(Failure::BadFileNameOrNumber);
  if (name.size() >= 2 && name[1] == ':') {
    // Drive C is the whole file system; no other drive has a current directory.
    if (upperAscii(name[0]) != kDrive) raiseFailure(Failure::DeviceUnavailable);
    // The rest may be empty: "C:" alone completes to the current directory, and "C:PLAN" is
    // relative to it.
    name.remove_prefix(2);
  }
  Completion completion(wildcards);
  if (!name.empty() && isSeparator(name.front())) {
    name.remove_prefix(1);
  } else {
    // A name that starts with a separator completes even without a current directory.
    if (!currentDirectory) raiseFailure(Failure::DeviceUnavailable);
    completion.keepDirectory(*currentDirectory);
  }
  completion.addTyped(name);
  return completion.finish();
}

bool isDeviceForm(std::string_view name) {
  return name.size() >= 5 && name[4] == ':' && deviceWordOf(name).has_value();
}

}  // namespace quilmar
