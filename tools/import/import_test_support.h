#pragma once
// What the import's tests share: the command run in-process on a disk, and
// the files a directory holds.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "tools/import/import_command.h"

namespace trevol::gedcom {

using Contents = std::map<std::string, std::string>;

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// trevol-import with these arguments, its output and errors kept.
inline CommandRun run(const std::vector<std::string>& arguments, Disk& disk = posixDisk()) {
  std::ostringstream out;
  std::ostringstream err;
  int status = runImportCommand(arguments, out, err, disk);
  return {status, out.str(), err.str()};
}

// Every file of a real directory by name, nothing for a directory that is
// not there.
inline Contents contentsOf(const std::string& directory) {
  Contents found;
  if (!std::filesystem::exists(directory)) return found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    found[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return found;
}

}  // namespace trevol::gedcom
