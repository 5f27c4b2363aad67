#pragma once
// Where the PDF goes: standard output, or the named file. A file is an
// AtomicFile beside its name, made when the first bytes come (so that no
// file is made when there is nothing to print), which takes the name only
// when the PDF is whole and on disk; until then the file keeps what it
// held. A link is followed and its target replaced (a dangling link's
// target is created), never the link; a name that holds no regular file (a
// FIFO, a device) is written in place.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/disk.h"
#include "platform/disk_output.h"
#include "platform/file_replacement.h"

namespace trevol::print {

class PdfDestination {
 public:
  // An empty file name is the output stream.
  PdfDestination(Disk& disk, std::string file, std::FILE* output);
  ~PdfDestination();
  PdfDestination(const PdfDestination&) = delete;
  PdfDestination& operator=(const PdfDestination&) = delete;

  bool write(const unsigned char* data, unsigned int length);
  // Makes the PDF the file's content; false (with error() set) when the
  // bytes did not all reach their place.
  bool commit();

  bool ok() const { return error_.empty(); }
  // What failed, on one line: the output's directory where the fault is
  // its directory's, else the output.
  std::string error() const;

 private:
  bool open();
  // The file of the PDF could not be made at `path`, nor its name
  // followed there.
  bool failedToMake(int error, const std::string& path);
  bool failed(int error);

  Disk& disk_;
  std::string file_;
  std::string target_;
  std::FILE* stream_;
  std::optional<AtomicFile> replacement_;
  int inPlace_ = -1;  // the descriptor of a file written in place
  std::unique_ptr<DiskOutputBuffer> buffer_;
  std::string error_;
  std::string directoryFault_;
};

}  // namespace trevol::print
