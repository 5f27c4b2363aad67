#pragma once
// Where the GEDCOM goes when a file is named. A regular file (or a name
// that holds nothing yet) is written as an AtomicFile beside it and put in
// place only when it is complete, so that a failed or stopped export never
// leaves half a file under the name, nor harms a file the name held
// before. A link is followed and its target replaced, never the link; a
// dangling link's target is created. A name that holds no regular file (a
// device, a FIFO, a socket) is written in place, never replaced.

#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/disk.h"
#include "platform/disk_output.h"
#include "platform/file_replacement.h"

namespace trevol::gedcom_export {

// The output's directory does not exist or cannot be written: the message
// says which.
class OutputNotMade : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputFile {
 public:
  // OutputNotMade when the file cannot be made for a fault of its
  // directory, std::system_error for any other when it cannot be made or
  // opened.
  OutputFile(Disk& disk, const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file of an output that was not committed.
  ~OutputFile();

  std::ostream& stream() { return stream_; }
  // Whether the name holds no regular file and is written in place.
  bool writesInPlace() const { return !replacement_; }
  // Flushes; a file written beside its name is synced to disk and put in
  // place. An error message, or empty when all was written.
  std::string commit();

 private:
  Disk& disk_;
  std::string path_;
  std::string target_;
  std::optional<AtomicFile> replacement_;
  int inPlace_ = -1;  // the descriptor of a file written in place
  std::unique_ptr<DiskOutputBuffer> buffer_;
  std::ostream stream_;
};

}  // namespace trevol::gedcom_export
