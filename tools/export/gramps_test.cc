// Another program reads the export: gramps imports the GEDCOM of the demo
// database and of the royal families without a word about its structure,
// and the people it then holds (written out as gramps XML) agree with the
// database on names, sex, birth years and parents, as do its families.
// Skipped where gramps is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "paf/dates.h"
#include "paf/names.h"
#include "testing/temp_dir.h"
#include "tools/export/database_snapshot.h"
#include "tools/export/export_fixture.h"
#include "tools/export/gedcom_export.h"

namespace trevol::gedcom_export {
namespace {

using ::trevol::testing::TempDir;

// Compares two independent readings of one database. expectGrampsAgrees exports the directory, has
// gramps import the file and write its own XML, then builds one People map from the PAF records
// (databasePeople) and one from that XML (grampsPeople). Both sides pass each person through
// describe, so a person agrees when two strings are equal, and a failure prints both in full.
// Parents are compared by RIN, which works because gramps keeps the number of each GEDCOM id.
const std::string kRoyals = TREVOL_SOURCE_DIR "/../shared/data/ROYALS.GED";

// The shell's exit status is the answer; both output streams are discarded to keep the test log
// quiet.
bool grampsInstalled() { return std::system("command -v gramps >/dev/null 2>&1") == 0; }

// One person as both sides give it: "given/surname sex birth-year father
// mother", the parents by RIN.
using People = std::map<int, std::string>;

std::string describe(const std::string& given, const std::string& surname, const std::string& sex,
                     const std::string& birthYear, int father, int mother) {
  // An unknown year leaves nothing after "b" and a missing parent is 0, so a child of RINs 1 and 2
  // without a birth date reads "Eva/Weber F b f1 m2".
  return given + "/" + surname + " " + sex + " b" + birthYear + " f" + std::to_string(father) + " m" +
         std::to_string(mother);
}

// The year of a date; of a dual date the second, the year by today's
// reckoning, which gramps takes for it.
std::string yearOf(const PafDate& date) {
  std::string shown = decodePafDate(date);
  if (shown.empty()) return "";
  std::size_t end = shown.find_last_of("0123456789");
  // Finds the last run of digits. When the text is nothing but the year, no other character is
  // found and start is npos; the unsigned arithmetic then wraps, so "1750" gives substr(0, 4).
  std::size_t start = shown.find_last_not_of("0123456789", end);
  return std::to_string(std::stoi(shown.substr(start + 1, end - start)));
}

People databasePeople(const std::string& directory, std::size_t& families) {
  DatabaseSnapshot database(directory);
  const PafFiles& paf = database.files();
  People people;
  // The record count takes in the header at index 0, so a count of 5 means RINs 1 to 4. Every slot
  // gets an entry, even one without a person, so the sizes can agree only for a database whose
  // slots are all filled.
  for (std::int64_t r = 1; r + 1 <= paf.individualRecordCount(); ++r) {
    IndividualRecord p = paf.individual(static_cast<Rin>(r));
    std::string given;
    for (int n = 1; n <= 3; ++n) {
      std::string piece = gedcomText(readNameText(paf, p.givenName(n)));
      // Empty pieces are skipped before joining, so a gap between given names leaves no double
      // blank.
      if (!piece.empty()) given += (given.empty() ? "" : " ") + piece;
    }
    int father = 0;
    int mother = 0;
    if (p.parentsFamily() != 0) {
      FamilyRecord f = paf.family(p.parentsFamily());
      father = f.husband();
      mother = f.wife();
    }
    std::string sex = p.sex() == 'M' ? "M" : p.sex() == 'F' ? "F" : "U";
    people[static_cast<int>(r)] =
        describe(given, gedcomText(readNameText(paf, p.surname())), sex, yearOf(p.birthDate()), father, mother);
  }
  families = 0;
  for (std::int64_t f = 1; f + 1 <= paf.familyRecordCount(); ++f) {
    FamilyRecord record = paf.family(static_cast<Link>(f));
    // The conditional binds more loosely than the "or", so this adds 1 for a family with at least
    // one spouse and 0 for one with none.
    families += record.husband() != 0 || record.wife() != 0 ? 1 : 0;
  }
  return people;
}

std::string attribute(const std::string& line, const std::string& name) {
  // The blank before the name keeps it from matching the end of a longer attribute name. The 3
  // added below steps over that blank, the equals sign and the opening quote.
  std::size_t at = line.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  at += name.size() + 3;
  return line.substr(at, line.find('"', at) - at);
}

std::string element(const std::string& line, const std::string& name) {
  // Matches only a tag without attributes, with its closing tag on the same line.
  std::size_t open = line.find("<" + name + ">");
  if (open == std::string::npos) return "";
  open += name.size() + 2;
  std::string text = line.substr(open, line.find("</" + name + ">") - open);
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    bool replaced = false;
    for (const auto& [entity, ch] : kEntities) {
      // Each entity is replaced once, from left to right, so "&amp;lt;" becomes "&lt;" and isn't
      // decoded a second time.
      if (text.compare(i, std::strlen(entity), entity) == 0) {
        plain += ch;
        // One less than the entity's length, because the loop's own step adds the last one.
        i += std::strlen(entity) - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) plain += text[i];
  }
  return plain;
}

// Gramps keeps a dual year whose years are not one apart ("ABT 1103/05")
// as text: its second year, as the import reads it.
std::string secondYearOfText(const std::string& text) {
  std::size_t slash = text.find('/');
  // The marker word can't equal a year, so a date text of an unexpected form shows up as a
  // mismatch along with its wording.
  if (slash == std::string::npos) return "text " + text;
  std::size_t start = text.find_last_not_of("0123456789", slash - 1) + 1;
  int first = std::stoi(text.substr(start, slash - start));
  std::string tail = text.substr(slash + 1);
  // A short tail borrows the century of the first year: "1103/05" gives 1100 + 5 = 1105. For
  // "1799/00" that yields 1700, which isn't later than 1799, so the step below adds 100 and makes
  // it 1800. A tail of four digits, as in "2010/2265", is taken as it stands.
  int second = tail.size() >= 4 ? std::stoi(tail) : first - first % 100 + std::stoi(tail);
  if (second <= first) second += 100;
  return std::to_string(second);
}

// The people of gramps' XML, which has one element a line: persons by the
// number of their id (gramps keeps the RIN of @I58@ as I0058).
People grampsPeople(const std::string& xml, std::size_t& families) {
  struct Person {
    int rin = 0;
    std::string given, surname, sex;
    std::vector<std::string> events;
    std::string childOf;
  };
  // People, events and families refer to each other by handle, so these maps are filled first and
  // joined after the last line, whatever order the sections come in.
  std::map<std::string, std::string> birthYear;                        // by event handle
  std::map<std::string, std::pair<std::string, std::string>> parents;  // by family handle
  std::map<std::string, int> rinOf;                                    // by person handle
  std::vector<Person> persons;
  std::istringstream in(xml);
  std::string line, handle, type, section;
  families = 0;
  while (std::getline(in, line)) {
    // The blank after the tag name keeps "<events>" and "<eventref" from matching. The type is
    // cleared so that a previous birth can't lend its type to this event.
    if (line.find("<event ") != std::string::npos) section = "event", handle = attribute(line, "handle"), type = "";
    if (line.find("<family ") != std::string::npos) section = "family", handle = attribute(line, "handle"), ++families;
    if (line.find("<person ") != std::string::npos) {
      section = "person";
      persons.push_back({});
      persons.back().rin = std::stoi(attribute(line, "id").substr(1));
      rinOf[attribute(line, "handle")] = persons.back().rin;
    }
    if (section == "event") {
      if (!element(line, "type").empty()) type = element(line, "type");
      std::string value = attribute(line, "val");
      // A date given as a range has no "val", so its start stands for it.
      if (value.empty()) value = attribute(line, "start");
      if (type == "Birth" && !value.empty() && line.find("<datestr ") != std::string::npos) {
        birthYear[handle] = secondYearOfText(value);
      } else if (type == "Birth" && !value.empty() && line.find("<date") != std::string::npos) {
        // Takes the part before the first hyphen, or the whole value when there is only a year.
        birthYear[handle] = std::to_string(std::stoi(value.substr(0, value.find('-'))));
      }
    } else if (section == "family") {
      if (line.find("<father ") != std::string::npos) parents[handle].first = attribute(line, "hlink");
      if (line.find("<mother ") != std::string::npos) parents[handle].second = attribute(line, "hlink");
    } else if (section == "person") {
      Person& p = persons.back();
      if (line.find("<gender>") != std::string::npos) p.sex = element(line, "gender");
      // Only the first name counts; a later alternative name doesn't replace it. The surname and
      // the parents' family below follow the same rule.
      if (line.find("<first>") != std::string::npos && p.given.empty()) p.given = element(line, "first");
      if (line.find("<surname") != std::string::npos && p.surname.empty()) {
        std::size_t close = line.find('>');
        // The surname tag may carry attributes, which element() doesn't accept, so the text after
        // the tag is put behind a plain one.
        p.surname = element("<surname>" + line.substr(close + 1), "surname");
      }
      if (line.find("<eventref ") != std::string::npos) p.events.push_back(attribute(line, "hlink"));
      if (line.find("<childof ") != std::string::npos && p.childOf.empty()) p.childOf = attribute(line, "hlink");
    }
  }
  People people;
  for (const Person& p : persons) {
    std::string year;
    for (const std::string& event : p.events) {
      // Only births with a date are in the map, so other events leave the year alone. Testing with
      // count() keeps the lookup from adding empty entries.
      if (birthYear.count(event)) year = birthYear[event];
    }
    int father = 0;
    int mother = 0;
    if (!p.childOf.empty()) {
      // A family without a father yields an empty handle, for which the map creates 0, the same
      // value the database side uses for no parent.
      father = rinOf[parents[p.childOf].first];
      mother = rinOf[parents[p.childOf].second];
    }
    people[p.rin] = describe(p.given, p.surname, p.sex, year, father, mother);
  }
  return people;
}

void expectGrampsAgrees(const std::string& directory) {
  TempDir work;
  std::string ged = work.file("export.ged");
  {
    std::ofstream out(ged, std::ios::binary);
    out << fixture::exportToString(directory);
  }
  // HOME points into the working directory so that gramps keeps its settings and family trees out
  // of the user's own. The .gramps file is compressed XML, hence gzip. Because the steps are
  // chained with "&&", a failure of any one makes the whole command fail.
  std::string command = "cd " + work.path() + " && HOME=" + work.path() + " gramps -y -i " + ged + " -e " +
                        work.file("out.gramps") + " >" + work.file("gramps.out") + " 2>&1 && gzip -dc " +
                        work.file("out.gramps") + " >" + work.file("out.xml");
  ASSERT_EQ(std::system(command.c_str()), 0) << work.read("gramps.out");
  std::string said = work.read("gramps.out");
  // A zero exit status doesn't show that the import was free of complaints, so the report's own
  // sentence is required as well.
  EXPECT_NE(said.find("GEDCOM import report: No errors detected"), std::string::npos) << said;
  std::size_t databaseFamilies = 0;
  std::size_t grampsFamilies = 0;
  People expected = databasePeople(directory, databaseFamilies);
  People seen = grampsPeople(work.read("out.xml"), grampsFamilies);
  // The sizes must be compared before the loop, which walks only the expected people and so would
  // miss an extra one, and whose seen[rin] adds an empty entry for a missing one.
  EXPECT_EQ(seen.size(), expected.size());
  EXPECT_EQ(grampsFamilies, databaseFamilies);
  for (const auto& [rin, person] : expected) EXPECT_EQ(seen[rin], person) << "RIN " << rin;
}

TEST(Gramps, ReadsTheDemoDatabase) {
  if (!grampsInstalled()) GTEST_SKIP() << "gramps is not installed (apt-get install gramps); not checked";
  expectGrampsAgrees(TREVOL_DEMO_DIR);
}

TEST(Gramps, ReadsTheRoyalFamilies) {
  if (!grampsInstalled()) GTEST_SKIP() << "gramps is not installed (apt-get install gramps); not checked";
  if (!std::filesystem::exists(kRoyals)) GTEST_SKIP() << kRoyals << " is not there; not checked";
  TempDir database;
  std::ifstream in(kRoyals, std::ios::binary);
  // The GEDCOM file is first turned into a PAF database, and gramps is compared with that
  // database, not with the source file, so anything the import drops isn't noticed here.
  gedcom::importGedcom(in).database.write(database.path());
  expectGrampsAgrees(database.path());
}

}  // namespace
}  // namespace trevol::gedcom_export
