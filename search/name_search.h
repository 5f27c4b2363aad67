#pragma once
// The search by last and first name: each typed name is looked up in the
// name tree of the name file, then the individual file is scanned in RIN
// order for individuals whose surname and first given name links lead to
// the records found.

#include <cstdint>
#include <optional>
#include <string_view>

#include "paf/paf_files.h"
#include "platform/console.h"
#include "search/search_files.h"
#include "search/search_screen.h"

namespace trevol {

// The record number of the name tree node whose trimmed, folded text equals
// the key, or nothing. The tree is not trusted: a link beyond the end of
// the name file, or a walk longer than the file has records (a cycle),
// ends the lookup as not found.
std::optional<std::int64_t> findNameRecord(const PafFiles& names, std::string_view key);

// Byte-wise comparison as unsigned codes; a text that is the start of the
// other sorts first.
bool sortsAbove(std::string_view text, std::string_view other);

// The name search of the search screen, entered with the names as typed.
// Returns the confirmed individual, or nothing when the search ends at the
// search-again menu (after the name-not-found message, or when the user
// quits at a candidate).
std::optional<SelectedIndividual> searchByName(Console& console, const SearchFiles& files,
                                               std::string_view lastName, std::string_view firstName);

}  // namespace trevol
