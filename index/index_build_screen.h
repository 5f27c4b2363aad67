#pragma once
// The screen of the index build: the base RIN and generations questions,
// the message when an index would not fit on the disk, and the standby
// screen with its progress symbol while the builder works.

#include "core/context.h"

namespace trevol {

// Asks for the base RIN and the number of generations and builds the new
// index under a temporary name in the PAF directory, which replaces the
// index file only once the whole index is on disk. The temporary file is
// created before the first question, so that a directory where no file can
// be made fails before anything is asked. A build that fails or is ended
// leaves the index file as it was and removes its temporary file. An index
// that would not fit in the free space of the directory's file system is
// refused and the number of generations asked for again. Reads the PAF and
// index file names of the settings.
void buildIndex(SessionContext& context);

}  // namespace trevol
