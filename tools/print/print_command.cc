#include "tools/print/print_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tools/print/pdf_pages.h"
#include "tools/print/print_stream.h"

namespace trevol::print {

namespace {

constexpr std::string_view kUsage =
    "usage: trevol-print [-o FILE.pdf] [--paper letter|a4]\n"
    "Reads on standard input the bytes that a TREVOL chart sends to a dot-matrix\n"
    "(ESC/P) or laser (PCL) printer and writes them as PDF pages, laid out as that\n"
    "printer prints them: to FILE.pdf, or to standard output when it is not a\n"
    "terminal.\n"
    "  -o FILE.pdf         the PDF file to write (replaced when it exists)\n"
    "  --paper letter|a4   the paper size; letter unless given\n"
    "  -h, --help          this text\n"
    "  --version           the version\n"
    "Examples:\n"
    "  TREVOL_PRINTER='|trevol-print -o chart.pdf' trevol\n"
    "  TREVOL_PRINTER='|trevol-print | lp' trevol\n"
    "  trevol-print < printout.prn > chart.pdf\n";

constexpr std::size_t kReadChunk = 64 * 1024;

struct Options {
  std::string outputFile;
  Paper paper = Paper::Letter;
  bool help = false;
  bool version = false;
};

void say(std::FILE* errors, const std::string& message) {
  std::fprintf(errors, "trevol-print: %s\n", message.c_str());
}

std::optional<Paper> paperNamed(std::string_view name) {
  if (name == "letter") return Paper::Letter;
  if (name == "a4" || name == "A4") return Paper::A4;
  return std::nullopt;
}

// The options, or nothing after a message on what is wrong.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::FILE* errors) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> value;
    std::string_view name = arg;
    if (arg.starts_with("--") && arg.find('=') != std::string_view::npos) {
      name = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
    } else if (arg.starts_with("-o") && arg.size() > 2) {
      name = "-o";
      value = arg.substr(2);
    }
    if (name == "-h" || name == "--help") {
      options.help = true;
      continue;
    }
    if (name == "--version") {
      options.version = true;
      continue;
    }
    if (name != "-o" && name != "--output" && name != "--paper") {
      say(errors, "unknown option " + std::string(arg));
      return std::nullopt;
    }
    if (!value) {
      if (i + 1 >= argc) {
        say(errors, std::string(name) + " needs a value");
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (name == "--paper") {
      std::optional<Paper> paper = paperNamed(*value);
      if (!paper) {
        say(errors, "unknown paper " + std::string(*value) + " (letter or a4)");
        return std::nullopt;
      }
      options.paper = *paper;
    } else if (value->empty()) {
      say(errors, "-o needs a file name");
      return std::nullopt;
    } else {
      options.outputFile = *value;
    }
  }
  return options;
}

// Where the PDF goes: the named file, opened when the first bytes come (so
// that no file is made when there is nothing to print), or standard output.
class PdfDestination {
 public:
  PdfDestination(std::string file, std::FILE* output) : file_(std::move(file)), stream_(output) {
    if (!file_.empty()) stream_ = nullptr;
  }
  ~PdfDestination() {
    if (!file_.empty() && stream_ != nullptr) std::fclose(stream_);
  }
  PdfDestination(const PdfDestination&) = delete;
  PdfDestination& operator=(const PdfDestination&) = delete;

  bool write(const unsigned char* data, unsigned int length) {
    if (!error_.empty()) return false;
    if (stream_ == nullptr) {
      stream_ = std::fopen(file_.c_str(), "wb");
      if (stream_ == nullptr) return failed();
    }
    if (std::fwrite(data, 1, length, stream_) != length) return failed();
    return true;
  }
  // Flushes and closes; false (with error() set) when the bytes did not
  // all reach their place.
  bool close() {
    if (stream_ != nullptr && error_.empty()) {
      bool flushed = std::fflush(stream_) == 0;
      if (!file_.empty()) {
        flushed = std::fclose(stream_) == 0 && flushed;
        stream_ = nullptr;
      }
      if (!flushed) failed();
    }
    return error_.empty();
  }
  std::string error() const { return (file_.empty() ? std::string("standard output") : file_) + ": " + error_; }

 private:
  bool failed() {
    if (error_.empty()) error_ = std::strerror(errno);
    return false;
  }

  std::string file_;
  std::FILE* stream_;
  std::string error_;
};

// Reads the whole input through the interpreter; false on a read error.
bool interpretInput(std::FILE* input, PrintStreamInterpreter& interpreter) {
  std::string buffer(kReadChunk, '\0');
  for (;;) {
    std::size_t got = std::fread(buffer.data(), 1, buffer.size(), input);
    if (got > 0) interpreter.feed(std::string_view(buffer.data(), got));
    if (got < buffer.size()) break;
  }
  interpreter.finish();
  return std::ferror(input) == 0;
}

}  // namespace

int runPrintCommand(int argc, const char* const* argv, std::FILE* input, std::FILE* output, std::FILE* errors) {
  std::optional<Options> options = parseOptions(argc, argv, errors);
  if (!options) {
    std::fputs(kUsage.data(), errors);
    return kUsageError;
  }
  if (options->help) {
    std::fputs(kUsage.data(), output);
    return kPrinted;
  }
  if (options->version) {
    std::fputs("trevol-print " TREVOL_VERSION "\n", output);
    return kPrinted;
  }
  if (options->outputFile.empty() && ::isatty(::fileno(output)) == 1) {
    say(errors, "standard output is a terminal: name a file with -o FILE.pdf, or send the output on (> FILE.pdf, | lp)");
    return kUsageError;
  }
  std::string family = matchedFontFamily();
  if (family != kPrintFontFamily) {
    say(errors, std::string(kPrintFontFamily) + " was not found (apt-get install fonts-dejavu-core); drawing in " +
                    (family.empty() ? std::string("the default font") : family) + " instead");
  }

  PdfDestination destination(options->outputFile, output);
  PdfPages pages([&destination](const unsigned char* data, unsigned int length) {
    return destination.write(data, length);
  });
  PrintStreamInterpreter interpreter(options->paper, pages);
  bool readAll = interpretInput(input, interpreter);
  if (interpreter.skippedCount() > 0) {
    say(errors, "skipped " + std::to_string(interpreter.skippedCount()) +
                    " byte sequence(s) that are no printer command it knows; the first: " + interpreter.firstSkipped());
  }
  if (!readAll) say(errors, std::string("standard input: ") + std::strerror(errno));
  if (interpreter.pageCount() == 0) {
    say(errors, "nothing to print: the input holds no printed character; no PDF written");
    return kNotPrinted;
  }
  bool made = pages.finish();
  if (!destination.close()) {
    say(errors, "cannot write " + destination.error());
    return kNotPrinted;
  }
  if (!made) {
    say(errors, "the PDF could not be made");
    return kNotPrinted;
  }
  return readAll ? kPrinted : kNotPrinted;
}

}  // namespace trevol::print
