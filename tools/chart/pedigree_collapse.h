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

// Takes the records of an index in file order. Records beyond generation
// `generations` (0: no limit) and numbers that name no ancestor are passed
// over.
class CollapseCounter {
 public:
  explicit CollapseCounter(int generations) : limit_(generations) {}

  void add(const IndexRecord& record);
  // The counts up to the last generation read, or up to the limit when
  // there is one; the `top` people who hold the most places (ties by RIN).
  CollapseCounts finish(std::size_t top);

 private:
  void closeGeneration();

  int limit_;
  int generation_ = 0;
  double beyond_ = 1;
  GenerationCount current_;
  std::bitset<kRinCount> inGeneration_;
  std::bitset<kRinCount> seenBefore_;
  std::vector<GenerationCount> done_;
  // Per RIN, sized on first use: places, first and last generation and the
  // lowest number.
  std::vector<FrequentAncestor> people_;
};

// Counts the index at the path in one read.
CollapseCounts countCollapse(FileSystem& files, const std::string& indexFile, int generations, std::size_t top);

}  // namespace trevol::chart_command
