#include "session/session.h"

#include <memory>
#include <vector>

#include "charts/ahnentafel_chart.h"
#include "charts/chart_questions.h"
#include "charts/descendant_chart.h"
#include "core/paf_file_names.h"
#include "core/reenter_or_quit.h"
#include "core/step_numbers.h"
#include "index/index_build_screen.h"
#include "index/index_builder.h"
#include "index/index_file.h"
#include "index/index_fit.h"
#include "index/index_replacement.h"
#include "platform/directory_lock.h"
#include "platform/key_decoder.h"
#include "platform/typed_path.h"
#include "session/import_hint.h"
#include "session/step.h"

namespace trevol {
namespace {

constexpr int kPromptColumn = 15;
constexpr int kEndMenuColumn = 17;
constexpr int kTerminationColumn = 20;

// Every screen of the session is a member function that returns the step
// that follows.
class Session {
 public:
  Session(SessionContext& context, RunSettings& settings, const SessionParts& parts, DirectoryLock& directoryLock)
      : context_(context),
        parts_(parts),
        console_(context.console),
        settings_(settings),
        directoryLock_(directoryLock) {}

  // Runs steps until one of them ends the run. A signal, or Abort at a
  // printer fault in the middle of a chart, ends it by ProgramExit instead.
  ProgramExit run() {
    Step step = Step::Startup;
    while (!endsTheRun(step)) {
      try {
        step = perform(step);
      } catch (const Failure& failure) {
        request_ = ChartRequest{};
        step = stepAfter(context_.errors.handle(failure));
      }
    }
    return exitFor(step);
  }

 private:
  Step perform(Step step) {
    switch (step) {
      case Step::Startup: return startup();
      case Step::NewDatabase: return newDatabase();
      case Step::DirectoryPrompt: return directoryPrompt();
      case Step::DataFileCheck: return dataFileCheck();
      case Step::DataNotFound: return dataNotFound();
      case Step::DirectoryInUse: return directoryInUse();
      case Step::DataNotFoundKeys: return dataNotFoundKeys();
      case Step::IndexCheck: return indexCheck();
      case Step::IndexBuild: return indexBuild();
      case Step::MainMenu: return mainMenu();
      case Step::DescendantChart: return stepAfter(parts_.descendantChart(context_, takeRequest()).outcome);
      case Step::AhnentafelChart: return stepAfter(parts_.ahnentafelChart(context_, takeRequest(), *index_).outcome);
      case Step::EndOfRunMenu: return endOfRunMenu();
      case Step::UserTermination: return userTermination();
      case Step::KeepOrErase: return keepOrErase();
      case Step::End:
      case Step::ImmediateExit:
      case Step::Aborted: break;
    }
    return step;
  }

  static bool endsTheRun(Step step) {
    return step == Step::End || step == Step::ImmediateExit || step == Step::Aborted;
  }

  static ProgramExit exitFor(Step step) {
    return ProgramExit{0, step == Step::Aborted ? ProgramExit::Screen::Keep : ProgramExit::Screen::Clear};
  }

  static Step stepAfter(ChartOutcome outcome) {
    switch (outcome) {
      case ChartOutcome::Finished:
      case ChartOutcome::NotJoined: return Step::EndOfRunMenu;
      case ChartOutcome::ChooseAgain: return Step::MainMenu;
      case ChartOutcome::QuitProgram: return Step::ImmediateExit;
    }
    return Step::EndOfRunMenu;
  }

  // After Retry on a printer fault that reached this level the chart cannot
  // go on where it stopped: the session goes back to the main menu.
  static Step stepAfter(HandlerOutcome outcome) {
    switch (outcome) {
      case HandlerOutcome::Resume: return Step::MainMenu;
      case HandlerOutcome::Abort: return Step::Aborted;
    }
    return Step::Aborted;
  }

  Step startup() {
    console_.clear();
    context_.closeAll();
    console_.printAt(35, "TREVOL.EXE");
    console_.endLine();
    console_.printAt(28, "Version 3.3b, 10 Jun 1996");
    console_.endLine();
    console_.printAt(16, "The TREVOL project: PAF charts for genealogists");
    console_.endLine();
    return Step::NewDatabase;
  }

  Step newDatabase() {
    for (int i = 0; i < 3; ++i) console_.endLine();
    releaseDirectory();
    settings_.pafDirectory.clear();
    return Step::DirectoryPrompt;
  }

  // The path is used as typed, in the terminal's encoding, with "~" for the
  // home directory and the quotes or blanks of a pasted path taken off when
  // only without them it names a directory.
  Step directoryPrompt() {
    console_.printMarkedAt(kPromptColumn, "Enter {drive:\\path} of {PAF} data files ?  ");
    typedPath_ = console_.readLine(kPathField);
    std::string directory = resolveTypedPath(typedPath_, homeDirectory(), context_.files.disk());
    if (directory.empty() || directory.back() != kDirectorySeparator) directory += kDirectorySeparator;
    settings_.usePafDirectory(directory);
    return Step::DataFileCheck;
  }

  // The individual file is only looked at, never opened for writing: a
  // missing file is not created and an empty one the user has stays. The
  // descendant chart starts every line of descent from a clean state of its
  // own, so there is no chart state to reset here. A directory that cannot
  // be looked in (missing, not a directory, not readable) is reported as a
  // path not found, with the same choice to type it again.
  Step dataFileCheck() {
    std::optional<std::uint64_t> length;
    try {
      StepScope scope(step_number::kDataFileCheck);
      length = context_.files.fileLength(settings_.individualFile);
    } catch (const Failure& failure) {
      context_.errors.reportDirectoryNotFound(failure);
      pointToTheImport();
      return Step::DataNotFoundKeys;
    }
    if (length.value_or(0) == 0) {
      releaseDirectory();
      return Step::DataNotFound;
    }
    return lockDirectory();
  }

  // One run at a time works in a PAF directory: the lock is held from the
  // data-file check until the run leaves the directory (a new database or
  // the end of the program); the same database keeps it. A directory gone
  // since its data file was found has no data; any other error opening it
  // for the lock is reported as the failure it is.
  Step lockDirectory() {
    const std::string& directory = settings_.pafDirectory;
    if (directoryLock_.held() && lockedDirectory_ == directory) return Step::IndexCheck;
    lockedDirectory_.clear();
    switch (directoryLock_.tryAcquire(directory)) {
      case DirectoryLock::Result::Held:
        lockedDirectory_ = directory;
        // What a killed run left is no longer in use by anyone: it goes
        // before the index check and the free-space count see it.
        removeLeftoverTemporaryIndexes(context_.files, directory);
        return Step::IndexCheck;
      case DirectoryLock::Result::InUse: return Step::DirectoryInUse;
      case DirectoryLock::Result::Unavailable:
        if (!directoryLock_.directoryMissing()) {
          StepScope scope(step_number::kLockDirectory);
          directoryLock_.failUnavailable(directory);
        }
        return Step::DataNotFound;
    }
    return Step::DataNotFound;
  }

  void releaseDirectory() {
    directoryLock_.release();
    lockedDirectory_.clear();
  }

  Step directoryInUse() {
    console_.endLine();
    console_.printAt(kPromptColumn, "PAF directory ");
    console_.printBright(screenTextOfTyped(settings_.pafDirectory));
    console_.print(" is in use by another run");
    console_.endLine();
    console_.endLine();
    showReenterOrQuit(console_, kPressReenterOrQuit);
    return Step::DataNotFoundKeys;
  }

  Step dataNotFound() {
    console_.endLine();
    console_.printMarkedAt(kPromptColumn, "{PAF }data not found in ");
    console_.printBright(screenTextOfTyped(settings_.pafDirectory));
    console_.endLine();
    console_.endLine();
    showReenterOrQuit(console_, kPressReenterOrQuit);
    pointToTheImport();
    return Step::DataNotFoundKeys;
  }

  // A GEDCOM file typed, or a directory of GEDCOM files without PAF data:
  // a row of its own under the choice gives the command that imports it. A
  // GEDCOM file's path pasted with quotes or blanks around it is found as a
  // directory's is.
  void pointToTheImport() {
    std::vector<std::string> paths = {settings_.pafDirectory};
    for (std::string& reading : typedPathReadings(typedPath_, homeDirectory())) paths.push_back(std::move(reading));
    for (const std::string& path : paths) {
      std::optional<std::string> hint = importHint(context_.files, path, static_cast<std::size_t>(kScreenColumns - 1));
      if (!hint) continue;
      console_.printAt(1, *hint);
      console_.endLine();
      return;
    }
  }

  Step dataNotFoundKeys() {
    return waitReenterOrQuit(console_) == Reentry::Reenter ? Step::DirectoryPrompt : Step::UserTermination;
  }

  Step indexCheck() {
    StepScope scope(step_number::kIndexCheck);
    settings_.indexFile = settings_.pafDirectory + std::string(kIndexFileName);
    indexDirectory_ = settings_.pafDirectory;
    // The index is written only as a regular file of its own name: a link,
    // FIFO, device or directory in its place is reported, nothing written.
    std::optional<FileStatus> index = context_.files.status(settings_.indexFile, FileSystem::Links::NoFollow);
    if (!index) return Step::IndexBuild;
    if (index->kind != FileStatus::Kind::Regular) {
      fail(error_code::kPathAccessError, FailureDetail::ofReason("use", settings_.indexFile, "not a regular file"));
    }
    if (index->size == 0) {
      context_.files.remove(settings_.indexFile);
      return Step::IndexBuild;
    }
    console_.endLine();
    console_.printAt(kPromptColumn, "There is an existing index file for ");
    const std::string& directory = settings_.pafDirectory;
    console_.printBright(screenTextOfTyped(std::string_view(directory).substr(0, directory.size() - 1)));
    console_.endLine();
    if (!indexFitsPafFiles(context_.files, {settings_.indexFile, settings_.individualFile, settings_.familyFile})) {
      console_.printAt(kPromptColumn, "This index does not fit these PAF files; charts may be wrong.");
      console_.endLine();
    }
    console_.endLine();
    console_.printMarkedAt(kPromptColumn, "Use <{E}>xisting Index file or <{C}>reate a new one ?");
    return console_.waitForChoice("EC") == 'E' ? Step::MainMenu : Step::IndexBuild;
  }

  Step indexBuild() {
    parts_.buildIndex(context_);
    return Step::MainMenu;
  }

  Step mainMenu() {
    console_.clear();
    reopenIndex();

    console_.printMarkedAt(kPromptColumn, "<{D}>escendant chart or <{A}>hnentafel or <Q>uit ? ");
    console_.endLine();
    ChartKind chart = ChartKind::Descendant;
    switch (console_.waitForChoice("DAQ")) {
      case 'D': chart = ChartKind::Descendant; break;
      case 'A': chart = ChartKind::Ahnentafel; break;
      default: return Step::ImmediateExit;
    }

    request_ = askChartQuestions(context_, chart);
    return chart == ChartKind::Descendant ? startDescendantChart() : Step::AhnentafelChart;
  }

  // The request goes to the chart; the session keeps none of it.
  ChartRequest takeRequest() {
    ChartRequest request = std::move(request_);
    request_ = ChartRequest{};
    return request;
  }

  // The index is closed with everything else a chart may have left open
  // and opened again, so that an index that cannot be read is reported
  // before any chart starts; the Ahnentafel chart lists it as opened here.
  void reopenIndex() {
    context_.closeAll();
    index_.reset();
    StepScope scope(step_number::kMainMenuIndex);
    index_ = std::make_unique<IndexReader>(context_.files, settings_.indexFile);
  }

  Step startDescendantChart() {
    console_.clear();
    return Step::DescendantChart;
  }

  Step endOfRunMenu() {
    console_.endLine();
    console_.endLine();
    console_.printAt(kEndMenuColumn, "Do you wish :   ");
    console_.endLine();
    console_.printMarkedAt(kEndMenuColumn, "<{N}>ew Data Base    <{S}>ame Data Base  or   <{Q}>uit");
    console_.endLine();
    char choice = console_.waitForChoice("NSQ");
    console_.clear();
    switch (choice) {
      case 'N': return Step::NewDatabase;
      case 'S': return Step::DataFileCheck;
      default: return Step::KeepOrErase;
    }
  }

  Step userTermination() {
    console_.endLine();
    console_.printAt(kTerminationColumn, "User Terminated.......");
    console_.endLine();
    return Step::KeepOrErase;
  }

  // Erases the index file last named in the run, also when the user quits
  // from a later directory that had no data.
  Step keepOrErase() {
    console_.endLine();
    console_.printMarkedAt(kEndMenuColumn, "Do you want to <{K}>eep or <{E}>rase the index file ?");
    console_.endLine();
    if (console_.waitForChoice("KE") == 'E' && !settings_.indexFile.empty()) {
      context_.closeAll();
      if (!holdIndexDirectory()) {
        console_.printAt(kEndMenuColumn, "The index file is kept: another run is using it");
        console_.endLine();
        return Step::End;
      }
      StepScope scope(step_number::kKeepOrErase);
      context_.files.remove(settings_.indexFile);
    }
    return Step::End;
  }

  // The index last named may lie in a directory the run has left since;
  // it is erased only while no other run works there.
  bool holdIndexDirectory() {
    if (directoryLock_.held() && lockedDirectory_ == indexDirectory_) return true;
    releaseDirectory();
    switch (directoryLock_.tryAcquire(indexDirectory_)) {
      case DirectoryLock::Result::Held: lockedDirectory_ = indexDirectory_; return true;
      case DirectoryLock::Result::InUse: return false;
      // A directory gone since: the erase reports it.
      case DirectoryLock::Result::Unavailable: return true;
    }
    return true;
  }

  SessionContext& context_;
  const SessionParts& parts_;
  Console& console_;
  RunSettings& settings_;
  DirectoryLock& directoryLock_;
  // The text typed at the first prompt, as typed.
  std::string typedPath_;
  // The directory the lock is held on, as typed; empty when none is held.
  std::string lockedDirectory_;
  // The directory of the index file last named.
  std::string indexDirectory_;
  // What the main menu asked, until the chart takes it.
  ChartRequest request_;
  // The index as the main menu opened it.
  std::unique_ptr<IndexReader> index_;
};

}  // namespace

SessionParts SessionParts::program() {
  return SessionParts{trevol::buildIndex, runDescendantChart,
                      [](SessionContext& context, ChartRequest request, const IndexReader& index) {
                        return runAhnentafelChart(context, std::move(request), index);
                      }};
}

ProgramExit runSession(SessionContext& context, RunSettings& settings) {
  return runSession(context, settings, SessionParts::program());
}

ProgramExit runSession(SessionContext& context, RunSettings& settings, const SessionParts& parts) {
  // Released last, once every file of the directory is closed.
  DirectoryLock directoryLock(context.files.disk());
  ProgramExit exit;
  try {
    exit = Session(context, settings, parts, directoryLock).run();
  } catch (const ProgramExit& ended) {
    exit = ended;
  }
  context.closeAll();
  if (exit.screen == ProgramExit::Screen::Clear) context.console.clear();
  return exit;
}

}  // namespace trevol
