/*
 * Keeps a file system in memory, with faults that tests can place at chosen calls. Paths are
 * brought to one form and used as keys of a sorted map of nodes; an open handle holds a path and a
 * position and looks its node up on each use. Setup calls add nodes and record faults, which the
 * platform operations consult before they touch a node. Faults for open and create go by path and
 * last until cleared, while those for read, write, truncate and close go by the number of the
 * call, counted from 1 over all handles. The same counters let a test aim at the next call.
 */
#include "support/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace quilmar {

using platform::DirectoryEntry;
using platform::EntryKind;
using platform::Fault;
using platform::Handle;
using platform::OpenResult;
using platform::TransferResult;

FakeFileSystem::FakeFileSystem() {
  // The root has to exist first: addNode climbs from a new path to its parents and stops there.
  addNode("/", NodeKind::Directory);
}

// Gives each path the single form used as its key: "/WORK//SUB/" becomes "/WORK/SUB". Letter case
// is kept, so names that differ only in case are different nodes. A relative path is a mistake in
// the test and throws.
std::string FakeFileSystem::normalized(const std::string& path) {
  if (path.empty() || path.front() != '/') {
    throw std::invalid_argument("FakeFileSystem takes absolute paths: " + path);
  }
  std::string result;
  for (char c : path) {
    if (c == '/' && !result.empty() && result.back() == '/') continue;
    result += c;
  }
  // The size check keeps the root as "/" instead of making it empty.
  if (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// Expects a normalized path. "/WORK/SUB" gives "/WORK", while "/WORK" has its only slash at 0 and
// gives "/".
std::string FakeFileSystem::parentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Returns null for a path without a node. Normalizing here lets callers pass a path in either
// form.
FakeFileSystem::Node* FakeFileSystem::find(const std::string& path) {
  auto it = nodes_.find(normalized(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

const FakeFileSystem::Node* FakeFileSystem::find(const std::string& path) const {
  auto it = nodes_.find(normalized(path));
  return it == nodes_.end() ? nullptr : &it->second;
}

FakeFileSystem::Node& FakeFileSystem::addNode(const std::string& path, NodeKind kind) {
  const std::string name = normalized(path);
  if (name != "/") {
    const std::string parent = parentOf(name);
    Node* above = find(parent);
    if (above == nullptr) {
      // Adds missing directories from the top down: for "/WORK/sub/Deep/draw.DXF" the calls climb
      // until they meet a directory that exists.
      addNode(parent, NodeKind::Directory);
    } else if (above->kind != NodeKind::Directory) {
      throw std::invalid_argument("FakeFileSystem: not a directory: " + parent);
    }
  }
  Node& node = nodes_[name];
  // Resets a node that is already there, so adding a file again replaces its bytes and leaves
  // nothing of its former kind.
  node = Node{};
  node.kind = kind;
  // Numbers grow with each addition, and a replaced node gets a new one; listDirectory sorts by
  // them.
  node.order = nextOrder_++;
  return node;
}

void FakeFileSystem::addFile(const std::string& path, std::string bytes) {
  addNode(path, NodeKind::File).bytes = std::move(bytes);
}

void FakeFileSystem::addDirectory(const std::string& path) {
  // An existing directory is left alone and keeps its place in the listing order. A node of
  // another kind is replaced by a directory.
  if (Node* node = find(path); node != nullptr && node->kind == NodeKind::Directory) return;
  addNode(path, NodeKind::Directory);
}

// The input is what reads deliver. Bytes written to the device are gathered apart from it, in the
// node's bytes, where contents() finds them.
void FakeFileSystem::addCharacterDevice(const std::string& path, std::string input) {
  addNode(path, NodeKind::CharacterDevice).input = std::move(input);
}

void FakeFileSystem::addEndlessFile(const std::string& path, char fill, bool characterDevice) {
  Node& node = addNode(path, NodeKind::Endless);
  node.fill = fill;
  // Affects only the answer of isCharacterDevice; reads fill the buffer in the same way for both.
  node.endlessIsDevice = characterDevice;
}

void FakeFileSystem::setCurrentDirectory(std::optional<std::string> directory) {
  // Creates the directory before the name is moved away below. With nullopt there is no directory
  // to add, and currentDirectory() reports none.
  if (directory) addDirectory(*directory);
  currentDirectory_ = std::move(directory);
}

void FakeFileSystem::setFreeSpace(std::optional<std::uint64_t> bytes) {
  // Only reported by freeSpace(); write does not count against it.
  freeSpace_ = bytes;
}

void FakeFileSystem::failOpen(const std::string& path, Fault fault) {
  // None removes the fault. Any other value stays for each later open of this path, and the path
  // need not exist yet.
  if (fault == Fault::None) {
    openFaults_.erase(normalized(path));
  } else {
    openFaults_[normalized(path)] = fault;
  }
}
void FakeFileSystem::failCreate(const std::string& path, Fault fault) {
  if (fault == Fault::None) {
    // Works as in failOpen, but for createFile, so one path can have a different fault for each.
    createFaults_.erase(normalized(path));
  } else {
    createFaults_[normalized(path)] = fault;
  }
}
// The count starts at 1 and includes failed calls on any handle, so the next call is readCalls() +
// 1.
void FakeFileSystem::failRead(int nthCall, Fault fault) {
  readFaults_[nthCall] = fault;
}
void FakeFileSystem::failWrite(int nthCall, Fault fault) {
  writeFaults_[nthCall] = fault;
}
void FakeFileSystem::shortWrite(int nthCall, std::size_t taken) {
  // An upper limit on the bytes taken. If the same call also has a fault, the bytes are taken and
  // the fault is reported with them.
  shortWrites_[nthCall] = taken;
}
void FakeFileSystem::failTruncate(int nthCall, Fault fault) {
  truncateFaults_[nthCall] = fault;
}
void FakeFileSystem::failTruncateTo(int nthCall, Fault fault) {
  // Counted apart from truncateAtPosition, so the two kinds of cut can fail independently.
  truncateToFaults_[nthCall] = fault;
}
void FakeFileSystem::failClose(int nthCall, Fault fault) {
  closeFaults_[nthCall] = fault;
}
void FakeFileSystem::limitReads(std::size_t bytes) {
  // 0 switches the limit off.
  readLimit_ = bytes;
}

bool FakeFileSystem::exists(const std::string& path) const {
  return find(path) != nullptr;
}

std::string FakeFileSystem::contents(const std::string& path) const {
  const Node* node = find(path);
  // A missing file and an empty one both give an empty string; exists() tells them apart.
  return node == nullptr ? std::string() : node->bytes;
}

bool FakeFileSystem::isOpen(const std::string& path) const {
  const std::string name = normalized(path);
  return std::any_of(handles_.begin(), handles_.end(),
                     [&](const auto& entry) { return entry.second.path == name; });
}

std::optional<Fault> FakeFileSystem::takeFault(std::map<int, Fault>& faults, int call) {
  auto it = faults.find(call);
  if (it == faults.end()) return std::nullopt;
  // The entry is not removed. The counters only grow, so each entry meets a single call anyway.
  return it->second;
}

std::optional<std::string> FakeFileSystem::currentDirectory() {
  return currentDirectory_;
}

EntryKind FakeFileSystem::kindOf(const std::string& path) {
  const Node* node = find(path);
  if (node == nullptr) return EntryKind::Missing;
  switch (node->kind) {
    case NodeKind::File:
      return EntryKind::File;
    case NodeKind::Directory:
      return EntryKind::Directory;
    // Devices and endless files, with or without the device flag, are all Other.
    default:
      return EntryKind::Other;
  }
}

Fault FakeFileSystem::missingFault(const std::string& path) const {
  // Tells a missing name from a missing directory. "/WORK/NONE.DXF" is NotFound when /WORK is a
  // directory; "/WORK/PLAN.DXF/X" is PathNotFound because its parent is a file.
  const Node* parent = find(parentOf(normalized(path)));
  return parent != nullptr && parent->kind == NodeKind::Directory ? Fault::NotFound
                                                                  : Fault::PathNotFound;
}

OpenResult FakeFileSystem::open(const std::string& path, bool forWriting) {
  const std::string name = normalized(path);
  // A fault that was set comes first, even for a path that does not exist.
  if (auto it = openFaults_.find(name); it != openFaults_.end()) return {-1, it->second};
  const Node* node = find(name);
  if (node == nullptr) return {-1, missingFault(name)};
  if (node->kind == NodeKind::Directory) return {-1, Fault::AccessDenied};
  const Handle handle = nextHandle_++;
  // Starts at position 0 and leaves the content as it is, also for writing; old bytes go only when
  // they are overwritten or cut.
  handles_[handle] = OpenFile{name, forWriting, 0};
  return {handle, Fault::None};
}

OpenResult FakeFileSystem::openForReading(const std::string& path) {
  return open(path, false);
}
OpenResult FakeFileSystem::openForWriting(const std::string& path) {
  return open(path, true);
}

Fault FakeFileSystem::createFile(const std::string& path) {
  const std::string name = normalized(path);
  if (auto it = createFaults_.find(name); it != createFaults_.end()) return it->second;
  if (find(name) != nullptr) return Fault::AccessDenied;  // as EEXIST
  // Must come before addNode, which would quietly create the missing directories.
  if (missingFault(name) == Fault::PathNotFound) return Fault::PathNotFound;
  // Creates the file empty and opens no handle; the caller has to open it separately.
  addNode(name, NodeKind::File);
  return Fault::None;
}

bool FakeFileSystem::isCharacterDevice(Handle handle) {
  auto it = handles_.find(handle);
  // An unknown handle is reported as no device, not as a fault.
  if (it == handles_.end()) return false;
  const Node* node = find(it->second.path);
  return node != nullptr && (node->kind == NodeKind::CharacterDevice ||
                             (node->kind == NodeKind::Endless && node->endlessIsDevice));
}

TransferResult FakeFileSystem::read(Handle handle, char* into, std::size_t count) {
  // Recorded before any check, so refused calls count too, and the number of entries is the number
  // of this call.
  readSizes_.push_back(count);
  if (auto fault = takeFault(readFaults_, static_cast<int>(readSizes_.size()))) return {0, *fault};
  auto it = handles_.find(handle);
  if (it == handles_.end() || it->second.forWriting) return {0, Fault::AccessDenied};
  Node* node = find(it->second.path);
  // Applied after the recording, so the sizes kept are those asked for and not those delivered.
  if (readLimit_ > 0) count = std::min(count, readLimit_);
  switch (node->kind) {
    case NodeKind::Endless:
      std::memset(into, node->fill, count);
      return {count, Fault::None};
    case NodeKind::CharacterDevice: {
      // The place in the input belongs to the node and not to the handle: a device opened again
      // goes on where the last reader stopped.
      const std::size_t n = std::min(count, node->input.size() - node->inputRead);
      std::memcpy(into, node->input.data() + node->inputRead, n);
      node->inputRead += n;
      return {n, Fault::None};
    }
    default: {
      std::size_t& position = it->second.position;
      // The position can lie beyond the end after a cut through another handle. The comparison
      // then gives 0, where the unsigned subtraction would wrap round to a huge count.
      const std::size_t left = node->bytes.size() > position ? node->bytes.size() - position : 0;
      const std::size_t n = std::min(count, left);
      std::memcpy(into, node->bytes.data() + position, n);
      position += n;
      return {n, Fault::None};
    }
  }
}

TransferResult FakeFileSystem::write(Handle handle, const char* from, std::size_t count) {
  writeSizes_.push_back(count);
  const int call = static_cast<int>(writeSizes_.size());
  const std::optional<Fault> fault = takeFault(writeFaults_, call);
  // A short write goes before a plain fault: part of the data is stored, and the fault, if there
  // is one, is returned at the end. A fault alone stores nothing.
  if (auto it = shortWrites_.find(call); it != shortWrites_.end()) {
    count = std::min(count, it->second);
  } else if (fault) {
    return {0, *fault};
  }
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.forWriting) return {0, Fault::AccessDenied};
  Node* node = find(it->second.path);
  if (node->kind == NodeKind::File) {
    std::size_t& position = it->second.position;
    // Grows the file only when the write reaches past its end. Writing 3 bytes at the start of a
    // 10-byte file leaves the last 7 as they were.
    if (node->bytes.size() < position + count) node->bytes.resize(position + count);
    std::memcpy(node->bytes.data() + position, from, count);
    position += count;
  } else if (node->kind == NodeKind::CharacterDevice) {
    // A device has no position, so its output is simply added. An endless file matches neither
    // branch: it takes the bytes and keeps none.
    node->bytes.append(from, count);
  }
  return {count, fault.value_or(Fault::None)};
}

Fault FakeFileSystem::truncateAtPosition(Handle handle) {
  ++truncateCalls_;
  if (auto fault = takeFault(truncateFaults_, truncateCalls_)) return *fault;
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.forWriting) return Fault::AccessDenied;
  Node* node = find(it->second.path);
  // Cuts the file where the handle stands; with nothing written that is position 0, which empties
  // it.
  if (node->kind == NodeKind::File) node->bytes.resize(it->second.position);
  return Fault::None;
}

Fault FakeFileSystem::truncateTo(Handle handle, std::uint64_t length) {
  ++truncateToCalls_;
  if (auto fault = takeFault(truncateToFaults_, truncateToCalls_)) return *fault;
  auto it = handles_.find(handle);
  if (it == handles_.end() || !it->second.forWriting) return Fault::AccessDenied;
  Node* node = find(it->second.path);
  // Only shortens; a file that is already shorter keeps its length.
  if (node->kind == NodeKind::File && node->bytes.size() > length) {
    node->bytes.resize(static_cast<std::size_t>(length));
  }
  // Moves the handle to the new end, so the next write follows directly on what was kept.
  it->second.position = static_cast<std::size_t>(length);
  return Fault::None;
}

Fault FakeFileSystem::close(Handle handle) {
  ++closeCalls_;
  // The handle is gone before a fault is looked up, so a close that reports a failure has still
  // closed the file.
  if (handles_.erase(handle) == 0) return Fault::Other;
  if (auto fault = takeFault(closeFaults_, closeCalls_)) return *fault;
  return Fault::None;
}

std::optional<std::vector<DirectoryEntry>> FakeFileSystem::listDirectory(const std::string& path) {
  const std::string name = normalized(path);
  const Node* directory = find(name);
  if (directory == nullptr || directory->kind != NodeKind::Directory) return std::nullopt;
  std::vector<std::pair<std::uint64_t, DirectoryEntry>> found;
  // The slash at the end keeps "/WORK2" out of the listing of "/WORK"; the root already has it.
  const std::string prefix = name == "/" ? "/" : name + "/";
  // Keys are sorted, so those that share the prefix stand together: the search jumps to the first
  // and stops at the first that differs.
  for (auto it = nodes_.lower_bound(prefix); it != nodes_.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    const std::string entry = it->first.substr(prefix.size());
    // Skips the root itself, which leaves an empty name when the root is listed, and deeper nodes
    // such as "sub/Deep", since only direct children are entries.
    if (entry.empty() || entry.find('/') != std::string::npos) continue;
    found.push_back({it->second.order, DirectoryEntry{entry, it->second.kind == NodeKind::Directory,
                                                      entry.front() == '.'}});
  }
  // Puts entries in the order they were added and not by name, so a caller that needs byte order
  // has to sort for itself.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<DirectoryEntry> entries;
  for (auto& item : found) entries.push_back(std::move(item.second));
  return entries;
}

std::optional<std::uint64_t> FakeFileSystem::freeSpace(const std::string&) {
  return freeSpace_;
}

}  // namespace quilmar
