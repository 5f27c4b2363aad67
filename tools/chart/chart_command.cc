#include "tools/chart/chart_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "charts/ahnentafel_chart.h"
#include "charts/chart_request.h"
#include "charts/descendant_chart.h"
#include "charts/descent_line_finder.h"
#include "charts/output_dialogue.h"
#include "charts/person_entry.h"
#include "core/context.h"
#include "core/numbers.h"
#include "core/paf_file_names.h"
#include "core/settings.h"
#include "index/index_builder.h"
#include "index/index_file.h"
#include "index/index_fit.h"
#include "paf/paf_files.h"
#include "platform/cp437.h"
#include "platform/directory_lock.h"
#include "platform/file_name_case.h"
#include "platform/file_replacement.h"
#include "platform/key_decoder.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "tools/chart/chart_arguments.h"
#include "tools/chart/pedigree_collapse.h"
#include "tools/output_directory_text.h"
#include "tools/paf_directory_text.h"
#ifdef TREVOL_CHART_PDF
#include "tools/print/paper.h"
#include "tools/print/pdf_pages.h"
#include "tools/print/print_stream.h"
#endif

namespace trevol::chart_command {
namespace {

// Without --generations an index is built of this many.
constexpr int kDefaultGenerations = 10;
// The descendant chart's index is built from the descendant up, this deep.
constexpr int kDescendantGenerations = 20;
constexpr StepNumber kCommandStep{1};
// The names of the ancestors who stand most often, after 47 columns of
// numbers.
constexpr std::size_t kNameColumns = 80 - 47;

// A chart made from the command line has nobody at the screen: its lines go
// nowhere, and a key asked for is a fault of the command.
class NoScreen final : public ConsoleBackend {
 public:
  Key waitKey(const ScreenModel&) override {
    fail(error_code::kPathAccessError, FailureDetail::ofReason("ask", "the screen", "no one is there to answer"));
  }
  void screenChanged(const ScreenModel&) override {}
};

// Every failure ends the command with its one line.
class CommandFailures final : public FailureHandler {
 public:
  HandlerOutcome handle(const Failure& failure) override { throw failure; }
  void reportDirectoryNotFound(const Failure& failure) override { throw failure; }
  void sendToPrinter(const std::function<void()>& send) override { send(); }
};

struct CommandError {
  std::string line;
};

[[noreturn]] void stop(std::string line) { throw CommandError{std::move(line)}; }

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A directory of the command's own in TMPDIR: the index it builds and the
// outputs bound for standard output. It and everything in it are removed on
// every ending: by this object, or by the signal handlers from the moment
// each is made.
class WorkDirectory {
 public:
  WorkDirectory() = default;
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;
  ~WorkDirectory() {
    for (const Made& file : made_) ::unlink(file.path.c_str());
    if (!path_.empty()) ::rmdir(path_.c_str());
  }

  // An empty file of that name in the directory.
  std::string emptyFile(std::string_view name) {
    return make(name, [](const std::string& path) {
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) stop("cannot create " + path);
      ::close(fd);
      return path;
    });
  }

  // A new file of records of that name in the directory.
  std::unique_ptr<RecordFile> recordFile(FileSystem& files, std::string_view name, std::size_t recordLength) {
    return make(name, [&](const std::string& path) {
      std::unique_ptr<RecordFile> file = files.createRecordFile(path, recordLength);
      if (!file) stop("cannot create " + path);
      return file;
    });
  }

 private:
  struct Made {
    std::string path;
    WatchedTemporaryFile watched;
  };

  // Makes the file with no ending signal taken between its making and its
  // watching.
  template <typename Create>
  std::invoke_result_t<Create, const std::string&> make(std::string_view name, Create create) {
    EndingSignalsHeld held;
    if (path_.empty()) makeDirectory();
    std::string path = path_ + std::string(name);
    auto made = create(path);
    made_.push_back({path, WatchedTemporaryFile(path)});
    return made;
  }

  void makeDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string pattern = base + "/trevol-chart-XXXXXX";
    if (!::mkdtemp(pattern.data())) stop("cannot make a temporary directory in " + base);
    path_ = pattern + "/";
    watched_ = WatchedTemporaryFile(pattern, WatchedTemporaryFile::Kind::Directory);
  }

  std::string path_;
  WatchedTemporaryFile watched_;
  std::vector<Made> made_;
};

// An output under a temporary name beside its final name, renamed into
// place by the platform's file replacement once the chart is made; removed
// on every other ending.
class Output {
 public:
  // An output that cannot be made beside its name is told by the option
  // and the name the user gave, not by the temporary one: by its
  // directory where the fault is the directory's.
  Output(FileSystem& files, std::string_view option, const std::string& finalPath) try
      : replacement_(files, directoryOf(finalPath), TemporaryName{".trevol-chart-", ".tmp"}, 1,
                     {kCommandStep, kCommandStep}),
        finalPath_(finalPath) {
  } catch (const Failure& failure) {
    FailureDetail detail = failure.detail();
    std::string fault =
        outputDirectoryFault(std::string(option) + " " + finalPath, directoryPartOf(finalPath), detail.error);
    if (!fault.empty()) stop(fault + "; nothing was written");
    detail.path = finalPath;
    stop(detail.text());
  }
  const std::string& path() const { return replacement_.temporaryPath(); }
  const std::string& finalPath() const { return finalPath_; }
  void commit() { replacement_.commit(finalPath_); }

 private:
  FileReplacement replacement_;
  std::string finalPath_;
};

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A file's bytes onto a stream a buffer at a time: an output bound for
// standard output is as long as its chart. An empty file adds nothing (and
// leaves the stream good, which an empty insertion would not).
void copyInto(std::ostream& out, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (in.peek() != std::ifstream::traits_type::eof()) out << in.rdbuf();
}

void writeWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) stop("cannot write " + path);
}

// The chart file in UTF-8 with LF: every code-page character as its UTF-8
// form, control bytes (the printer's sequences) as they are.
std::string asUtf8(const std::string& codePage) {
  std::string out;
  for (std::size_t i = 0; i < codePage.size(); ++i) {
    auto byte = static_cast<unsigned char>(codePage[i]);
    if (byte == '\r' && i + 1 < codePage.size() && codePage[i + 1] == '\n') continue;
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else {
      appendCp437AsUtf8(out, byte);
    }
  }
  return out;
}

// A text of the charts as the terminal reads it: every byte of code page
// 437 as its UTF-8 character (0x9A is Ü).
std::string terminalText(std::string_view codePage) {
  std::string out;
  for (char byte : codePage) appendCp437AsUtf8(out, static_cast<unsigned char>(byte));
  return out;
}

int generationOf(double number) { return static_cast<int>(std::floor(std::log2(number))) + 1; }

class ChartCommand {
 public:
  // The title is typed in the terminal's UTF-8, and the chart takes it in
  // code page 437 as the screens take what is typed there.
  ChartCommand(const ChartArguments& arguments, std::ostream& out)
      : a_(arguments), out_(out), title_(screenTextOfTyped(a_.title)) {
    std::string directory = a_.directory;
    if (directory.empty() || directory.back() != '/') directory += '/';
    settings_.usePafDirectory(directory);
  }

  void run() {
    checkDataFiles();
    settings_.indexFile = chooseIndex();
    if (a_.kind == Kind::Collapse) {
      showCollapse(countCollapse(files_, settings_.indexFile, a_.generations, static_cast<std::size_t>(a_.top)));
      return;
    }
    makeChart();
  }

 private:
  // The directory is named as the user typed it, without the separator
  // the settings add to it.
  void checkDataFiles() {
    refuseWhatIsNoDirectory();
    std::optional<std::uint64_t> length = files_.fileLength(settings_.individualFile);
    if (length.value_or(0) == 0) stop("PAF data not found in " + a_.directory);
    PafFiles paf(files_, PafFiles::Names{settings_.individualFile, "", settings_.nameFile});
    for (Rin rin : {a_.base, a_.ancestor, a_.descendant}) {
      if (rin != 0 && (rin > paf.highestRin() || assemblePersonEntry(paf, rin).nameText().empty())) {
        stop("RIN " + std::to_string(rin) + " is no person of " + a_.directory);
      }
    }
  }

  // A file given for the directory (a GEDCOM file not yet imported, say)
  // is said to be no directory, as the export and the import say it,
  // rather than by the PAF file that cannot be looked up in it.
  void refuseWhatIsNoDirectory() const {
    FileStatus status;
    bool found = files_.disk().stat(a_.directory, status) == 0;
    if ((found && status.kind != FileStatus::Kind::Directory) || (!found && errno == ENOTDIR))
      stop(notADirectory(a_.directory));
  }

  Rin indexBase() const { return a_.kind == Kind::Descendant ? a_.descendant : a_.base; }

  // DIR/trevol.idx when it fits the PAF files, has the base and reaches the
  // generations asked for; otherwise an index built in the work directory.
  std::string chooseIndex() {
    std::string existing = settings_.pafDirectory + std::string(kIndexFileName);
    if (reusable(existing)) return existing;
    int generations = a_.generations > 0            ? a_.generations
                      : a_.kind == Kind::Descendant ? kDescendantGenerations
                                                    : kDefaultGenerations;
    indexGenerations_ = generations;
    IndexBuilder builder(files_, settings_.individualFile, settings_.familyFile);
    std::unique_ptr<RecordFile> file = work_.recordFile(files_, kIndexFileName, kIndexRecordLength);
    IndexWriter writer(*file);
    class Unseen final : public IndexBuildObserver {
      void expanded(std::int64_t) override {}
    } unseen;
    builder.build(indexBase(), expansionBound(generations), writer, unseen);
    std::string built = file->path();
    file->close();
    return built;
  }

  bool reusable(const std::string& index) {
    std::optional<FileStatus> status = files_.status(index, FileSystem::Links::Follow);
    if (!status || status->kind != FileStatus::Kind::Regular || status->size < kIndexRecordLength) return false;
    if (!indexFitsPafFiles(files_, {index, settings_.individualFile, settings_.familyFile})) return false;
    IndexReader reader(files_, index);
    if (reader.read(1).rin != indexBase()) return false;
    indexGenerations_ = generationOf(reader.read(reader.recordCount()).ahnentafel);
    return a_.generations == 0 || indexGenerations_ >= a_.generations;
  }

  // No output takes the place of a file the chart reads: the PAF files
  // and the index, known by what they are through any name or link, and
  // by their names in the PAF directory whatever their case, since trevol
  // finds its files so. An output that names a directory is refused too,
  // before the chart is made: no file can be renamed into its place.
  void refuseOutputsOverInputs() {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--file", &a_.chartFile}, {"--list", &a_.listFile}, {"--printer-to", &a_.printerTo}, {"--pdf", &a_.pdf}};
    std::vector<std::pair<const char*, const std::string*>> named;
    for (const auto& [option, path] : outputs) {
      if (path->empty() || *path == "-" || path->starts_with("|")) continue;
      if (isDirectory(*path)) stop(std::string(option) + " " + *path + " is a directory; nothing was written");
      const std::string_view kind(option);
      if ((kind == "--file" || kind == "--list") && writtenInPlace(*path))
        stop(std::string(option) + " " + *path +
             " is a FIFO or a device, and a chart file or list is written as a file; nothing was written");
      std::string replaced = inputNamed(*path);
      if (!replaced.empty())
        stop(std::string(option) + " " + *path + " would replace " + replaced + "; nothing was written");
      for (const auto& [earlier, other] : named) {
        if (sameOutput(*path, *other))
          stop(std::string(earlier) + " " + *other + " and " + option + " " + *path +
               " name one file, where one would replace the other; nothing was written");
      }
      named.emplace_back(option, path);
    }
  }

  // Two outputs of one name in one directory, whether the file is there
  // yet or not, or two names of one file.
  bool sameOutput(const std::string& one, const std::string& other) const {
    return sameFile(one, other) ||
           (fileNameOf(one) == fileNameOf(other) && sameFile(directoryOf(one), directoryOf(other)));
  }

  bool isDirectory(const std::string& path) const {
    FileStatus status;
    return files_.disk().stat(path, status) == 0 && status.kind == FileStatus::Kind::Directory;
  }

  // A FIFO or a device takes the bytes where it is, as trevol's printer
  // device does; only a file is made anew and renamed into place.
  bool writtenInPlace(const std::string& path) const {
    FileStatus status;
    return files_.disk().stat(path, status) == 0 && status.kind == FileStatus::Kind::Other;
  }

  std::string inputNamed(const std::string& output) const {
    std::string name = fileNameOf(output);
    bool inPafDirectory = sameFile(directoryOf(output), settings_.pafDirectory);
    for (const std::string* paf : {&settings_.individualFile, &settings_.familyFile, &settings_.nameFile}) {
      if (sameFile(output, *paf)) return "a file of the PAF database";
    }
    for (std::string_view pafName : kPafFileNames) {
      if (inPafDirectory && sameNameInAnyCase(name, pafName)) return "a file of the PAF database";
    }
    if (sameFile(output, settings_.indexFile) || (inPafDirectory && sameNameInAnyCase(name, kIndexFileName)))
      return "the index " + std::string(kIndexFileName) + " of the PAF directory";
    return {};
  }

  bool sameFile(const std::string& one, const std::string& other) const {
    FileStatus a;
    FileStatus b;
    return files_.disk().stat(one, a) == 0 && files_.disk().stat(other, b) == 0 && a.device == b.device &&
           a.inode == b.inode;
  }

  void makeChart() {
    refuseOutputsOverInputs();
    ChartRequest request;
    request.printRins = a_.printRins;
    request.generations = a_.generations;
    GivenOutputs given;
    given.printerType = a_.printer;
    given.printerOutput = a_.printer != PrinterType::None;
    given.title = title_;
    std::optional<Output> chartFile;
    std::optional<Output> listFile;
    std::optional<Output> printerFile;
    // The one output bound for standard output is made in the work
    // directory and copied there once the chart is made.
    std::string stdoutFile;
    std::string chartPath;
    if (a_.chartFile == "-") {
      chartPath = stdoutFile = work_.emptyFile("chart");
    } else if (!a_.chartFile.empty()) {
      chartFile.emplace(replacements_, "--file", a_.chartFile);
      chartPath = chartFile->path();
      given.chartFileName = fileNameOf(a_.chartFile);
    }
    given.chartFile = chartPath;
    if (a_.list != ListKind::None) {
      std::string listPath;
      if (a_.listFile == "-") {
        listPath = stdoutFile = work_.emptyFile("list");
      } else {
        listFile.emplace(replacements_, "--list", a_.listFile);
        listPath = listFile->path();
      }
      request.listKind = a_.list;
      if (a_.list == ListKind::Focus) {
        ::unlink(listPath.c_str());
        given.focusFile = listPath;
        given.focusName = title_;
      } else {
        request.announcedList = ClaimedList::claimNamed(files_, listPath);
      }
    }
    std::string printerTarget = a_.printerTo;
    std::optional<Output> pdfFile;
    std::string pdfBytes;
    std::string pdfPath = a_.pdf;
    if (!a_.pdf.empty()) {
      if (a_.pdf == "-") {
        pdfPath = stdoutFile = work_.emptyFile("pdf");
      } else if (!writtenInPlace(a_.pdf)) {
        pdfFile.emplace(replacements_, "--pdf", a_.pdf);
        pdfPath = pdfFile->path();
      }
      pdfBytes = work_.emptyFile("printer");
      printerTarget = pdfBytes;
    } else if (printerTarget == "-") {
      printerTarget = stdoutFile = work_.emptyFile("printer");
    } else if (given.printerOutput && !printerTarget.starts_with("|") && !writtenInPlace(printerTarget)) {
      printerFile.emplace(replacements_, "--printer-to", a_.printerTo);
      printerTarget = printerFile->path();
    }
    if (a_.kind == Kind::Descendant) request.descent = GivenDescent{a_.ancestor, a_.descendant, a_.line};
    request.outputs = given;

    NoScreen screen;
    Console console(screen);
    DevicePrinter printer(printerTarget);
    CommandFailures failures;
    SessionContext context{console, files_, printer, failures, settings_};
    ChartResult result = a_.kind == Kind::Descendant ? runDescendantChart(context, std::move(request))
                                                     : runAhnentafelChart(context, std::move(request));
    context.closeAll();
    if (result.outcome == ChartOutcome::NotJoined) stop(notJoined());
    if (a_.utf8) writeWhole(chartPath, asUtf8(readWhole(chartPath)));
    if (!a_.pdf.empty()) layOutPdf(readWhole(pdfBytes), pdfPath);
    commitAll({&chartFile, &listFile, &printerFile, &pdfFile});
    if (!stdoutFile.empty()) copyInto(out_, stdoutFile);
  }

  // Why no line of descent was charted: the two are one person, or the
  // ancestor leads to the descendant by none, or by fewer lines than the
  // number asked for.
  std::string notJoined() {
    if (a_.ancestor == a_.descendant)
      return "RIN " + std::to_string(a_.ancestor) + " is both the ancestor and the descendant";
    std::string people = " an ancestor of RIN " + std::to_string(a_.descendant);
    std::int64_t lines = linesOfDescent();
    if (lines == 0) {
      return "RIN " + std::to_string(a_.ancestor) + " is not" + people + " within " +
             std::to_string(indexGenerations_) + " generations" +
             (indexGenerations_ < kMostGenerations
                  ? " (--generations takes up to " + std::to_string(static_cast<int>(kMostGenerations)) + ")"
                  : "");
    }
    return "RIN " + std::to_string(a_.ancestor) + " is" + people + " by " + std::to_string(lines) +
           (lines == 1 ? " line" : " lines") + " of descent, not " + std::to_string(a_.line);
  }

  std::int64_t linesOfDescent() {
    IndexReader index(files_, settings_.indexFile);
    DescentLineFinder finder(index, a_.ancestor, a_.descendant);
    if (!finder.locateAndCount()) return 0;
    std::int64_t lines = 0;
    while (finder.selectNextCandidate()) ++lines;
    return lines;
  }

  // The PDF's title as a session's PDF has it: the chart's title as the
  // screen shows it, or the chart kind's name for a chart without one.
  std::string pdfTitle() const {
    if (title_.find_first_not_of(' ') != std::string::npos) return terminalText(title_);
    return std::string(chartKindName(a_.kind == Kind::Descendant ? ChartKind::Descendant : ChartKind::Ahnentafel));
  }

  // The printer's bytes laid out as PDF pages by trevol-print's own code,
  // on the system's paper.
  void layOutPdf(const std::string& printerBytes, const std::string& path) const {
#ifdef TREVOL_CHART_PDF
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) stop("cannot write " + path);
    print::PdfPages pages(
        [file](const unsigned char* data, unsigned int length) { return std::fwrite(data, 1, length, file) == length; },
        {.title = pdfTitle(), .creator = "trevol-chart " TREVOL_VERSION});
    print::PrintStreamInterpreter interpreter(print::systemPaper().paper, pages);
    interpreter.feed(printerBytes);
    interpreter.finish();
    bool made = interpreter.pageCount() > 0 && pages.finish();
    if (std::fclose(file) != 0 || !made) stop("the PDF " + path + " could not be made");
#else
    (void)printerBytes;
    (void)path;
#endif
  }

  // The outputs named in the PAF directory are renamed into place under
  // its lock, which a running trevol holds for as long as it works there.
  // The directory is known by what it is, not by how it was named
  // ("royal/./X", or an absolute path to it).
  void commitAll(std::initializer_list<std::optional<Output>*> outputs) {
    DirectoryLock lock(files_.disk());
    for (std::optional<Output>* output : outputs) {
      if (!*output) continue;
      if (!lock.held() && sameFile(directoryOf((*output)->finalPath()), settings_.pafDirectory)) {
        if (lock.tryAcquire(settings_.pafDirectory) == DirectoryLock::Result::InUse) {
          stop("the PAF directory " + a_.directory + " is in use by another run: " + (*output)->finalPath() +
               " is not written");
        }
      }
    }
    for (std::optional<Output>* output : outputs) {
      if (*output) (*output)->commit();
    }
  }

  void showCollapse(const CollapseCounts& counts) {
    PafFiles paf(files_, PafFiles::Names{settings_.individualFile, "", settings_.nameFile});
    if (a_.csv) {
      out_ << "generation,places,known,missing,distinct,repeats,new\n";
      for (const GenerationCount& g : counts.generations) out_ << g.generation << "," << row(g, ',') << "\n";
      out_ << "total," << row(counts.total, ',') << "\n";
      return;
    }
    char line[128];
    // 80 columns, whatever the depth: the places of 53 generations take 16
    // digits, a generation holds at most 65,535 different people.
    std::snprintf(line, sizeof line, "%5s %16s %12s %16s %8s %12s %5s\n", "Gen", "Places", "Known", "Missing",
                  "Distinct", "Repeats", "New");
    out_ << line;
    for (const GenerationCount& g : counts.generations) {
      std::snprintf(line, sizeof line, "%5d %s\n", g.generation, row(g, ' ').c_str());
      out_ << line;
    }
    std::snprintf(line, sizeof line, "%5s %s\n", "Total", row(counts.total, ' ').c_str());
    out_ << line;
    std::snprintf(line, sizeof line, "Implex: %.4f\n", counts.implex);
    out_ << line;
    if (counts.top.empty()) return;
    out_ << "\n  RIN    Places  First  Last    Lowest number  Name\n";
    for (const FrequentAncestor& person : counts.top) {
      std::string name = assemblePersonEntry(paf, person.rin).nameText();
      std::snprintf(line, sizeof line, "%5u %9llu %6d %5d %16.0f  ", static_cast<unsigned>(person.rin),
                    static_cast<unsigned long long>(person.places), person.firstGeneration, person.lastGeneration,
                    person.lowestNumber);
      out_ << line << terminalText(std::string_view(name).substr(0, kNameColumns)) << "\n";
    }
  }

  static std::string row(const GenerationCount& g, char separator) {
    char text[160];
    if (separator == ',') {
      std::snprintf(text, sizeof text, "%.0f,%llu,%.0f,%llu,%llu,%llu", g.places,
                    static_cast<unsigned long long>(g.known), g.missing(), static_cast<unsigned long long>(g.distinct),
                    static_cast<unsigned long long>(g.repeats()), static_cast<unsigned long long>(g.fresh));
    } else {
      std::snprintf(text, sizeof text, "%16.0f %12llu %16.0f %8llu %12llu %5llu", g.places,
                    static_cast<unsigned long long>(g.known), g.missing(), static_cast<unsigned long long>(g.distinct),
                    static_cast<unsigned long long>(g.repeats()), static_cast<unsigned long long>(g.fresh));
    }
    return text;
  }

  const ChartArguments& a_;
  std::ostream& out_;
  std::string title_;
  // The generations of the index the chart reads.
  int indexGenerations_ = 0;
  FileSystem files_;
  // The outputs' replacements keep their files open on files of their own:
  // the charts close every file of theirs when they end.
  FileSystem replacements_;
  RunSettings settings_;
  WorkDirectory work_;
};

// What failed, on one line: with the failed party's own last words (a
// printer command's standard error), their control bytes as "?" so that
// nothing of them acts on the terminal.
std::string failureLine(const Failure& failure) {
  const FailureDetail& detail = failure.detail();
  if (detail.empty()) return failure.what();
  std::string line = detail.text();
  if (detail.note.empty()) return line;
  line += "; it said: ";
  for (char c : detail.note) line += static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c;
  return line;
}

// The output bound for standard output whose bytes are no text (the PDF,
// the printer's control sequences, the focus file's records), which would
// act on a terminal rather than be read there; null for none.
const char* binaryOnStandardOutput(const ChartArguments& a) {
  if (a.pdf == "-") return "--pdf";
  if (a.printerTo == "-") return "--printer-to";
  if (a.list == ListKind::Focus && a.listFile == "-") return "--list focus";
  return nullptr;
}

}  // namespace

int runChartCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    bool outIsTerminal) {
  ParsedArguments parsed = parseChartArguments(arguments);
  if (!parsed.wrong.empty()) {
    err << "trevol-chart: " << parsed.wrong << "\n" << kChartUsage;
    return kUsageError;
  }
  if (parsed.arguments.help) {
    out << kChartUsage;
    return kChartMade;
  }
  if (parsed.arguments.version) {
    out << "trevol-chart " << TREVOL_VERSION << "\n";
    return kChartMade;
  }
  if (const char* option = binaryOnStandardOutput(parsed.arguments); option && outIsTerminal) {
    err << "trevol-chart: standard output is a terminal: name a file for " << option
        << ", or send the output on (> FILE, | another program)\n";
    return kUsageError;
  }
  try {
    ChartCommand(parsed.arguments, out).run();
  } catch (const CommandError& error) {
    err << "trevol-chart: " << error.line << "\n";
    return kChartFailed;
  } catch (const Failure& failure) {
    err << "trevol-chart: " << failureLine(failure) << "\n";
    return kChartFailed;
  }
  out.flush();
  if (out) return kChartMade;
  err << "trevol-chart: cannot write standard output\n";
  return kChartFailed;
}

}  // namespace trevol::chart_command
