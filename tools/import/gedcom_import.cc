#include "tools/import/gedcom_import.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <unistd.h>

#include "tools/import/charset.h"
#include "tools/import/gedcom_dates.h"
#include "tools/import/gedcom_reader.h"

namespace trevol::gedcom {
namespace {

using writer::Family;
using writer::Person;
using writer::Place;

constexpr std::size_t kTextLength = kNameTextLength;
constexpr std::size_t kGivenNames = 3;
constexpr std::size_t kPlaceLevels = 4;

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::vector<std::string> words(std::string_view text, std::string_view separators) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) result.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// People and families as read, with their references still as ids.
struct PendingPerson {
  std::string id;
  std::size_t line = 0;
  std::string ownFamily;
  std::string parentsFamily;
  bool parentsIsBirthFamily = false;
};

struct PendingFamily {
  std::string id;
  std::size_t line = 0;
  std::string husband;
  std::string wife;
  std::vector<std::string> children;
};

class Importer {
 public:
  ImportResult run(std::istream& in) {
    RecordSource records(in);
    while (auto record = records.next()) take(*record, records.byteOrder());
    for (std::size_t line : records.skippedLines()) notice(Problem::SkippedLine, line, "", "not a GEDCOM line");
    link();
    if (result_.charset.empty()) result_.charset = "ANSEL (no CHAR given)";
    return std::move(result_);
  }

 private:
  void take(const Node& record, ByteOrder byteOrder) {
    if (record.tag == "HEAD") return header(record, byteOrder);
    if (record.tag == "INDI") return individual(record);
    if (record.tag == "FAM") return family(record);
  }

  void header(const Node& head, ByteOrder byteOrder) {
    const Node* charNode = head.child("CHAR");
    std::string declared = charNode ? std::string(trimBlanks(charNode->value)) : "";
    switch (byteOrder) {
      case ByteOrder::Utf16LittleEndian:
      case ByteOrder::Utf16BigEndian:
        charset_ = Charset::Utf8;
        result_.charset = "UTF-16";
        return;
      case ByteOrder::Utf8Mark:
        charset_ = Charset::Utf8;
        result_.charset = "UTF-8";
        return;
      case ByteOrder::None:
        break;
    }
    if (declared.empty()) return;
    charset_ = charsetNamed(declared);
    result_.charset = declared;
    if (!charset_) {
      notice(Problem::UnknownCharset, charNode->lineNumber, "", declared + " read as UTF-8 or ANSEL");
      result_.charset = declared + " (unknown; read as UTF-8 or ANSEL)";
    }
  }

  // A value in code page 437: "@@" is one "@"; without a known character
  // set, UTF-8 where the bytes are valid UTF-8, ANSEL otherwise.
  std::string text(std::string_view raw) {
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      value += raw[i];
      if (raw[i] == '@' && i + 1 < raw.size() && raw[i + 1] == '@') ++i;
    }
    Charset charset = charset_ ? *charset_ : isUtf8BeyondAscii(value) ? Charset::Utf8 : Charset::Ansel;
    Cp437Text converted = toCp437(value, charset);
    result_.substitutedCharacters += static_cast<std::size_t>(converted.substitutions);
    return converted.bytes;
  }

  std::string fitted(std::string value, const Node& at) {
    if (value.size() > kTextLength) {
      notice(Problem::TextCut, at.lineNumber, recordId_, "'" + value + "' cut to '" + value.substr(0, kTextLength) + "'");
      value.resize(kTextLength);
    }
    if (plainLastLetter(value)) ++result_.substitutedCharacters;
    return value;
  }

  void individual(const Node& record) {
    if (result_.database.personCount() >= kMaxImportPeople)
      throw ImportRefused("the file holds more than " + std::to_string(kMaxImportPeople) +
                          " individuals, more than a PAF database can number; nothing was written");
    recordId_ = record.xref;
    Person person;
    person.sex = 'U';
    PendingPerson pending{record.xref, record.lineNumber, "", "", false};
    bool named = false;
    const Node* christening = record.child("CHR");
    for (const Node& n : record.children) {
      if (n.tag == "NAME" && !named) {
        name(n, person);
        named = true;
      } else if (n.tag == "SEX") {
        std::string_view sex = trimBlanks(n.value);
        char c = sex.empty() ? 'U' : sex.front();
        person.sex = c == 'M' || c == 'm' ? 'M' : c == 'F' || c == 'f' ? 'F' : 'U';
      } else if (n.tag == "FAMS") {
        ownFamily(n, pending);
      } else if (n.tag == "FAMC") {
        parentsFamily(n, pending);
      }
    }
    event(record.child("BIRT"), person.birth, person.birthPlace);
    event(christening ? christening : record.child("BAPM"), person.christening, person.christeningPlace);
    event(record.child("DEAT"), person.death, person.deathPlace);
    event(record.child("BURI"), person.burial, person.burialPlace);
    Rin rin = result_.database.addPerson(person);
    if (!record.xref.empty()) peopleById_.emplace(record.xref, rin);
    people_.push_back(std::move(pending));
  }

  void ownFamily(const Node& n, PendingPerson& pending) {
    std::string id(trimBlanks(n.value));
    if (pending.ownFamily.empty()) {
      pending.ownFamily = id;
      return;
    }
    notice(Problem::FurtherFamily, n.lineNumber, recordId_,
           "a further own family " + id + "; the person keeps " + pending.ownFamily + " as own family");
  }

  // The first birth family: a FAMC with PEDI birth or without PEDI;
  // failing that the first FAMC.
  void parentsFamily(const Node& n, PendingPerson& pending) {
    const Node* pedigree = n.child("PEDI");
    bool birth = !pedigree || upperCase(trimBlanks(pedigree->value)) == "BIRTH";
    std::string id(trimBlanks(n.value));
    if (birth && !pending.parentsIsBirthFamily) {
      pending.parentsFamily = id;
      pending.parentsIsBirthFamily = true;
    } else if (pending.parentsFamily.empty()) {
      pending.parentsFamily = id;
    }
  }

  // "Given names /Surname/ suffix"; without a value, GIVN and SURN.
  void name(const Node& n, Person& person) {
    std::string value = text(n.value);
    std::string given;
    std::string surname;
    std::size_t open = value.find('/');
    if (open == std::string::npos) {
      given = value;
    } else {
      std::size_t close = value.find('/', open + 1);
      given = value.substr(0, open);
      surname = value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
      std::string suffix = close == std::string::npos ? "" : std::string(trimBlanks(value.substr(close + 1)));
      if (!suffix.empty())
        notice(Problem::NameSuffixDropped, n.lineNumber, recordId_, "'" + suffix + "' after the surname dropped");
    }
    if (trimBlanks(value).empty()) {
      if (const Node* g = n.child("GIVN")) given = text(g->value);
      if (const Node* s = n.child("SURN")) surname = text(s->value);
    }
    person.surname = fitted(std::string(trimBlanks(surname)), n);
    std::vector<std::string> pieces = words(given, " \t,");
    if (pieces.size() > kGivenNames) {
      std::string dropped;
      for (std::size_t i = kGivenNames; i < pieces.size(); ++i) dropped += (dropped.empty() ? "" : " ") + pieces[i];
      notice(Problem::GivenNamesDropped, n.lineNumber, recordId_, "given names '" + dropped + "' dropped");
    }
    for (std::size_t i = 0; i < std::min(pieces.size(), kGivenNames); ++i) person.given[i] = fitted(pieces[i], n);
  }

  void event(const Node* n, PafDate& date, Place& place) {
    if (!n) return;
    if (const Node* d = n->child("DATE")) date = convertedDate(*d);
    if (const Node* p = n->child("PLAC")) place = placeLevels(*p);
  }

  PafDate convertedDate(const Node& n) {
    std::string value = text(n.value);
    ConvertedDate converted = convertGedcomDate(value);
    switch (converted.outcome) {
      case DateOutcome::Empty:
      case DateOutcome::Stored:
        break;
      case DateOutcome::StoredUnshown:
        notice(Problem::DateNotShown, n.lineNumber, recordId_, "'" + value + "' is stored but after 2010");
        break;
      case DateOutcome::NotRecognised:
        notice(Problem::DateNotRecognised, n.lineNumber, recordId_, "'" + value + "' is no date PAF can hold");
        break;
      case DateOutcome::CannotHold:
        notice(Problem::DateCannotBeHeld, n.lineNumber, recordId_, "'" + value + "' is beyond the stored date");
        break;
    }
    return converted.date;
  }

  // Levels at the commas, level 1 first; the fourth takes all the rest.
  Place placeLevels(const Node& n) {
    std::string value = text(n.value);
    std::vector<std::string> levels;
    std::size_t start = 0;
    while (true) {
      std::size_t comma = value.find(',', start);
      if (levels.size() == kPlaceLevels - 1 || comma == std::string::npos) {
        levels.emplace_back(trimBlanks(std::string_view(value).substr(start)));
        break;
      }
      levels.emplace_back(trimBlanks(std::string_view(value).substr(start, comma - start)));
      start = comma + 1;
    }
    if (value.find(',', start) != std::string::npos) {
      std::vector<std::string> rest = words(levels.back(), ",");
      std::string joined;
      for (const auto& part : rest) {
        std::string_view trimmed = trimBlanks(part);
        if (trimmed.empty()) continue;
        joined += (joined.empty() ? "" : ", ") + std::string(trimmed);
      }
      notice(Problem::PlaceLevelsJoined, n.lineNumber, recordId_, "levels '" + joined + "' joined into level 4");
      levels.back() = joined;
    }
    Place place{};
    if (trimBlanks(value).empty()) return place;
    for (std::size_t i = 0; i < levels.size(); ++i) place[i] = fitted(levels[i], n);
    return place;
  }

  void family(const Node& record) {
    if (result_.database.familyCount() >= kMaxImportFamilies)
      throw ImportRefused("the file holds more than " + std::to_string(kMaxImportFamilies) +
                          " families, more than a PAF database can link; nothing was written");
    recordId_ = record.xref;
    Family family;
    PendingFamily pending{record.xref, record.lineNumber, "", "", {}};
    for (const Node& n : record.children) {
      std::string id(trimBlanks(n.value));
      if (n.tag == "HUSB" && pending.husband.empty()) pending.husband = id;
      if (n.tag == "WIFE" && pending.wife.empty()) pending.wife = id;
      if (n.tag == "CHIL") pending.children.push_back(id);
    }
    if (const Node* marriage = record.child("MARR")) event(marriage, family.marriage, family.marriagePlace);
    Link link = result_.database.addFamily(family);
    if (!record.xref.empty()) familiesById_.emplace(record.xref, link);
    families_.push_back(std::move(pending));
  }

  template <typename Map>
  auto resolve(const Map& map, const std::string& id, std::size_t line, const std::string& from) {
    typename Map::mapped_type none = 0;
    if (id.empty()) return none;
    auto it = map.find(id);
    if (it != map.end()) return it->second;
    notice(Problem::MissingRecord, line, from, "refers to " + id + ", which the file does not have");
    return none;
  }

  // Resolves the references. A person without FAMS or FAMC takes the
  // first family that names them as spouse or child.
  void link() {
    auto& db = result_.database;
    for (std::size_t i = 0; i < people_.size(); ++i) {
      const PendingPerson& p = people_[i];
      Person& person = db.person(static_cast<Rin>(i + 1));
      person.ownFamily = resolve(familiesById_, p.ownFamily, p.line, p.id);
      person.parentsFamily = resolve(familiesById_, p.parentsFamily, p.line, p.id);
    }
    for (std::size_t i = 0; i < families_.size(); ++i) {
      const PendingFamily& f = families_[i];
      auto link = static_cast<Link>(i + 1);
      Family& family = db.family(link);
      family.husband = resolve(peopleById_, f.husband, f.line, f.id);
      family.wife = resolve(peopleById_, f.wife, f.line, f.id);
      for (Rin spouse : {family.husband, family.wife}) {
        if (spouse != 0 && db.person(spouse).ownFamily == 0) db.person(spouse).ownFamily = link;
      }
      for (const std::string& child : f.children) {
        Rin rin = resolve(peopleById_, child, f.line, f.id);
        if (rin != 0 && db.person(rin).parentsFamily == 0) db.person(rin).parentsFamily = link;
      }
    }
    if (db.nameTextCount() > kMaxImportNameTexts)
      throw ImportRefused("the file holds more than " + std::to_string(kMaxImportNameTexts) +
                          " different name and place texts, more than a PAF name file can link; nothing was written");
  }

  void notice(Problem problem, std::size_t line, const std::string& record, std::string detail) {
    ++result_.problemCounts[static_cast<std::size_t>(problem)];
    result_.notices.push_back(Notice{problem, line, record, std::move(detail)});
  }

  ImportResult result_;
  std::optional<Charset> charset_;
  std::string recordId_;
  std::vector<PendingPerson> people_;
  std::vector<PendingFamily> families_;
  std::unordered_map<std::string, Rin> peopleById_;
  std::unordered_map<std::string, Link> familiesById_;
};

bool isPafFileName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name == "indiv2.dat" || name == "marr2.dat" || name == "name2.dat";
}

std::vector<std::filesystem::path> existingPafFiles(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (isPafFileName(entry.path().filename().string())) found.push_back(entry.path());
  }
  return found;
}

}  // namespace

ImportResult importGedcom(std::istream& in) { return Importer().run(in); }

std::string problemSummary(Problem problem) {
  switch (problem) {
    case Problem::TextCut:
      return "name or place texts cut to 17 characters";
    case Problem::GivenNamesDropped:
      return "names with more than three given names (the rest dropped)";
    case Problem::NameSuffixDropped:
      return "names with text after the surname (dropped)";
    case Problem::PlaceLevelsJoined:
      return "places with more than four levels (the rest joined into the fourth)";
    case Problem::DateNotRecognised:
      return "dates not recognised (stored as no date)";
    case Problem::DateCannotBeHeld:
      return "dates beyond the stored range (stored as no date)";
    case Problem::DateNotShown:
      return "dates after 2010 (stored, but the charts show none)";
    case Problem::FurtherFamily:
      return "further own families of one person (not linked to the person)";
    case Problem::MissingRecord:
      return "references to records the file does not have";
    case Problem::SkippedLine:
      return "lines that are not GEDCOM lines (skipped)";
    case Problem::UnknownCharset:
      return "unknown character set names";
  }
  return {};
}

void writeImportedDatabase(const writer::PafDatabase& database, const std::string& directory,
                           Overwrite overwrite) {
  namespace fs = std::filesystem;
  fs::path dir(directory);
  fs::create_directories(dir);
  std::vector<fs::path> existing = existingPafFiles(dir);
  if (!existing.empty() && overwrite == Overwrite::Refuse)
    throw ImportRefused(directory + " already holds " + existing.front().filename().string() +
                        "; give --force to replace the PAF files there");
  const std::string names[] = {"indiv2.dat", "marr2.dat", "name2.dat"};
  std::string prefix = ".trevol-import-" + std::to_string(::getpid()) + "-";
  writer::PafFilePaths temporary{(dir / (prefix + names[0])).string(), (dir / (prefix + names[1])).string(),
                                 (dir / (prefix + names[2])).string()};
  const std::string* temporaryPaths[] = {&temporary.individualFile, &temporary.familyFile, &temporary.nameFile};
  try {
    database.write(temporary);
  } catch (const std::exception&) {
    std::error_code ignored;
    for (const std::string* path : temporaryPaths) fs::remove(*path, ignored);
    throw;
  }
  for (const fs::path& old : existing) {
    if (old.filename() != fs::path(names[0]) && old.filename() != fs::path(names[1]) &&
        old.filename() != fs::path(names[2]))
      fs::remove(old);
  }
  for (std::size_t i = 0; i < 3; ++i) fs::rename(*temporaryPaths[i], dir / names[i]);
}

}  // namespace trevol::gedcom
