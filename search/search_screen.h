#pragma once
// The search screen: the user names one individual by RIN or by name.

#include <optional>
#include <string>

#include "core/context.h"
#include "paf/records.h"

namespace trevol {

enum class SearchRole { Ancestor, Descendant };

struct SelectedIndividual {
  Rin rin = 0;
  // Surname, ", ", first given name, " ", second given name.
  std::string displayName;
};

// Returns the confirmed individual, or nothing when the user quits (the
// caller then ends the program at once).
std::optional<SelectedIndividual> selectIndividual(SessionContext& context, SearchRole role);

}  // namespace trevol
