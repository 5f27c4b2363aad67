#include "writer/paf_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/paf_file_names.h"
#include "paf/names.h"

namespace trevol::writer {
namespace {

constexpr Link kRootLink = 1;
constexpr Link kFirstTextLink = 2;
// Names that sort at or below this key hang under the root's lower link.
constexpr std::string_view kRootSplitKey = "NAME";
constexpr std::size_t kNumberFieldWidth = 10;

void requireInRange(int value, int low, int high, const char* field) {
  if (value < low || value > high)
    throw std::invalid_argument(std::string("date ") + field + " out of range: " + std::to_string(value));
}

// A text as the name file stores it: cut to the field and padded with
// blanks.
std::string storedText(std::string_view text) {
  std::string stored(text.substr(0, std::min(text.size(), kNameTextLength)));
  stored.resize(kNameTextLength, ' ');
  return stored;
}

// The key the name search compares a node by. std::string compares its
// characters as unsigned codes, and a text that is the start of another
// sorts first, as the search does.
std::string searchKey(std::string_view stored) { return foldNameCase(trimNameText(stored)); }

void putField(std::string& bytes, std::size_t position, std::uint16_t value) {
  bytes[position - 1] = static_cast<char>(value & 0xFF);
  bytes[position] = static_cast<char>(value >> 8);
}

void putDate(std::string& bytes, std::size_t position, const PafDate& date) {
  for (std::size_t i = 0; i < date.size(); ++i) bytes[position - 1 + i] = static_cast<char>(date[i]);
}

// Right-aligned decimal digits in the ten bytes from `position` on.
void putNumberText(std::string& bytes, std::size_t position, std::size_t value) {
  std::string digits = std::to_string(value);
  std::string field(kNumberFieldWidth - digits.size(), ' ');
  field += digits;
  bytes.replace(position - 1, kNumberFieldWidth, field);
}

template <typename Visit>
void forEachText(const std::vector<Person>& people, const std::vector<Family>& families, Visit visit) {
  auto visitPlace = [&](const Place& place) {
    for (const auto& level : place) visit(level);
  };
  for (const auto& person : people) {
    visit(person.surname);
    for (const auto& given : person.given) visit(given);
    visitPlace(person.birthPlace);
    visitPlace(person.christeningPlace);
    visitPlace(person.deathPlace);
    visitPlace(person.burialPlace);
  }
  for (const auto& family : families) visitPlace(family.marriagePlace);
}

// The name file's texts in the order of the name tree, and the link of
// each. Texts that fold to the same key stay separate records; among them
// the one whose stored bytes sort first is the one the search finds, and
// the others lie in its higher subtree.
class NameTable {
 public:
  // The texts as the people and families hold them are looked at first:
  // most are repeats (a surname, a town), which then cost one lookup and no
  // stored copy. The table lives while `people` and `families` do.
  NameTable(const std::vector<Person>& people, const std::vector<Family>& families) {
    forEachText(people, families, [this](const std::string& text) {
      if (text.empty() || !heldLinks_.emplace(text, 0).second) return;
      std::string stored = storedText(text);
      if (links_.emplace(stored, 0).second) entries_.push_back({searchKey(stored), stored});
    });
    std::sort(entries_.begin(), entries_.end());
    for (std::size_t i = 0; i < entries_.size(); ++i) links_[entries_[i].stored] = linkOfPosition(i);
    for (auto& [held, link] : heldLinks_) link = links_.at(storedText(held));
  }

  std::size_t size() const { return entries_.size(); }

  Link linkOf(const std::string& text) const {
    if (text.empty()) return 0;
    auto held = heldLinks_.find(text);
    return held != heldLinks_.end() ? held->second : links_.at(storedText(text));
  }

  // The whole name file: header, root, then the texts in link order.
  std::string fileBytes() const {
    std::string bytes((entries_.size() + 2) * kNameRecordLength, '\0');
    std::string header(kNameRecordLength, ' ');
    putNumberText(header, 2, entries_.size() + 2);
    bytes.replace(0, kNameRecordLength, header);
    auto split = static_cast<std::size_t>(
        std::upper_bound(entries_.begin(), entries_.end(), std::string(kRootSplitKey),
                         [](const std::string& key, const Entry& entry) { return key < entry.key; }) -
        entries_.begin());
    putNode(bytes, kRootLink, storedText(kRootSplitKey), subtree(bytes, 0, split),
            subtree(bytes, split, entries_.size()));
    return bytes;
  }

 private:
  struct Entry {
    std::string key;
    std::string stored;
    auto operator<=>(const Entry&) const = default;
  };

  static Link linkOfPosition(std::size_t position) { return static_cast<Link>(position + kFirstTextLink); }

  // Writes the balanced tree of positions [low, high) and returns the link
  // of its top node (0 when empty). The top node is the middle one, moved
  // to the first of its run of equal keys so that equal keys always go to
  // the higher side.
  Link subtree(std::string& bytes, std::size_t low, std::size_t high) const {
    if (low >= high) return 0;
    std::size_t middle = low + (high - low) / 2;
    while (middle > low && entries_[middle - 1].key == entries_[middle].key) --middle;
    Link lower = subtree(bytes, low, middle);
    Link higher = subtree(bytes, middle + 1, high);
    Link link = linkOfPosition(middle);
    putNode(bytes, link, entries_[middle].stored, lower, higher);
    return link;
  }

  static void putNode(std::string& bytes, Link link, const std::string& stored, Link lower, Link higher) {
    std::string node(kNameRecordLength, '\0');
    putField(node, 1, lower);
    node.replace(2, kNameTextLength, stored);
    putField(node, 20, higher);
    bytes.replace(static_cast<std::size_t>(recordOfLink(link) - 1) * kNameRecordLength, kNameRecordLength, node);
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, Link> links_;
  // The link of each text as held, before it is cut and padded.
  std::unordered_map<std::string_view, Link> heldLinks_;
};

void putPlace(std::string& bytes, std::size_t position, const Place& place, const NameTable& names) {
  for (std::size_t level = 0; level < place.size(); ++level)
    putField(bytes, position + 2 * level, names.linkOf(place[level]));
}

std::string individualFileBytes(const std::vector<Person>& people, const NameTable& names) {
  std::string bytes((people.size() + 1) * kIndividualRecordLength, '\0');
  std::string header(kIndividualRecordLength, ' ');
  putNumberText(header, 2, people.size());
  bytes.replace(0, kIndividualRecordLength, header);
  for (std::size_t i = 0; i < people.size(); ++i) {
    const Person& p = people[i];
    std::string record(kIndividualRecordLength, '\0');
    putField(record, 1, names.linkOf(p.surname));
    for (std::size_t g = 0; g < p.given.size(); ++g) putField(record, 3 + 2 * g, names.linkOf(p.given[g]));
    record[10] = p.sex;
    putDate(record, 12, p.birth);
    putPlace(record, 16, p.birthPlace, names);
    putDate(record, 24, p.christening);
    putPlace(record, 28, p.christeningPlace, names);
    putDate(record, 36, p.death);
    putPlace(record, 40, p.deathPlace, names);
    putDate(record, 48, p.burial);
    putPlace(record, 52, p.burialPlace, names);
    putField(record, 77, p.ownFamily);
    putField(record, 79, p.parentsFamily);
    bytes.replace((i + 1) * kIndividualRecordLength, kIndividualRecordLength, record);
  }
  return bytes;
}

std::string familyFileBytes(const std::vector<Family>& families, const NameTable& names) {
  std::string bytes((families.size() + 1) * kFamilyRecordLength, '\0');
  for (std::size_t i = 0; i < families.size(); ++i) {
    const Family& f = families[i];
    std::string record(kFamilyRecordLength, '\0');
    putField(record, 1, f.husband);
    putField(record, 3, f.wife);
    putDate(record, 7, f.marriage);
    putPlace(record, 11, f.marriagePlace, names);
    bytes.replace((i + 1) * kFamilyRecordLength, kFamilyRecordLength, record);
  }
  return bytes;
}

// Replaces what the path holds, without following a link of that name.
void writeFile(Disk& disk, const std::string& path, const std::string& bytes) {
  int fd = disk.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  int error = fd < 0 ? errno : 0;
  if (fd >= 0) {
    if (writeAll(disk, fd, bytes.data(), bytes.size(), 0) != 0) error = errno;
    if (disk.close(fd) != 0 && error == 0) error = errno;
  }
  if (error != 0) throw std::system_error(error, std::generic_category(), "cannot write " + path);
}

}  // namespace

PafDate encodePafDate(int year, int month, int day, DateQualifier qualifier, int dualOffset) {
  requireInRange(year, 0, 4095, "year");
  requireInRange(month, 0, 31, "month");
  requireInRange(day, 0, 31, "day");
  requireInRange(dualOffset, 0, 255, "dual offset");
  std::uint32_t value = static_cast<std::uint32_t>(year) << 20 | static_cast<std::uint32_t>(month) << 15 |
                        static_cast<std::uint32_t>(day) << 10 | static_cast<std::uint32_t>(qualifier) << 8 |
                        static_cast<std::uint32_t>(dualOffset);
  return PafDate{static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

Rin PafDatabase::addPerson(const Person& person) {
  if (people_.size() >= kMaxPeople) throw std::invalid_argument("more than " + std::to_string(kMaxPeople) + " people");
  people_.push_back(person);
  return static_cast<Rin>(people_.size());
}

Link PafDatabase::addFamily(const Family& family) {
  if (families_.size() >= kMaxFamilies)
    throw std::invalid_argument("more than " + std::to_string(kMaxFamilies) + " families");
  families_.push_back(family);
  return static_cast<Link>(families_.size());
}

Link PafDatabase::marry(Rin husband, Rin wife, PafDate date, const Place& place) {
  Link link = addFamily(Family{husband, wife, date, place});
  for (Rin spouse : {husband, wife}) {
    if (spouse != 0 && person(spouse).ownFamily == 0) person(spouse).ownFamily = link;
  }
  return link;
}

void PafDatabase::setParents(Rin child, Link family) { person(child).parentsFamily = family; }

std::size_t PafDatabase::nameTextCount() const { return NameTable(people_, families_).size(); }

void PafDatabase::write(const std::string& directory, Disk& disk) const {
  PafFileContents bytes = contents();
  auto in = [&](std::string_view name) { return directory + "/" + std::string(name); };
  writeFile(disk, in(kIndividualFileName), bytes.individualFile);
  writeFile(disk, in(kFamilyFileName), bytes.familyFile);
  writeFile(disk, in(kNameFileName), bytes.nameFile);
}

PafFileContents PafDatabase::contents() const {
  NameTable names(people_, families_);
  if (names.size() > kMaxNameTexts)
    throw std::invalid_argument("more than " + std::to_string(kMaxNameTexts) + " name texts");
  return PafFileContents{individualFileBytes(people_, names), familyFileBytes(families_, names), names.fileBytes()};
}

}  // namespace trevol::writer
