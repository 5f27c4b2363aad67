#pragma once
// A temporary directory for one test, removed with everything in it.

#include <cstdint>
#include <string>
#include <string_view>

namespace trevol::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing separator.
  const std::string& path() const { return path_; }
  // The directory as a user types it at the directory prompt, with the
  // trailing separator.
  std::string withSeparator() const { return path_ + "/"; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace trevol::testing
