#include "index/index_builder.h"

namespace trevol {

// Stand-in until the builder lands: the session goes straight on to the
// main menu.
void buildIndex(SessionContext&) {}

}  // namespace trevol
