#include "charts/ahnentafel_chart.h"
#include "core/step_numbers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "charts/chart_trailer.h"
#include "index/index_file.h"
#include "lists/output_file_names.h"
#include "platform/program_exit.h"
#include "testing/golden_text.h"
#include "testing/people.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::lines;
using writer::DateQualifier;
using writer::encodePafDate;
using writer::PafDatabase;
using writer::Person;

// ---- Golden lines, written from the chart's format rules

const std::string kEsc = "\x1b";

// 31 plus signs, " Generation ", the label in a field of 5, 36 plus signs.
std::string header(const std::string& labelField) {
  return std::string(31, '+') + " Generation " + labelField + std::string(36, '+');
}
// The screen's form: 29 plus signs, ..., 33 plus signs.
std::string screenHeader(const std::string& labelField) {
  return std::string(29, '+') + " Generation " + labelField + std::string(33, '+');
}
std::string labelField(int generation) {
  std::string label = " " + std::to_string(generation);
  label.resize(5, ' ');
  return label;
}
std::string endLine() { return std::string(35, '+') + " THE END " + std::string(40, '+'); }
std::string title(const std::string& name) { return std::string(30, ' ') + name; }

// A printed line longer than 120 characters continues on the next line.
std::string printed(const std::string& line) {
  std::string bytes;
  std::size_t at = 0;
  for (; line.size() - at > 120; at += 120) bytes += line.substr(at, 120) + "\r\n";
  return bytes + line.substr(at) + "\r\n";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The chart file after the last entry: the trailer.
std::vector<std::string> trailerLines() { return {"", endLine(), "", chartCreditLine()}; }

// ---- The fixture: a PAF directory, an index, and the session around the chart

class AhnentafelChartTest : public ::testing::Test, protected testing::SessionFixture {
 protected:
  AhnentafelChartTest() { useTempDirAsPafDirectory(); }

  void writeIndex(const std::vector<IndexRecord>& records, const std::string& trailing = "") {
    dir_.write("trevol.idx", testing::raw::indexFile(records) + trailing);
  }

  // Runs one chart with the keys queued; the chart always ends at the
  // end-of-run menu.
  // The request goes to the chart; the next chart starts from none.
  void runChart() {
    result_ = runAhnentafelChart(context_, std::move(request_));
    request_ = ChartRequest{};
    EXPECT_EQ(result_.outcome, ChartOutcome::Finished);
    EXPECT_EQ(console_.backend().keysLeft(), 0u) << "every queued key is read";
  }

  // A text list claimed as the main menu claims it; its name.
  std::string claimList() {
    request_.listKind = ListKind::AhnentafelList;
    request_.announcedList = ClaimedList::claim(files_, settings_.pafDirectory, "AHNLST");
    return request_.announcedList.name();
  }

  ChartRequest request_;
  ChartResult result_;
};

// The family of the small chart: the base individual with his wife, his
// parents, and an ancestor whose RIN lies above 32767.
class SmallFamilyTest : public AhnentafelChartTest {
 protected:
  static constexpr Rin kMillerRin = 40000;

  SmallFamilyTest() {
    PafDatabase db;
    Person base{.surname = "Carter", .given = {"John", "William", ""}, .sex = 'M'};
    base.birth = encodePafDate(1900, 3, 3);
    base.birthPlace = {"Boston", "Suffolk", "Massachusetts", "USA"};
    base.christening = encodePafDate(1900, 4, 1);  // hidden by the birth
    base.christeningPlace = {"Old North", "", "", ""};
    base.death = encodePafDate(1970);
    base.deathPlace = {"Denver", "", "", ""};
    base.burial = encodePafDate(1970, 6);  // hidden by the death
    base.burialPlace = {"Fairmount", "", "", ""};
    // The wife has a birth place but no birth date: her line keeps the
    // label and does not fall back to her christening.
    Person wife{.surname = "Smith", .given = {"Ellen", "", ""}, .sex = 'F'};
    wife.birthPlace = {"Salem", "Essex", "Massachusetts", "USA"};
    wife.christening = encodePafDate(1902);
    wife.christeningPlace = {"Salem Church", "", "", ""};
    wife.burial = encodePafDate(1980);
    wife.burialPlace = {"Salem", "", "", ""};
    Person father{.surname = "Carter", .given = {"Thomas", "", ""}, .sex = 'M'};
    father.christening = encodePafDate(1870);
    father.christeningPlace = {"Leeds", "Yorkshire", "", ""};
    father.burial = encodePafDate(1940, 0, 0, DateQualifier::About);
    father.burialPlace = {"Leeds", "", "", ""};
    Person mother{.surname = "Brown", .given = {"Mary", "", ""}, .sex = 'F'};

    Rin baseRin = db.addPerson(base);
    Rin wifeRin = db.addPerson(wife);
    Rin fatherRin = db.addPerson(father);
    Rin motherRin = db.addPerson(mother);
    db.marry(baseRin, wifeRin);
    db.setParents(baseRin, db.marry(fatherRin, motherRin));
    while (db.personCount() < kMillerRin - 1u) db.addPerson(Person{});
    Person miller{.surname = "Miller", .given = {"Anna", "", ""}, .sex = 'F'};
    miller.birth = encodePafDate(1750, 12, 5);
    miller.birthPlace = {"Lancaster", "Lancaster", "Pennsylvania", ""};
    miller.burial = encodePafDate(1801);
    EXPECT_EQ(db.addPerson(miller), kMillerRin);
    db.write(dir_.path());
  }

  // Base, father, mother, and RIN 40000 in the third generation.
  void writeSmallIndex() { writeIndex({{1, 1, 1}, {2, 3, 2}, {3, 4, 2}, {6, kMillerRin, 5}}); }
};

TEST_F(SmallFamilyTest, ChartFileListsEveryAncestorWithFallbacksSpouseAndTrailer) {
  struct Case {
    bool printRins;
    std::vector<std::string> rins;  // RIN texts of base, wife, father, mother, Miller
  };
  for (const Case& c : {Case{true, {" (1)", " (2)", " (3)", " (4)", " (40000)"}}, Case{false, {"", "", "", "", ""}}}) {
    SCOPED_TRACE(c.printRins ? "RINs printed" : "RINs not printed");
    writeSmallIndex();
    request_.printRins = c.printRins;
    console_.press("d").typeLine("SMALL CHART");
    runChart();

    std::vector<std::string> expected = {
        title("SMALL CHART"),
        "",
        header(" 1   "),
        " 1  CARTER, John William" + c.rins[0] + " b: 3 Mar 1900 Boston, Suffolk, Massachusetts, USA",
        "                     d: 1970 Denver",
        "    Spouse: SMITH, Ellen" + c.rins[1] + "  b: Salem, Essex, Massachusetts",
        "                     bu: 1980 Salem",
        "",
        header(" 2   "),
        " 2  CARTER, Thomas" + c.rins[2] + " ch: 1870 Leeds, Yorkshire",
        "                     bu: Abt 1940 Leeds",
        " 3  BROWN, Mary" + c.rins[3],
        "",
        header(" 3   "),
        " 6  MILLER, Anna" + c.rins[4] + " b: 5 Dec 1750 Lancaster, Lancaster, Pennsylvania",
        "                     bu: 1801 ",
    };
    for (const std::string& line : trailerLines()) expected.push_back(line);
    std::string file = c.printRins ? "AHNTAF00.DAT" : "AHNTAF01.DAT";
    EXPECT_EQ(dir_.read(file), lines(expected));
    EXPECT_EQ(printer_.bytes(), "") << "key D prints nothing";
  }
}

TEST_F(SmallFamilyTest, PromptsAnnounceTheChartFileAndAskForTheName) {
  writeSmallIndex();
  console_.press("D").typeLine("X");
  runChart();

  const ScreenModel& destination = console_.atWait(0);
  EXPECT_EQ(testing::trimmedRow(destination, 3), "         Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?");
  EXPECT_EQ(testing::rowColours(destination, 3), std::string(20, 'n') + "B" + std::string(10, 'n') + "B" +
                                                     std::string(12, 'n') + "B" + std::string(10, 'n') + "B");
  const ScreenModel& name = console_.atWait(1);
  EXPECT_EQ(testing::trimmedRow(name, 5), "     Your disk file will be " + dir_.file("AHNTAF00.DAT"));
  EXPECT_EQ(testing::rowColours(name, 5), std::string(28, 'n') + std::string(dir_.file("AHNTAF00.DAT").size(), 'B'));
  EXPECT_EQ(testing::trimmedRow(name, 7), "     Enter the name for your chart");
}

TEST_F(SmallFamilyTest, ScreenShowsTheChartWithTheShortHeaderAndTrailer) {
  writeIndex({{1, 1, 1}});
  console_.press("n").typeLine("");
  runChart();

  std::vector<std::string> rows = {
      title("AHNENTAFEL CHART"),
      "",
      screenHeader(" 1   "),
      " 1  CARTER, John William b: 3 Mar 1900 Boston, Suffolk, Massachusetts, USA",
      "                     d: 1970 Denver",
      "    Spouse: SMITH, Ellen  b: Salem, Essex, Massachusetts",
      "                     bu: 1980 Salem",
      "",
      endLine().substr(2, 79),
      "",
      chartCreditLine(),
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(console_.row(static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
  }
  EXPECT_FALSE(dir_.exists("AHNTAF00.DAT")) << "key N writes no chart file";
  EXPECT_EQ(printer_.bytes(), "");
  EXPECT_EQ(files_.openCount(), 0u) << "the chart closes its files";
}

TEST_F(SmallFamilyTest, ShortIndexesGiveTheTitleBlockAndOnlyWholeRecords) {
  IndexRecordBytes father = encodeIndexRecord({2, 3, 2});
  struct Case {
    const char* name;
    std::vector<IndexRecord> records;
    std::string trailing;
    bool listsBase;
  };
  const Case cases[] = {
      {"index file of length 0", {}, "", false},
      {"base individual alone", {{1, 1, 1}}, "", true},
      {"base and 11 bytes of a second record", {{1, 1, 1}}, std::string(father.begin(), father.end() - 1), true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    writeIndex(c.records, c.trailing);
    std::string listName = claimList();
    console_.press("D").typeLine("");
    runChart();

    std::vector<std::string> expected = {title("AHNENTAFEL CHART"), "", header(" 1   ")};
    if (c.listsBase) {
      expected.push_back(" 1  CARTER, John William b: 3 Mar 1900 Boston, Suffolk, Massachusetts, USA");
      expected.push_back("                     d: 1970 Denver");
      expected.push_back("    Spouse: SMITH, Ellen  b: Salem, Essex, Massachusetts");
      expected.push_back("                     bu: 1980 Salem");
    }
    for (const std::string& line : trailerLines()) expected.push_back(line);
    EXPECT_EQ(dir_.read("AHNTAF0" + std::to_string(i) + ".DAT"), lines(expected));
    EXPECT_EQ(readFile(listName), c.listsBase ? " 1 \r\n" : "");
  }
}

// ---- The base individual's spouse

// A family record of the husband and wife RINs as link `family`, past the
// families the writer makes: the file is extended with zero records.
void writeFamilyAt(const std::string& path, Link family, Rin husband, Rin wife) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  std::string record(kFamilyRecordLength, '\0');
  record[0] = static_cast<char>(husband & 0xFF);
  record[1] = static_cast<char>(husband >> 8);
  record[2] = static_cast<char>(wife & 0xFF);
  record[3] = static_cast<char>(wife >> 8);
  file.seekp(static_cast<std::streamoff>(family) * static_cast<std::streamoff>(kFamilyRecordLength));
  file.write(record.data(), static_cast<std::streamsize>(record.size()));
  ASSERT_TRUE(file.good()) << path;
}

TEST_F(AhnentafelChartTest, SpouseByTheBaseIndividualsSexAndFamily) {
  // Read signed, this link would be negative.
  constexpr Link kHighFamily = 40000;
  auto writeFamilyAt = [&](Link family, Rin husband, Rin wife) {
    trevol::writeFamilyAt(dir_.file("marr2.dat"), family, husband, wife);
  };
  struct Case {
    const char* name;
    char sex;
    Link family;             // the base individual's family link in the index
    const char* spouseLine;  // empty: no spouse line
  };
  const Case cases[] = {
      {"a man gets the wife", 'M', 1, "    Spouse: WIFE, Wilma  b: "},
      {"a woman gets the husband", 'F', 1, "    Spouse: HUSBAND, Hal  b: "},
      {"no sex recorded: the husband", ' ', 1, "    Spouse: HUSBAND, Hal  b: "},
      {"family link 0", 'M', 0, ""},
      {"a family that names no spouse", 'M', 2, ""},
      {"a family link above 32767", 'M', kHighFamily, "    Spouse: WIFE, Wilma  b: "},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    PafDatabase db;
    db.addPerson(Person{.surname = "Base", .given = {"Bo", "", ""}, .sex = c.sex});
    db.addPerson(Person{.surname = "Wife", .given = {"Wilma", "", ""}, .sex = 'F'});
    db.addPerson(Person{.surname = "Husband", .given = {"Hal", "", ""}, .sex = 'M'});
    db.addFamily({.husband = 3, .wife = 2});
    db.addFamily({});
    db.write(dir_.path());
    writeFamilyAt(kHighFamily, 3, 2);
    writeIndex({{1, 1, c.family}});
    console_.press("D").typeLine("S");
    runChart();

    std::vector<std::string> expected = {title("S"), "", header(" 1   "), " 1  BASE, Bo"};
    if (*c.spouseLine != '\0') expected.push_back(c.spouseLine);
    for (const std::string& line : trailerLines()) expected.push_back(line);
    EXPECT_EQ(dir_.read("AHNTAF0" + std::to_string(i) + ".DAT"), lines(expected));
  }
}

// ---- Generations

class GenerationsTest : public AhnentafelChartTest {
 protected:
  GenerationsTest() {
    PafDatabase db;
    db.addPerson(Person{.surname = "Roe", .given = {"Ann", "", ""}, .sex = 'F'});
    db.addPerson(Person{.surname = "Roe", .given = {"Jan", "", ""}, .sex = 'M'});
    db.write(dir_.path());
  }
};

TEST_F(GenerationsTest, TenGenerationsEachHeaderOnceJustBeforeItsFirstAncestor) {
  std::vector<IndexRecord> records = {{1, 1, 0}};
  for (int g = 2; g <= 10; ++g) {
    records.push_back({std::ldexp(1.0, g - 1), 2, 1});
    records.push_back({std::ldexp(1.0, g) - 1, 2, 1});
  }
  writeIndex(records);
  console_.press("D").typeLine("TEN");
  runChart();

  std::string file = dir_.read("AHNTAF00.DAT");
  std::vector<std::string> fileLines;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find("\r\n", at);
    fileLines.push_back(file.substr(at, end - at));
    at = end + 2;
  }
  std::vector<int> headerOrder;
  for (std::size_t i = 0; i < fileLines.size(); ++i) {
    for (int g = 1; g <= 10; ++g) {
      if (fileLines[i] != header(labelField(g))) continue;
      headerOrder.push_back(g);
      ASSERT_LT(i + 1, fileLines.size());
      std::string first = " " + std::to_string(g == 1 ? 1 : 1 << (g - 1)) + "  ROE, ";
      EXPECT_EQ(fileLines[i + 1].substr(0, first.size()), first) << "after the header of generation " << g;
      EXPECT_EQ(fileLines[i - 1], "") << "an empty line before the header of generation " << g;
    }
  }
  EXPECT_EQ(headerOrder, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(header(labelField(10)), std::string(31, '+') + " Generation  10  " + std::string(36, '+'));
  EXPECT_NE(file.find("\r\n 1023  ROE, Jan\r\n"), std::string::npos);
}

TEST_F(GenerationsTest, AMissingGenerationGivesOneHeaderAndSkipsTheRecordBeyondIt) {
  writeIndex({{1, 1, 0}, {4, 2, 1}, {5, 2, 1}});
  console_.press("D").typeLine("GAP");
  runChart();

  std::vector<std::string> expected = {title("GAP"),    "", header(" 1   "), " 1  ROE, Ann", "",
                                       header(" 2   "), "", header(" 3   "), " 5  ROE, Jan"};
  for (const std::string& line : trailerLines()) expected.push_back(line);
  EXPECT_EQ(dir_.read("AHNTAF00.DAT"), lines(expected));
}

TEST_F(GenerationsTest, AhnentafelNumbersKeepAllTheirDigits) {
  // One ancestor per generation, the last one 2^53 - 1.
  std::vector<IndexRecord> records;
  for (int g = 1; g <= 53; ++g) records.push_back({std::ldexp(1.0, g) - 1, 2, 1});
  writeIndex(records);
  console_.press("D").typeLine("");
  runChart();

  std::string file = dir_.read("AHNTAF00.DAT");
  EXPECT_NE(file.find("\r\n" + header(" 53  ") + "\r\n 9007199254740991  ROE, Jan\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\n 4503599627370495  ROE, Jan\r\n"), std::string::npos);
  EXPECT_EQ(file.find("e+"), std::string::npos) << "no number in exponent form";
}

// ---- The printer

class PrinterTest : public AhnentafelChartTest {
 protected:
  // The base individual's main line is longer than the printer's 120
  // characters.
  PrinterTest() {
    PafDatabase db;
    Person base{.surname = "Carter", .given = {"Bartholomew", "Maximilian", "Fitzgerald"}, .sex = 'M'};
    base.birth = encodePafDate(1900, 3, 3);
    base.birthPlace = {"Westminsterburgh", "Middlesexshire", "Greater London", "United Kingdom"};
    db.addPerson(base);
    db.addPerson(Person{.surname = "Roe", .given = {"Jan", "", ""}, .sex = 'M'});
    db.write(dir_.path());
    // Generations 1 to 7 in full: one-line entries but for the base.
    std::vector<IndexRecord> records = {{1, 1, 0}};
    for (int n = 2; n <= kLastNumber; ++n) records.push_back({static_cast<double>(n), 2, 1});
    writeIndex(records);
  }

  static constexpr int kLastNumber = 127;
  static constexpr const char* kBaseLine =
      " 1  CARTER, Bartholomew Maximilian Fitzgerald b: 3 Mar 1900 Westminsterburgh, Middlesexshire, "
      "Greater London, United Kingdom";

  // The printer bytes after the set-up: the title block, the entries with
  // their headers and a page break after each entry of `breaks`, the
  // trailer.
  static std::string chartBytes(const std::string& chartName, const std::vector<int>& breaks) {
    std::string bytes = "\r\n\r\n\r\n" + lines({title(chartName), "", header(" 1   ")});
    int page = 2;
    for (int n = 1; n <= kLastNumber; ++n) {
      int generation = static_cast<int>(std::log2(n)) + 1;
      if (n > 1 && (n & (n - 1)) == 0) bytes += lines({"", header(labelField(generation))});
      bytes += n == 1 ? printed(kBaseLine) : lines({" " + std::to_string(n) + "  ROE, Jan"});
      if (std::find(breaks.begin(), breaks.end(), n) == breaks.end()) continue;
      bytes += lines({"\x0c", "", std::string(60, ' ') + "Page " + " " + std::to_string(page++) + " ", ""});
    }
    return bytes + lines({"", endLine(), "", chartCreditLine(), "\x0c"});
  }
};

TEST_F(PrinterTest, SetUpTitleBlockAndFirstPageBreakForEachPrinterType) {
  struct Case {
    const char* key;
    std::string setUp;
    // Title block 7, one line per entry and per header: the counter passes
    // 68 during entry 57 and 72 during entry 61. A new page starts at 3, so
    // the dot-matrix counter passes 68 again during entry 122.
    std::vector<int> breaks;
  };
  const Case cases[] = {
      {"D", kEsc + "M" + kEsc + "l\x0a" + kEsc + "3\x18", {57, 122}},
      {"L", kEsc + "E" + kEsc + "(s0p13h0s0b499T" + kEsc + "&l8D" + kEsc + "&a10L" + kEsc + "&l0E", {61}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    printer_.clear();
    console_.press("b").press(c.key).typeLine("PRINTED");
    runChart();

    EXPECT_EQ(printer_.bytes(), c.setUp + chartBytes("PRINTED", c.breaks));
    EXPECT_EQ(testing::trimmedRow(console_.atWait(1), 4), "              Is your Printer: <D>ot Matrix or <L>aser ?");
    std::string chartFile = dir_.read(c.key == std::string("D") ? "AHNTAF00.DAT" : "AHNTAF01.DAT");
    EXPECT_EQ(chartFile.substr(0, 39), title("PRINTED") + "\r\n") << "no control sequence in the chart file";
    EXPECT_EQ(chartFile.find('\x0c'), std::string::npos) << "no page break in the chart file";
    EXPECT_FALSE(printer_.isOpen()) << "the chart closes the printer";
  }
}

// Every printed line of an entry counts toward the page, its second line
// and the base individual's spouse line as well as its main line.
class TwoLineEntriesTest : public AhnentafelChartTest {
 protected:
  TwoLineEntriesTest() {
    PafDatabase db;
    Person base{.surname = "Carter", .given = {"Ann", "", ""}, .sex = 'F'};
    db.addPerson(base);
    Person ancestor{.surname = "Roe", .given = {"Jan", "", ""}, .sex = 'M'};
    ancestor.death = encodePafDate(1900);
    db.addPerson(ancestor);
    Person husband{.surname = "Carter", .given = {"Tom", "", ""}, .sex = 'M'};
    husband.death = encodePafDate(1950);
    db.addPerson(husband);
    Link family = db.marry(3, 1);
    db.write(dir_.path());
    std::vector<IndexRecord> records = {{1, 1, family}};
    for (int n = 2; n <= kLastNumber; ++n) records.push_back({static_cast<double>(n), 2, 1});
    writeIndex(records);
  }

  static constexpr int kLastNumber = 70;

  // The printer bytes after the set-up, with a page break after each entry
  // of `breaks`.
  static std::string chartBytes(const std::vector<int>& breaks) {
    std::string bytes = "\r\n\r\n\r\n" + lines({title("TWO"), "", header(" 1   ")});
    int page = 2;
    for (int n = 1; n <= kLastNumber; ++n) {
      int generation = static_cast<int>(std::log2(n)) + 1;
      if (n > 1 && (n & (n - 1)) == 0) bytes += lines({"", header(labelField(generation))});
      if (n == 1) {
        bytes += lines({" 1  CARTER, Ann", "    Spouse: CARTER, Tom  b: ", "                     d: 1950 "});
      } else {
        bytes += lines({" " + std::to_string(n) + "  ROE, Jan", "                     d: 1900 "});
      }
      if (std::find(breaks.begin(), breaks.end(), n) == breaks.end()) continue;
      bytes += lines({"\x0c", "", std::string(60, ' ') + "Page " + " " + std::to_string(page++) + " ", ""});
    }
    return bytes + lines({"", endLine(), "", chartCreditLine(), "\x0c"});
  }
};

TEST_F(TwoLineEntriesTest, EveryLineOfAnEntryCountsTowardThePage) {
  struct Case {
    const char* key;
    std::string setUp;
    // Title block 7 and the base's three lines: 10 after entry 1; then 2
    // an entry and 1 a header. The counter stands at 68 after entry 28,
    // passes 68 during entry 29 and 72 during entry 31; from 3 on the next
    // page it passes 68 again during entry 62 and 72 during entry 65.
    std::vector<int> breaks;
  };
  const Case cases[] = {
      {"D", kEsc + "M" + kEsc + "l\x0a" + kEsc + "3\x18", {29, 62}},
      {"L", kEsc + "E" + kEsc + "(s0p13h0s0b499T" + kEsc + "&l8D" + kEsc + "&a10L" + kEsc + "&l0E", {31, 65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    printer_.clear();
    console_.press("p").press(c.key).typeLine("TWO");
    runChart();
    EXPECT_EQ(printer_.bytes(), c.setUp + chartBytes(c.breaks));
  }
}

// Before its first printer byte the chart says that its name follows, and
// gives it once the title is typed: its own file's name (or the name it
// would have) and the title as shown.
TEST_F(PrinterTest, TheChartNamesItselfToThePrinterOnceItsTitleIsTyped) {
  struct Case {
    const char* keys;
    std::string title;
    PrintedChart named;
  };
  // The first chart's file makes AHNTAF01.DAT the next one's.
  const Case cases[] = {
      {"bd", "PRINTED", {"AHNTAF00.DAT", "PRINTED"}},
      {"pl", "", {"AHNTAF01.DAT", "AHNENTAFEL CHART"}},
      {"pd", "  ", {"AHNTAF01.DAT", "AHNENTAFEL CHART"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::CapturedPrinter printer;
    testing::ScriptedConsole console;
    ErrorHandler errors(console.console(), files_, printer, settings_);
    SessionContext context{console.console(), files_, printer, errors, settings_};
    console.press(c.keys).typeLine(c.title);
    runAhnentafelChart(context, ChartRequest{});
    EXPECT_EQ(printer.startedAt(), std::vector<std::size_t>{0});
    ASSERT_EQ(printer.named().size(), 1u);
    EXPECT_EQ(printer.named()[0].fileName, c.named.fileName);
    EXPECT_EQ(printer.named()[0].title, c.named.title);
  }
}

TEST_F(PrinterTest, RetryAfterAPrinterFaultGoesOnWithTheNextLine) {
  printer_.failNextWrites(1);  // the pitch sent right after the printer type
  console_.press("pd").press("r").typeLine("PRINTED");
  runChart();

  EXPECT_EQ(testing::trimmedRow(console_.atWait(2), 6), "Device I/O error.  Printer not on line or out of paper.");
  EXPECT_EQ(printer_.bytes(), kEsc + "l\x0a" + kEsc + "3\x18" + chartBytes("PRINTED", {57, 122}));
}

// A printer command's failure may show only when the chart's printer
// output ends; it is reported there, and Retry has the printer resume.
TEST_F(PrinterTest, AFailureAtTheEndOfThePrinterOutputIsReportedThereAndRetryResumesThePrinter) {
  printer_.failNextFinishes(1);
  console_.press("pd").typeLine("PRINTED").press("r");
  runChart();

  const ScreenModel& report = console_.backend().waits().back();
  EXPECT_EQ(testing::trimmedRow(report, report.row() - 3), "Device I/O error.  Printer not on line or out of paper.");
  EXPECT_EQ(printer_.resumes(), 1);
  EXPECT_EQ(printer_.finishes(), 0) << "the printer resumes its own end";
  EXPECT_EQ(printer_.bytes(), kEsc + "M" + kEsc + "l\x0a" + kEsc + "3\x18" + chartBytes("PRINTED", {57, 122}));
}

TEST_F(PrinterTest, ALaserPrinterIsFirstReachedByItsResetAfterTheChartName) {
  printer_.failNextWrites(1);  // the reset
  console_.press("pl").typeLine("PRINTED").press("r");
  runChart();

  const std::size_t retry = 2 + std::string("PRINTED").size() + 1;
  const ScreenModel& report = console_.atWait(retry);
  EXPECT_EQ(testing::trimmedRow(report, report.row() - 3), "Device I/O error.  Printer not on line or out of paper.");
  EXPECT_EQ(printer_.bytes(),
            kEsc + "(s0p13h0s0b499T" + kEsc + "&l8D" + kEsc + "&a10L" + kEsc + "&l0E" + chartBytes("PRINTED", {61}));
}

// With the printer off line from the start to the end, the first fault of
// the chart is like every later one: after Retry its bytes are lost and the
// chart goes on. The dot-matrix chart first reaches the printer with its
// pitch, right after the printer type, and reports that fault once before
// the chart name is asked for; the laser chart first reaches it with its
// reset, after the chart name.
// Every write fails, as long as a chart could try: the printer never comes
// on line. The chart reaches the printer only by writing to it, so it is
// never opened on its own.
constexpr int kOffLineForTheWholeChart = 1 << 20;

TEST_F(AhnentafelChartTest, TheFirstPrinterFaultIsLostLikeEveryOtherWithThePrinterStillOffLine) {
  PafDatabase db;
  db.addPerson(Person{.surname = "Roe", .given = {"Ann", "", ""}, .sex = 'F'});
  db.write(dir_.path());
  writeIndex({{1, 1, 0}});
  struct Case {
    const char* key;
    std::size_t faultsBeforeChartName;
    std::size_t setUpSequences;
  };
  const Case cases[] = {{"D", 1, 2}, {"L", 0, 5}};
  // Title block 6 (three empty lines, title, empty line, header), the one
  // entry, trailer 5 (empty line, end line, empty line, credit, form feed).
  constexpr std::size_t kPrintedLines = 6 + 1 + 5;
  const std::string retryPrompt = "Enter <A>bort, or <R>etry";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    testing::ScriptedConsole console;
    ErrorHandler errors{console.console(), files_, printer_, settings_};
    SessionContext context{console.console(), files_, printer_, errors, settings_};
    printer_.failNextWrites(kOffLineForTheWholeChart);
    std::size_t faults = c.faultsBeforeChartName + c.setUpSequences + kPrintedLines;
    console.press("p").press(c.key).press(std::string(c.faultsBeforeChartName, 'r')).typeLine("OFF");
    console.press(std::string(faults - c.faultsBeforeChartName, 'r'));
    EXPECT_EQ(runAhnentafelChart(context, ChartRequest{}).outcome, ChartOutcome::Finished);
    EXPECT_EQ(console.backend().keysLeft(), 0u) << "one Retry for every step that sent to the printer";

    EXPECT_EQ(printer_.bytes(), "");
    EXPECT_EQ(printer_.opens(), 0);
    std::size_t wait = 2;
    for (; wait < 2 + c.faultsBeforeChartName; ++wait) {
      const ScreenModel& screen = console.atWait(wait);
      EXPECT_EQ(testing::trimmedRow(screen, screen.row() - 1), retryPrompt) << "wait " << wait;
    }
    const ScreenModel& chartName = console.atWait(wait);
    EXPECT_EQ(testing::trimmedRow(chartName, chartName.row()), "     Enter the name for your chart")
        << chartName.text();
    std::size_t lastWait = console.waitCount() - 1;
    const ScreenModel& last = console.atWait(lastWait);
    EXPECT_EQ(testing::trimmedRow(last, last.row() - 1), retryPrompt);
  }
}

// ---- Control bytes from the database

// Names and places of a database received from someone else may hold
// printer commands and line ends; the chart file and the printer get "?" in
// their place, while the chart's own line ends, page break and set-up stay.
TEST_F(AhnentafelChartTest, ControlBytesOfNamesAndPlacesReachFileAndPrinterAsQuestionMarks) {
  PafDatabase db;
  Person base{.surname =
                  "Ev\x1b"
                  "E",
              .given = {"A\rB", std::string("C\0D", 3), "E\x7f"},
              .sex = 'M'};
  base.birth = encodePafDate(1900, 3, 3);
  base.birthPlace = {"P\x0cQ", "R\nS", "\x1b(s0p", std::string(1, '\x1f')};
  db.addPerson(base);
  db.write(dir_.path());
  writeIndex({{1, 1, 0}});
  console_.press("b").press("L").typeLine("T");
  runChart();

  const std::string entry = " 1  EV?E, A?B C?D E? b: 3 Mar 1900 P?Q, R?S, ?(s0p, ?";
  std::vector<std::string> expected = {title("T"), "", header(" 1   "), entry};
  for (const std::string& line : trailerLines()) expected.push_back(line);
  EXPECT_EQ(dir_.read("AHNTAF00.DAT"), lines(expected));
  const std::string setUp = kEsc + "E" + kEsc + "(s0p13h0s0b499T" + kEsc + "&l8D" + kEsc + "&a10L" + kEsc + "&l0E";
  EXPECT_EQ(printer_.bytes(), setUp + "\r\n\r\n\r\n" + lines({title("T"), "", header(" 1   "), entry}) +
                                  lines({"", endLine(), "", chartCreditLine(), "\x0c"}));
}

// ---- RIN lists and focus files

TEST_F(SmallFamilyTest, ListsAndFocusFilesHoldBaseAndAncestorsButNotTheSpouse) {
  // RIN 40000 stands twice, under the numbers 6 and 7.
  writeIndex({{1, 1, 1}, {2, 3, 2}, {3, 4, 2}, {6, kMillerRin, 5}, {7, kMillerRin, 5}});

  claimList();
  console_.press("N").typeLine("");
  runChart();
  EXPECT_EQ(dir_.read("AHNLST00.DAT"), " 1 \r\n 3 \r\n 4 \r\n 40000 \r\n 40000 \r\n");

  request_.listKind = ListKind::Focus;
  std::size_t waitsBefore = console_.waitCount();
  console_.typeLine("Carters").press("N").typeLine("");
  runChart();
  EXPECT_EQ(result_.listFiles, std::vector<std::string>{dir_.file("IFOCUS00.DAT")});
  std::string expected = "Carters" + std::string(41 - 7, ' ') + std::string(8192, '\0');
  expected[41] = '\x1a';              // RINs 1, 3 and 4: 02 + 08 + 10
  expected[41 + 40000 / 8] = '\x01';  // RIN 40000: bit 0 of byte 5000
  EXPECT_EQ(dir_.read("IFOCUS00.DAT"), expected);
  // The focus file is created before the destination is asked for.
  const ScreenModel& destination = console_.atWait(waitsBefore + 8);
  EXPECT_EQ(testing::trimmedRow(destination, 3), "            Creating " + dir_.file("IFOCUS00.DAT") + " (Carters)");
  EXPECT_EQ(testing::trimmedRow(destination, 6).substr(0, 19), "         Output to ");
}

// A name made a hard link to another file while the program waits leaves
// that other file as it was: the focus file (swapped at "Enter the name for
// your chart") is written through the descriptor that created it; the text
// list claimed at the main menu (swapped at "Press any key to continue") is
// opened again by the chart only while its name holds the file claimed, and
// is otherwise claimed afresh under another name.
TEST_F(SmallFamilyTest, ANameSwappedForAHardLinkWhileWaitingLeavesTheOtherFileAlone) {
  struct Case {
    ListKind list;
    const char* name;
  };
  for (Case c : {Case{ListKind::AhnentafelList, "AHNLST00.DAT"}, Case{ListKind::Focus, "IFOCUS00.DAT"}}) {
    SCOPED_TRACE(c.name);
    testing::TempDir paf;
    settings_.usePafDirectory(paf.withSeparator());
    settings_.indexFile = paf.file("trevol.idx");
    writeSmallIndex();
    for (const char* file : {"indiv2.dat", "marr2.dat", "name2.dat", "trevol.idx"}) paf.write(file, dir_.read(file));
    paf.write("other.txt", "another file");
    auto swap = [&] {
      ASSERT_EQ(::unlink(paf.file(c.name).c_str()), 0);
      ASSERT_EQ(::link(paf.file("other.txt").c_str(), paf.file(c.name).c_str()), 0);
    };
    bool swapped = false;
    if (c.list == ListKind::Focus) {
      request_.listKind = ListKind::Focus;
      console_.typeLine("Carters");
      console_.backend().watchChanges([&](const ScreenModel& screen) {
        if (swapped || screen.text().find("Enter the name for your chart") == std::string::npos) return;
        swapped = true;
        swap();
      });
    } else {
      request_.listKind = ListKind::AhnentafelList;
      request_.announcedList = ClaimedList::claim(files_, settings_.pafDirectory, "AHNLST");
      swap();
      swapped = true;
    }
    console_.press("N").typeLine("");
    runChart();
    console_.backend().watchChanges(nullptr);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(paf.read("other.txt"), "another file");
    EXPECT_EQ(paf.read(c.name), "another file");
  }
}

// A chart file and a list taken away while the chart waits for its name
// (removed; the chart file's name then made a directory) are written again
// whole, and a row says where each went: none ends where nobody can reach
// it.
TEST_F(SmallFamilyTest, FilesTakenAwayAtThePromptAreWrittenAgainAndSaidSo) {
  writeSmallIndex();
  claimList();
  bool takenAway = false;
  console_.backend().watchChanges([&](const ScreenModel& screen) {
    if (takenAway || screen.text().find("Enter the name for your chart") == std::string::npos) return;
    takenAway = true;
    ASSERT_EQ(::unlink(dir_.file("AHNLST00.DAT").c_str()), 0);
    ASSERT_EQ(::unlink(dir_.file("AHNTAF00.DAT").c_str()), 0);
    ASSERT_EQ(::mkdir(dir_.file("AHNTAF00.DAT").c_str(), 0755), 0);
  });
  console_.press("D").typeLine("TAKEN");
  runChart();
  console_.backend().watchChanges(nullptr);
  ASSERT_TRUE(takenAway);

  EXPECT_EQ(dir_.read("AHNLST00.DAT"), " 1 \r\n 3 \r\n 4 \r\n 40000 \r\n");
  std::string chart = dir_.read("AHNTAF01.DAT");
  EXPECT_TRUE(chart.starts_with(title("TAKEN") + "\r\n")) << chart;
  EXPECT_TRUE(chart.ends_with(lines(trailerLines()))) << chart;
  EXPECT_EQ(std::count(chart.begin(), chart.end(), '\n'), 20);
  std::vector<std::string> said;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text = testing::trimmedRow(console_.screen(), row);
    if (text.find(" was taken away: all of it is now in ") != std::string::npos) said.push_back(text);
  }
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[0].starts_with("AHNLST00.DAT was taken away") && said[0].ends_with("/AHNLST00.DAT")) << said[0];
  EXPECT_TRUE(said[1].starts_with("AHNTAF00.DAT was taken away") && said[1].ends_with("/AHNTAF01.DAT")) << said[1];
}

// The program may end in the middle of a chart: Abort at a printer fault,
// or Ctrl-C while the fault is reported. The RIN list or focus file then
// holds every RIN saved so far, as whole lines or as a whole focus file.
TEST_F(SmallFamilyTest, AListOrFocusFileIsWholeWhenTheProgramEndsAtAPrinterFault) {
  struct Case {
    const char* what;
    ListKind list;
    bool controlC;
  };
  const Case cases[] = {{"text list, Abort", ListKind::AhnentafelList, false},
                        {"text list, Ctrl-C", ListKind::AhnentafelList, true},
                        {"focus file, Abort", ListKind::Focus, false},
                        {"focus file, Ctrl-C", ListKind::Focus, true}};
  // Laser set-up 5 and title block 6: the twelfth fault is the base
  // individual's line, sent after the base's RIN was saved.
  constexpr std::size_t kFaultsBeforeTheFirstEntry = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir paf;
    settings_.pafDirectory = paf.withSeparator();
    writeSmallIndex();
    testing::ScriptedConsole console;
    ErrorHandler errors{console.console(), files_, printer_, settings_};
    SessionContext context{console.console(), files_, printer_, errors, settings_};
    ChartRequest request;
    request.listKind = c.list;
    if (c.list == ListKind::Focus) {
      console.typeLine("Carters");
    } else {
      request.announcedList = ClaimedList::claim(files_, settings_.pafDirectory, "AHNLST");
    }
    printer_.failNextWrites(kOffLineForTheWholeChart);
    console.press("p").press("L").typeLine("X").press(std::string(kFaultsBeforeTheFirstEntry, 'r'));
    if (c.controlC) {
      console.backend().endProgramWhenKeysRunOut();
    } else {
      console.press("a");
    }
    try {
      runAhnentafelChart(context, std::move(request));
      ADD_FAILURE() << "the program goes on after the fault";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, c.controlC ? 130 : 0);
    }
    if (c.list == ListKind::Focus) {
      std::string expected = "Carters" + std::string(41 - 7, ' ') + std::string(8192, '\0');
      expected[41] = '\x02';  // RIN 1
      EXPECT_EQ(paf.read("IFOCUS00.DAT"), expected);
    } else {
      EXPECT_EQ(paf.read("AHNLST00.DAT"), " 1 \r\n");
    }
    EXPECT_EQ(files_.openCount(), 0u) << "the list is closed on the way out";
    printer_.failNextWrites(0);
  }
}

TEST_F(SmallFamilyTest, TwoChartsOfOneRunWriteTwoListsAndShareNoOutput) {
  writeSmallIndex();
  claimList();
  console_.press("P").press("D").typeLine("FIRST");
  runChart();
  std::string printedByFirst = printer_.bytes();
  ASSERT_NE(printedByFirst, "");

  claimList();
  console_.press("D").typeLine("SECOND");
  runChart();

  std::string list = " 1 \r\n 3 \r\n 4 \r\n 40000 \r\n";
  EXPECT_EQ(dir_.read("AHNLST00.DAT"), list);
  EXPECT_EQ(dir_.read("AHNLST01.DAT"), list);
  EXPECT_EQ(printer_.bytes(), printedByFirst) << "the second chart, key D, prints nothing";
  EXPECT_EQ(dir_.read("AHNTAF00.DAT").substr(0, 36), title("SECOND"));
}

// ---- Index files that are not ours

// The Ahnentafel chart lists the records of the index in file order; a
// record whose number names no ancestor (not a whole number from 1 below
// 2 to the power 53) is left out, with no generation header for it.
TEST_F(AhnentafelChartTest, GoesOnWithoutRecordsWhoseNumberNamesNoAncestor) {
  PafDatabase db;
  db.addPerson(testing::person("Loop", "Base", 'M'));
  db.addPerson(testing::person("Loop", "Father", 'M'));
  db.addPerson(testing::person("Loop", "Mother", 'F'));
  db.write(dir_.path());
  // Out of order, with a trailing part shorter than a record.
  dir_.write("trevol.idx", testing::raw::indexFile({{1, 1, 0},
                                                    {std::numeric_limits<double>::quiet_NaN(), 2, 1},
                                                    {std::numeric_limits<double>::infinity(), 2, 1},
                                                    {-std::numeric_limits<double>::infinity(), 2, 1},
                                                    {-4, 2, 1},
                                                    {0, 2, 1},
                                                    {2.5, 2, 1},
                                                    {std::exp2(53), 2, 1},
                                                    {std::exp2(60), 2, 1},
                                                    {3, 3, 1},
                                                    {2, 2, 1}}) +
                               "stray");
  useTempDirAsPafDirectory();
  console_.press("D").typeLine("HOSTILE");
  EXPECT_EQ(runAhnentafelChart(context_, ChartRequest{}).outcome, ChartOutcome::Finished);
  EXPECT_EQ(console_.backend().keysLeft(), 0u);

  auto header = [](char generation) {
    return std::string(31, '+') + " Generation  " + generation + "   " + std::string(36, '+');
  };
  std::string expected;
  for (const std::string& line :
       {std::string(30, ' ') + "HOSTILE", std::string(), header('1'), std::string(" 1  LOOP, Base"), std::string(),
        header('2'), std::string(" 3  LOOP, Mother"), std::string(" 2  LOOP, Father"), std::string(),
        std::string(35, '+') + " THE END " + std::string(40, '+'), std::string(), chartCreditLine()}) {
    expected += line + "\r\n";
  }
  EXPECT_EQ(dir_.read("AHNTAF00.DAT"), expected);
}

}  // namespace
}  // namespace trevol
