#include "search/search_screen.h"

namespace trevol {

// Stand-in until the search screen lands.
std::optional<SelectedIndividual> selectIndividual(SessionContext&, SearchRole) {
  return SelectedIndividual{1, ""};
}

}  // namespace trevol
