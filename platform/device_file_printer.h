#pragma once
// A printer that is a file: a character device that takes bytes as they
// are (the first parallel port, a USB printer), or a plain file that
// collects them. Bytes are appended.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/printer_port.h"

namespace trevol {

// Says why the opened printer, named `path`, is refused when it is, or
// would be taken for, the program's own file (a file of the database, a
// file the chart writes).
using PrinterRefusal = std::function<std::optional<std::string>(const std::string& path, const FileStatus& printer)>;

// The printer is opened without waiting: a FIFO that no program reads, or
// a device that is not ready, is a printer that is not on line.
//
// Until the printer has taken bytes of a chart, each write goes to it at
// once, so that a printer that is not on line is reported where the chart
// first sends to it. From then on the bytes are buffered and handed on a
// page at a time (flush), when the buffer is full and when the chart ends.
class DeviceFilePrinter final : public PrinterPort {
 public:
  explicit DeviceFilePrinter(std::string path, PrinterRefusal refuse = {})
      : path_(std::move(path)), refuse_(std::move(refuse)) {}
  ~DeviceFilePrinter() override { close(); }

  void open() override;
  void write(std::string_view bytes) override;
  // A device that fails takes no more of the write it failed in: that
  // write's bytes are lost, as a failed line always is, and the later
  // writes wait for resume().
  void flush() override;
  void finish() override;
  // Hands on the writes that waited behind the failed one.
  void resume() override;
  // What the device was given still goes to it, without waiting for it;
  // after a failure, nothing more goes.
  void close() override;

 private:
  // Opens the path, creating a missing file where that is allowed; true
  // when the open made the file.
  bool openDescriptor();
  // Fails when the open descriptor is a file the printer must not be; a
  // file that the open made is then removed again.
  void refuseProgramFile(bool created);
  // The write the device failed in, `done` bytes into the buffer, is lost.
  void loseFailedWrite(std::size_t done);
  // Writes the bytes; the errno of a failure, 0 when all went, with `done`
  // the bytes it took.
  int writeToDevice(std::string_view bytes, std::size_t& done);
  void clearBuffer();

  std::string path_;
  PrinterRefusal refuse_;
  int fd_ = -1;
  // The bytes not yet handed on, and where each write in them ends.
  std::string buffer_;
  std::vector<std::size_t> writeEnds_;
  // The device has taken bytes of the chart.
  bool taken_ = false;
  // The device failed while bytes wait behind the write it failed in.
  bool failed_ = false;
  // The chart's printer output has been asked to end.
  bool finishing_ = false;
};

}  // namespace trevol
