#pragma once
// Pedigree collapse counted from an Ahnentafel index in one streaming read:
// per generation the places, the places a person holds, the different
// people among them and those seen in no earlier generation; and the
// people who hold the most places. Memory is fixed: a bitmap of every RIN
// for the generation being read and one for the generations before, and a
// few numbers per RIN.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "index/index_file.h"
#include "paf/records.h"

namespace trevol::chart_command {

struct GenerationCount {
  int generation = 0;
  // 2 to the power (generation - 1).
  double places = 0;
  std::uint64_t known = 0;
  std::uint64_t distinct = 0;
  std::uint64_t fresh = 0;

  double missing() const { return places - static_cast<double>(known); }
  std::uint64_t repeats() const { return known - distinct; }
};

struct FrequentAncestor {
  Rin rin = 0;
  std::uint64_t places = 0;
  int firstGeneration = 0;
  int lastGeneration = 0;
  double lowestNumber = 0;
};

struct CollapseCounts {
  std::vector<GenerationCount> generations;
  // Over all generations: distinct is the different people of the whole
  // pedigree.
  GenerationCount total;
  // 1 - distinct people / known places; 0 without known places.
  double implex = 0;
  std::vector<FrequentAncestor> top;
};

// Takes the records of an index in file order, as the builder writes them:
// ascending numbers. Records beyond generation `generations` (0: no limit)
// and numbers outside the Ahnentafel range are passed over. A record costs
// a counter and a bit test; the rest is done once per person and
// generation.
class CollapseCounter {
 public:
  explicit CollapseCounter(int generations);

  void add(const IndexRecord& record) {
    // Within the generation being read: all but its first record.
    bool inGeneration = record.ahnentafel < beyond_ && record.ahnentafel >= first_;
    if (!inGeneration && !enter(record.ahnentafel)) return;
    ++current_.known;
    ++places_[record.rin];
    if (!inGeneration_[record.rin]) firstInGeneration(record);
  }
  // The counts up to the last generation read, or up to the limit when
  // there is one; the `top` people who hold the most places (ties by RIN).
  CollapseCounts finish(std::size_t top);

 private:
  // Moves to the generation of the number; false when it is to be passed
  // over (outside the range, or beyond the limit).
  bool enter(double number);
  void closeGeneration();
  void firstInGeneration(const IndexRecord& record);

  int limit_;
  int generation_ = 0;
  // The numbers of the generation being read: from first_ up to beyond_.
  double first_ = 1;
  double beyond_ = 1;
  GenerationCount current_;
  std::bitset<kRinCount> inGeneration_;
  std::bitset<kRinCount> seenBefore_;
  std::vector<GenerationCount> done_;
  // By RIN.
  std::vector<std::uint64_t> places_;
  std::vector<FrequentAncestor> people_;
};

// Counts the index at the path in one read.
CollapseCounts countCollapse(FileSystem& files, const std::string& indexFile, int generations, std::size_t top);

}  // namespace trevol::chart_command
