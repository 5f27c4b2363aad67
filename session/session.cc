// Stand-in until the session flow lands.
#include "session/session.h"

namespace trevol {

ProgramExit runSession(SessionContext& context) {
  context.console.print("TREVOL");
  context.console.endLine();
  context.console.waitAnyKey();
  return ProgramExit{0, ProgramExit::Screen::Keep};
}

}  // namespace trevol
