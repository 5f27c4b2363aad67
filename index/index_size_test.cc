/*
 * Checks the counter's predicted sizes against a plain simulation of the builder's queue on small
 * random pedigrees, and against worked figures on pedigrees written by hand. Counted joins a
 * pedigree to the counter under test: the counter calls back for a person's parents, and Counted
 * notes when a RIN is asked about again. Loops are looked for only among people whose parents a
 * count has read, so count() has to run before loop().
 */
#include "index/index_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <string>

namespace trevol {
namespace {

using Pedigree = std::map<Rin, Parents>;

// The records the builder writes, found as it finds them: a queue of
// numbers, each below the bound expanded into its known parents.
std::uint64_t recordsByExpanding(const Pedigree& pedigree, Rin base, double bound) {
  struct Entry {
    double number;
    Rin rin;
  };
  std::deque<Entry> queue = {{1, base}};
  std::uint64_t records = 1;
  while (!queue.empty()) {
    Entry entry = queue.front();
    queue.pop_front();
    // Numbers leave the queue in rising order, so the first one at or above the bound ends the
    // search, in pedigrees with loops too. With bound 4, the numbers 1 to 3 are expanded and 4
    // stops it.
    if (!(entry.number < bound)) break;
    auto found = pedigree.find(entry.rin);
    if (found == pedigree.end()) continue;
    if (found->second.father != 0) {
      queue.push_back({2 * entry.number, found->second.father});
      ++records;
    }
    if (found->second.mother != 0) {
      queue.push_back({2 * entry.number + 1, found->second.mother});
      ++records;
    }
  }
  return records;
}

class Counted {
 public:
  explicit Counted(Pedigree pedigree)
      // Tables sized for two RINs: every larger RIN makes them grow.
      : pedigree_(std::move(pedigree)), counter_([this](Rin rin) { return parentsOf(rin); }, 2) {}

  IndexSize count(Rin base, double bound) { return counter_.count(base, bound); }
  std::vector<Rin> loop(Rin base) const { return counter_.findLoop(base); }
  // Each person is asked about once, whatever is counted.
  bool askedTwice() const { return askedTwice_; }

 private:
  Parents parentsOf(Rin rin) {
    if (!asked_.insert(rin).second) askedTwice_ = true;
    auto found = pedigree_.find(rin);
    return found == pedigree_.end() ? Parents{} : found->second;
  }

  Pedigree pedigree_;
  std::set<Rin> asked_;
  bool askedTwice_ = false;
  // The callback holds this object's address, so a Counted has to stay where it was built: a
  // copy's counter would still ask the first one.
  IndexSizeCounter counter_;
};

// An index of g whole generations ends at number 2^g - 1, so the numbers below 2^(g - 1) are
// expanded. Three generations give bound 4; 2.5 give about 2.83, which expands 1 and 2 but not 3.
double boundFor(double generations) { return std::exp2(generations - 1); }

// Pedigrees with every kind of link: people reached along several lines,
// missing fathers or mothers, loops, people who are their own parents.
TEST(IndexSizeCounter, CountsExactlyWhatTheBuilderWritesForEveryBound) {
  std::mt19937 random(12);
  const std::vector<double> generations = {-1, 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.3, 4, 4.9, 5, 6, 7.2, 8, 9.99, 11, 12};
  for (int pedigreeNumber = 0; pedigreeNumber < 60; ++pedigreeNumber) {
    Pedigree pedigree;
    int people = 2 + pedigreeNumber % 12;
    std::uniform_int_distribution<int> anyone(0, people);  // 0: not recorded
    for (Rin rin = 1; rin <= people; ++rin) {
      pedigree[rin] = {static_cast<Rin>(anyone(random)), static_cast<Rin>(anyone(random))};
    }
    // One counter serves all the bounds, so figures left over from one count would show up as a
    // wrong total in the next.
    Counted counted(pedigree);
    for (double g : generations) {
      SCOPED_TRACE("pedigree " + std::to_string(pedigreeNumber) + ", generations " + std::to_string(g));
      EXPECT_EQ(counted.count(1, boundFor(g)).records, recordsByExpanding(pedigree, 1, boundFor(g)));
    }
    EXPECT_FALSE(counted.askedTwice());
  }
}

TEST(IndexSizeCounter, WholeGenerationsGiveTheRecordsOfEverySmallerIndex) {
  // 1's parents 2 and 3, 2's parents 4 and 5; 3 has only a mother, 6.
  Pedigree pedigree = {{1, {2, 3}}, {2, {4, 5}}, {3, {0, 6}}, {4, {7, 0}}};
  Counted counted(pedigree);
  // Bound 16 expands up to 15, a number of four binary digits, so the list has four entries: the
  // generations add 1, 2, 3 and 1 records. Seven records of 12 bytes make 84.
  IndexSize size = counted.count(1, boundFor(5));
  EXPECT_EQ(size.records, 7u);
  EXPECT_EQ(size.recordsOfGenerations, (std::vector<std::uint64_t>{1, 3, 6, 7}));
  EXPECT_EQ(size.bytes(), 84u);
  EXPECT_EQ(counted.count(1, boundFor(1)).recordsOfGenerations, (std::vector<std::uint64_t>{1}));
}

TEST(IndexSizeCounter, APersonWhoIsTheirOwnFatherAndMotherDoublesToTwoToThePower53) {
  Counted counted({{1, {1, 1}}});
  // Far too many records to simulate, but generation n holds 2^(n - 1) numbers, so 53 generations
  // sum to 2^53 - 1. The largest expanded number, 2^52 - 1, has 52 digits, hence 52 entries.
  IndexSize size = counted.count(1, boundFor(53));
  EXPECT_EQ(size.records, (std::uint64_t{1} << 53) - 1);
  EXPECT_EQ(size.bytes(), ((std::uint64_t{1} << 53) - 1) * 12);
  ASSERT_EQ(size.recordsOfGenerations.size(), 52u);
  EXPECT_EQ(size.recordsOfGenerations[39], (std::uint64_t{1} << 40) - 1);
}

TEST(IndexSizeCounter, NamesOneLoopAmongTheAncestors) {
  struct Case {
    const char* name;
    Pedigree pedigree;
    std::vector<Rin> loop;
  };
  const Case cases[] = {
      {"own father", {{1, {1, 0}}}, {1, 1}},
      {"own mother", {{1, {0, 1}}}, {1, 1}},
      {"a grandfather who is his grandson's child", {{1, {2, 3}}, {2, {4, 0}}, {4, {0, 1}}}, {1, 2, 4, 1}},
      {"a loop above the base", {{1, {2, 0}}, {2, {3, 0}}, {3, {0, 2}}}, {2, 3, 2}},
      {"a person reached along two lines is no loop", {{1, {2, 3}}, {2, {4, 5}}, {3, {4, 5}}}, {}},
      {"no parents", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counted counted(c.pedigree);
    // Bound 512 expands nine generations, enough to read everyone in these small pedigrees before
    // the loop is looked for.
    counted.count(1, boundFor(10));
    EXPECT_EQ(counted.loop(1), c.loop);
  }
}

}  // namespace
}  // namespace trevol
