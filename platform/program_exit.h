#pragma once
// Ends the program from wherever the session is: the error handler's Abort
// (screen left as it is) and the immediate exit (screen cleared). Caught
// once, in main; it is not a failure.

namespace trevol {

struct ProgramExit {
  enum class Screen { Keep, Clear };
  int status = 0;
  Screen screen = Screen::Keep;
};

}  // namespace trevol
