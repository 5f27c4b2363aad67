#include "tools/import/gedcom_import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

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
  std::string parentsFamily;  // the first birth family
  // The first parents' family that is no birth family (adoptive, foster,
  // sealing): never linked, but reported when there is no birth family.
  std::string otherFamily;
  std::string otherPedigree;
  std::size_t otherLine = 0;
};

struct PendingFamily {
  std::string id;
  std::size_t line = 0;
  std::string husband;
  std::string wife;
  std::vector<std::string> children;
};

constexpr std::size_t kQuotedLength = 40;
constexpr std::size_t kFirstRecordsKept = 3;
constexpr std::size_t kLoopRecordsShown = 12;

class Importer {
 public:
  ImportResult run(std::istream& in, Trailer trailer) {
    RecordSource records(in);
    auto first = records.next();
    std::vector<std::size_t> skipped = records.takeSkippedLines();
    if (!first && skipped.empty()) throw ImportRefused("the file is empty: it is no GEDCOM file");
    if (!first) throw ImportRefused("the file does not begin with 0 HEAD: it is no GEDCOM file");
    if (first->tag != "HEAD" || !first->xref.empty() || (!skipped.empty() && skipped.front() < first->lineNumber))
      throw ImportRefused("the file does not begin with 0 HEAD: it is no GEDCOM file");
    std::string lastTag;
    for (auto record = std::move(first); record; record = records.next()) {
      take(*record, records.byteOrder());
      for (std::size_t line : skipped) notice(Problem::SkippedLine, line, "", "not a GEDCOM line");
      skipped = records.takeSkippedLines();
      for (std::size_t line : records.takeCutLines())
        notice(Problem::LineCut, line, record->xref,
               "a line longer than " + std::to_string(kLineBytesKept) + " bytes; the rest of it was not read");
      if (records.firstLineLeftOut() != 0)
        notice(Problem::RecordCut, records.firstLineLeftOut(), record->xref,
               "the record has more than " + std::to_string(kRecordLinesKept) + " lines; the rest were skipped");
      lastTag = record->tag;
    }
    for (std::size_t line : skipped) notice(Problem::SkippedLine, line, "", "not a GEDCOM line");
    if (lastTag != "TRLR") {
      if (trailer == Trailer::Require)
        throw ImportRefused("the file ends at line " + std::to_string(records.lastLine()) +
                            " without 0 TRLR and may have been cut short (without --strict it is imported with a "
                            "warning)");
      result_.endsWithoutTrailerAt = records.lastLine();
    }
    link();
    reportLoops();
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

  // A node's value in code page 437: "@@" is one "@"; without a known
  // character set, UTF-8 where the bytes are valid UTF-8, ANSEL otherwise.
  std::string text(const Node& n) {
    const std::string& raw = n.value;
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      value += raw[i];
      if (raw[i] == '@' && i + 1 < raw.size() && raw[i + 1] == '@') ++i;
    }
    Charset charset = charset_ ? *charset_ : isUtf8BeyondAscii(value) ? Charset::Utf8 : Charset::Ansel;
    Cp437Text converted = toCp437(value, charset);
    if (converted.substitutions > 0) {
      int count = converted.substitutions;
      notice(Problem::CharacterReplaced, n.lineNumber, recordId_,
             std::to_string(count) + (count == 1 ? " character" : " characters") +
                 " that code page 437 lacks, stored as " + quoted(converted.bytes));
    }
    return converted.bytes;
  }

  std::string fitted(std::string value, const Node& at) {
    if (value.size() > kTextLength) {
      notice(Problem::TextCut, at.lineNumber, recordId_, quoted(value) + " cut to " + quoted(value.substr(0, kTextLength)));
      value.resize(kTextLength);
    }
    std::string before = value;
    if (plainLastLetter(value))
      notice(Problem::LastLetterPlain, at.lineNumber, recordId_,
             quoted(before) + " stored as " + quoted(value) + ": PAF readers drop an accented last letter");
    return value;
  }

  void individual(const Node& record) {
    if (result_.database.personCount() >= kMaxImportPeople)
      throw ImportRefused("the file holds more than " + std::to_string(kMaxImportPeople) +
                          " individuals, more than a PAF database can number");
    recordId_ = record.xref;
    Person person;
    person.sex = 'U';
    PendingPerson pending{record.xref, record.lineNumber, "", "", "", "", 0};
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

  // The first birth family: a FAMC with PEDI birth or without PEDI. An
  // adoptive, foster or sealing family (or any other PEDI) is never taken
  // for the birth parents.
  void parentsFamily(const Node& n, PendingPerson& pending) {
    const Node* pedigree = n.child("PEDI");
    std::string kind = pedigree ? std::string(trimBlanks(pedigree->value)) : "";
    std::string id(trimBlanks(n.value));
    if (!pedigree || upperCase(kind) == "BIRTH") {
      if (pending.parentsFamily.empty()) pending.parentsFamily = id;
    } else if (pending.otherFamily.empty()) {
      pending.otherFamily = id;
      pending.otherPedigree = kind;
      pending.otherLine = n.lineNumber;
    }
  }

  // "Given names /Surname/ suffix"; without a value, GIVN and SURN.
  void name(const Node& n, Person& person) {
    std::string value = text(n);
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
        notice(Problem::NameSuffixDropped, n.lineNumber, recordId_, quoted(suffix) + " after the surname dropped");
    }
    if (trimBlanks(value).empty()) {
      if (const Node* g = n.child("GIVN")) given = text(*g);
      if (const Node* s = n.child("SURN")) surname = text(*s);
    }
    person.surname = fitted(std::string(trimBlanks(surname)), n);
    std::vector<std::string> pieces = words(given, " \t,");
    if (pieces.size() > kGivenNames) {
      std::string dropped;
      for (std::size_t i = kGivenNames; i < pieces.size(); ++i) dropped += (dropped.empty() ? "" : " ") + pieces[i];
      notice(Problem::GivenNamesDropped, n.lineNumber, recordId_, "given names " + quoted(dropped) + " dropped");
    }
    for (std::size_t i = 0; i < std::min(pieces.size(), kGivenNames); ++i) person.given[i] = fitted(pieces[i], n);
  }

  void event(const Node* n, PafDate& date, Place& place) {
    if (!n) return;
    if (const Node* d = n->child("DATE")) date = convertedDate(*d);
    if (const Node* p = n->child("PLAC")) place = placeLevels(*p);
  }

  PafDate convertedDate(const Node& n) {
    std::string value = text(n);
    ConvertedDate converted = convertGedcomDate(value);
    switch (converted.outcome) {
      case DateOutcome::Empty:
      case DateOutcome::Stored:
        break;
      case DateOutcome::StoredUnshown:
        notice(Problem::DateNotShown, n.lineNumber, recordId_, quoted(value) + " is stored but after 2010");
        break;
      case DateOutcome::NotRecognised:
        notice(Problem::DateNotRecognised, n.lineNumber, recordId_, quoted(value) + " is no date PAF can hold");
        break;
      case DateOutcome::CannotHold:
        notice(Problem::DateCannotBeHeld, n.lineNumber, recordId_, quoted(value) + " is beyond the stored date");
        break;
    }
    return converted.date;
  }

  // Levels at the commas, level 1 first; the fourth takes all the rest.
  Place placeLevels(const Node& n) {
    std::string value = text(n);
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
      notice(Problem::PlaceLevelsJoined, n.lineNumber, recordId_, "levels " + quoted(joined) + " joined into level 4");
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
                          " families, more than a PAF database can link");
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
    notice(Problem::MissingRecord, line, from, "refers to " + quoted(id) + ", which the file does not have");
    return none;
  }

  // Resolves the references. A person without FAMS takes the first family
  // that names them as spouse; one without any FAMC the first that names
  // them as child. A person whose parents' families are all adoptive,
  // foster or sealing ones gets no parents.
  void link() {
    auto& db = result_.database;
    for (std::size_t i = 0; i < people_.size(); ++i) {
      const PendingPerson& p = people_[i];
      Person& person = db.person(static_cast<Rin>(i + 1));
      person.ownFamily = resolve(familiesById_, p.ownFamily, p.line, p.id);
      person.parentsFamily = resolve(familiesById_, p.parentsFamily, p.line, p.id);
      if (p.parentsFamily.empty() && !p.otherFamily.empty())
        notice(Problem::NoBirthFamily, p.otherLine, p.id,
               "no birth family, only " + quoted(p.otherFamily) + " (PEDI " + p.otherPedigree +
                   "); no parents linked");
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
        if (rin != 0 && db.person(rin).parentsFamily == 0 && people_[rin - 1u].otherFamily.empty())
          db.person(rin).parentsFamily = link;
      }
    }
    if (db.nameTextCount() > kMaxImportNameTexts)
      throw ImportRefused("the file holds more than " + std::to_string(kMaxImportNameTexts) +
                          " different name and place texts, more than a PAF name file can link");
  }

  // The parents of a person as RINs (0 for none).
  std::array<Rin, 2> parents(Rin rin) {
    auto& db = result_.database;
    Link family = db.person(rin).parentsFamily;
    if (family == 0) return {0, 0};
    return {db.family(family).husband, db.family(family).wife};
  }

  std::string recordName(Rin rin) const {
    const std::string& id = people_[rin - 1u].id;
    return id.empty() ? "RIN " + std::to_string(rin) : id;
  }

  // A person who is their own ancestor makes the pedigree endless: each
  // loop (found as a depth-first walk up the parent links returns to a
  // person on its own path) is reported with the people that form it.
  void reportLoops() {
    enum class Mark : std::uint8_t { New, OnPath, Done };
    std::size_t count = result_.database.personCount();
    std::vector<Mark> marks(count + 1, Mark::New);
    struct Step {
      Rin rin;
      std::size_t next;  // the next parent to visit: 0, 1, then done
    };
    std::vector<Step> path;
    for (std::size_t start = 1; start <= count; ++start) {
      if (marks[start] != Mark::New) continue;
      path.push_back({static_cast<Rin>(start), 0});
      marks[start] = Mark::OnPath;
      while (!path.empty()) {
        Step& top = path.back();
        if (top.next == 2) {
          marks[top.rin] = Mark::Done;
          path.pop_back();
          continue;
        }
        Rin parent = parents(top.rin)[top.next++];
        if (parent == 0 || parent > count) continue;
        if (marks[parent] == Mark::OnPath) {
          reportLoop(path, parent);
        } else if (marks[parent] == Mark::New) {
          marks[parent] = Mark::OnPath;
          path.push_back({parent, 0});
        }
      }
    }
  }

  template <typename Path>
  void reportLoop(const Path& path, Rin ancestor) {
    std::size_t from = 0;
    while (path[from].rin != ancestor) ++from;
    std::size_t people = path.size() - from;
    std::string chain;
    for (std::size_t i = from; i < path.size() && i - from < kLoopRecordsShown; ++i) chain += recordName(path[i].rin) + " > ";
    chain += people > kLoopRecordsShown ? "... (" + std::to_string(people) + " people in all)" : recordName(ancestor);
    notice(Problem::PedigreeLoop, people_[ancestor - 1u].line, recordName(ancestor),
           "a loop in the pedigree, each a child of the next: " + chain);
  }

  void notice(Problem problem, std::size_t line, const std::string& record, std::string detail) {
    auto index = static_cast<std::size_t>(problem);
    std::size_t seen = ++result_.problemCounts[index];
    std::vector<std::string>& first = result_.firstRecords[index];
    if (!record.empty() && first.size() < kFirstRecordsKept) first.push_back(record);
    if (seen <= kNoticesKept) result_.notices.push_back(Notice{problem, line, record, std::move(detail)});
  }

  ImportResult result_;
  std::optional<Charset> charset_;
  std::string recordId_;
  std::vector<PendingPerson> people_;
  std::vector<PendingFamily> families_;
  std::unordered_map<std::string, Rin> peopleById_;
  std::unordered_map<std::string, Link> familiesById_;
};

}  // namespace

ImportResult importGedcom(std::istream& in, Trailer trailer) { return Importer().run(in, trailer); }

std::string quoted(std::string_view text) {
  if (text.size() <= kQuotedLength) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, kQuotedLength)) + "' (the beginning of a longer text)";
}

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
    case Problem::CharacterReplaced:
      return "texts with characters that code page 437 lacks (replaced by a plain letter or \"?\")";
    case Problem::LastLetterPlain:
      return "texts whose accented last letter was made plain (PAF readers drop it)";
    case Problem::NoBirthFamily:
      return "people whose only parents' families are adoptive, foster or sealing ones (no parents linked)";
    case Problem::PedigreeLoop:
      return "loops in the pedigree, people who are their own ancestors (linked as the file has them)";
    case Problem::RecordCut:
      return "records of more lines than the import keeps (the rest skipped)";
    case Problem::LineCut:
      return "lines longer than the import keeps (the rest of each skipped)";
  }
  return {};
}

}  // namespace trevol::gedcom
