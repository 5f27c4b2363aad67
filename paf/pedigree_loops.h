#pragma once
// Loops in a pedigree: a person who is among their own ancestors. No
// program that keeps a family tree should allow one, but PAF files and
// GEDCOM files from elsewhere can hold them, and the index of such a
// pedigree never ends. The builder's size count, the import and the export
// all look for them the same way.

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "paf/records.h"

namespace trevol {

// A depth-first walk up the parent links: a parent still on the walk's
// path closes a loop. The marks are kept across walks, so that walking
// from every person in turn visits each person once.
class PedigreeLoopFinder {
 public:
  // RINs above `highestRin` are never followed.
  explicit PedigreeLoopFinder(std::size_t highestRin) : marks_(highestRin + 1, Mark::New) {}

  // Walks up from `start`. `parentsOf(rin)` gives the father and the mother
  // (0 for none, or for a parent not to follow). `onLoop(loop)` gets the
  // people of each loop found, each a child of the next and the last a
  // child of the first; when it returns true the walk stops at once and
  // walkFrom returns true.
  template <typename ParentsOf, typename OnLoop>
  bool walkFrom(Rin start, ParentsOf&& parentsOf, OnLoop&& onLoop) {
    if (start == 0 || start >= marks_.size() || marks_[start] != Mark::New) return false;
    enter(start);
    while (!path_.empty()) {
      Visit& top = path_.back();
      if (top.nextParent == 2) {
        marks_[top.rin] = Mark::Done;
        path_.pop_back();
        continue;
      }
      Rin parent = std::array<Rin, 2>(parentsOf(top.rin))[top.nextParent++];
      if (parent == 0 || parent >= marks_.size()) continue;
      if (marks_[parent] == Mark::OnPath) {
        if (onLoop(loopBackTo(parent))) {
          path_.clear();
          return true;
        }
      } else if (marks_[parent] == Mark::New) {
        enter(parent);
      }
    }
    return false;
  }

 private:
  enum class Mark : unsigned char { New, OnPath, Done };
  struct Visit {
    Rin rin;
    int nextParent;  // 0 the father, 1 the mother, 2 done
  };

  void enter(Rin rin) {
    marks_[rin] = Mark::OnPath;
    path_.push_back({rin, 0});
  }

  // The people of the path from `ancestor` on, who is on it.
  std::span<const Rin> loopBackTo(Rin ancestor) {
    std::size_t from = 0;
    while (path_[from].rin != ancestor) ++from;
    loop_.clear();
    for (std::size_t i = from; i < path_.size(); ++i) loop_.push_back(path_[i].rin);
    return loop_;
  }

  std::vector<Mark> marks_;
  std::vector<Visit> path_;
  std::vector<Rin> loop_;
};

}  // namespace trevol
