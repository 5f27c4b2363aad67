#pragma once
// The screen that names a new focus file at the start of a chart.

#include <memory>

#include "charts/chart_request.h"
#include "core/context.h"
#include "platform/record_file.h"

namespace trevol {

// Asks for the focus file's name, creates the empty focus file under the
// next free "IFOCUS" name and announces it; returns it open.
std::unique_ptr<RecordFile> askForFocusFile(SessionContext& context);

// The focus file of a chart whose answers were given: created under its
// given name for the first line of descent, opened again for every further
// line, so that all of them mark the one file.
std::unique_ptr<RecordFile> givenFocusFile(SessionContext& context, const GivenOutputs& given, bool firstLine);

}  // namespace trevol
