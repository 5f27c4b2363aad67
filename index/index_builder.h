#pragma once
// Builds the Ahnentafel index of a base individual's ancestors.

#include "core/context.h"

namespace trevol {

// Asks for the base RIN and the number of generations and replaces the
// contents of the index file with the new index. Sets the family file name
// from the PAF directory; reads the individual and index file names.
void buildIndex(SessionContext& context);

}  // namespace trevol
