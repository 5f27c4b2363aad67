#pragma once
// The file operations of the import in its target directory, by name
// within that one directory. Every operation that changes the directory
// goes through this interface, so that tests can make any one of them fail
// and check what the directory holds afterwards. A failure is
// std::system_error with the operation's errno.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace trevol::gedcom {

class DirectoryFiles {
 public:
  virtual ~DirectoryFiles() = default;

  // The names in the directory, without "." and "..".
  virtual std::vector<std::string> names() = 0;
  // Whether the name is a regular file (a link is not followed).
  virtual bool isRegularFile(const std::string& name) = 0;
  // A new file of that name with these bytes, flushed to disk. It is
  // created with O_EXCL and O_NOFOLLOW, so an existing file or link of the
  // name is never written through; a file half written is removed again.
  virtual void create(const std::string& name, const std::string& bytes) = 0;
  // At most `limit` bytes of a regular file (a link is not followed).
  virtual std::string read(const std::string& name, std::size_t limit) = 0;
  virtual void rename(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& name) = 0;
  // Flushes the directory's own entries (the renames and removals) to disk.
  virtual void sync() = 0;
};

// The directory itself, opened once: its later operations stay in it even
// if its path is renamed or replaced meanwhile.
std::unique_ptr<DirectoryFiles> openDirectoryFiles(const std::string& directory);

// A directory in memory with the same rules (O_EXCL creation, renames that
// replace, links never followed), for tests that try many thousands of
// failures and kills.
class MemoryDirectoryFiles final : public DirectoryFiles {
 public:
  std::vector<std::string> names() override;
  bool isRegularFile(const std::string& name) override;
  void create(const std::string& name, const std::string& bytes) override;
  std::string read(const std::string& name, std::size_t limit) override;
  void rename(const std::string& from, const std::string& to) override;
  void remove(const std::string& name) override;
  void sync() override {}

  // A regular file, or a link (to a target outside the directory).
  void put(const std::string& name, const std::string& bytes) { entries_[name] = Entry{bytes, false}; }
  void putLink(const std::string& name, const std::string& target) { entries_[name] = Entry{target, true}; }
  // Every entry with its bytes, a link as "-> target".
  std::map<std::string, std::string> contents() const;

 private:
  struct Entry {
    std::string bytes;
    bool link = false;
  };
  const Entry& entry(const std::string& name, const std::string& what) const;

  std::map<std::string, Entry> entries_;
};

}  // namespace trevol::gedcom
