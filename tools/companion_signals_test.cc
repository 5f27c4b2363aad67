// The companions as processes, ended while their temporary files are on
// disk: by each signal that asks a program to end they are gone with their
// temporary files and what they made in TMPDIR, the file they were to
// replace as it was; past the file size limit they report the failure
// instead of being ended by SIGXFSZ.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::TempDir;

std::vector<std::string> entriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Whether the directory holds a temporary file of the prefix and a random
// token (the import's journal is no temporary file).
bool holdsTemporaryFile(const std::string& directory, const std::string& prefix) {
  std::vector<std::string> names = entriesOf(directory);
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    return name.starts_with(prefix) && name.size() > prefix.size() && std::isxdigit(name[prefix.size()]);
  });
}

struct Started {
  pid_t pid;
  int input;  // the write end of the process's standard input
};

// Starts the command with the ending signals at their default, no core
// dump, and, when given, TMPDIR and a file size limit; standard input is a
// pipe, standard output goes nowhere, standard error to the file named.
Started start(const std::vector<std::string>& argv, const std::string& temporaryDirectory = "",
              rlim_t fileSizeLimit = RLIM_INFINITY, const std::string& errors = "/dev/null") {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {-1, -1};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[0], STDIN_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errorFile, STDERR_FILENO);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ}) ::signal(signal, SIG_DFL);
    struct rlimit none {
      0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
    struct rlimit size {
      fileSizeLimit, fileSizeLimit
    };
    ::setrlimit(RLIMIT_FSIZE, &size);
    if (!temporaryDirectory.empty()) ::setenv("TMPDIR", temporaryDirectory.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeEnds[0]);
  return {pid, pipeEnds[1]};
}

int waitFor(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A database large enough that writing it out takes a while.
struct LargeDatabase {
  TempDir dir;
  std::string paf = dir.file("paf");
  std::string gedcom = dir.file("large.ged");

  LargeDatabase() {
    std::filesystem::create_directory(paf);
    writer::PafDatabase db;
    for (int i = 0; i < 60000; ++i) {
      // Fewer texts than a name file can link.
      db.addPerson({.surname = "S" + std::to_string(i % 4000),
                    .given = {"G" + std::to_string(i % 12000), "H" + std::to_string(i / 5), ""},
                    .birthPlace = {"Town" + std::to_string(i % 1000), "Shire", "", ""}});
    }
    db.write(paf);
    Started exported = start({TREVOL_EXPORT_COMMAND, paf, "-o", gedcom});
    ::close(exported.input);
    waitFor(exported.pid);
  }
};

const LargeDatabase& largeDatabase() {
  static LargeDatabase database;
  return database;
}

// A pedigree full to 15 generations (the Ahnentafel number of each person
// is its RIN), deep enough that building its index and writing its chart
// take a while.
constexpr int kPedigreeGenerations = 15;

struct LargePedigree {
  TempDir dir;

  LargePedigree() {
    writer::PafDatabase db;
    constexpr Rin kPeople = (1u << kPedigreeGenerations) - 1;
    for (Rin rin = 1; rin <= kPeople; ++rin) {
      db.addPerson({.surname = "S" + std::to_string(rin % 4000),
                    .given = {"G" + std::to_string(rin % 12000), "", ""},
                    .sex = rin % 2 == 0 || rin == 1 ? 'M' : 'F'});
    }
    for (Rin child = 1; 2 * child + 1 <= kPeople; ++child) db.setParents(child, db.marry(2 * child, 2 * child + 1));
    db.write(dir.path());
  }
};

const std::string& largePedigree() {
  static LargePedigree pedigree;
  return pedigree.dir.path();
}

struct Companion {
  const char* name;
  // The command line, writing into the directory.
  std::function<std::vector<std::string>(const std::string& directory)> command;
  // What its temporary files are named from.
  const char* temporaryPrefix;
  // Feeds standard input and keeps it open (or closes it).
  std::function<void(int input)> feed;
  // Whether it is ended while anything of it is in TMPDIR, instead of while
  // a temporary file of the prefix is in the directory.
  bool endedWhileInTemporaryDirectory;
};

std::vector<Companion> companions() {
  std::vector<Companion> all = {
      {"trevol-export",
       [](const std::string& directory) {
         return std::vector<std::string>{TREVOL_EXPORT_COMMAND, largeDatabase().paf, "-o", directory + "/keep"};
       },
       ".trevol-export-", [](int input) { ::close(input); }, false},
      {"trevol-import",
       [](const std::string& directory) {
         return std::vector<std::string>{TREVOL_IMPORT_COMMAND, largeDatabase().gedcom, directory};
       },
       ".trevol-import-", [](int input) { ::close(input); }, false},
  };
#ifdef TREVOL_PRINT_COMMAND
  // The PDF is written while the printer bytes come: an input kept open
  // holds the command with its temporary file there.
  all.push_back(
      {"trevol-print",
       [](const std::string& directory) {
         return std::vector<std::string>{TREVOL_PRINT_COMMAND, "--paper", "letter", "-o", directory + "/keep"};
       },
       ".trevol-print-",
       [](int input) {
         std::string pages;
         for (int i = 0; i < 200; ++i) pages += "page " + std::to_string(i) + "\r\n\f";
         [[maybe_unused]] ssize_t wrote = ::write(input, pages.data(), pages.size());
       },
       false});
#endif
  // The index is built in a directory of its own in TMPDIR, and kept there
  // while the chart is written beside the file it replaces: ended while
  // building it, and while writing the chart.
  auto chart = [](const std::string& directory) {
    return std::vector<std::string>{TREVOL_CHART_COMMAND,
                                    largePedigree(),
                                    "ahnentafel",
                                    "--base",
                                    "1",
                                    "--generations",
                                    std::to_string(kPedigreeGenerations),
                                    "--file",
                                    directory + "/keep"};
  };
  all.push_back({"trevol-chart building its index", chart, ".trevol-chart-", [](int input) { ::close(input); }, true});
  all.push_back({"trevol-chart writing its chart", chart, ".trevol-chart-", [](int input) { ::close(input); }, false});
  return all;
}

TEST(CompanionSignals, AnEndingSignalRemovesTheTemporaryFilesAndLeavesTheFileAsItWas) {
  for (const Companion& companion : companions()) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(companion.name) + " ended by " + ::strsignal(signal));
      TempDir out;
      TempDir work;
      out.write("keep", "what was there before");
      bool caught = false;
      // The process is stopped now and again and looked at while it stands
      // still, so that the signal comes while its temporary file is there;
      // one that finished before it was caught is run again.
      for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
        Started process = start(companion.command(out.path()), work.path());
        ASSERT_GT(process.pid, 0);
        companion.feed(process.input);
        int status = 0;
        for (;;) {
          ::kill(process.pid, SIGSTOP);
          if (::waitpid(process.pid, &status, WUNTRACED) != process.pid || !WIFSTOPPED(status)) break;
          caught = companion.endedWhileInTemporaryDirectory ? !entriesOf(work.path()).empty()
                                                            : holdsTemporaryFile(out.path(), companion.temporaryPrefix);
          if (caught) ::kill(process.pid, signal);
          ::kill(process.pid, SIGCONT);
          if (caught) {
            status = waitFor(process.pid);
            break;
          }
          ::usleep(200);
        }
        ::close(process.input);
        if (caught) {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        } else {
          std::filesystem::remove_all(out.path());
          std::filesystem::create_directory(out.path());
          out.write("keep", "what was there before");
        }
      }
      ASSERT_TRUE(caught) << "never caught with its temporary file there";
      EXPECT_EQ(entriesOf(out.path()), std::vector<std::string>{"keep"});
      EXPECT_EQ(out.read("keep"), "what was there before");
      EXPECT_EQ(entriesOf(work.path()), std::vector<std::string>{});
    }
  }
}

// Whether the process (the command's shell, alone in its group by then)
// has ended within a few seconds: gone, or a zombie that nobody has
// reaped yet, its parent being gone.
bool processEnds(pid_t pid) {
  for (int wait = 0; wait < 300; ++wait) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::size_t end = line.rfind(')');
    if (end != std::string::npos && line.compare(end, 3, ") Z") == 0) return true;
    ::usleep(10000);
  }
  return false;
}

TEST(CompanionSignals, TrevolChartEndedWhileItsPrinterCommandRunsKillsTheCommandsProcessGroup) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir out;
    TempDir work;
    // The command's shell, the leader of its process group, says who it is,
    // takes the bytes and then keeps the chart waiting for its end.
    std::string command = "|echo $$ > " + out.file("group.tmp") + " && mv " + out.file("group.tmp") + " " +
                          out.file("group") + " && cat > /dev/null && exec sleep 60";
    Started process = start({TREVOL_CHART_COMMAND, largePedigree(), "ahnentafel", "--base", "1", "--generations", "3",
                             "--printer", "dot", "--printer-to", command},
                            work.path());
    ASSERT_GT(process.pid, 0);
    ::close(process.input);
    for (int wait = 0; wait < 500 && !out.exists("group"); ++wait) ::usleep(10000);
    ASSERT_TRUE(out.exists("group")) << "the printer command never started";
    pid_t shell = static_cast<pid_t>(std::stol(out.read("group")));
    ::kill(process.pid, signal);
    int status = waitFor(process.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    bool ended = processEnds(shell);
    if (!ended) ::kill(-shell, SIGKILL);
    EXPECT_TRUE(ended) << "the printer command outlived the chart";
    EXPECT_EQ(entriesOf(work.path()), std::vector<std::string>{});
  }
}

TEST(CompanionSignals, PastTheFileSizeLimitTheFailureIsReportedAndTheFileKept) {
  for (const Companion& companion : companions()) {
    SCOPED_TRACE(companion.name);
    TempDir out;
    TempDir errors;
    TempDir work;
    out.write("keep", "what was there before");
    Started process = start(companion.command(out.path()), work.path(), 64 * 1024, errors.file("stderr"));
    companion.feed(process.input);
    ::close(process.input);
    int status = waitFor(process.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_NE(errors.read("stderr").find("File too large"), std::string::npos) << errors.read("stderr");
    EXPECT_EQ(entriesOf(out.path()), std::vector<std::string>{"keep"});
    EXPECT_EQ(out.read("keep"), "what was there before");
    EXPECT_EQ(entriesOf(work.path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace trevol
