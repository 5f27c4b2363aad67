#include "tools/import/gedcom_import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "paf/dates.h"
#include "paf/names.h"
#include "paf/pedigree_loops.h"
#include "tools/gedcom_name_text.h"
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

// The result points into the caller's text, so it must not outlive it. A text of blanks alone
// comes back empty, which callers treat like a missing value.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Changes ASCII letters and leaves other bytes as they are, so it works on values that have not
// been decoded yet and does not depend on the locale.
std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// Runs of separators yield no empty words: "Ann, Mary" split at blank and comma finds "Ann" up to
// position 3, skips the empty stretch at 4 and takes "Mary" from 5. At the last word end equals
// the text's size, so start moves one past it and the loop stops.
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

// A relation of child to parents as the file gives it (PEDI, or _FREL and
// _MREL on a family's child line): empty for a birth relation, or for none
// given; else what the file says, for the notice.
std::string relationOf(std::string_view tag, const Node* n) {
  if (!n) return {};
  std::string_view value = trimBlanks(n->value);
  // The empty entry makes a tag without a value count as birth, the same as a tag that is absent.
  static constexpr std::string_view kBirth[] = {"", "BIRTH", "NATURAL", "BIOLOGICAL"};
  std::string upper = upperCase(value);
  if (std::find(std::begin(kBirth), std::end(kBirth), upper) != std::end(kBirth)) return {};
  return std::string(tag) + " " + bytesAsUtf8(value.substr(0, 40));
}

// A record id as notices show it: at most 40 bytes, nothing that acts on
// the terminal.
std::string shownId(std::string_view id) {
  if (id.size() <= 40) return bytesAsUtf8(id);
  return bytesAsUtf8(id.substr(0, 40)) + "...";
}

// Whether the charts show a stored text as nothing, by their own rule.
bool chartsShowNothing(std::string_view stored) { return showsAsNothing(trimNameText(stored)); }

// The number of a record id as trevol-export writes them ("@I58@" with
// the letter 'I'): 1 or more, without leading zeros; 0 for any other id.
std::size_t exportNumber(std::string_view id, char letter) {
  if (id.size() < 4 || id[0] != '@' || id[1] != letter || id.back() != '@' || id[2] == '0') return 0;
  std::string_view digits = id.substr(2, id.size() - 3);
  if (digits.size() > 5) return 0;
  std::size_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return number;
}

// Whether the records of a kind are numbered as trevol-export numbers
// them, each id "@I<n>@" (or "@F<n>@") with n rising through the file up
// to `largest`, and the number of each record when they are.
class ExportNumbering {
 public:
  ExportNumbering(char letter, std::size_t largest) : letter_(letter), largest_(largest) {}

  void take(std::string_view id) {
    std::size_t number = exportNumber(id, letter_);
    numbered_ = numbered_ && number > last_ && number <= largest_;
    last_ = number;
    numbers_.push_back(static_cast<std::uint32_t>(number));
  }
  bool keeps() const { return numbered_ && !numbers_.empty() && last_ != numbers_.size(); }
  // The number of the record that came k-th (from 0).
  std::size_t numberOf(std::size_t k) const { return numbers_[k]; }
  std::size_t last() const { return last_; }

 private:
  char letter_;
  std::size_t largest_;
  bool numbered_ = true;
  std::size_t last_ = 0;
  // At most five digits each.
  std::vector<std::uint32_t> numbers_;
};

// A relation other than birth is rare: the links hold the number of its
// text in the importer's list of them, 0 for a birth relation.
using RelationNumber = std::uint32_t;

// Every id of one kind (people's, families') that the file names, by a
// record of its own or in a reference, with the number of its record: 0
// until the record is read, and for an id that no record has. A record's
// id and a reference are the entry of the id, which the map keeps in
// place; nullptr where there is no id.
using IdNumbers = std::unordered_map<std::string, std::uint16_t>;
using IdEntry = IdNumbers::value_type;

// The id of a record that has none.
const std::string kNoId;

const std::string& idText(const IdEntry* id) { return id ? id->first : kNoId; }

// A FAMC line of a person: the family and the pedigree it gives.
struct ParentsLink {
  IdEntry* family = nullptr;
  RelationNumber relation = 0;
  std::size_t line = 0;
};

// The lines of one kind of one record (its FAMC lines, a family's CHIL
// lines), which stand together in the importer's one list of that kind
// rather than in an allocation of their own. A record has at most
// kRecordLinesKept lines and there are at most 65,535 records, so the
// positions fit 32 bits.
struct LinkRun {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

// People and families as read, with their references still as ids.
struct PendingPerson {
  IdEntry* id = nullptr;
  std::size_t line = 0;
  IdEntry* ownFamily = nullptr;
  std::size_t ownFamilyLine = 0;
  LinkRun parentFamilies;
};

// The first parents' family of a person that is no birth family (adoptive,
// step, foster, sealing): never linked, but reported when there is no birth
// family. Few people have one, so they are kept apart from the people.
struct OtherFamily {
  std::string family;
  std::string relation;
  std::size_t line = 0;
  // Whether a FAMC line named such a family; then the families that name
  // the person as child are not looked at.
  bool byFamc = false;
};

struct ChildLink {
  IdEntry* id = nullptr;
  RelationNumber relation = 0;  // of a text as relationOf
  std::size_t line = 0;
};

struct PendingFamily {
  IdEntry* id = nullptr;
  std::size_t line = 0;
  IdEntry* husband = nullptr;
  IdEntry* wife = nullptr;
  std::size_t husbandLine = 0;
  std::size_t wifeLine = 0;
  LinkRun children;
};

// A record slot that holds no person: every byte 0, as trevol-export
// recognises one.
Person emptySlot() {
  Person slot;
  slot.sex = '\0';
  return slot;
}

// GEDCOM 7's pointer to nobody.
constexpr std::string_view kNoRecord = "@VOID@";

// Counts bytes for code page 437 texts in quoted() and characters in quotedCharacters(), which
// comes to the same visible length.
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
    if (result_.database.personCount() == 0)
      throw ImportRefused("the file holds no individuals (no INDI record): there is nobody to chart");
    if (lastTag != "TRLR") {
      if (trailer == Trailer::Require)
        throw ImportRefused("the file ends at line " + std::to_string(records.lastLine()) +
                            " without 0 TRLR and may have been cut short (without --strict it is imported with a "
                            "warning)");
      result_.endsWithoutTrailerAt = records.lastLine();
    }
    result_.individuals = result_.database.personCount();
    result_.families = result_.database.familyCount();
    keepExportNumbers();
    link();
    reportLoops();
    if (result_.charset.empty()) result_.charset = undeclaredCharset();
    std::stable_sort(result_.notices.begin(), result_.notices.end(),
                     [](const Notice& a, const Notice& b) { return a.line < b.line; });
    return std::move(result_);
  }

 private:
  // Records with another tag, the trailer among them, are passed over without a notice.
  void take(const Node& record, ByteOrder byteOrder) {
    if (record.tag == "HEAD") return header(record, byteOrder);
    if (record.tag == "INDI") return individual(record);
    if (record.tag == "FAM") return family(record);
  }

  // Sources are asked in a fixed order: the file's first bytes, then the CHAR line, then GEDCOM
  // version 7 where there is no CHAR. If none decides, charset_ stays empty and each text is
  // judged by itself.
  void header(const Node& head, ByteOrder byteOrder) {
    const Node* charNode = head.child("CHAR");
    std::string declared = charNode ? std::string(trimBlanks(charNode->value)) : "";
    const Node* gedcom = head.child("GEDC");
    const Node* version = gedcom ? gedcom->child("VERS") : nullptr;
    bool seven = version && trimBlanks(version->value).starts_with("7");
    switch (byteOrder) {
      case ByteOrder::Utf16LittleEndian:
      case ByteOrder::Utf16BigEndian:
        // Texts of a UTF-16 file are decoded as UTF-8 from here on, which relies on the record
        // reader handing its values over in UTF-8.
        charset_ = Charset::Utf8;
        result_.charset = "UTF-16, as the file's first bytes show";
        return;
      case ByteOrder::Utf8Mark:
        charset_ = Charset::Utf8;
        result_.charset = "UTF-8, as the file's byte-order mark says";
        return;
      case ByteOrder::None: break;
    }
    if (declared.empty() && seven) {
      charset_ = Charset::Utf8;
      result_.charset = "UTF-8, as every GEDCOM 7 file is";
      return;
    }
    // Both charset_ and the description stay empty: text() then guesses for each value, and run()
    // fills in the description from the counts.
    if (declared.empty()) return;
    charset_ = charsetNamed(declared);
    std::string shown = bytesAsUtf8(declared.substr(0, 40));
    result_.charset = shown + ", as the file's CHAR line says";
    // A name that is not known leaves charset_ empty, so the texts are guessed one by one as if no
    // CHAR line were there. charNode cannot be null at this point, since declared is not empty.
    if (!charset_) {
      notice(Problem::UnknownCharset, charNode->lineNumber, "", "'" + shown + "' read as UTF-8 or ANSEL");
      result_.charset = "UTF-8 where a text is valid UTF-8 and ANSEL elsewhere (the file's CHAR line names '" + shown +
                        "', a character set the import does not know)";
      // Stops the counting in guessedCharset: the description is already complete, and the counts
      // serve only files without a CHAR line.
      charsetUnknown_ = true;
    }
  }

  // What the texts of a file without a CHAR line were read as, and why.
  std::string undeclaredCharset() const {
    // The counts cover only texts with a byte beyond ASCII. Both at zero therefore means that no
    // such text was met.
    if (textsAsUtf8_ > 0 && textsAsAnsel_ > 0)
      return "UTF-8 where a text is valid UTF-8 and ANSEL elsewhere (the file has no CHAR line)";
    if (textsAsUtf8_ > 0) return "UTF-8 (the file has no CHAR line, and its texts are valid UTF-8)";
    if (textsAsAnsel_ > 0) return "ANSEL (the file has no CHAR line, and its texts are not UTF-8)";
    return "ASCII (the file has no CHAR line, and no other characters)";
  }

  // A node's value in code page 437: "@@" is one "@"; without a known
  // character set, UTF-8 where the bytes are valid UTF-8, ANSEL otherwise.
  std::string text(const Node& n) {
    const std::string& raw = n.value;
    std::string value;
    // Pairs are taken from the left, so "a@@b" becomes "a@b" and "@@@" becomes "@@". This happens
    // before decoding, so the guess at the character set sees the value without the doubled signs.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      value += raw[i];
      if (raw[i] == '@' && i + 1 < raw.size() && raw[i + 1] == '@') ++i;
    }
    Charset charset = charset_ ? *charset_ : guessedCharset(value);
    std::u32string characters = decodeCharacters(value, charset);
    Cp437Text converted = encodeCp437(characters);
    // One notice covers the whole text however many characters were replaced; the number goes into
    // its wording. A text can also get the transliteration notice below.
    if (converted.substitutions > 0) {
      int count = converted.substitutions;
      notice(Problem::CharacterReplaced, n.lineNumber, recordId_,
             quotedCharacters(characters) + " stored as " + quoted(converted.bytes) + ": " + std::to_string(count) +
                 (count == 1 ? " character" : " characters") + " that PAF's code page lacks");
    }
    if (converted.transliterations > 0)
      notice(Problem::Transliterated, n.lineNumber, recordId_,
             quotedCharacters(characters) + " stored in Latin letters as " + quoted(converted.bytes));
    return converted.bytes;
  }

  // Without a known character set: UTF-8 where the bytes are valid UTF-8,
  // ANSEL otherwise; counted for the summary's line.
  Charset guessedCharset(std::string_view value) {
    // Plain ASCII reads the same in both character sets, so the choice does not matter. Returning
    // early also keeps such texts out of the counts, which lets undeclaredCharset report "ASCII".
    if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      return Charset::Ansel;
    bool utf8 = isUtf8BeyondAscii(value);
    // The conditional picks the counter itself, not its value, so the increment changes the
    // member.
    if (!charsetUnknown_) ++(utf8 ? textsAsUtf8_ : textsAsAnsel_);
    return utf8 ? Charset::Utf8 : Charset::Ansel;
  }

  // Cuts by characters before turning them into UTF-8, so a multi-byte sequence cannot be split.
  static std::string quotedCharacters(const std::u32string& characters) {
    if (characters.size() <= kQuotedLength) return "'" + charactersAsUtf8(characters) + "'";
    return "'" + charactersAsUtf8(std::u32string_view(characters).substr(0, kQuotedLength)) +
           "' (the beginning of a longer text)";
  }

  // A text cut to the stored length. A place level is not cut after a
  // separator: it would read back as one more, empty level.
  std::string fitted(std::string value, const Node& at, bool placeLevel = false) {
    if (value.size() > kTextLength) {
      std::string cut = value.substr(0, kTextLength);
      while (placeLevel && !cut.empty() && (cut.back() == ',' || cut.back() == ' ')) cut.pop_back();
      notice(Problem::TextCut, at.lineNumber, recordId_, quoted(value) + " cut to " + quoted(cut));
      value = std::move(cut);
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
    PendingPerson pending{
        nullptr, record.lineNumber, nullptr, 0, {static_cast<std::uint32_t>(parentsLinks_.size()), 0}};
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
    personNumbers_.take(record.xref);
    pending.id = ownId(peopleById_, record.xref, rin);
    people_.push_back(std::move(pending));
  }

  void ownFamily(const Node& n, PendingPerson& pending) {
    std::string_view id = trimBlanks(n.value);
    if (!pending.ownFamily) {
      pending.ownFamily = entryOf(familiesById_, id);
      pending.ownFamilyLine = n.lineNumber;
      return;
    }
    notice(Problem::FurtherFamily, n.lineNumber, recordId_,
           "a further own family " + shownId(id) + "; the person keeps " + shownId(pending.ownFamily->first) +
               " as own family");
  }

  // A FAMC with its PEDI; which is the birth family is decided once the
  // families' child lines are read too.
  void parentsFamily(const Node& n, PendingPerson& pending) {
    parentsLinks_.push_back({entryOf(familiesById_, trimBlanks(n.value)),
                             relationNumber(relationOf("PEDI", n.child("PEDI"))), n.lineNumber});
    ++pending.parentFamilies.count;
  }

  // The NAME split at its slashes: "Given names /Surname/ suffix".
  struct NameParts {
    std::string given;
    std::string surname;
    std::string suffix;
  };

  // For "Anna /Berg/ Jr" the slashes are at 5 and 10, giving "Anna ", the 4 letters "Berg", and
  // "Jr". Without a slash everything is given names; with a single one the rest of the text is the
  // surname. Given names and surname keep their blanks, which name() removes.
  static NameParts splitAtSlashes(const std::string& value) {
    NameParts parts;
    std::size_t open = value.find('/');
    if (open == std::string::npos) {
      parts.given = value;
      return parts;
    }
    std::size_t close = value.find('/', open + 1);
    parts.given = value.substr(0, open);
    parts.surname = value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    if (close != std::string::npos) parts.suffix = trimBlanks(value.substr(close + 1));
    return parts;
  }

  // A missing line and a blank one both give an empty string. The value goes through text(), so it
  // is in the same code page as the NAME it is compared with, and reading it can raise notices of
  // its own.
  std::string piece(const Node& n, std::string_view tag) {
    const Node* p = n.child(tag);
    return p ? std::string(trimBlanks(text(*p))) : "";
  }

  // A NAME with more than two slashes cannot be split plainly: the file's
  // SURN, GIVN and NSFX say what it meant, where it has them; the surname
  // is the SURN between its slashes.
  NameParts fromPieces(const Node& n, const std::string& value) {
    std::string surname = piece(n, "SURN");
    std::string given = piece(n, "GIVN");
    std::string suffix = piece(n, "NSFX");
    // The plain split is the starting point, and the pieces then override it one at a time, so a
    // missing piece falls back to what the slashes gave.
    NameParts parts = splitAtSlashes(value);
    // For "Ann /A/B/" with SURN "A/B" the plain split would give surname "A" and suffix "B/".
    // Finding "/A/B/" at position 4 gives "Ann " before it and, from 4 + 3 + 2 = 9, an empty
    // suffix. A SURN not found between slashes still replaces the surname below, but the other
    // parts stay as split.
    std::size_t at = surname.empty() ? std::string::npos : value.find("/" + surname + "/");
    if (at != std::string::npos) {
      parts.given = value.substr(0, at);
      parts.suffix = trimBlanks(value.substr(at + surname.size() + 2));
    }
    if (!surname.empty()) parts.surname = surname;
    if (!given.empty()) parts.given = given;
    if (!suffix.empty()) parts.suffix = suffix;
    std::string from = surname.empty() && given.empty() ? "split at its first two slashes"
                       : given.empty()                  ? "split as its SURN line gives it"
                       : surname.empty()                ? "split as its GIVN line gives it"
                                                        : "split as its SURN and GIVN lines give it";
    notice(Problem::NameFromPieces, n.lineNumber, recordId_,
           quoted(value) + " has more than two slashes; " + from + ": surname " +
               quoted(std::string(trimBlanks(parts.surname))) + ", given names " +
               quoted(std::string(trimBlanks(parts.given))));
    return parts;
  }

  // A slash within a text cannot stand in NAME: trevol-export writes the
  // text with a blank for each slash there, and as it is in SURN or GIVN.
  // Such a piece is taken as the text.
  void takeSlashedPieces(const Node& n, NameParts& parts) {
    auto take = [&](std::string_view tag, std::string& part) {
      const Node* p = n.child(tag);
      if (!p || p->value.find('/') == std::string::npos) return;
      std::string stored = piece(n, tag);
      if (slashesAsBlanks(stored) == trimBlanks(part)) part = stored;
    };
    take("SURN", parts.surname);
    take("GIVN", parts.given);
  }

  // A prefix the file marks as NPFX ("Lt. Cmndr.") is no given name.
  void leaveOutPrefix(const Node& n, std::string& given) {
    std::string prefix = piece(n, "NPFX");
    std::string_view names = trimBlanks(given);
    if (prefix.empty() || !names.starts_with(prefix)) return;
    std::string_view rest = names.substr(prefix.size());
    // The prefix must end where a word ends: "Dr" is taken off "Dr Anna" but not off "Drew". A
    // comma left in front of the rest does no harm, because words() treats it as a separator.
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t' && rest.front() != ',') return;
    given = trimBlanks(rest);
    notice(Problem::PrefixDropped, n.lineNumber, recordId_,
           "the prefix " + quoted(prefix) + " (NPFX) left out of the given names");
  }

  // A stored name text that the charts would show as nothing is reported.
  std::string shownName(std::string value, const Node& at) {
    value = fitted(std::move(value), at);
    // Tested on the fitted text, since that is what is stored and what the charts read. The name
    // is kept either way; only the notice is added.
    if (chartsShowNothing(value))
      notice(Problem::NumberNotShown, at.lineNumber, recordId_,
             "the name " + quoted(value) + " is a number alone, which the charts show as nothing");
    return value;
  }

  // "Given names /Surname/ suffix"; without a value, GIVN and SURN.
  void name(const Node& n, Person& person) {
    std::string value = text(n);
    NameParts parts = std::count(value.begin(), value.end(), '/') > 2 ? fromPieces(n, value) : splitAtSlashes(value);
    if (!parts.suffix.empty())
      notice(Problem::NameSuffixDropped, n.lineNumber, recordId_, quoted(parts.suffix) + " after the surname dropped");
    if (trimBlanks(value).empty()) {
      if (const Node* g = n.child("GIVN")) parts.given = text(*g);
      if (const Node* s = n.child("SURN")) parts.surname = text(*s);
    }
    takeSlashedPieces(n, parts);
    leaveOutPrefix(n, parts.given);
    std::string surname(trimBlanks(parts.surname));
    if (!surname.empty()) person.surname = shownName(surname, n);
    std::vector<std::string> pieces = words(parts.given, " \t,");
    if (pieces.size() > kGivenNames) {
      std::string dropped;
      for (std::size_t i = kGivenNames; i < pieces.size(); ++i) dropped += (dropped.empty() ? "" : " ") + pieces[i];
      notice(Problem::GivenNamesDropped, n.lineNumber, recordId_, "given names " + quoted(dropped) + " dropped");
    }
    for (std::size_t i = 0; i < std::min(pieces.size(), kGivenNames); ++i) person.given[i] = shownName(pieces[i], n);
  }

  // A missing event or a missing DATE or PLAC line leaves the caller's value as it was, which for
  // a new person or family is empty.
  void event(const Node* n, PafDate& date, Place& place) {
    if (!n) return;
    if (const Node* d = n->child("DATE")) date = convertedDate(*d);
    const Node* p = n->child("PLAC");
    if (!p) return;
    place = placeLevels(*p);
    bool placed = std::any_of(place.begin(), place.end(), [](const std::string& level) { return !level.empty(); });
    // Comparing with an empty date covers both an absent DATE line and one whose conversion gave
    // an empty date. The date must therefore be set before this test. The place is stored
    // regardless.
    if (placed && date == PafDate{})
      notice(Problem::PlaceWithoutDate, p->lineNumber, recordId_, "a place of an event without a date");
  }

  PafDate convertedDate(const Node& n) {
    std::string value = text(n);
    ConvertedDate converted = convertGedcomDate(value);
    if (!converted.readAs.empty())
      notice(Problem::DateReadFromWords, n.lineNumber, recordId_,
             quoted(value) + " read as " + quoted(converted.readAs));
    if (converted.julian)
      notice(Problem::JulianDate, n.lineNumber, recordId_, quoted(value) + " stored as written (Julian calendar)");
    switch (converted.outcome) {
      case DateOutcome::Empty:
      case DateOutcome::Stored: break;
      case DateOutcome::StoredUnshown:
        notice(Problem::DateNotShown, n.lineNumber, recordId_,
               quoted(value) + " is stored but after " + std::to_string(kLastShownYear));
        break;
      case DateOutcome::NotRecognised:
        notice(Problem::DateNotRecognised, n.lineNumber, recordId_, quoted(value) + " is no date PAF can hold");
        break;
      case DateOutcome::CannotHold:
        notice(Problem::DateCannotBeHeld, n.lineNumber, recordId_, quoted(value) + " is beyond the stored date");
        break;
      case DateOutcome::BeforeChrist:
        notice(Problem::BeforeChrist, n.lineNumber, recordId_,
               quoted(value) + " is before Christ, which PAF dates cannot hold");
        break;
    }
    return converted.date;
  }

  // Levels at the commas, level 1 first; the fourth takes all the rest. A
  // level that the charts would show as nothing (a postal code) is left
  // out, and the levels after it move up.
  Place placeLevels(const Node& n) {
    std::string value = text(n);
    Place place{};
    if (trimBlanks(value).empty()) return place;
    std::vector<std::string> levels;
    for (std::size_t start = 0;;) {
      std::size_t comma = value.find(',', start);
      std::string level(trimBlanks(std::string_view(value).substr(start, comma - start)));
      if (chartsShowNothing(level)) {
        notice(Problem::PlaceNumberLeftOut, n.lineNumber, recordId_,
               "the place level " + quoted(level) + " is a number alone, which the charts show as nothing; left out");
      } else {
        levels.push_back(std::move(level));
      }
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (levels.size() > kPlaceLevels) {
      std::string joined;
      for (std::size_t i = kPlaceLevels - 1; i < levels.size(); ++i) {
        if (!levels[i].empty()) joined += (joined.empty() ? "" : ", ") + levels[i];
      }
      notice(Problem::PlaceLevelsJoined, n.lineNumber, recordId_, "levels " + quoted(joined) + " joined into level 4");
      levels.resize(kPlaceLevels);
      levels.back() = joined;
    }
    for (std::size_t i = 0; i < levels.size(); ++i) place[i] = fitted(levels[i], n, true);
    return place;
  }

  void family(const Node& record) {
    if (result_.database.familyCount() >= kMaxImportFamilies)
      throw ImportRefused("the file holds more than " + std::to_string(kMaxImportFamilies) +
                          " families, more than a PAF database can link");
    recordId_ = record.xref;
    Family family;
    PendingFamily pending{
        nullptr, record.lineNumber, nullptr, nullptr, 0, 0, {static_cast<std::uint32_t>(childLinks_.size()), 0}};
    for (const Node& n : record.children) {
      std::string id(trimBlanks(n.value));
      if (n.tag == "HUSB" && !pending.husband) {
        pending.husband = entryOf(peopleById_, id);
        pending.husbandLine = n.lineNumber;
      }
      if (n.tag == "WIFE" && !pending.wife) {
        pending.wife = entryOf(peopleById_, id);
        pending.wifeLine = n.lineNumber;
      }
      if (n.tag == "CHIL") {
        std::string relation = childRelation(n);
        if (!relation.empty()) childRelations_.emplace(record.xref + '\n' + id, relation);
        childLinks_.push_back({entryOf(peopleById_, id), relationNumber(std::move(relation)), n.lineNumber});
        ++pending.children.count;
      }
    }
    if (const Node* marriage = record.child("MARR")) event(marriage, family.marriage, family.marriagePlace);
    Link link = result_.database.addFamily(family);
    familyNumbers_.take(record.xref);
    pending.id = ownId(familiesById_, record.xref, link);
    families_.push_back(std::move(pending));
  }

  template <typename Line>
  static std::span<const Line> linksOf(const std::vector<Line>& lines, LinkRun run) {
    return std::span<const Line>(lines).subspan(run.first, run.count);
  }

  // The entry of an id; nullptr for none.
  static IdEntry* entryOf(IdNumbers& ids, std::string_view id) {
    if (id.empty()) return nullptr;
    return &*ids.try_emplace(std::string(id), 0).first;
  }

  // The entry of a record's own id, which takes the record's number unless
  // an earlier record of that id has it.
  static IdEntry* ownId(IdNumbers& ids, std::string_view id, std::uint16_t number) {
    IdEntry* entry = entryOf(ids, id);
    if (entry && entry->second == 0) entry->second = number;
    return entry;
  }

  std::uint16_t resolve(const IdEntry* id, std::size_t line, const std::string& from) {
    if (!id || id->first == kNoRecord) return 0;
    if (id->second != 0) return id->second;
    notice(Problem::MissingRecord, line, from, "refers to '" + shownId(id->first) + "', which the file does not have");
    return 0;
  }

  RelationNumber relationNumber(std::string relation) {
    if (relation.empty()) return 0;
    relations_.push_back(std::move(relation));
    return static_cast<RelationNumber>(relations_.size() - 1);
  }

  // What a family's child line says of the child's parents: _FREL and
  // _MREL (father's and mother's relation) or PEDI; empty for birth.
  std::string childRelation(const Node& chil) {
    // One relation other than birth is enough to make the result non-empty, so a child adopted by
    // the father and born to the mother does not count as a birth child here. Several are joined,
    // such as "_FREL Adopted, _MREL Step".
    std::string relation;
    for (std::string_view tag : {"_FREL", "_MREL", "PEDI"}) {
      std::string said = relationOf(tag, chil.child(tag));
      if (!said.empty()) relation += (relation.empty() ? "" : ", ") + said;
    }
    return relation;
  }

  // The relation of a person to a family as its child line says, empty
  // for birth.
  std::string childRelation(const std::string& family, const std::string& child) const {
    // Saves building a key for every FAMC line in files that give no such relations.
    if (childRelations_.empty()) return {};
    auto it = childRelations_.find(family + '\n' + child);
    return it == childRelations_.end() ? std::string() : it->second;
  }

  // The first FAMC that is a birth family both by its PEDI and by the
  // family's child line; the first that is not, for the notice.
  const ParentsLink* birthFamily(std::size_t person) {
    const PendingPerson& p = people_[person];
    for (const ParentsLink& famc : linksOf(parentsLinks_, p.parentFamilies)) {
      const std::string& family = idText(famc.family);
      if (family == kNoRecord) continue;
      std::string relation = famc.relation == 0 ? childRelation(family, idText(p.id)) : relations_[famc.relation];
      if (relation.empty()) return &famc;
      if (!otherFamilies_.contains(person))
        otherFamilies_.emplace(person, OtherFamily{family, relation, famc.line, true});
    }
    return nullptr;
  }

  // A file that numbers its people and families as trevol-export does
  // ("@I58@", "@F12@") keeps those numbers as RINs and family numbers,
  // the numbers it leaves out as empty record slots: an exported database
  // imported again keeps every RIN, and the RIN lists and focus files
  // saved of it still name the same people.
  void keepExportNumbers() {
    bool people = personNumbers_.keeps();
    bool families = familyNumbers_.keeps();
    if (!people && !families) return;
    writer::PafDatabase& db = result_.database;
    writer::PafDatabase placed;
    std::vector<PendingPerson> placedPeople;
    std::size_t personSlots = people ? personNumbers_.last() : db.personCount();
    std::size_t familySlots = families ? familyNumbers_.last() : db.familyCount();
    std::vector<std::size_t> personAt(personSlots + 1, 0);
    for (std::size_t k = 0; k < db.personCount(); ++k) personAt[people ? personNumbers_.numberOf(k) : k + 1] = k + 1;
    for (std::size_t rin = 1; rin <= personSlots; ++rin) {
      std::size_t from = personAt[rin];
      placed.addPerson(from != 0 ? db.person(static_cast<Rin>(from)) : emptySlot());
      placedPeople.push_back(from != 0 ? std::move(people_[from - 1]) : PendingPerson{});
      if (from != 0 && placedPeople.back().id) placedPeople.back().id->second = static_cast<Rin>(rin);
    }
    std::vector<PendingFamily> placedFamilies;
    std::vector<std::size_t> familyAt(familySlots + 1, 0);
    for (std::size_t k = 0; k < db.familyCount(); ++k) familyAt[families ? familyNumbers_.numberOf(k) : k + 1] = k + 1;
    for (std::size_t number = 1; number <= familySlots; ++number) {
      std::size_t from = familyAt[number];
      placed.addFamily(from != 0 ? db.family(static_cast<Link>(from)) : Family{});
      placedFamilies.push_back(from != 0 ? std::move(families_[from - 1]) : PendingFamily{});
      if (from != 0 && placedFamilies.back().id) placedFamilies.back().id->second = static_cast<Link>(number);
    }
    db = std::move(placed);
    people_ = std::move(placedPeople);
    families_ = std::move(placedFamilies);
  }

  // Resolves the references. A person without FAMS takes the first family
  // that names them as spouse; one without any FAMC the first that names
  // them as child. Only a birth relation (or none) makes birth parents: a
  // person whose parents' families are all adoptive, step, foster or
  // sealing ones gets no parents.
  void link() {
    auto& db = result_.database;
    for (std::size_t i = 0; i < people_.size(); ++i) {
      PendingPerson& p = people_[i];
      auto rin = static_cast<Rin>(i + 1);
      db.setOwnFamily(rin, resolve(p.ownFamily, p.ownFamilyLine, idText(p.id)));
      if (const ParentsLink* famc = birthFamily(i)) db.setParents(rin, resolve(famc->family, famc->line, idText(p.id)));
    }
    for (std::size_t i = 0; i < families_.size(); ++i) {
      const PendingFamily& f = families_[i];
      auto link = static_cast<Link>(i + 1);
      Rin husband = resolve(f.husband, f.husbandLine, idText(f.id));
      Rin wife = resolve(f.wife, f.wifeLine, idText(f.id));
      db.setSpouses(link, husband, wife);
      for (Rin spouse : {husband, wife}) {
        if (spouse != 0 && db.ownFamily(spouse) == 0) db.setOwnFamily(spouse, link);
      }
      for (const ChildLink& child : linksOf(childLinks_, f.children)) {
        Rin rin = resolve(child.id, child.line, idText(f.id));
        if (rin == 0 || db.parentsFamily(rin) != 0) continue;
        auto other = otherFamilies_.find(rin - 1u);
        if (other != otherFamilies_.end() && other->second.byFamc) continue;
        if (child.relation == 0) {
          db.setParents(rin, link);
        } else if (other == otherFamilies_.end() || other->second.family.empty()) {
          otherFamilies_[rin - 1u] = OtherFamily{idText(f.id), relations_[child.relation], child.line, false};
        }
      }
    }
    for (std::size_t i = 0; i < people_.size(); ++i) {
      auto other = otherFamilies_.find(i);
      if (other == otherFamilies_.end()) continue;
      const OtherFamily& o = other->second;
      if (db.parentsFamily(static_cast<Rin>(i + 1)) == 0 && !o.family.empty())
        notice(Problem::NoBirthFamily, o.line, idText(people_[i].id),
               "no birth family, only '" + shownId(o.family) + "' (" + o.relation + "); no parents linked");
    }
    if (db.nameTextCount() > kMaxImportNameTexts)
      throw ImportRefused("the file holds more than " + std::to_string(kMaxImportNameTexts) +
                          " different name and place texts, more than a PAF name file can link");
  }

  // The parents of a person as RINs (0 for none).
  std::array<Rin, 2> parents(Rin rin) {
    auto& db = result_.database;
    Link family = db.parentsFamily(rin);
    if (family == 0) return {0, 0};
    return {db.husband(family), db.wife(family)};
  }

  std::string recordName(Rin rin) const {
    const std::string& id = idText(people_[rin - 1u].id);
    return id.empty() ? "RIN " + std::to_string(rin) : shownId(id);
  }

  // A person who is their own ancestor makes the pedigree endless: each
  // loop is reported with the people that form it.
  void reportLoops() {
    // Starts at 1 and includes count, since RIN 0 means no person. Beginning at every person finds
    // loops that no one else descends from.
    std::size_t count = result_.database.personCount();
    PedigreeLoopFinder finder(count);
    for (std::size_t start = 1; start <= count; ++start) {
      finder.walkFrom(
          static_cast<Rin>(start), [&](Rin rin) { return parents(rin); },
          [&](std::span<const Rin> loop) {
            reportLoop(loop);
            return false;
          });
    }
  }

  // Needs at least one person, as it reads the front. Three people give "A > B > C > A", ending
  // where it began; fifteen give the first twelve and "... (15 people in all)". The notice is
  // placed at the line of the first person's record.
  void reportLoop(std::span<const Rin> loop) {
    Rin ancestor = loop.front();
    std::string chain;
    for (std::size_t i = 0; i < loop.size() && i < kLoopRecordsShown; ++i) chain += recordName(loop[i]) + " > ";
    chain += loop.size() > kLoopRecordsShown ? "... (" + std::to_string(loop.size()) + " people in all)"
                                             : recordName(ancestor);
    notice(Problem::PedigreeLoop, people_[ancestor - 1u].line, recordName(ancestor),
           "a loop in the pedigree, each a child of the next: " + chain);
  }

  void notice(Problem problem, std::size_t line, const std::string& record, std::string detail) {
    auto index = static_cast<std::size_t>(problem);
    // Counts every occurrence, even one that is not kept, so the summary stays exact. The limit on
    // kept notices is per problem, so a frequent one cannot crowd out the others.
    std::size_t seen = ++result_.problemCounts[index];
    std::vector<std::string>& first = result_.firstRecords[index];
    // Problems without a record id still count but give no example here. A record with the same
    // problem twice can appear twice.
    if (!record.empty() && first.size() < kFirstRecordsKept) first.push_back(shownId(record));
    if (seen <= kNoticesKept && !isCountedOnly(problem))
      result_.notices.push_back(Notice{problem, line, shownId(record), std::move(detail)});
  }

  ImportResult result_;
  std::optional<Charset> charset_;
  bool charsetUnknown_ = false;
  std::size_t textsAsUtf8_ = 0;
  std::size_t textsAsAnsel_ = 0;
  // The texts of the relations other than birth, from number 1.
  std::vector<std::string> relations_{""};
  // The child lines of families that give a relation other than birth,
  // by family id and child id.
  std::unordered_map<std::string, std::string> childRelations_;
  std::string recordId_;
  std::vector<PendingPerson> people_;
  std::vector<ParentsLink> parentsLinks_;
  std::vector<ChildLink> childLinks_;
  // By the person's place in people_, once the references are resolved.
  std::unordered_map<std::size_t, OtherFamily> otherFamilies_;
  std::vector<PendingFamily> families_;
  IdNumbers peopleById_;
  IdNumbers familiesById_;
  ExportNumbering personNumbers_{'I', kMaxImportPeople};
  ExportNumbering familyNumbers_{'F', kMaxImportFamilies};
};

}  // namespace

// A new Importer for each call keeps counts and ids of one file out of the next. ImportRefused
// passes through to the caller, who then gets no partial result.
ImportResult importGedcom(std::istream& in, Trailer trailer) { return Importer().run(in, trailer); }

// Takes text in code page 437 and returns UTF-8. The cut is made before the conversion, where one
// byte is one character, so no character is split.
std::string quoted(std::string_view cp437Text) {
  if (cp437Text.size() <= kQuotedLength) return "'" + cp437AsUtf8(cp437Text) + "'";
  return "'" + cp437AsUtf8(cp437Text.substr(0, kQuotedLength)) + "' (the beginning of a longer text)";
}

}  // namespace trevol::gedcom
