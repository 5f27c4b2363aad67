#pragma once
// The session: from the start-up banner to the end of the program.

#include "session/context.h"
#include "session/program_exit.h"

namespace trevol {

// Runs the whole session; returns how the program ends.
ProgramExit runSession(SessionContext& context);

}  // namespace trevol
