// Accented names and places with levels missing, imported from a GEDCOM
// file and charted by the program's own charts: every line of the chart
// files as a user would read them.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "charts/ahnentafel_chart.h"
#include "charts/chart_trailer.h"
#include "charts/descendant_chart.h"
#include "index/index_build_screen.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/golden_text.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"
#include "tools/import/gedcom_import.h"

namespace trevol::gedcom {
namespace {

using testing::spaces;

// UTF-8: José and Anaïs, Müller and Ängström.
const char* const kGedcom[] = {
    "0 HEAD",
    "1 CHAR UTF-8",
    "1 GEDC",
    "2 VERS 5.5.1",
    "0 @I1@ INDI",
    "1 NAME Jos\xc3\xa9 /M\xc3\xbcller/",
    "1 SEX M",
    "1 BIRT",
    "2 DATE 1 JAN 1900",
    "2 PLAC 17 Bruton St., London, , England",
    "1 FAMS @F1@",
    "1 FAMC @F2@",
    "0 @I2@ INDI",
    "1 NAME Ana\xc3\xafs /\xc3\x84ngstr\xc3\xb6m/",
    "1 SEX F",
    "1 FAMS @F1@",
    "0 @I3@ INDI",
    "1 NAME Karl /M\xc3\xbcller/",
    "1 SEX M",
    "1 FAMS @F2@",
    "0 @I4@ INDI",
    "1 NAME Marie /Dupont/",
    "1 SEX F",
    "1 FAMS @F2@",
    "0 @F1@ FAM",
    "1 HUSB @I1@",
    "1 WIFE @I2@",
    "1 MARR",
    "2 DATE 1925",
    "2 PLAC St. George Chap., Windsor, , England",
    "0 @F2@ FAM",
    "1 HUSB @I3@",
    "1 WIFE @I4@",
    "1 CHIL @I1@",
    "1 MARR",
    "2 DATE 1899",
    "2 PLAC , Windsor, Berkshire, England",
    "0 TRLR",
};

// The names as the charts show them, in code page 437: the surnames in
// capitals with their accents; José's last letter is stored plain.
const std::string kMueller = "M\x9aLLER";
// A hex escape takes in every hex digit that follows it; these literals can stay in one piece
// because N, M and s are not hex digits.
const std::string kAngstroem = "\x8eNGSTR\x99M";
const std::string kAnais = "Ana\x8bs";

// The lines of a chart file, each without its CR LF.
std::vector<std::string> fileLines(const std::string& bytes) {
  std::vector<std::string> all;
  std::size_t start = 0;
  // An empty line gives an empty string, and a CR without LF stays in the text. After a final CR
  // LF start equals the size; anything else means a line without its ending, which the check below
  // reports.
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    all.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
  return all;
}

class ImportedCharts : public ::testing::Test {
 protected:
  // Takes the path a user would: import, write the PAF files, then build the index from them. The
  // settings have to name the files before buildIndex() runs, as it reaches them through context_.
  ImportedCharts() {
    std::string bytes;
    for (const char* line : kGedcom) bytes += std::string(line) + "\r\n";
    std::istringstream in(bytes);
    importGedcom(in).database.write(dir_.path());
    settings_.pafDirectory = dir_.withSeparator();
    settings_.individualFile = dir_.file("indiv2.dat");
    settings_.familyFile = dir_.file("marr2.dat");
    settings_.nameFile = dir_.file("name2.dat");
    settings_.indexFile = dir_.file("trevol.idx");
    // The index of José, two generations, built by the program's builder.
    console_.typeLine("1").typeLine("2");
    // Takes its answers from the scripted console, so the two lines are queued first; 1 is the RIN
    // of the first person in kGedcom.
    buildIndex(context_);
  }

  testing::TempDir dir_;
  testing::ScriptedConsole console_;
  FileSystem files_;
  testing::CapturedPrinter printer_;
  RunSettings settings_;
  // This member and context_ are built from those above them, and members are initialized in the
  // order of their declaration, so these two stay last.
  ErrorHandler errors_{console_.console(), files_, printer_, settings_};
  SessionContext context_{console_.console(), files_, printer_, errors_, settings_};
};

TEST_F(ImportedCharts, DescendantChartShowsAccentsInCapitalsAndEveryPlaceLevelThatIsThere) {
  // The ancestor by name, typed in small letters; the descendant by RIN.
  console_.typeLine("").typeLine("m\x81ller").typeLine("karl").press("Y");
  console_.typeLine("1").press("Y");
  console_.press("D").typeLine("Imported");
  EXPECT_EQ(runDescendantChart(context_, ChartRequest{}).outcome, ChartOutcome::Finished);
  // No key may be left over: the chart asked for exactly what was scripted.
  EXPECT_EQ(console_.backend().keysLeft(), 0u);

  // An empty place level in the middle is dropped with its comma, so "London, , England" becomes
  // "London, England", while an empty first level keeps its comma, as in ", Windsor". The CR
  // before the first spouse's line is part of the file.
  std::vector<std::string> expected = {
      spaces(41) + "Imported",
      " ",
      "     1> Karl   " + kMueller,
      "\r" + spaces(9) + "Spouse:  Marie   DUPONT",
      spaces(11) + "Marr: 1899" + spaces(19) + ", Windsor, Berkshire, England",
      "",
      "     2> Jose   " + kMueller,
      spaces(11) + "Born: 1 Jan 1900" + spaces(13) + "17 Bruton St., London, England",
      "",
      spaces(9) + "Spouse:  " + kAnais + "   " + kAngstroem,
      spaces(11) + "Marr: 1925" + spaces(19) + "St. George Chap., Windsor, England",
      "",
      "",
      "      Karl   " + kMueller + " is the father of Jose   " + kMueller,
  };
  std::vector<std::string> got = fileLines(dir_.read("DESDAT00.DAT"));
  // ASSERT, not EXPECT: the loop below indexes got by the size of expected.
  ASSERT_EQ(got.size(), expected.size()) << dir_.read("DESDAT00.DAT");
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

TEST_F(ImportedCharts, AhnentafelChartShowsAccentsInCapitalsAndTheBirthPlace) {
  console_.press("D").typeLine("Imported");
  // No person is asked for here: the chart starts from the one the index was built for.
  EXPECT_EQ(runAhnentafelChart(context_, ChartRequest{}).outcome, ChartOutcome::Finished);
  EXPECT_EQ(console_.backend().keysLeft(), 0u);

  // The surname comes first. A father has twice the number of his child and a mother one more: 2
  // and 3 for person 1. The spouse has no birth event and still gets "b: " with nothing behind it.
  std::vector<std::string> expected = {
      spaces(30) + "Imported",
      "",
      std::string(31, '+') + " Generation  1   " + std::string(36, '+'),
      " 1  " + kMueller + ", Jose b: 1 Jan 1900 17 Bruton St., London, England",
      "    Spouse: " + kAngstroem + ", " + kAnais + "  b: ",
      "",
      std::string(31, '+') + " Generation  2   " + std::string(36, '+'),
      " 2  " + kMueller + ", Karl",
      " 3  DUPONT, Marie",
      "",
      chartEndLine(),
      "",
      chartCreditLine(),
  };
  std::vector<std::string> got = fileLines(dir_.read("AHNTAF00.DAT"));
  ASSERT_EQ(got.size(), expected.size()) << dir_.read("AHNTAF00.DAT");
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
}

}  // namespace
}  // namespace trevol::gedcom
