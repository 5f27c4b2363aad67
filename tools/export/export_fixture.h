#pragma once
// What the export's tests share: exporting a directory into a string, and
// the database as the program reads it, one line per individual and per
// family, to compare two databases by what the charts see.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "paf/dates.h"
#include "paf/names.h"
#include "paf/paf_files.h"
#include "tools/export/database_snapshot.h"
#include "tools/export/gedcom_export.h"
#include "tools/import/gedcom_import.h"

namespace trevol::gedcom_export::fixture {

inline std::string exportToString(const std::string& directory, const RinSelection& selection = {},
                                  ExportReport* report = nullptr) {
  DatabaseSnapshot database(directory);
  std::ostringstream out;
  ExportReport made = writeGedcom(database.files(), selection, out, "test");
  if (report) *report = made;
  return out.str();
}

// Imports the GEDCOM into the directory with the import's own reading.
inline gedcom::ImportResult importInto(const std::string& gedcomText, const std::string& directory) {
  std::istringstream in(gedcomText);
  gedcom::ImportResult result = gedcom::importGedcom(in, gedcom::Trailer::Require);
  result.database.write(directory);
  return result;
}

struct ReadDatabase {
  std::vector<std::string> people;    // by RIN - 1
  std::vector<std::string> families;  // sorted: numbers may differ
};

inline std::string placeText(const PafFiles& paf, const PlaceLinks& place) {
  std::string text;
  for (Link link : place) text += readNameText(paf, link) + "|";
  return text;
}

inline std::string familyText(const PafFiles& paf, Link link) {
  if (!linkInRange(link, paf.familyRecordCount())) return "none";
  FamilyRecord f = paf.family(link);
  return "h" + std::to_string(f.husband()) + " w" + std::to_string(f.wife()) + " m'" + decodePafDate(f.marriageDate()) +
         "' " + placeText(paf, f.marriagePlace());
}

// Every individual's texts, sex, dates and places, with the own and the
// parents' family by what they hold; every family that names anyone.
inline ReadDatabase readDatabase(const std::string& directory) {
  DatabaseSnapshot database(directory);
  const PafFiles& paf = database.files();
  ReadDatabase read;
  for (std::int64_t r = 1; r + 1 <= paf.individualRecordCount() && r <= kLargestRin; ++r) {
    IndividualRecord p = paf.individual(static_cast<Rin>(r));
    std::string line = "RIN " + std::to_string(r) + ": " + readNameText(paf, p.surname()) + "/";
    for (int n = 1; n <= 3; ++n) line += readNameText(paf, p.givenName(n)) + "/";
    unsigned char sex = p.sex();
    line += std::string(" sex ") + (sex == 'M' || sex == 'F' ? static_cast<char>(sex) : 'U');
    line += " b'" + decodePafDate(p.birthDate()) + "' " + placeText(paf, p.birthPlace());
    line += " c'" + decodePafDate(p.christeningDate()) + "' " + placeText(paf, p.christeningPlace());
    line += " d'" + decodePafDate(p.deathDate()) + "' " + placeText(paf, p.deathPlace());
    line += " u'" + decodePafDate(p.burialDate()) + "' " + placeText(paf, p.burialPlace());
    line += " own[" + familyText(paf, p.ownFamily()) + "] parents[" + familyText(paf, p.parentsFamily()) + "]";
    read.people.push_back(line);
  }
  for (std::int64_t f = 1; f + 1 <= paf.familyRecordCount(); ++f) {
    FamilyRecord record = paf.family(static_cast<Link>(f));
    if (record.husband() == 0 && record.wife() == 0) continue;
    read.families.push_back(familyText(paf, static_cast<Link>(f)));
  }
  std::sort(read.families.begin(), read.families.end());
  return read;
}

}  // namespace trevol::gedcom_export::fixture
