// The command line of trevol-chart: every wrong one is exit 2 with one line
// and the usage; the right ones are read as meant.

#include "tools/chart/chart_arguments.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/chart/chart_command.h"

namespace trevol::chart_command {
namespace {

// Pointers to const char* cannot become strings, so these braces choose the vector's range
// constructor and not a list of two elements.
std::vector<std::string> words(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

// Goes through runChartCommand and not the parser alone, so the exit status and the split between
// the two streams are tested together with the wording.
TEST(ChartArguments, EveryWrongLineIsStatusTwoWithOneLineAndTheUsage) {
  // line is the bare complaint; the program's name before it and the usage after it are added in
  // the comparison.
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  // A row has to pass the checks that come before the one it aims at. Those for the outputs
  // therefore carry a valid --base, or both ends of a descent, and the row with both --printer-to
  // and --pdf names a printer too, or the pairing rule would answer first. The --pdf rows fail
  // before the test for cairo is reached, so they expect the same line in builds with and without
  // it. Limits are tried just outside the range: 0 and 65536 for a RIN, 54 for the generations.
  const Case cases[] = {
      {words({}), "the PAF directory is missing"},
      {words({"/paf"}), "the chart kind (ahnentafel, descendant or collapse) is missing"},
      {words({"/paf", "fan"}), "unknown chart kind fan (ahnentafel, descendant or collapse)"},
      {words({"/paf", "ahnentafel", "extra"}), "one PAF directory and one chart kind, not extra"},
      {words({"/paf", "ahnentafel"}), "the ahnentafel chart needs --base RIN"},
      {words({"/paf", "ahnentafel", "--base"}), "--base needs a value"},
      {words({"/paf", "ahnentafel", "--base", "0"}), "--base wants a RIN from 1 to 65535, not 0"},
      {words({"/paf", "ahnentafel", "--base", "65536"}), "--base wants a RIN from 1 to 65535, not 65536"},
      {words({"/paf", "ahnentafel", "--base", "1x"}), "--base wants a RIN from 1 to 65535, not 1x"},
      {words({"/paf", "ahnentafel", "--base", "1", "--generations", "54"}),
       "--generations wants a number from 1 to 53, not 54"},
      {words({"/paf", "ahnentafel", "--base", "1", "--descendant", "2"}),
       "--descendant is not an option of the ahnentafel chart"},
      {words({"/paf", "ahnentafel", "--base", "1", "--colour"}), "unknown option --colour"},
      {words({"/paf", "ahnentafel", "--base", "1", "--printer", "ink"}), "--printer wants dot or laser, not ink"},
      {words({"/paf", "ahnentafel", "--base", "1", "--printer", "dot"}),
       "--printer needs --printer-to FILE|'|command' or --pdf FILE.pdf, and they need --printer"},
      {words({"/paf", "ahnentafel", "--base", "1", "--printer-to", "out.prn"}),
       "--printer needs --printer-to FILE|'|command' or --pdf FILE.pdf, and they need --printer"},
      {words({"/paf", "ahnentafel", "--base", "1", "--printer", "dot", "--printer-to", "p", "--pdf", "p.pdf"}),
       "--printer-to and --pdf exclude each other"},
      {words({"/paf", "ahnentafel", "--base", "1", "--list", "html", "x"}), "--list wants text or focus, not html"},
      {words({"/paf", "ahnentafel", "--base", "1", "--list", "text"}), "--list text needs a FILE"},
      {words({"/paf", "ahnentafel", "--base", "1", "--list", "focus", ""}), "--list focus needs a FILE"},
      {words({"/paf", "ahnentafel", "--base", "1", "--list", "text", "l.txt", "--utf8"}), "--utf8 needs a chart file"},
      {words({"/paf", "descendant", "--ancestor", "1"}),
       "the descendant chart needs --ancestor RIN and --descendant RIN"},
      {words({"/paf", "descendant", "--ancestor", "1", "--descendant", "2", "--line", "2", "--all"}),
       "--line and --all exclude each other"},
      {words({"/paf", "descendant", "--ancestor", "1", "--descendant", "2", "--line", "0"}),
       "--line wants a number from 1 to 65535, not 0"},
      {words({"/paf", "descendant", "--ancestor", "1", "--descendant", "2", "--base", "3"}),
       "--base is not an option of the descendant chart"},
      {words({"/paf", "collapse", "--base", "1", "--file", "x"}), "--file is not an option of the collapse count"},
      {words({"/paf", "collapse", "--base", "1", "--top", "-1"}), "--top wants a number from 0 to 65535, not -1"},
      {words({"/paf", "collapse"}), "the collapse count needs --base RIN"},
      {words({"/paf", "ahnentafel", "--base", "1", "--base", "2"}), "--base is given twice"},
      {words({"/paf", "ahnentafel", "--base", "1", "--file", "a", "--file", "b"}), "--file is given twice"},
      {words({"/paf", "ahnentafel", "--base", "1", "--file", "-", "--printer", "dot", "--pdf", "-"}),
       "--file - and --pdf - both name standard output, which takes one output"},
      {words({"/paf", "descendant", "--ancestor", "1", "--descendant", "2", "--printer", "laser", "--printer-to", "-",
              "--list", "focus", "-"}),
       "--printer-to - and --list - both name standard output, which takes one output"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& word : c.arguments) joined += word + " ";
    // Shows the failing row's words with a failure, as the loop gives the rows no other name.
    SCOPED_TRACE(joined);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runChartCommand(c.arguments, out, err), kUsageError);
    // Compares the whole stream, so a second complaint or a missing line feed fails as well.
    EXPECT_EQ(err.str(), "trevol-chart: " + c.line + "\n" + std::string(kChartUsage));
    // Standard output may be carrying a chart to another program, so a complaint must not appear
    // there.
    EXPECT_EQ(out.str(), "");
  }
}

// One long line that uses most of the options at once, then a short one that shows the defaults.
TEST(ChartArguments, OptionsAreReadAsMeant) {
  ParsedArguments parsed =
      parseChartArguments(words({"/paf",   "descendant",   "--ancestor", "7",     "--descendant", "1",     "--all",
                                 "--file", "c.dat",        "--printer",  "laser", "--printer-to", "|lp",   "--title",
                                 "",       "--print-rins", "--list",     "text",  "l.txt",        "--utf8"}));
  // Fatal, because after a complaint the fields are filled just as far as parsing got and the
  // comparisons below would mean little.
  ASSERT_EQ(parsed.wrong, "");
  const ChartArguments& a = parsed.arguments;
  EXPECT_EQ(a.directory, "/paf");
  EXPECT_EQ(a.kind, Kind::Descendant);
  EXPECT_EQ(a.ancestor, 7);
  EXPECT_EQ(a.descendant, 1);
  EXPECT_EQ(a.line, 0);
  EXPECT_EQ(a.chartFile, "c.dat");
  EXPECT_EQ(a.printer, PrinterType::Laser);
  // The bar stays part of the text; the parser does not split the command from it.
  EXPECT_EQ(a.printerTo, "|lp");
  EXPECT_TRUE(a.printRins);
  // "--list text" became the descendant's list once the kind was known.
  EXPECT_EQ(a.list, ListKind::DescendantList);
  EXPECT_EQ(a.listFile, "l.txt");
  EXPECT_TRUE(a.utf8);

  // Without a printer or a list, check fills in the chart file name itself.
  ParsedArguments plain = parseChartArguments(words({"/paf", "ahnentafel", "--base", "3"}));
  ASSERT_EQ(plain.wrong, "");
  EXPECT_EQ(plain.arguments.chartFile, "-") << "with no output named the chart file goes to standard output";
  EXPECT_EQ(plain.arguments.line, 1);
  EXPECT_EQ(plain.arguments.top, 10);
}

// These words name no directory, which would be an error for a chart; parsing returns on them
// before it looks for one.
TEST(ChartArguments, HelpAndVersionAreStatusZero) {
  for (const char* option : {"-h", "--help"}) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runChartCommand(words({option}), out, err), kChartMade);
    EXPECT_EQ(out.str(), kChartUsage);
  }
  // New streams, since those in the loop are gone and the comparison is with the whole output.
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runChartCommand(words({"--version"}), out, err), kChartMade);
  // Adjacent literals are joined by the compiler, so TREVOL_VERSION must be a macro that gives a
  // string literal.
  EXPECT_EQ(out.str(), "trevol-chart " TREVOL_VERSION "\n");
}

}  // namespace
}  // namespace trevol::chart_command
