// A real pedigree with heavy collapse: the royal families' GEDCOM, imported
// and indexed by the program's own builder, checked against the GEDCOM as
// read here line by line.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"
#include "tools/import/database_replacement.h"
#include "tools/import/gedcom_import.h"

namespace trevol::gedcom {
namespace {

const std::string kRoyals = TREVOL_SOURCE_DIR "/../shared/data/ROYALS.GED";
constexpr int kGenerations = 20;
// Prince Charles: his ancestors stand in his pedigree many times over.
const std::string kBaseName = "Charles Philip Arthur/Windsor/";

// Parents as the GEDCOM gives them: individuals numbered in file order,
// the first FAMC (or, failing that, the first family naming them as CHIL)
// and that family's HUSB and WIFE.
struct Pedigree {
  // GEDCOM identifier to RIN, kept for INDI records alone, so a family's identifier is not found
  // here.
  std::unordered_map<std::string, Rin> rinOf;
  // The empty entry at index 0 stands for nobody and makes the index equal the RIN. This vector
  // and famcOf grow together, one entry per INDI record.
  std::vector<std::string> idOf{""};    // by RIN
  std::vector<std::string> famcOf{""};  // by RIN
  // Family identifier to its HUSB and WIFE identifiers, either of which stays empty when the
  // record lacks that line.
  std::unordered_map<std::string, std::pair<std::string, std::string>> spouses;
  std::unordered_map<std::string, std::string> firstChildFamily;
  Rin base = 0;

  // A RIN of 0 in the result means that parent is not known. A FAMC, once given, decides alone: if
  // its family names no spouse the result is {0, 0}, even when another family lists the person as
  // CHIL.
  std::pair<Rin, Rin> parents(Rin rin) const {
    std::string family = famcOf.at(rin);
    if (family.empty()) {
      auto child = firstChildFamily.find(idOf.at(rin));
      if (child == firstChildFamily.end()) return {0, 0};
      family = child->second;
    }
    auto it = spouses.find(family);
    if (it == spouses.end()) return {0, 0};
    auto rinOrNone = [&](const std::string& id) -> Rin {
      auto found = rinOf.find(id);
      return found == rinOf.end() ? 0 : found->second;
    };
    return {rinOrNone(it->second.first), rinOrNone(it->second.second)};
  }
};

std::vector<std::string> fieldsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// Reads in one pass and keeps links as identifiers. They become RINs only in parents(), so a
// family may stand before or after the people it names.
Pedigree readPedigree(const std::string& path) {
  Pedigree p;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::string record;
  std::string kind;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = fieldsOf(line);
    if (f.size() < 2) continue;
    if (f[0] == "0") {
      record = f[1];
      // A line such as "0 HEAD" has no third field. The empty kind then makes the lines under it
      // count for nothing.
      kind = f.size() > 2 ? f[2] : "";
      if (kind == "INDI") {
        // Taken before the vectors grow: famcOf starts with one entry, so the first individual
        // gets RIN 1. The importer must number people in the same file order for the comparisons
        // to hold.
        p.rinOf[record] = static_cast<Rin>(p.famcOf.size());
        p.famcOf.emplace_back();
        p.idOf.push_back(record);
      }
      continue;
    }
    // Deeper levels are skipped, so a tag nested under an event is not taken for the record's own.
    if (f[0] != "1" || f.size() < 3) continue;
    if (kind == "INDI" && f[1] == "FAMC" && p.famcOf.back().empty()) p.famcOf.back() = f[2];
    // The name starts after the seven characters of "1 NAME ". It is cut from the line, not from
    // the fields, because it holds spaces.
    if (kind == "INDI" && f[1] == "NAME" && line.substr(7) == kBaseName) p.base = p.rinOf[record];
    if (kind == "FAM" && f[1] == "HUSB") p.spouses[record].first = f[2];
    if (kind == "FAM" && f[1] == "WIFE") p.spouses[record].second = f[2];
    // emplace leaves an existing entry alone, so the first family that lists the child stays.
    if (kind == "FAM" && f[1] == "CHIL") p.firstChildFamily.emplace(f[2], record);
  }
  return p;
}

// The number of records an index of `generations` generations holds.
std::int64_t expectedRecords(const Pedigree& pedigree, Rin rin, int generations) {
  // People are counted once for each line of descent, not once each. With all parents known, 3
  // generations give 1 + 3 + 3 = 7.
  if (generations <= 1) return 1;
  auto [father, mother] = pedigree.parents(rin);
  std::int64_t count = 1;
  if (father != 0) count += expectedRecords(pedigree, father, generations - 1);
  if (mother != 0) count += expectedRecords(pedigree, mother, generations - 1);
  return count;
}

TEST(Royals, ImportedPedigreeIndexesAsTheGedcomSays) {
  if (!std::filesystem::exists(kRoyals)) GTEST_SKIP() << kRoyals << " is not there; the royal pedigree is not checked";
  testing::TempDir dir;
  std::ifstream gedcom(kRoyals, std::ios::binary);
  ImportResult imported = importGedcom(gedcom);
  // These counts tie the test to one known edition of the data file and stop it early if the
  // import drops or adds records.
  ASSERT_EQ(imported.database.personCount(), 3010u);
  ASSERT_EQ(imported.database.familyCount(), 1422u);
  writeImportedDatabase(imported.database, dir.path(), Overwrite::Refuse);

  Pedigree pedigree = readPedigree(kRoyals);
  ASSERT_NE(pedigree.base, 0) << "no " << kBaseName << " in the file";

  testing::ScriptedConsole console;
  // The answers are queued before buildIndex runs: first the base person's RIN, then the number of
  // generations.
  console.typeLine(std::to_string(pedigree.base)).typeLine(std::to_string(kGenerations));
  FileSystem files;
  testing::CapturedPrinter printer;
  RunSettings settings;
  settings.pafDirectory = dir.withSeparator();
  settings.individualFile = dir.file("indiv2.dat");
  settings.familyFile = dir.file("marr2.dat");
  settings.nameFile = dir.file("name2.dat");
  settings.indexFile = dir.file("trevol.idx");
  ErrorHandler errors(console.console(), files, printer, settings);
  SessionContext context{console.console(), files, printer, errors, settings};
  buildIndex(context);

  IndexReader index(files, settings.indexFile);
  // Ahnentafel number to RIN. The numbers stay below 2^20 here, which a double holds exactly.
  std::map<double, Rin> rinAt;
  std::set<Rin> distinct;
  for (std::int64_t k = 1; k <= index.recordCount(); ++k) {
    IndexRecord r = index.read(k);
    if (k == 1) {
      EXPECT_EQ(r.ahnentafel, 1);
      EXPECT_EQ(r.rin, pedigree.base);
    }
    // Strictly rising numbers rule out duplicates too, and put a child's record before those of
    // its parents, which the lookup below needs.
    ASSERT_TRUE(rinAt.empty() || r.ahnentafel > rinAt.rbegin()->first) << "record " << k << " out of order";
    if (k > 1) {
      // Number 5 halves to 2.5 and floors to 2: it is the mother of number 2, being odd, and
      // number 4 is the father.
      double child = std::floor(r.ahnentafel / 2);
      ASSERT_TRUE(rinAt.contains(child)) << "record " << k << " has no child at " << child;
      auto [father, mother] = pedigree.parents(rinAt[child]);
      bool even = std::fmod(r.ahnentafel, 2) == 0;
      EXPECT_EQ(r.rin, even ? father : mother) << "record " << k << ", number " << r.ahnentafel;
    }
    rinAt[r.ahnentafel] = r.rin;
    distinct.insert(r.rin);
  }
  // Complete: every parent the GEDCOM names below the last generation is in.
  for (const auto& [number, rin] : rinAt) {
    // Numbers from 2^19 = 524288 up are the 20th generation, whose parents the index leaves out.
    if (number >= std::exp2(kGenerations - 1)) continue;
    auto [father, mother] = pedigree.parents(rin);
    if (father != 0) {
      // A missing record is inserted here as RIN 0, which differs from the known parent and fails
      // the check. Inserting into a map does not disturb the loop's iterator.
      EXPECT_EQ(rinAt[2 * number], father) << "father of " << number;
    }
    if (mother != 0) {
      EXPECT_EQ(rinAt[2 * number + 1], mother) << "mother of " << number;
    }
  }
  EXPECT_LT(rinAt.rbegin()->first, std::exp2(kGenerations));
  EXPECT_EQ(index.recordCount(), expectedRecords(pedigree, pedigree.base, kGenerations));
  // Fewer than a quarter as many people as records: on average each person stands in more than
  // four places.
  EXPECT_LT(distinct.size() * 4, static_cast<std::size_t>(index.recordCount()))
      << "the base's ancestors stand in the pedigree many times over";
}

}  // namespace
}  // namespace trevol::gedcom
