#pragma once
// Hand-made PAF files for the search tests, of raw records: a name file
// whose tree links the test controls, and individual records with every
// field the search reads.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "paf/records.h"
#include "testing/raw_records.h"
#include "testing/temp_dir.h"

namespace trevol::testing {

// A name file built record by record: record 1 is the header, record 2 the
// root; every further record is a tree node whose links the test sets.
class NameFileBytes {
 public:
  NameFileBytes() {
    records_.push_back(raw::name(0, " 0", 0));
    records_.push_back(raw::name(0, "", 0));
  }
  // Adds a node; returns its link (record number - 1).
  Link add(std::string_view text, Link lower = 0, Link higher = 0) {
    records_.push_back(raw::name(lower, text, higher));
    return static_cast<Link>(records_.size() - 1);
  }
  void setLinks(Link node, Link lower, Link higher) {
    std::string text = records_.at(node).substr(2, kNameTextLength);
    records_.at(node) = raw::name(lower, text, higher);
  }
  void setRoot(Link lower, Link higher) { records_.at(1) = raw::name(lower, "", higher); }
  // Pads the file with empty records up to `count` records.
  void padTo(std::size_t count) {
    while (records_.size() < count) records_.push_back(std::string(kNameRecordLength, '\0'));
  }
  std::string bytes() const {
    std::string all;
    for (const std::string& record : records_) all += record;
    return all;
  }

 private:
  std::vector<std::string> records_;
};

// A name file whose nodes are inserted into an ordered tree as the name
// search walks it: folded text, unsigned byte order, names up to "NAME"
// under the root's lower link.
class NameTreeBuilder {
 public:
  // Adds the stored text (once) and returns its link.
  Link add(std::string_view stored) {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      if (texts_[i] == stored) return static_cast<Link>(i + 2);
    }
    texts_.emplace_back(stored);
    Link added = file_.add(stored);
    insert(added, keyOf(stored));
    return added;
  }
  std::string bytes() const { return file_.bytes(); }

 private:
  struct Links {
    Link lower = 0;
    Link higher = 0;
  };

  static std::string keyOf(std::string_view stored) {
    std::string key(stored);
    for (char& ch : key) {
      if (static_cast<unsigned char>(ch) > 90) ch = static_cast<char>(static_cast<unsigned char>(ch) - 32);
    }
    return key;
  }
  static bool above(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  }

  void insert(Link node, const std::string& key) {
    links_.resize(node + 1u);
    keys_.resize(node + 1u);
    keys_[node] = key;
    bool upper = above(key, "NAME");
    Link* slot = upper ? &root_.higher : &root_.lower;
    while (*slot != 0) {
      Links& parent = links_[*slot];
      slot = above(key, keys_[*slot]) ? &parent.higher : &parent.lower;
    }
    *slot = node;
    file_.setRoot(root_.lower, root_.higher);
    for (Link n = 2; n < links_.size(); ++n) file_.setLinks(n, links_[n].lower, links_[n].higher);
  }

  NameFileBytes file_;
  std::vector<std::string> texts_;
  std::vector<Links> links_;
  std::vector<std::string> keys_;
  Links root_;
};

// One individual as the search reads it.
struct HandMadePerson {
  Link surname = 0;
  Link given1 = 0;
  Link given2 = 0;
  PafDate birth{};
  PafDate christening{};
};

inline std::string individualRecordBytes(const HandMadePerson& person) {
  return raw::individual({.surname = person.surname,
                          .given = person.given1,
                          .given2 = person.given2,
                          .sex = '\0',
                          .birth = person.birth,
                          .christening = person.christening});
}

// The individual file: a header whose bytes 2-11 hold the highest RIN text,
// then one record per person, RIN 1 first.
inline std::string individualFileBytes(std::string_view highestRinText, const std::vector<HandMadePerson>& people) {
  std::string all = raw::header(kIndividualRecordLength, highestRinText.substr(0, 10));
  for (const HandMadePerson& person : people) all += individualRecordBytes(person);
  return all;
}

}  // namespace trevol::testing
