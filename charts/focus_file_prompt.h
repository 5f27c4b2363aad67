#pragma once
// The screen that names a new focus file at the start of a chart.

#include <memory>

#include "core/context.h"
#include "platform/files.h"

namespace trevol {

// Asks for the focus file's name, creates the empty focus file under the
// next free "IFOCUS" name and announces it; returns it open.
std::unique_ptr<RecordFile> askForFocusFile(SessionContext& context);

}  // namespace trevol
