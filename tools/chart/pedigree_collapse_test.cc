// The collapse count of trevol-chart against counts made here from the
// index record by record, on a pedigree with collapse built for the test:
// the base's parents are first cousins, and the lines of the two
// grandparents who married into the family end.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "index/index_build_screen.h"
#include "index/index_file.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/people.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"
#include "tools/chart/chart_command.h"
#include "tools/chart/pedigree_collapse.h"

namespace trevol::chart_command {
namespace {

using testing::person;

// Generation 1: the base. 2: father and mother, first cousins. 3: the
// father's parents and the mother's parents, two of them siblings. 4: the
// shared great-grandparents twice over, and the parents of the two who
// married in missing.
writer::PafDatabase cousinsPedigree() {
  writer::PafDatabase db;
  Rin elder = db.addPerson(person("ELDER", "Adam", 'M', 1850));
  Rin elderWife = db.addPerson(person("ELDER", "Eve", 'F', 1852));
  Link elders = db.marry(elder, elderWife);
  Rin son = db.addPerson(person("ELDER", "John", 'M', 1875));
  Rin daughter = db.addPerson(person("ELDER", "Mary", 'F', 1877));
  db.setParents(son, elders);
  db.setParents(daughter, elders);
  Rin sonWife = db.addPerson(person("STRAND", "Ann", 'F', 1876));
  Rin daughterHusband = db.addPerson(person("BROOK", "Tom", 'M', 1874));
  Link sonFamily = db.marry(son, sonWife);
  Link daughterFamily = db.marry(daughterHusband, daughter);
  Rin father = db.addPerson(person("ELDER", "Paul", 'M', 1900));
  Rin mother = db.addPerson(person("BROOK", "Jane", 'F', 1902));
  db.setParents(father, sonFamily);
  db.setParents(mother, daughterFamily);
  Link parents = db.marry(father, mother);
  Rin base = db.addPerson(person("ELDER", "Luke", 'M', 1930));
  db.setParents(base, parents);
  return db;
}

// The counts made again from the index alone: a record's generation from
// its number, sets of RINs per generation and over the earlier ones.
struct Independent {
  std::map<int, std::uint64_t> known;
  std::map<int, std::set<Rin>> people;
  std::map<int, std::uint64_t> fresh;
};

Independent countAgain(FileSystem& files, const std::string& index, int generations) {
  Independent counts;
  IndexReader reader(files, index);
  std::set<Rin> before;
  int current = 0;
  for (std::int64_t k = 1; k <= reader.recordCount(); ++k) {
    IndexRecord record = reader.read(k);
    int generation = static_cast<int>(std::floor(std::log2(record.ahnentafel))) + 1;
    if (generation > generations) break;
    if (generation != current) {
      for (Rin rin : counts.people[current]) before.insert(rin);
      current = generation;
    }
    ++counts.known[generation];
    if (counts.people[generation].insert(record.rin).second && !before.contains(record.rin)) {
      ++counts.fresh[generation];
    }
  }
  return counts;
}

class CollapseCount : public ::testing::Test {
 protected:
  void SetUp() override {
    cousinsPedigree().write(dir_.path());
    testing::ScriptedConsole console;
    console.typeLine("9").typeLine("5");
    testing::CapturedPrinter printer;
    RunSettings settings;
    settings.usePafDirectory(dir_.withSeparator());
    settings.indexFile = dir_.file("trevol.idx");
    ErrorHandler errors(console.console(), files_, printer, settings);
    SessionContext context{console.console(), files_, printer, errors, settings};
    buildIndex(context);
  }

  std::string run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), dir_.path());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runChartCommand(arguments, out, err), kChartMade) << err.str();
    return out.str();
  }

  testing::TempDir dir_;
  FileSystem files_;
};

TEST_F(CollapseCount, EveryGenerationAgreesWithCountsMadeFromTheIndex) {
  for (int generations : {1, 3, 4, 5}) {
    SCOPED_TRACE(std::to_string(generations) + " generations");
    CollapseCounts counts = countCollapse(files_, dir_.file("trevol.idx"), generations, 10);
    Independent again = countAgain(files_, dir_.file("trevol.idx"), generations);
    ASSERT_EQ(counts.generations.size(), static_cast<std::size_t>(generations));
    std::uint64_t known = 0;
    std::set<Rin> everyone;
    for (const GenerationCount& g : counts.generations) {
      EXPECT_EQ(g.places, std::ldexp(1.0, g.generation - 1));
      EXPECT_EQ(g.known, again.known[g.generation]);
      EXPECT_EQ(g.distinct, again.people[g.generation].size());
      EXPECT_EQ(g.fresh, again.fresh[g.generation]);
      known += g.known;
      everyone.insert(again.people[g.generation].begin(), again.people[g.generation].end());
    }
    EXPECT_EQ(counts.total.known, known);
    EXPECT_EQ(counts.total.distinct, everyone.size());
    EXPECT_DOUBLE_EQ(counts.implex, 1.0 - static_cast<double>(everyone.size()) / static_cast<double>(known));
  }
}

// The pedigree as drawn: generation 4 holds the shared great-grandparents
// twice and misses four places; generation 5 holds nobody.
TEST_F(CollapseCount, TheCsvIsTheCountsOfThePedigreeAsDrawn) {
  EXPECT_EQ(run({"collapse", "--base", "9", "--generations", "5", "--csv"}),
            "generation,places,known,missing,distinct,repeats,new\n"
            "1,1,1,0,1,0,1\n"
            "2,2,2,0,2,0,2\n"
            "3,4,4,0,4,0,4\n"
            "4,8,4,4,2,2,2\n"
            "5,16,0,16,0,0,0\n"
            "total,31,11,20,9,2,9\n");
}

TEST_F(CollapseCount, TheTableFitsEightyColumnsAndNamesTheMostFrequentAncestors) {
  std::string table = run({"collapse", "--base", "9", "--top", "2"});
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_NE(table.find("Total               15           11                4        9            2     9\n"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("Implex: 0.1818\n"), std::string::npos) << table;
  // Adam and Eve Elder stand twice each, in generation 4, first at 8 and 9.
  EXPECT_NE(table.find("    1         2      4     4                8  ELDER, Adam\n"), std::string::npos) << table;
  EXPECT_NE(table.find("    2         2      4     4                9  ELDER, Eve\n"), std::string::npos) << table;
}

// The table is read on the terminal: a name's letters of the PC character
// set are their UTF-8 characters, and a control byte is "?" as on the
// charts, never a byte that acts on the terminal.
TEST_F(CollapseCount, TheTableShowsNamesInTheTerminalsUtf8) {
  testing::TempDir dir;
  writer::PafDatabase db;
  Rin father = db.addPerson(person("M\x9aLLER", "J\x82r\x93me", 'M', 1900));
  Rin mother = db.addPerson(person("\x8eLAND", "Ann\x1b]0;x", 'F', 1902));
  Rin child = db.addPerson(person("M\x9aLLER", "Paul", 'M', 1930));
  db.setParents(child, db.marry(father, mother));
  db.write(dir.path());
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(runChartCommand({dir.path(), "collapse", "--base", "3", "--generations", "2"}, out, err), kChartMade)
      << err.str();
  EXPECT_NE(out.str().find("    1         1      2     2                2  M\u00dcLLER, J\u00e9r\u00f4me\n"),
            std::string::npos)
      << out.str();
  EXPECT_NE(out.str().find("    2         1      2     2                3  \u00c4LAND, Ann?]0;x\n"), std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace trevol::chart_command
