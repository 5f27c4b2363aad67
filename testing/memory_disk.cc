/*
 * Keeps a file system in two maps: nodes_ leads from a normalised full path to a shared node, and
 * descriptors_ from a number to the node an open call found. A typical path call normalises the
 * name, asks faulted(), follows links with resolved() and looks up the node; a descriptor call
 * starts at descriptor(). Calls that record a change go through changeFaulted() before the fault
 * test of their own operation and before they touch a node. Because nodes are shared, a file that
 * was unlinked or replaced stays usable through its open descriptors. Failures come back as -1
 * with errno set.
 */
#include "testing/memory_disk.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace trevol::testing {
namespace {

// Drops trailing slashes only: "/a/b//" becomes "/a/b", and "/" stays. Inner "//", "." and ".."
// are left alone, so different spellings of one path are different keys in nodes_.
std::string normalised(const std::string& path) {
  std::string result = path;
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". The root is its
// own parent, which callers have to allow for.
std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The access mode is a value inside the flags, not a set of bits; O_RDONLY is commonly 0, so it
// must be masked out and compared.
bool writes(int flags) { return (flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR; }
bool reads(int flags) { return (flags & O_ACCMODE) == O_RDONLY || (flags & O_ACCMODE) == O_RDWR; }

// Lets a caller set errno and return in one statement.
int failWith(int error) {
  errno = error;
  return -1;
}

// Ends a cycle of links: resolved() follows eight links, and if the eighth leads to yet another
// link it answers with an empty path.
constexpr int kLinkDepth = 8;

}  // namespace

// A node does not know its name; the key in nodes_ is the name. Its address is the identity of the
// file for statusOf(), usedBytes() and entryPath().
struct MemoryDisk::Node {
  enum class Kind { Regular, Directory, SymbolicLink, Fifo };
  Kind kind = Kind::Regular;
  std::string bytes;   // a regular file's contents
  std::string target;  // a link's target
  // In nanoseconds. Links and FIFOs keep 0 until setModified() is called on them.
  std::int64_t modified = 0;
  // Stored and reported, but not checked by open() or the other calls; a refusal such as EACCES
  // has to come from a fault. Directories start with this value too.
  unsigned permissions = 0644;
};

// parentIsDirectory() looks the root up like any other directory, so nothing could be created in
// "/" without this entry.
MemoryDisk::MemoryDisk() { makeDirectory("/"); }

MemoryDisk::~MemoryDisk() = default;

// ---- Setting up

void MemoryDisk::makeDirectory(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Directory;
  // The clock is a counter that goes up by one, so a later change gets a later time without
  // waiting for real time to pass.
  node->modified = ++clock_;
  // Setting up writes to nodes_ directly: no fault is asked, no change is recorded, the parent is
  // not checked, and an entry already at the path is replaced.
  nodes_[normalised(path)] = node;
}

// Puts a new node at the path instead of changing the old one, so a descriptor opened earlier goes
// on reading the old bytes. A link at the path is replaced, not followed, and the capacity is not
// checked.
void MemoryDisk::writeFile(const std::string& path, std::string_view bytes) {
  auto node = std::make_shared<Node>();
  node->bytes = std::string(bytes);
  node->modified = ++clock_;
  nodes_[normalised(path)] = node;
}

std::string MemoryDisk::readFile(const std::string& path) const {
  std::shared_ptr<Node> node = find(resolved(normalised(path)));
  if (!node || node->kind != Node::Kind::Regular) throw std::logic_error("no regular file " + path);
  return node->bytes;
}

// The target is stored as given and need not exist; resolved() makes sense of it at each use, so
// dangling links and loops can be set up.
void MemoryDisk::makeLink(const std::string& path, const std::string& target) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::SymbolicLink;
  node->target = target;
  nodes_[normalised(path)] = node;
}

void MemoryDisk::makeFifo(const std::string& path) {
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Fifo;
  nodes_[normalised(path)] = node;
}

std::string MemoryDisk::linkTarget(const std::string& path) const {
  std::shared_ptr<Node> node = find(normalised(path));
  if (!node || node->kind != Node::Kind::SymbolicLink) throw std::logic_error("no link " + path);
  return node->target;
}

// Asks for the entry itself, so a link whose target is missing still exists.
bool MemoryDisk::exists(const std::string& path) const { return find(normalised(path)) != nullptr; }

// Scans all paths and keeps direct children: for "/a", the path "/a/b" gives "b" while "/a/b/c" is
// left out. The first test keeps the root, its own parent, out of its own list. The order comes
// from the sorted map.
std::vector<std::string> MemoryDisk::entries(const std::string& directory) const {
  std::vector<std::string> names;
  std::string dir = normalised(directory);
  for (const auto& [path, node] : nodes_) {
    if (path != dir && parentOf(path) == dir) names.push_back(path.substr(path.rfind('/') + 1));
  }
  return names;
}

// Acts on the entry itself, without following a link, unlike setPermissions(). A later write
// replaces the time with the counter's, which may be earlier than the one set here.
void MemoryDisk::setModified(const std::string& path, std::int64_t nanoseconds) {
  std::shared_ptr<Node> node = find(normalised(path));
  if (!node) throw std::logic_error("no file " + path);
  node->modified = nanoseconds;
}

unsigned MemoryDisk::permissions(const std::string& path) const {
  std::shared_ptr<Node> node = find(resolved(normalised(path)));
  if (!node) throw std::logic_error("no file " + path);
  return node->permissions;
}

void MemoryDisk::setPermissions(const std::string& path, unsigned mode) {
  std::shared_ptr<Node> node = find(resolved(normalised(path)));
  if (!node) throw std::logic_error("no file " + path);
  // Keeps the nine permission bits and the setuid, setgid and sticky bits.
  node->permissions = mode & 07777;
}

// May be set below what the files already hold; then no file can grow, but bytes already there can
// still be overwritten.
void MemoryDisk::setCapacity(std::uint64_t bytes) { capacity_ = bytes; }

// The count of a fault starts at zero here, so calls made before it was armed do not use up its
// succeedingCalls.
void MemoryDisk::addFault(DiskFault fault) { faults_.push_back(ArmedFault{std::move(fault)}); }

void MemoryDisk::clearFaults() { faults_.clear(); }

// Counts successful opens under the path given to open(), so an open through a link counts for the
// link's name and not its target's.
int MemoryDisk::opens(std::string_view pathPart) const {
  int count = 0;
  for (const auto& [path, n] : openCounts_) {
    if (path.find(pathPart) != std::string::npos) count += n;
  }
  return count;
}

// Successful directory syncs are included, as syncDirectory() counts in the same map.
int MemoryDisk::syncs(std::string_view pathPart) const {
  int count = 0;
  for (const auto& [path, n] : syncCounts_) {
    if (path.find(pathPart) != std::string::npos) count += n;
  }
  return count;
}

// ---- Helpers

void MemoryDisk::onChange(std::string changePart, std::function<void()> action) {
  changeActions_.emplace_back(std::move(changePart), std::move(action));
}

void MemoryDisk::runChangeActions(const std::string& change) {
  for (auto& [part, action] : changeActions_) {
    if (!action || change.find(part) == std::string::npos) continue;
    // The action is taken out of its slot before it runs: it may change this disk itself and so
    // come back here, and must not start again. The empty slot stays and is skipped from then on.
    std::function<void()> once = std::move(action);
    action = nullptr;
    once();
  }
}

// The order matters: actions run before the change takes place, and the change is recorded before
// the fault test, so changes() also holds one that fails or stops the program.
bool MemoryDisk::changeFaulted(std::string change) {
  runChangeActions(change);
  changes_.push_back(std::move(change));
  return faulted(DiskOperation::Change, changes_.back());
}

// Each matching fault counts its own calls. With succeedingCalls 2 and failingCalls 1, calls 0 and
// 1 pass, call 2 fails, and call 3 passes again. The first fault that fires ends the loop, so
// those armed after it do not count that call.
bool MemoryDisk::faulted(DiskOperation operation, const std::string& path) {
  for (ArmedFault& armed : faults_) {
    const DiskFault& fault = armed.fault;
    if (fault.operation != operation || path.find(fault.pathPart) == std::string::npos) continue;
    int call = armed.calls++;
    if (call < fault.succeedingCalls) continue;
    if (fault.failingCalls >= 0 && call >= fault.succeedingCalls + fault.failingCalls) continue;
    if (fault.stops) throw ProgramStopped{path};
    errno = fault.error;
    return true;
  }
  return false;
}

// Follows the last name of the path only. A link "/d/cur" to "v1" leads to "/d/v1". A path with no
// node is returned unchanged, which lets open() create the file a dangling link points to; empty
// means too many links.
std::string MemoryDisk::resolved(const std::string& path, int depth) const {
  std::shared_ptr<Node> node = find(path);
  if (!node || node->kind != Node::Kind::SymbolicLink) return path;
  if (depth >= kLinkDepth) return "";
  std::string target = node->target.starts_with('/') ? node->target : parentOf(path) + "/" + node->target;
  return resolved(normalised(target), depth + 1);
}

std::shared_ptr<MemoryDisk::Node> MemoryDisk::find(const std::string& path) const {
  auto it = nodes_.find(path);
  return it == nodes_.end() ? nullptr : it->second;
}

bool MemoryDisk::parentIsDirectory(const std::string& path) const {
  std::shared_ptr<Node> parent = find(resolved(parentOf(path)));
  return parent && parent->kind == Node::Kind::Directory;
}

// The pointer stays good while other descriptors come and go, since std::map does not move its
// elements, but ends with close() of this one.
MemoryDisk::Descriptor* MemoryDisk::descriptor(int fd) {
  auto it = descriptors_.find(fd);
  if (it == descriptors_.end()) {
    errno = EBADF;
    return nullptr;
  }
  return &it->second;
}

// Counts each regular file once, by its node: a 100-byte file that has a name and two open
// descriptors adds 100, not 300.
std::uint64_t MemoryDisk::usedBytes() const {
  std::uint64_t used = 0;
  std::vector<const Node*> counted;
  auto add = [&](const std::shared_ptr<Node>& node) {
    if (node->kind != Node::Kind::Regular) return;
    if (std::find(counted.begin(), counted.end(), node.get()) != counted.end()) return;
    counted.push_back(node.get());
    used += node->bytes.size();
  };
  for (const auto& [path, node] : nodes_) add(node);
  // Files unlinked while open still hold their blocks.
  for (const auto& [fd, d] : descriptors_) add(d.node);
  return used;
}

FileStatus MemoryDisk::statusOf(const Node& node) const {
  FileStatus status;
  switch (node.kind) {
    case Node::Kind::Regular: status.kind = FileStatus::Kind::Regular; break;
    case Node::Kind::Directory: status.kind = FileStatus::Kind::Directory; break;
    case Node::Kind::SymbolicLink: status.kind = FileStatus::Kind::SymbolicLink; break;
    case Node::Kind::Fifo: status.kind = FileStatus::Kind::Other; break;
  }
  // A link's size is the length of its target; directories and FIFOs have no bytes and report 0.
  status.size = node.kind == Node::Kind::SymbolicLink ? node.target.size() : node.bytes.size();
  status.modifiedNanoseconds = node.modified;
  status.permissions = node.permissions;
  // The node's address tells one file from another while it exists.
  status.inode = reinterpret_cast<std::uintptr_t>(&node);
  // A file removed while open has no name left.
  status.linkCount = static_cast<std::uint64_t>(
      std::count_if(nodes_.begin(), nodes_.end(), [&](const auto& entry) { return entry.second.get() == &node; }));
  return status;
}

long MemoryDisk::writeAt(Descriptor& d, const void* data, std::size_t size, std::uint64_t offset) {
  Node& node = *d.node;
  if (node.kind != Node::Kind::Regular) return failWith(EBADF);
  std::uint64_t used = usedBytes();
  std::uint64_t available = capacity_ > used ? capacity_ - used : 0;
  // With capacity 100, this file at 40 bytes and others at 50, 10 are available and the file may
  // end at 50: a write of 20 at 40 stores 10, and the next at 50 gets ENOSPC. The sum cannot wrap,
  // as the file's own size is part of used.
  std::uint64_t allowedEnd = node.bytes.size() + available;
  if (offset + size > allowedEnd) {
    if (offset >= allowedEnd) return failWith(ENOSPC);
    size = static_cast<std::size_t>(allowedEnd - offset);
  }
  // A write past the end fills the gap with zeros, and the gap takes up capacity like written
  // data.
  if (node.bytes.size() < offset + size) node.bytes.resize(static_cast<std::size_t>(offset + size), '\0');
  std::memcpy(node.bytes.data() + offset, data, size);
  node.modified = ++clock_;
  return static_cast<long>(size);
}

// ---- Disk

int MemoryDisk::open(const std::string& rawPath, int flags, unsigned mode) {
  std::string path = normalised(rawPath);
  // O_CREAT makes this a change even when the file is already there.
  bool changes = (flags & O_CREAT) || ((flags & O_TRUNC) && writes(flags));
  if (changes && changeFaulted("create " + path)) return -1;
  if (faulted(DiskOperation::Open, path)) return -1;
  std::shared_ptr<Node> here = find(path);
  // Tests the entry before links are followed, so O_EXCL also refuses a link whose target is
  // missing.
  if ((flags & O_CREAT) && (flags & O_EXCL) && here) return failWith(EEXIST);
  if (here && here->kind == Node::Kind::SymbolicLink && (flags & O_NOFOLLOW)) return failWith(ELOOP);
  std::string target = resolved(path);
  if (target.empty()) return failWith(ELOOP);
  std::shared_ptr<Node> node = find(target);
  if (!node) {
    if (!(flags & O_CREAT)) return failWith(ENOENT);
    if (!parentIsDirectory(target)) return failWith(ENOENT);
    node = std::make_shared<Node>();
    node->modified = ++clock_;
    // The mode is taken as given; no umask is applied.
    node->permissions = mode & 07777;
    nodes_[target] = node;
  }
  switch (node->kind) {
    case Node::Kind::Directory:
      if (writes(flags)) return failWith(EISDIR);
      break;
    case Node::Kind::Fifo:
      // A real open waits here for the other end; a test that gets here
      // found a program that would hang.
      if (!(flags & O_NONBLOCK)) throw std::logic_error("open of the FIFO " + path + " would wait");
      // No reader can be waiting on the other end here, and the system answers a non-blocking open
      // for writing with ENXIO then.
      if (writes(flags)) return failWith(ENXIO);
      break;
    case Node::Kind::Regular:
      if ((flags & O_TRUNC) && writes(flags)) {
        node->bytes.clear();
        node->modified = ++clock_;
      }
      break;
    case Node::Kind::SymbolicLink: return failWith(ELOOP);
  }
  ++openCounts_[path];
  // Numbers are not reused, so a call on a closed descriptor gets EBADF instead of reaching a file
  // opened later.
  int fd = nextFd_++;
  // Keeps the path used at the open: faults, counts and records of later calls go by it, even
  // after the file is renamed.
  descriptors_[fd] = Descriptor{node, path, flags};
  return fd;
}

long MemoryDisk::pread(int fd, void* data, std::size_t size, std::uint64_t offset) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  if (!reads(d->flags)) return failWith(EBADF);
  if (faulted(DiskOperation::Read, d->path)) return -1;
  if (d->node->kind == Node::Kind::Directory) return failWith(EISDIR);
  const std::string& bytes = d->node->bytes;
  // Reading at or past the end answers 0, and the subtraction below cannot wrap. With 10 bytes, a
  // read of 5 at offset 8 returns 2.
  if (offset >= bytes.size()) return 0;
  std::size_t count = std::min<std::size_t>(size, static_cast<std::size_t>(bytes.size() - offset));
  std::memcpy(data, bytes.data() + offset, count);
  return static_cast<long>(count);
}

long MemoryDisk::pwrite(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  if (!writes(d->flags)) return failWith(EBADF);
  // When a Change fault fires, the Write fault is not asked and its count stays as it was. The
  // position of write() is not moved by this call.
  if (changeFaulted("write " + d->path) || faulted(DiskOperation::Write, d->path)) return -1;
  return writeAt(*d, data, size, offset);
}

long MemoryDisk::write(int fd, const void* data, std::size_t size) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  if (!writes(d->flags)) return failWith(EBADF);
  if (changeFaulted("write " + d->path) || faulted(DiskOperation::Write, d->path)) return -1;
  // Looks for the end after the change actions have run, since one of them may have made the file
  // longer.
  if (d->flags & O_APPEND) d->position = d->node->bytes.size();
  long done = writeAt(*d, data, size, d->position);
  // Moves on by what was stored, so after a short write the caller can go on with the rest.
  if (done > 0) d->position += static_cast<std::uint64_t>(done);
  return done;
}

int MemoryDisk::fstat(int fd, FileStatus& status) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  if (faulted(DiskOperation::Status, d->path)) return -1;
  status = statusOf(*d->node);
  return 0;
}

int MemoryDisk::stat(const std::string& rawPath, FileStatus& status) {
  std::string path = normalised(rawPath);
  if (faulted(DiskOperation::Status, path)) return -1;
  std::string target = resolved(path);
  if (target.empty()) return failWith(ELOOP);
  std::shared_ptr<Node> node = find(target);
  // ENOTDIR means the parent exists but is no directory, as for "/f/x" where "/f" is a regular
  // file; a missing parent gives ENOENT.
  if (!node) return failWith(parentIsDirectory(target) || !find(resolved(parentOf(target))) ? ENOENT : ENOTDIR);
  status = statusOf(*node);
  return 0;
}

int MemoryDisk::lstat(const std::string& rawPath, FileStatus& status) {
  std::string path = normalised(rawPath);
  if (faulted(DiskOperation::Status, path)) return -1;
  std::shared_ptr<Node> node = find(path);
  if (!node) return failWith(parentIsDirectory(path) || !find(resolved(parentOf(path))) ? ENOENT : ENOTDIR);
  status = statusOf(*node);
  return 0;
}

int MemoryDisk::ftruncate(int fd, std::uint64_t length) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  if (!writes(d->flags) || d->node->kind != Node::Kind::Regular) return failWith(EINVAL);
  if (changeFaulted("truncate " + d->path) || faulted(DiskOperation::Truncate, d->path)) return -1;
  std::string& bytes = d->node->bytes;
  if (length > bytes.size()) {
    std::uint64_t used = usedBytes();
    // Growing is all or nothing, unlike a write: on ENOSPC the file keeps its length. Shrinking
    // needs no space and skips this test.
    if (used + (length - bytes.size()) > capacity_) return failWith(ENOSPC);
  }
  bytes.resize(static_cast<std::size_t>(length), '\0');
  d->node->modified = ++clock_;
  return 0;
}

// Asks no fault, records no change and leaves the modification time alone.
int MemoryDisk::fchmod(int fd, unsigned mode) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  d->node->permissions = mode & 07777;
  return 0;
}

int MemoryDisk::readLink(const std::string& rawPath, std::string& target) {
  std::string path = normalised(rawPath);
  // Has no operation of its own: Status faults apply to it.
  if (faulted(DiskOperation::Status, path)) return -1;
  std::shared_ptr<Node> node = find(path);
  if (!node) return failWith(ENOENT);
  if (node->kind != Node::Kind::SymbolicLink) return failWith(EINVAL);
  target = node->target;
  return 0;
}

int MemoryDisk::fsync(int fd) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  if (changeFaulted("fsync " + d->path) || faulted(DiskOperation::Sync, d->path)) return -1;
  // Reached on success only, so syncs() and journal() leave out failed calls, while changes() has
  // them.
  ++syncCounts_[d->path];
  journal_.push_back("fsync " + d->path);
  return 0;
}

int MemoryDisk::close(int fd) {
  Descriptor* d = descriptor(fd);
  if (!d) return -1;
  // Copied because erasing the descriptor destroys the string that the fault test below still
  // needs.
  std::string path = d->path;
  // The descriptor is gone whatever close answers, as with the system's.
  descriptors_.erase(fd);
  locks_.erase(fd);
  if (faulted(DiskOperation::Close, path)) return -1;
  return 0;
}

// Removes the name only, and a link rather than its target; the node lives on while a descriptor
// holds it.
int MemoryDisk::unlink(const std::string& rawPath) {
  std::string path = normalised(rawPath);
  if (changeFaulted("unlink " + path) || faulted(DiskOperation::Unlink, path)) return -1;
  std::shared_ptr<Node> node = find(path);
  if (!node) return failWith(ENOENT);
  if (node->kind == Node::Kind::Directory) return failWith(EISDIR);
  nodes_.erase(path);
  journal_.push_back("unlink " + path);
  return 0;
}

int MemoryDisk::rename(const std::string& rawFrom, const std::string& rawTo) {
  std::string from = normalised(rawFrom);
  std::string to = normalised(rawTo);
  if (changeFaulted("rename " + from + " " + to)) return -1;
  // Both names are asked in turn, so a fault whose pathPart is in both can count two calls for one
  // rename.
  if (faulted(DiskOperation::Rename, from) || faulted(DiskOperation::Rename, to)) return -1;
  std::shared_ptr<Node> node = find(from);
  if (!node) return failWith(ENOENT);
  if (!parentIsDirectory(to)) return failWith(ENOENT);
  std::shared_ptr<Node> there = find(to);
  if (there && there->kind == Node::Kind::Directory) return failWith(EISDIR);
  // Erasing before inserting keeps the file when both names are the same. A file already at the
  // new name loses it but stays open for its descriptors.
  nodes_.erase(from);
  nodes_[to] = node;
  if (node->kind == Node::Kind::Directory) {
    // What the directory holds goes with it.
    std::string inside = from + "/";
    std::vector<std::pair<std::string, std::shared_ptr<Node>>> moved;
    // In the sorted map the paths that start with "/a/" stand together, so the scan starts there
    // and stops at the first other one; "/a.txt" and "/ab" are not touched.
    for (auto it = nodes_.lower_bound(inside); it != nodes_.end() && it->first.starts_with(inside);)
      moved.emplace_back(it->first, it->second), it = nodes_.erase(it);
    // Renaming "/a" to "/b" turns "/a/x/y" into "/b/x/y". Inserting waits until the scan is over,
    // so no moved entry can be met again.
    for (auto& [path, child] : moved) nodes_[to + "/" + path.substr(inside.size())] = child;
  }
  journal_.push_back("rename " + from + " " + to);
  return 0;
}

int MemoryDisk::syncDirectory(const std::string& rawPath) {
  std::string path = normalised(rawPath);
  if (changeFaulted("sync directory " + path) || faulted(DiskOperation::Sync, path)) return -1;
  std::shared_ptr<Node> node = find(resolved(path));
  if (!node) return failWith(ENOENT);
  if (node->kind != Node::Kind::Directory) return failWith(ENOTDIR);
  ++syncCounts_[path];
  journal_.push_back("sync directory " + path);
  return 0;
}

int MemoryDisk::listDirectory(const std::string& rawPath, std::vector<std::string>& names) {
  std::string path = normalised(rawPath);
  if (faulted(DiskOperation::ListDirectory, path)) return -1;
  std::string target = resolved(path);
  std::shared_ptr<Node> node = find(target);
  if (!node) return failWith(ENOENT);
  if (node->kind != Node::Kind::Directory) return failWith(ENOTDIR);
  // Replaces what names held before; on a failure names is left as it was.
  names = entries(target);
  return 0;
}

int MemoryDisk::lockDirectory(const std::string& rawPath) {
  std::string path = normalised(rawPath);
  std::string target = resolved(path);
  std::shared_ptr<Node> node = target.empty() ? nullptr : find(target);
  if (!node) return failWith(ENOENT);
  if (node->kind != Node::Kind::Directory) return failWith(ENOTDIR);
  // Compares paths with links followed, so a directory reached through a link counts as the same
  // one.
  for (const auto& [fd, locked] : locks_) {
    if (locked == target) return failWith(EWOULDBLOCK);
  }
  // Goes through open(), so Open faults apply and the open is counted; the descriptor it returns
  // is what close() uses to give up the lock.
  int fd = open(path, O_RDONLY, 0);
  if (fd >= 0) locks_[fd] = target;
  return fd;
}

int MemoryDisk::createDirectory(const std::string& rawPath, unsigned /*mode*/) {
  std::string path = normalised(rawPath);
  if (changeFaulted("create directory " + path)) return -1;
  // Links are not followed here: a link at the path gives EEXIST even when its target is missing.
  if (find(path)) return failWith(EEXIST);
  if (!parentIsDirectory(path)) return failWith(ENOENT);
  makeDirectory(path);
  return 0;
}

std::string MemoryDisk::entryPath(int directory, const std::string& name) {
  Descriptor* d = descriptor(directory);
  if (!d) return {};
  if (d->node->kind != Node::Kind::Directory) {
    errno = ENOTDIR;
    return {};
  }
  for (const auto& [path, node] : nodes_) {
    // Finds the directory by its node, not by the path it was opened with: once "/a" is renamed to
    // "/b", the name "x" gives "/b/x". The root is set apart to avoid "//x".
    if (node == d->node) return path == "/" ? "/" + name : path + "/" + name;
  }
  errno = ENOENT;
  return {};
}

int MemoryDisk::openDirectory(const std::string& path) {
  FileStatus status;
  // Follows links and answers to Status faults; the open below then answers to Open faults.
  if (stat(path, status) != 0) return -1;
  if (status.kind != FileStatus::Kind::Directory) return failWith(ENOTDIR);
  return open(path, O_RDONLY, 0);
}

// The calls on the entries of a directory find where it is after what
// another program does at the change they make, as the system's do.
int MemoryDisk::openAt(int directory, const std::string& name, int flags, unsigned mode) {
  std::string path = entryPath(directory, name);
  if (!path.empty() && ((flags & O_CREAT) || ((flags & O_TRUNC) && writes(flags)))) {
    // Runs the actions before open() gets a path, as one may rename the directory; the second
    // lookup then finds its new place. Actions that ran here are used up, so open() does not
    // repeat them, and it alone records the change.
    runChangeActions("create " + path);
    path = entryPath(directory, name);
  }
  return path.empty() ? -1 : open(path, flags, mode);
}

int MemoryDisk::lstatAt(int directory, const std::string& name, FileStatus& status) {
  std::string path = entryPath(directory, name);
  return path.empty() ? -1 : lstat(path, status);
}

int MemoryDisk::unlinkAt(int directory, const std::string& name) {
  std::string path = entryPath(directory, name);
  if (path.empty()) return -1;
  runChangeActions("unlink " + path);
  // Looked up again for the same reason as in openAt(); the answer is empty if the action removed
  // the directory.
  path = entryPath(directory, name);
  return path.empty() ? -1 : unlink(path);
}

int MemoryDisk::renameAt(int directory, const std::string& from, const std::string& to) {
  std::string fromPath = entryPath(directory, from);
  std::string toPath = entryPath(directory, to);
  if (fromPath.empty() || toPath.empty()) return -1;
  runChangeActions("rename " + fromPath + " " + toPath);
  fromPath = entryPath(directory, from);
  toPath = entryPath(directory, to);
  return fromPath.empty() || toPath.empty() ? -1 : rename(fromPath, toPath);
}

int MemoryDisk::listDirectoryAt(int directory, std::vector<std::string>& names) {
  std::string path = entryPath(directory, ".");
  // The "." is only there to be cut off again: "/a/." gives "/a" and "/." gives "/", the
  // directory's own present path.
  return path.empty() ? -1 : listDirectory(parentOf(path), names);
}

int MemoryDisk::syncDirectoryAt(int directory) {
  std::string path = entryPath(directory, ".");
  if (path.empty()) return -1;
  runChangeActions("sync directory " + parentOf(path));
  path = entryPath(directory, ".");
  return path.empty() ? -1 : syncDirectory(parentOf(path));
}

int MemoryDisk::freeSpace(const std::string& rawPath, std::uint64_t& bytes) {
  // Noted as given and before the fault test, so questions that fail are in the list too.
  freeSpaceAsked_.push_back(rawPath);
  std::string path = normalised(rawPath);
  if (faulted(DiskOperation::FreeSpace, path)) return -1;
  if (!find(resolved(path))) return failWith(ENOENT);
  std::uint64_t used = usedBytes();
  // A value set by reportFreeSpace() wins, but writes still go by capacity_. Without one, files
  // beyond the capacity give 0 instead of a wrapped difference.
  bytes = reportedFree_ ? *reportedFree_ : capacity_ > used ? capacity_ - used : 0;
  return 0;
}

}  // namespace trevol::testing
