// The import on GEDCOM files that no one here wrote: the royal pedigree of
// the shared data, and the sample files that Debian packages ship. A
// reader of a few lines, written here apart from the import, says what
// each file holds; every individual, sex, birth year and parent link that
// PAF can hold must arrive in the written database.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "testing/temp_dir.h"
#include "tools/import/gedcom_import.h"
#include "writer/paf_writer.h"

namespace trevol::gedcom {
namespace {

namespace fs = std::filesystem;

struct ForeignFile {
  const char* path;
  const char* from;  // where it comes from, for the skip message
};

const ForeignFile kFiles[] = {
    {TREVOL_SOURCE_DIR "/../shared/data/ROYALS.GED", "the shared test data"},
    {"/usr/share/doc/libgedcom-perl/examples/royal.ged", "the Debian package libgedcom-perl"},
    {"/usr/share/doc/gramps/example/gedcom/sample.ged", "the Debian package gramps"},
};

// What the independent reader finds of one individual.
struct Individual {
  std::string id;
  char sex = 'U';
  int birthYear = 0;  // 0: none that PAF can hold
  std::string birthFamily;
  bool otherFamilyOnly = false;  // only adoptive, foster, sealing ... FAMCs
};

struct FamilyLinks {
  std::string husband;
  std::string wife;
  std::vector<std::string> children;
};

struct Gedcom {
  std::vector<Individual> people;
  std::map<std::string, FamilyLinks> families;
};

// Level, optional id, tag and value of a line; blanks before the level are
// allowed.
struct Parsed {
  int level = -1;
  std::string id;
  std::string tag;
  std::string value;
};

Parsed parse(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  std::istringstream words(line);
  Parsed p;
  if (!(words >> p.level)) return {};
  std::string word;
  words >> word;
  if (word.starts_with("@")) {
    p.id = word;
    words >> word;
  }
  p.tag = word;
  std::getline(words >> std::ws, p.value);
  return p;
}

// The year of a date in the GEDCOM form (qualifiers, day, month, year) or
// as people write it ("Tuesday, 9th November 1841"): its first number of
// three or four digits. Phrases and dates of other calendars have no year
// PAF can hold.
int yearOf(const std::string& date) {
  static const std::set<std::string> kWords = {
      "ABT",      "EST",    "CAL",     "BEF",       "AFT",      "BET",       "AND",      "FROM",
      "TO",       "INT",    "JAN",     "FEB",       "MAR",      "APR",       "MAY",      "JUN",
      "JUL",      "AUG",    "SEP",     "OCT",       "NOV",      "DEC",       "JANUARY",  "FEBRUARY",
      "MARCH",    "APRIL",  "JUNE",    "JULY",      "AUGUST",   "SEPTEMBER", "OCTOBER",  "NOVEMBER",
      "DECEMBER", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY",    "SATURDAY", "SUNDAY"};
  std::istringstream words(date);
  std::string word;
  int year = 0;
  while (words >> word) {
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.pop_back();
    std::string upper;
    for (char c : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (kWords.contains(upper)) continue;
    std::size_t digits = 0;
    while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits]))) ++digits;
    bool ordinal = digits > 0 && digits <= 2 &&
                   (upper.ends_with("ST") || upper.ends_with("ND") || upper.ends_with("RD") || upper.ends_with("TH"));
    if (ordinal && upper.size() == digits + 2) continue;
    if (digits == 0 || (digits < word.size() && word[digits] != '/')) return 0;
    if (year == 0 && (digits == 3 || digits == 4)) year = std::stoi(word.substr(0, digits));
  }
  return year <= 4095 ? year : 0;
}

Gedcom readGedcom(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Gedcom g;
  std::string line;
  std::string record;  // "INDI" or "FAM" or other
  std::string familyId;
  std::string under;  // the level-1 tag the line is under
  bool firstBirth = true;
  std::string pendingFamc;
  auto closeFamc = [&](const std::string& pedigree) {
    if (pendingFamc.empty() || g.people.empty()) return;
    Individual& person = g.people.back();
    std::string kind;
    for (char c : pedigree) kind += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kind.empty() || kind == "birth") {
      if (person.birthFamily.empty()) person.birthFamily = pendingFamc;
      person.otherFamilyOnly = false;
    } else if (person.birthFamily.empty()) {
      person.otherFamilyOnly = true;
    }
    pendingFamc.clear();
  };
  while (std::getline(in, line)) {
    Parsed p = parse(line);
    if (p.level < 0) continue;
    if (p.level <= 1) closeFamc("");
    if (p.level == 0) {
      record = p.tag;
      if (record == "INDI") {
        Individual person;
        person.id = p.id;
        g.people.push_back(person);
        firstBirth = true;
      }
      if (record == "FAM") {
        familyId = p.id;
        g.families[familyId];
      }
      continue;
    }
    if (p.level == 1) under = p.tag;
    if (record == "INDI") {
      Individual& person = g.people.back();
      if (p.level == 1 && p.tag == "SEX") person.sex = p.value == "M" || p.value == "F" ? p.value[0] : 'U';
      if (p.level == 1 && p.tag == "FAMC") pendingFamc = p.value;
      if (p.level == 2 && under == "FAMC" && p.tag == "PEDI") closeFamc(p.value);
      if (p.level == 2 && under == "BIRT" && p.tag == "DATE" && firstBirth) {
        person.birthYear = yearOf(p.value);
        firstBirth = false;
      }
    }
    if (record == "FAM" && p.level == 1) {
      FamilyLinks& family = g.families[familyId];
      if (p.tag == "HUSB" && family.husband.empty()) family.husband = p.value;
      if (p.tag == "WIFE" && family.wife.empty()) family.wife = p.value;
      if (p.tag == "CHIL") family.children.push_back(p.value);
    }
  }
  closeFamc("");
  return g;
}

// The family whose children the person is, as PAF holds it: the first
// birth FAMC that the file has; without any FAMC, the first family that
// names the person as child.
std::string parentsFamilyOf(const Gedcom& g, const Individual& person, const std::vector<std::string>& familyOrder) {
  if (!person.birthFamily.empty()) return g.families.contains(person.birthFamily) ? person.birthFamily : "";
  if (person.otherFamilyOnly) return "";
  for (const std::string& id : familyOrder) {
    for (const std::string& child : g.families.at(id).children) {
      if (child == person.id) return id;
    }
  }
  return "";
}

std::vector<std::string> familyOrderOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> order;
  std::string line;
  while (std::getline(in, line)) {
    Parsed p = parse(line);
    if (p.level == 0 && p.tag == "FAM") order.push_back(p.id);
  }
  return order;
}

int storedYear(const PafDate& date) {
  std::uint32_t value = static_cast<std::uint32_t>(date[0]) << 24 | static_cast<std::uint32_t>(date[1]) << 16 |
                        static_cast<std::uint32_t>(date[2]) << 8 | date[3];
  return static_cast<int>(value >> 20);
}

class ForeignGedcomFile : public ::testing::TestWithParam<ForeignFile> {};

TEST_P(ForeignGedcomFile, EveryIndividualSexBirthYearAndParentArrives) {
  const ForeignFile& file = GetParam();
  testing::TempDir dir;
  // Debian may ship a documentation file compressed.
  std::string path = file.path;
  if (!fs::exists(path) && fs::exists(path + ".gz")) {
    std::string command = "gzip -dc '" + path + ".gz' > '" + dir.file("file.ged") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    path = dir.file("file.ged");
  }
  if (!fs::exists(path)) GTEST_SKIP() << file.path << " (from " << file.from << ") is not installed; not tried";
  Gedcom expected = readGedcom(path);
  std::vector<std::string> familyOrder = familyOrderOf(path);
  ASSERT_GT(expected.people.size(), 10u) << "the independent reader found the individuals";

  std::ifstream in(path, std::ios::binary);
  ImportResult result = importGedcom(in, Trailer::Require);
  result.database.write(dir.path());
  FileSystem files;
  PafFiles paf(files, PafFiles::Names{dir.file("indiv2.dat"), dir.file("marr2.dat"), dir.file("name2.dat")});

  ASSERT_EQ(paf.highestRin(), static_cast<double>(expected.people.size()));
  ASSERT_EQ(result.database.familyCount(), familyOrder.size());
  std::map<std::string, Rin> rinOf;
  for (std::size_t i = 0; i < expected.people.size(); ++i) rinOf[expected.people[i].id] = static_cast<Rin>(i + 1);
  std::map<std::string, Link> linkOf;
  for (std::size_t i = 0; i < familyOrder.size(); ++i) linkOf[familyOrder[i]] = static_cast<Link>(i + 1);
  auto rin = [&](const std::string& id) -> Rin { return rinOf.contains(id) ? rinOf[id] : 0; };

  std::size_t withParents = 0;
  std::size_t withBirthYear = 0;
  for (std::size_t i = 0; i < expected.people.size(); ++i) {
    const Individual& person = expected.people[i];
    SCOPED_TRACE(person.id);
    IndividualRecord record = paf.individual(static_cast<Rin>(i + 1));
    EXPECT_EQ(record.sex(), person.sex);
    EXPECT_EQ(storedYear(record.birthDate()), person.birthYear);
    withBirthYear += person.birthYear != 0;
    std::string family = parentsFamilyOf(expected, person, familyOrder);
    if (family.empty()) {
      EXPECT_EQ(record.parentsFamily(), 0);
      continue;
    }
    ++withParents;
    ASSERT_EQ(record.parentsFamily(), linkOf[family]);
    FamilyRecord parents = paf.family(record.parentsFamily());
    EXPECT_EQ(parents.husband(), rin(expected.families.at(family).husband));
    EXPECT_EQ(parents.wife(), rin(expected.families.at(family).wife));
  }
  EXPECT_GT(withParents, 0u);
  EXPECT_GT(withBirthYear, 0u);
  std::cout << path << ": " << expected.people.size() << " individuals, " << withParents << " with parents, "
            << withBirthYear << " with a birth year\n";
}

INSTANTIATE_TEST_SUITE_P(Files, ForeignGedcomFile, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<ForeignFile>& file) {
                           std::string name = fs::path(file.param.path).stem().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name + "_" + std::to_string(file.index);
                         });

}  // namespace
}  // namespace trevol::gedcom
