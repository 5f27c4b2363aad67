#pragma once
// The session is a state machine: every screen returns the step that
// follows.

namespace trevol {

enum class Step {
  Startup,
  NewDatabase,
  DirectoryPrompt,
  DataFileCheck,
  DataNotFound,
  DirectoryInUse,    // another run holds the PAF directory
  DataNotFoundKeys,  // the Re-enter/Quit wait, also after a path-not-found report
  IndexCheck,
  IndexBuild,
  MainMenu,
  DescendantChart,
  AhnentafelChart,
  EndOfRunMenu,
  UserTermination,
  KeepOrErase,
  // The steps that end the run: the program's normal end, the quit at a
  // menu (both clear the screen) and Abort after a failure (the screen
  // stays as it is).
  End,
  ImmediateExit,
  Aborted,
};

}  // namespace trevol
