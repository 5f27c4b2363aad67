#pragma once
// How the companions say that an output cannot be made where it was named
// because of its directory: of that directory as the user named it, in the
// same words from each of them, not of the temporary file that each output
// is first written to beside its name.

#include <cerrno>
#include <cstring>
#include <string>

namespace trevol {

// "the directory /home/anna/charts of /home/anna/charts/royal.ged does not
// exist"; `directory` is the output's directory part (with or without its
// separator, empty for the working directory). Empty for a fault that is
// not the directory's (a full disk), which is said of the output itself.
inline std::string outputDirectoryFault(const std::string& output, std::string directory, int error) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  std::string named =
      (directory.empty() ? std::string("the working directory") : "the directory " + directory) + " of " + output;
  // A file where a directory of the path should be (ENOTDIR) leaves no
  // such directory either.
  if (error == ENOENT || error == ENOTDIR) return named + " does not exist";
  if (error == EACCES || error == EPERM || error == EROFS) return named + " cannot be written: " + std::strerror(error);
  return {};
}

}  // namespace trevol
