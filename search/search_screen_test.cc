/*
 * Drives the search screen with queued keys over small hand-made files in a temporary directory,
 * then looks back at what the screen showed while it waited for a given key. A test queues a whole
 * dialogue, keeps the indexes that type and press return, calls run, and only then compares the
 * saved screens with expected rows of text and colour. The cases go from drawing and refused input
 * through the searches by RIN and by name to missing and damaged files. Rows and columns are
 * exact, so a prompt moved in the screen code must be moved here too.
 */
#include "search/search_screen.h"
#include "core/step_numbers.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/numbers.h"
#include "platform/failure.h"
#include "search/search_test_support.h"
#include "testing/raw_records.h"
#include "testing/session_fixture.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

using testing::HandMadePerson;
using testing::rowColours;
using testing::trimmedRow;

// Stored dates (b1 first) and their display texts.
constexpr PafDate kDec1750{0x6D, 0x66, 0x16, 0x00};  // " 5 Dec 1750"
constexpr PafDate kJan1987{0x7C, 0x30, 0x8A, 0x00};  // " 2 Jan 1987"
constexpr PafDate kNov1874{0x75, 0x25, 0xA0, 0x00};  // " Bef 8 Nov 1874"

// A row as the screen should show it: pieces of text at columns, each in
// normal ('n') or bright ('B') white.
class ExpectedRow {
 public:
  // Columns count from 1, as on the console, while the strings count from 0. A gap before the
  // piece is filled with normal blanks: at(24, "<") on an empty row gives 23 blanks and then the
  // sign. Returning the row itself lets pieces be chained.
  ExpectedRow& at(int column, std::string_view text, char colour = 'n') {
    std::size_t start = static_cast<std::size_t>(column - 1);
    if (text_.size() < start + text.size()) {
      text_.resize(start + text.size(), ' ');
      colours_.resize(start + text.size(), 'n');
    }
    // As many characters go out as come in, in both strings, so pieces placed further right keep
    // their columns.
    text_.replace(start, text.size(), text);
    colours_.replace(start, text.size(), std::string(text.size(), colour));
    return *this;
  }
  // For an empty or all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // result is the empty text.
  std::string text() const { return text_.substr(0, text_.find_last_not_of(' ') + 1); }
  // Only normal colour is cut from the end, so a bright blank still counts here although text()
  // drops it. " 12 " in bright at column 51 ends at column 53 in the text and at column 54 in the
  // colours.
  std::string colours() const { return colours_.substr(0, colours_.find_last_not_of('n') + 1); }

 private:
  // The characters of the row and, in the string below, one colour letter for each of them. at()
  // grows both together, so they have the same length.
  std::string text_;
  std::string colours_;
};

// Text and colours are compared apart, so a failure tells a wrong word from a right word in the
// wrong colour. The whole screen is added to the message because a row that is off by one is
// easier to see there.
void expectRow(const ScreenModel& screen, int row, const ExpectedRow& expected) {
  EXPECT_EQ(trimmedRow(screen, row), expected.text()) << "row " << row << " of\n" << screen.text();
  EXPECT_EQ(rowColours(screen, row), expected.colours()) << "colours of row " << row << " of\n" << screen.text();
}

void expectCursor(const ScreenModel& screen, int row, int column) {
  EXPECT_EQ(screen.row(), row) << screen.text();
  EXPECT_EQ(screen.column(), column) << screen.text();
}

// The three prompts are 33 characters long and are printed at column 10, so each field starts at
// column 43, the column the cursor checks below use.
const char* const kRinPrompt = "1> RIN if known, else [ENTER]  : ";
const char* const kLastNamePrompt = "2> Last NAME if RIN unknown    : ";
const char* const kFirstNamePrompt = "3> First NAME                  : ";

void expectEmptySearchScreen(const ScreenModel& screen, std::string_view role) {
  expectRow(screen, 1, ExpectedRow().at(30, role, 'B'));
  expectRow(screen, 2, ExpectedRow());
  expectRow(screen, 3, ExpectedRow().at(10, kRinPrompt));
  expectRow(screen, 4, ExpectedRow().at(10, kLastNamePrompt));
  expectRow(screen, 5, ExpectedRow().at(10, kFirstNamePrompt));
  // The rows below the fields are checked down to the last one, so that nothing from an earlier
  // search may be left on a restarted screen.
  for (int row = 6; row <= kScreenRows; ++row) expectRow(screen, row, ExpectedRow());
}

// Rows 4 and 5 of a candidate's screen.
void expectCandidate(const ScreenModel& screen, std::string_view rinText, std::string_view name,
                     std::string_view dateLine) {
  // rinText brings its own blanks, as a printed number has them: " 11 " gives "RIN  11 ", which is
  // then filled to 15 characters. From column 10 that reaches column 24, right up to the name.
  std::string head = "RIN " + std::string(rinText);
  head.resize(15, ' ');  // bright up to column 25, where the name starts
  expectRow(screen, 4, ExpectedRow().at(10, head, 'B').at(25, name, 'B'));
  expectRow(screen, 5, ExpectedRow().at(25, dateLine));
}

// The pieces join without gaps: 33 characters from column 16 end at 48, so the bright Y stands at
// 49. A change of wording moves the columns of the pieces after it.
const ExpectedRow kQuestionRow =
    ExpectedRow().at(16, "Is this the individual you want [").at(49, "Y", 'B').at(50, "/N] ? ");
const ExpectedRow kContinueRow =
    ExpectedRow().at(24, "<").at(25, "C", 'B').at(26, ">ontinue or <").at(39, "Q", 'B').at(40, ">uit ?");
// This row stands on row 14, below the question or message on row 10, so a test can check both on
// the same saved screen.
const ExpectedRow kSearchAgainRow =
    ExpectedRow().at(20, "Press <").at(27, "S", 'B').at(28, ">earch again or <").at(45, "Q", 'B').at(46, ">uit.");
const ExpectedRow kSearchingRow = ExpectedRow().at(30, "** SEARCHING **", 'B');

// The search screen over a small hand-made database; every key queued
// answers one key wait, so the index of the key is the index of the wait.
class SearchScreenTest : public ::testing::Test, protected testing::SessionFixture {
 protected:
  SearchScreenTest() {
    useTempDirAsPafDirectory();
    writeStandardDatabase();
  }

  // A person's RIN is the place in the list, counted from 1, and a link of 0 means no name.
  // Several tests rest on the mix: Miller has one bearer, Smith has three, Smithson only begins
  // like Smith, RIN 3 has John as second given name alone, and RIN 5 has neither names nor dates.
  void writeStandardDatabase() {
    testing::NameTreeBuilder names;
    Link smith = names.add("Smith");
    Link john = names.add("John");
    Link henry = names.add("Henry");
    Link brown = names.add("Brown");
    Link mary = names.add("Mary");
    Link anna = names.add("Anna");
    Link name = names.add("NAME");
    Link peter = names.add("Peter");
    Link minusFive = names.add("-5");
    Link otto = names.add("Otto");
    Link jones = names.add("JONES");
    Link smithson = names.add("Smithson");
    Link miller = names.add("Miller");
    std::vector<HandMadePerson> people = {
        {smith, john, henry, kDec1750, {}},       // 1
        {brown, mary, 0, {}, kJan1987},           // 2
        {smith, anna, john, kNov1874, kJan1987},  // 3
        {smith, john, 0, {}, {}},                 // 4
        {0, 0, 0, {}, {}},                        // 5
        {name, peter, 0, {}, {}},                 // 6
        {minusFive, otto, 0, {}, {}},             // 7
        {jones, mary, 0, {}, {}},                 // 8
        {smithson, john, 0, {}, {}},              // 9
        {brown, anna, 0, {}, {}},                 // 10
        {jones, peter, 0, {}, {}},                // 11
        {miller, john, 0, kDec1750, {}},          // 12
    };
    dir_.write("name2.dat", names.bytes());
    // The header's highest RIN, given as text, equals the number of people here. Tests that need
    // the two to disagree write their own individual file over this one.
    dir_.write("indiv2.dat", testing::individualFileBytes("12", people));
  }

  // Queues a typed line; returns the index of the wait for its first key.
  std::size_t type(std::string_view line) {
    std::size_t first = queued_;
    console_.typeLine(line);
    // The added 1 is the Enter that ends the line. The wait for Enter itself is thus at the
    // returned index plus the length of the line, and there the typed text is complete on the
    // screen.
    queued_ += line.size() + 1;
    return first;
  }
  std::size_t press(std::string_view keys) {
    std::size_t first = queued_;
    console_.press(keys);
    // No Enter is counted, since these keys answer questions that take a single key.
    queued_ += keys.size();
    return first;
  }
  std::size_t pressFunctionKey() {
    console_.pressExtended(extended_key::kF1);
    // An extended key answers one wait like any other key, so it counts as one.
    return queued_++;
  }

  std::optional<SelectedIndividual> run(SearchRole role = SearchRole::Ancestor) {
    // Keys left over mean that the dialogue ended earlier than the test planned, in which case the
    // saved indexes point at the wrong screens. Checking it here covers each test that searches
    // through run.
    std::optional<SelectedIndividual> result = selectIndividual(context_, role);
    EXPECT_EQ(console_.backend().keysLeft(), 0u) << "keys left over; screen:\n" << console_.screen().text();
    return result;
  }
  // The screen as it was at wait n, not as it is now, so it can be asked for after the search has
  // ended.
  const ScreenModel& wait(std::size_t n) const { return console_.atWait(n); }
  const ScreenModel& screen() const { return console_.screen(); }

  // Keys queued so far, over all runs of one test. It must keep step with the console's own count
  // of waits, so keys have to be queued through the three helpers above and not on console_
  // directly.
  std::size_t queued_ = 0;
};

TEST_F(SearchScreenTest, DrawsTheRoleAndTheThreeFieldsAndReadsTheNamesBright) {
  // Both passes share one fixture, so the indexes go on counting: the first pass queues keys 0 to
  // 14 and the second starts at 15.
  for (SearchRole role : {SearchRole::Ancestor, SearchRole::Descendant}) {
    SCOPED_TRACE(role == SearchRole::Ancestor ? "Ancestor" : "Descendant");
    std::size_t rin = type("");
    std::size_t last = type("");  // Enter alone in field 2 asks again
    std::size_t lastAgain = type("jones");
    // The surname alone would offer RIN 8, Mary, first. The first name makes RIN 11 the only
    // match, so a single y ends the search.
    std::size_t first = type("Peter");
    std::size_t answer = press("y");
    std::optional<SelectedIndividual> chosen = run(role);

    expectEmptySearchScreen(wait(rin), role == SearchRole::Ancestor ? "Ancestor" : "Descendant");
    expectCursor(wait(rin), 3, 43);
    expectCursor(wait(last), 4, 43);
    expectRow(wait(lastAgain), 4, ExpectedRow().at(10, kLastNamePrompt));
    expectCursor(wait(lastAgain), 4, 43);
    expectRow(wait(first), 4, ExpectedRow().at(10, kLastNamePrompt).at(43, "jones", 'B'));
    expectCursor(wait(first), 5, 43);
    // One before the answer is the wait for the Enter after "Peter", the last moment at which the
    // search screen is still up with the whole name on it.
    expectRow(wait(answer - 1), 5, ExpectedRow().at(10, kFirstNamePrompt).at(43, "Peter", 'B'));
    EXPECT_EQ(wait(answer - 1).colour(), Colour::Bright) << "typing is shown bright";
    expectCandidate(wait(answer), " 11 ", "JONES, Peter ", "Chri: ");
    // The field is read in bright, so the colour has to be set back before the candidate's
    // question waits.
    EXPECT_EQ(wait(answer).colour(), Colour::Normal);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->rin, 11);
    EXPECT_EQ(chosen->displayName, "JONES, Peter ");
  }
}

TEST_F(SearchScreenTest, RinTextsThatNameNoIndividualAreBlankedAndAskedAgain) {
  // Each text is refused for its value: 0, negative, not whole, or no number at all. The single
  // blank belongs here because it is not an empty line, which would lead on to the last name.
  for (std::string_view text : {"0", "abc", "-5", "2.5", " ", "+0", ".5"}) {
    SCOPED_TRACE(std::string(text));
    std::size_t again = type(text);
    std::size_t next = type("");  // after it, Enter still leads to field 2
    std::size_t last = type("miller");
    type("");
    press("y");
    std::optional<SelectedIndividual> chosen = run();
    // At the wait for Enter the refused text still stands. For the single blank only the colours
    // can show it, as the text of the row is cut at its end.
    expectRow(wait(again + text.size()), 3, ExpectedRow().at(10, kRinPrompt).at(43, text, 'B'));
    expectRow(wait(next), 3, ExpectedRow().at(10, kRinPrompt));
    expectCursor(wait(next), 3, 43);
    expectRow(wait(next), 4, ExpectedRow().at(10, kLastNamePrompt));
    expectCursor(wait(last), 4, 43);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->rin, 12);
  }
}

// An answer too long for its field is refused on the row under the fields,
// and the field, blanked, is asked again where it stands.
TEST_F(SearchScreenTest, AnAnswerTooLongIsRefusedUnderTheFieldsAndAskedAgainInItsPlace) {
  type("");
  const std::string tooLong(256, 'm');
  // One character more than the 255 allowed. The Enter for the RIN is key 0, so this line takes
  // keys 1 to 257 and the field is asked again at wait 258.
  std::size_t again = type(tooLong) + tooLong.size() + 1;
  // Six letters and Enter make 7 keys, so this is the first wait in the first name field.
  std::size_t firstName = type("miller") + 7;
  type("");
  press("y");
  std::optional<SelectedIndividual> chosen = run();
  const ScreenModel& refused = wait(again);
  expectRow(refused, 4, ExpectedRow().at(10, kLastNamePrompt));
  expectRow(refused, 5, ExpectedRow().at(10, kFirstNamePrompt));
  expectRow(refused, 6, ExpectedRow());
  expectRow(refused, 7, ExpectedRow().at(10, "This answer takes at most 255 characters; type it again."));
  expectCursor(refused, 4, 43);
  // The refusal has to be gone once a fitting answer is in, or it would stay under the next field.
  expectRow(wait(firstName), 7, ExpectedRow());
  expectCursor(wait(firstName), 5, 43);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->rin, 12);
}

TEST_F(SearchScreenTest, OnlySevenColumnsOfAWrongRinAreBlanked) {
  // Ten letters and Enter make 11 keys, which gives the first wait after the refusal.
  std::size_t next = type("abcdefghij") + 11;
  type("1");
  press("y");
  run();
  // Seven columns from 43 end at 49, so the letters from the eighth on, "hij", still stand at
  // column 50.
  expectRow(wait(next), 3, ExpectedRow().at(10, kRinPrompt).at(50, "hij", 'B'));
  expectCursor(wait(next), 3, 43);
}

TEST_F(SearchScreenTest, ARinTextIsTakenByItsLeadingNumber) {
  // The letters after the number are passed over, so 12 is taken as the RIN and the name fields
  // are never asked. "abc", with no leading number, is refused in the test above.
  type("12abc");
  std::size_t answer = press("y");
  std::optional<SelectedIndividual> chosen = run();
  expectCandidate(wait(answer), " 12 ", "MILLER, John ", "Born:  5 Dec 1750");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->rin, 12);
  EXPECT_EQ(chosen->displayName, "MILLER, John ");
}

// A name that begins with a positive number is blanked over its field (16
// columns of the last name, 17 of the first) and asked for again: what was
// typed beyond the field stays. A name beginning with a negative number is
// taken.
struct BlankingCase {
  // Also the name of the test instance, which GoogleTest allows to hold only letters, digits and
  // underscores and which must differ between the cases.
  const char* field;
  std::vector<std::string> before;  // lines typed into the fields before this one
  int row;
  const char* prompt;
  std::size_t width;  // columns blanked
  // A text longer than width must come last. What it leaves beyond the field is not blanked later,
  // and the check after each rejected text expects only that text's own rest in the row.
  std::vector<std::string> rejected;
  std::string accepted;
  // Empty when the accepted name completes the input, because the next wait is then at a candidate
  // and not in a field.
  std::optional<int> nextRow;      // the field the cursor goes to after the accepted name
  std::vector<std::string> after;  // lines typed after it
  struct Answer {
    const char* key;
    // Empty for a key whose screen is not compared, such as the C that answers the continue
    // question.
    std::optional<std::array<const char*, 3>> candidate;  // RIN text, name, date line
  };
  std::vector<Answer> answers;
  Rin chosen;
  const char* displayName;
};

// Shown by name in test listings and failures.
void PrintTo(const BlankingCase& c, std::ostream* out) { *out << c.field; }

// GoogleTest builds a new fixture for each case, so each one starts with a fresh standard database
// and with queued_ at 0.
class NameBlanking : public SearchScreenTest, public ::testing::WithParamInterface<BlankingCase> {};

TEST_P(NameBlanking, ANameBeginningWithAPositiveNumberIsBlankedAndAskedAgain) {
  const BlankingCase& c = GetParam();
  for (const std::string& line : c.before) type(line);
  std::vector<std::size_t> rejected;
  for (const std::string& text : c.rejected) rejected.push_back(type(text));
  std::size_t accepted = type(c.accepted);
  // Taken before the lines of after are queued, so it is the index of the first key that follows
  // the accepted name.
  std::size_t next = queued_;
  for (const std::string& line : c.after) type(line);
  std::vector<std::size_t> answers;
  for (const BlankingCase::Answer& answer : c.answers) answers.push_back(press(answer.key));
  std::optional<SelectedIndividual> chosen = run();

  // At the first key after each rejected name, its field holds only what
  // was typed beyond the width, with the cursor at the start of the field.
  for (std::size_t i = 0; i < c.rejected.size(); ++i) {
    SCOPED_TRACE(c.rejected[i]);
    const std::string& text = c.rejected[i];
    // The field is asked again at the first key of the next text typed into it: the next rejected
    // one or, after the last, the accepted one.
    std::size_t after = i + 1 < rejected.size() ? rejected[i + 1] : accepted;
    ExpectedRow row = ExpectedRow().at(10, c.prompt);
    // With a width of 16, the 20 characters "12345678901234567890" leave "7890" standing at column
    // 43 + 16 = 59. "1850" fits the field and leaves nothing.
    if (text.size() > c.width) row.at(43 + static_cast<int>(c.width), text.substr(c.width), 'B');
    expectRow(wait(after), c.row, row);
    expectCursor(wait(after), c.row, 43);
  }
  if (c.nextRow) expectCursor(wait(next), *c.nextRow, 43);
  for (std::size_t i = 0; i < c.answers.size(); ++i) {
    if (const auto& candidate = c.answers[i].candidate) {
      expectCandidate(wait(answers[i]), (*candidate)[0], (*candidate)[1], (*candidate)[2]);
    }
  }
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->rin, c.chosen);
  EXPECT_EQ(chosen->displayName, c.displayName);
}

// The last name case takes "-5" after refusing "1850", since only a value above 0 is refused, and
// a person of that name is in the standard database. The first name case types surname and first
// name, declines RIN 1 with n and c, and confirms RIN 4.
INSTANTIATE_TEST_SUITE_P(SearchScreenTest, NameBlanking,
                         ::testing::Values(BlankingCase{"LastName",
                                                        {""},
                                                        4,
                                                        kLastNamePrompt,
                                                        16,
                                                        {"1850", "12345678901234567890"},
                                                        "-5",
                                                        5,
                                                        {""},
                                                        {{"y", {{" 7 ", "-5, Otto ", "Chri: "}}}},
                                                        7,
                                                        "-5, Otto "},
                                           // With "john" typed, RIN 3 (second given name John) and RIN 9
                                           // (another surname) are not offered.
                                           BlankingCase{"FirstName",
                                                        {"", "smith"},
                                                        5,
                                                        kFirstNamePrompt,
                                                        17,
                                                        {"12 John"},
                                                        "john",
                                                        std::nullopt,
                                                        {},
                                                        {{"n", {{" 1 ", "SMITH, John Henry", "Born:  5 Dec 1750"}}},
                                                         {"c", std::nullopt},
                                                         {"y", {{" 4 ", "SMITH, John ", "Chri: "}}}},
                                                        4,
                                                        "SMITH, John "}),
                         [](const auto& param) { return std::string(param.param.field); });

TEST_F(SearchScreenTest, AnEmptyFirstNameOffersEveryBearerOfTheSurnameInRinOrder) {
  type("");
  type("smith");
  type("");
  std::vector<std::size_t> answers;
  std::vector<std::size_t> continues;
  // Each candidate takes two keys, n to decline and c to go on. The c after the third one lets the
  // scan run to its end, which brings up the menu that q answers.
  for (int i = 0; i < 3; ++i) {
    answers.push_back(press("n"));
    continues.push_back(press("c"));
  }
  std::size_t menu = press("q");
  std::optional<SelectedIndividual> chosen = run();

  EXPECT_FALSE(chosen);
  expectCandidate(wait(answers[0]), " 1 ", "SMITH, John Henry", "Born:  5 Dec 1750");
  expectRow(wait(answers[0]), 10, kQuestionRow);
  expectCandidate(wait(answers[1]), " 3 ", "SMITH, Anna John", "Born:  Bef 8 Nov 1874");
  expectCandidate(wait(answers[2]), " 4 ", "SMITH, John ", "Chri: ");
  expectRow(wait(continues[0]), 10, kContinueRow);
  expectCandidate(wait(continues[0]), " 1 ", "SMITH, John Henry", "Born:  5 Dec 1750");
  // The six characters of ">uit ?" start at column 40, so the cursor waits at column 46.
  expectCursor(wait(continues[0]), 10, 46);

  // Declining the last candidate ends in the message under its lines.
  const ScreenModel& end = wait(menu);
  expectCandidate(end, " 4 ", "SMITH, John ", "Chri: ");
  // Two blanks stand before "not" because the empty first name lies between ", " and " not
  // found.".
  expectRow(end, 10, ExpectedRow().at(24, "SMITH,  not found."));
  expectRow(end, 14, kSearchAgainRow);
  for (int row : {1, 2, 3, 6, 7, 8, 9, 11, 12, 13, 15}) expectRow(end, row, ExpectedRow());
  // The count of waits equals the count of keys, so no wait came after the q at the menu.
  EXPECT_EQ(console_.waitCount(), queued_) << "Q ends the search without another question";
}

// Accented surnames are found by the fold the name tree is ordered by, and
// shown with their accents in capitals.
TEST_F(SearchScreenTest, AnAccentedSurnameIsFoundAndShownInCapitalsWithItsAccents) {
  testing::NameTreeBuilder names;
  Link mueller = names.add("M\x81ller");  // Müller
  // The literal is split because a hex escape takes in all the hex digits that follow it: an e
  // directly after \x82 would become part of the escape.
  Link renee = names.add(
      "Ren\x82"
      "e");                                      // Renée
  Link angstroem = names.add("\x8engstr\x94m");  // Ängström
  std::vector<HandMadePerson> people = {
      {mueller, renee, 0, kDec1750, {}},  // 1
      {angstroem, renee, 0, {}, {}},      // 2
  };
  // These two files take the place of those the fixture wrote, so RIN 1 and 2 are the people
  // listed here.
  dir_.write("name2.dat", names.bytes());
  dir_.write("indiv2.dat", testing::individualFileBytes("2", people));
  struct Case {
    std::string_view last;
    std::string_view shown;
    const char* dateLine;
    Rin rin;
  };
  // The typed surnames are in small letters apart from the first letter of the second. The
  // capitals shown have codes of their own, \x81 becoming \x9a and \x94 becoming \x99, while the
  // given name keeps the \x82 it is stored with.
  const Case cases[] = {
      {"m\x81ller",
       "M\x9aLLER, Ren\x82"
       "e ",
       "Born:  5 Dec 1750", 1},
      {"\x8engstr\x94m",
       "\x8eNGSTR\x99M, Ren\x82"
       "e ",
       "Chri: ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    type("");
    type(c.last);
    type("");
    std::size_t answer = press("y");
    std::optional<SelectedIndividual> chosen = run();
    expectCandidate(wait(answer), printedNumber(c.rin), c.shown, c.dateLine);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->rin, c.rin);
    EXPECT_EQ(chosen->displayName, c.shown);
  }
}

TEST_F(SearchScreenTest, NamesAreMatchedFoldedAndWhole) {
  struct Case {
    std::string_view last;
    std::string_view first;
    std::string_view found;  // the first candidate's name, or the not-found row
    // 0 marks a name that is not found. It decides both the key that ends the case, y at a
    // candidate or q at the menu, and which checks follow.
    Rin rin;
  };
  // A blank typed at the end belongs to the key, so "smith " and "john " find nothing, and neither
  // does "smit", the mere start of a name. In the message the surname is all in capitals, but only
  // the first character of the first name is.
  const Case cases[] = {
      {"smith", "", "SMITH, John Henry", 1},
      {"SMITH", "JOHN", "SMITH, John Henry", 1},
      {"Name", "", "NAME, Peter ", 6},  // a key equal to the root's key
      {"smithson", "", "SMITHSON, John ", 9},
      {"jones", "mary", "JONES, Mary ", 8},
      {"smith ", "", "SMITH ,  not found.", 0},
      {"smit", "", "SMIT,  not found.", 0},
      {"smith", "zacharias", "SMITH, Zacharias not found.", 0},
      {"smith", "john ", "SMITH, John  not found.", 0},
      {"zed", "john", "ZED, John not found.", 0},
      {"smith", "\x82mil", "SMITH, \x90mil not found.", 0},
      {"m\x81ller", "", "M\x9aLLER,  not found.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.last) + "/" + std::string(c.first));
    type("");
    type(c.last);
    std::size_t first = type(c.first);
    std::size_t answer = press(c.rin != 0 ? "y" : "q");
    std::optional<SelectedIndividual> chosen = run();
    if (c.rin != 0) {
      ASSERT_TRUE(chosen);
      EXPECT_EQ(chosen->rin, c.rin);
      EXPECT_EQ(chosen->displayName, c.found);
      continue;
    }
    EXPECT_FALSE(chosen);
    // Not found in the tree: the message comes at once, under the search
    // screen as typed, with no candidate and no scan.
    EXPECT_EQ(answer, first + c.first.size() + 1) << "no key wait between the input and the menu";
    const ScreenModel& end = wait(answer);
    // The role on row 1 shows that the screen was not cleared for a candidate before the message
    // was written.
    expectRow(end, 1, ExpectedRow().at(30, "Ancestor", 'B'));
    expectRow(end, 4, ExpectedRow().at(10, kLastNamePrompt).at(43, c.last, 'B'));
    expectRow(end, 10, ExpectedRow().at(24, c.found));
    expectRow(end, 14, kSearchAgainRow);
  }
}

TEST_F(SearchScreenTest, QuittingAtACandidateLeadsToTheSearchAgainMenu) {
  type("");
  type("jones");
  type("");
  press("n");
  press("q");
  std::size_t menu = press("s");
  std::size_t restart = type("11");
  press("y");
  std::optional<SelectedIndividual> chosen = run();

  const ScreenModel& atMenu = wait(menu);
  expectCandidate(atMenu, " 8 ", "JONES, Mary ", "Chri: ");
  // Row 10 shows the searching text although Q has ended the scan. The not-found message stands
  // there only when the name lookup fails or the scan runs out of matches.
  expectRow(atMenu, 10, kSearchingRow);
  expectRow(atMenu, 14, kSearchAgainRow);
  // S starts the screen again with every field empty.
  expectEmptySearchScreen(wait(restart), "Ancestor");
  expectCursor(wait(restart), 3, 43);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->rin, 11);
}

TEST_F(SearchScreenTest, TheRinPathShowsTheCandidateAndItsNLeadsToTheMenu) {
  type("1");
  // Neither Enter nor x answers the question, so both are passed over and the question is still up
  // for the n that follows.
  std::size_t question = press("\rx");
  // The n is one key, so the menu's wait comes directly after it.
  std::size_t menu = press("n") + 1;
  press("q");
  std::optional<SelectedIndividual> chosen = run();

  EXPECT_FALSE(chosen);
  // The waits for Enter, for x and for n: the wrong keys must leave the screen as it was.
  for (std::size_t w : {question, question + 1, question + 2}) {
    const ScreenModel& shown = wait(w);
    expectCandidate(shown, " 1 ", "SMITH, John Henry", "Born:  5 Dec 1750");
    expectRow(shown, 10, kQuestionRow);
    for (int row : {1, 2, 3, 6, 7, 8, 9, 11, 14}) expectRow(shown, row, ExpectedRow());
  }
  const ScreenModel& atMenu = wait(menu);
  expectCandidate(atMenu, " 1 ", "SMITH, John Henry", "Born:  5 Dec 1750");
  expectRow(atMenu, 10, kQuestionRow);  // no continue-or-quit question
  expectRow(atMenu, 14, kSearchAgainRow);
}

TEST_F(SearchScreenTest, ShowsTheNameAndTheBirthOrChristeningDateOfTheRecordAlone) {
  struct Case {
    std::string_view rin;
    std::string_view rinText;
    std::string_view name;
    std::string_view dateLine;
  };
  // RIN 3 has both dates and shows the birth. RIN 5 has neither a name nor a date, so its name is
  // just the fixed ", " and " ", and the christening label stands with nothing after it.
  const Case cases[] = {
      {"2", " 2 ", "BROWN, Mary ", "Chri:  2 Jan 1987"},
      {"3", " 3 ", "SMITH, Anna John", "Born:  Bef 8 Nov 1874"},  // christened too
      {"5", " 5 ", ",  ", "Chri: "},                              // no names, no dates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rin));
    type(c.rin);
    std::size_t answer = press("y");
    std::optional<SelectedIndividual> chosen = run();
    expectCandidate(wait(answer), c.rinText, c.name, c.dateLine);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->displayName, c.name);
  }
}

TEST_F(SearchScreenTest, ARinAboveTheHighestRinGivesTheRangeError) {
  // Two digits and Enter make 3 keys, which gives the wait for any key on the error screen.
  std::size_t rangeError = type("13") + 3;
  // A function key has no character, so it shows that any key really is enough here. The restarted
  // search screen has the wait after it.
  std::size_t restart = pressFunctionKey() + 1;
  type("12");
  press("y");
  std::optional<SelectedIndividual> chosen = run();

  const ScreenModel& shown = wait(rangeError);
  expectRow(shown, 4, ExpectedRow().at(15, "***  RIN out of range, Press any key to continue  ***"));
  expectRow(shown, 5,
            ExpectedRow().at(24, " RIN must be between ").at(45, "1 ", 'B').at(47, "and ").at(51, " 12 ", 'B'));
  for (int row : {1, 2, 3, 6, 10, 14}) expectRow(shown, row, ExpectedRow());
  EXPECT_EQ(shown.colour(), Colour::Normal);
  expectEmptySearchScreen(wait(restart), "Ancestor");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->rin, 12);
}

// The header allows 1234 individuals but the file holds two. The RIN path trusts the header for
// its range, while the scan by name also stops where the records end.
TEST_F(SearchScreenTest, TheHighestRinComesFromTheHeaderEvenWhenTheFileIsShorter) {
  testing::NameTreeBuilder names;
  Link smith = names.add("SMITH");
  dir_.write("name2.dat", names.bytes());
  dir_.write("indiv2.dat", testing::individualFileBytes("1234", {{smith, 0, 0, {}, {}}, {smith, 0, 0, {}, {}}}));

  std::size_t rangeError = type("1235") + 5;
  press(" ");
  std::size_t beyond = type("1234") + 5;
  // On the RIN path n leads straight to the menu, so s follows at once, without the c or q that a
  // name search would ask for.
  press("n");
  press("s");
  type("");
  type("smith");
  type("");
  std::size_t firstCandidate = press("n");
  press("c");
  std::size_t secondCandidate = press("n");
  press("c");
  std::size_t notFound = press("q");
  std::optional<SelectedIndividual> chosen = run();

  expectRow(wait(rangeError), 5,
            ExpectedRow().at(24, " RIN must be between ").at(45, "1 ", 'B').at(47, "and ").at(51, " 1234 ", 'B'));
  EXPECT_EQ(trimmedRow(wait(rangeError), 5), "                        RIN must be between 1 and  1234");
  // RIN 1234 lies beyond the end of the file and shows as an empty record.
  expectCandidate(wait(beyond), " 1234 ", ",  ", "Chri: ");
  // The scan stops at the last record of the file.
  expectCandidate(wait(firstCandidate), " 1 ", "SMITH,  ", "Chri: ");
  expectCandidate(wait(secondCandidate), " 2 ", "SMITH,  ", "Chri: ");
  expectRow(wait(notFound), 10, ExpectedRow().at(24, "SMITH,  not found."));
  EXPECT_FALSE(chosen);
}

TEST_F(SearchScreenTest, ARinAboveSixteenBitsIsOutOfRangeWhateverTheHeaderSays) {
  // Only the individual file is replaced, and it holds no records, so a RIN within the range shows
  // as an empty record.
  dir_.write("indiv2.dat", testing::individualFileBytes("99999", {}));
  std::size_t rangeError = type("65536") + 6;
  press(" ");
  std::size_t highest = type("65535") + 6;
  press("y");
  std::optional<SelectedIndividual> chosen = run();
  // The header's 99999 is above the RINs there can be, so the bound shown is the largest RIN,
  // 65535, and 65536 is refused although it is below the header's number.
  expectRow(wait(rangeError), 5,
            ExpectedRow().at(24, " RIN must be between ").at(45, "1 ", 'B').at(47, "and ").at(51, " 65535 ", 'B'));
  expectCandidate(wait(highest), " 65535 ", ",  ", "Chri: ");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->rin, 65535);
}

TEST_F(SearchScreenTest, StartsByClosingEveryOpenFileAndThePrinter) {
  // The file is opened through the same files_ that the search context uses, which is why the
  // search can close it. The pointer is kept, so the closed file can still be asked for its state.
  std::unique_ptr<RecordFile> index = files_.openRecordFile(dir_.file("trevol.idx"), 12, Access::ReadWrite);
  printer_.open();
  type("1");
  press("y");
  ASSERT_TRUE(run());
  EXPECT_FALSE(index->isOpen());
  EXPECT_FALSE(printer_.isOpen());
}

TEST_F(SearchScreenTest, AMissingDataFileIsTheFailureFileNotFoundOfItsOpeningStep) {
  struct Case {
    std::string_view missing;
    std::string_view rin;
    StepNumber step;
  };
  const Case cases[] = {
      {"indiv2.dat", "1", step_number::kSearchOpenIndividuals},
      {"indiv2.dat", "", step_number::kSearchOpenIndividuals},
      {"name2.dat", "1", step_number::kSearchOpenNames},
      {"name2.dat", "", step_number::kSearchOpenNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.missing) + " rin '" + std::string(c.rin) + "'");
    // The case before this one removed a file, so both are written again and only the file of this
    // case is missing.
    writeStandardDatabase();
    std::remove(dir_.file(c.missing).c_str());
    type(c.rin);
    // The files are opened only when the input is complete: after the RIN on one path, after both
    // names on the other. The failure comes right after the last key queued here.
    if (c.rin.empty()) {
      type("smith");
      type("");
    }
    try {
      // Called directly and not through run, since a failure is expected and would leave run
      // before its own check of the keys.
      selectIndividual(context_, SearchRole::Descendant);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.code(), error_code::kFileNotFound);
      EXPECT_EQ(failure.step(), c.step);
    }
    // Opening a file in a mode that creates it would hide the loss behind an empty database.
    EXPECT_FALSE(dir_.exists(c.missing)) << "the search never creates a PAF file";
  }
}

TEST_F(SearchScreenTest, FindsPeopleOfAWrittenDatabase) {
  writer::PafDatabase database;
  writer::Person mary;
  mary.surname = "McDonald";
  mary.given = {"Mary", "Ann", "Louise"};
  mary.birth = writer::encodePafDate(1750, 12, 5);
  mary.christening = writer::encodePafDate(1750, 12, 9);
  writer::Person john;
  john.surname = "O'Brien";
  john.given = {"John", "", ""};
  john.christening = writer::encodePafDate(1987, 1, 2);
  // RINs follow the order of adding, so the person added twice becomes RIN 1 and RIN 3 with Mary
  // between them. The second search can then decline one bearer of the surname and confirm the
  // other.
  database.addPerson(john);
  database.addPerson(mary);
  database.addPerson(john);
  database.write(dir_.path());

  type("");
  type("mcdonald");
  type("mary");
  std::size_t first = press("y");
  std::optional<SelectedIndividual> chosenMary = run();
  type("");
  type("o'brien");
  type("");
  std::size_t second = press("n");
  press("c");
  std::size_t third = press("y");
  std::optional<SelectedIndividual> chosenJohn = run(SearchRole::Descendant);

  // The third given name is not shown, and of the two dates the birth is taken.
  expectCandidate(wait(first), " 2 ", "MCDONALD, Mary Ann", "Born:  5 Dec 1750");
  expectCandidate(wait(second), " 1 ", "O'BRIEN, John ", "Chri:  2 Jan 1987");
  expectCandidate(wait(third), " 3 ", "O'BRIEN, John ", "Chri:  2 Jan 1987");
  ASSERT_TRUE(chosenMary && chosenJohn);
  EXPECT_EQ(chosenMary->rin, 2);
  EXPECT_EQ(chosenMary->displayName, "MCDONALD, Mary Ann");
  EXPECT_EQ(chosenJohn->rin, 3);
}

// ---- Damaged databases: a name search ends at the name-not-found message
// after every candidate the files hold, and no further.

namespace raw = testing::raw;

// Names: link 2 "SMITH", the only node below the root (link 1), and
// link 3 "John", reached by no tree link (only first names are looked up
// through it, and these searches type none).
std::string smithNameFile() {
  // The first and last arguments of name are tree links, so the root reaches record 2 and nothing
  // else. Its own text is empty, which no typed surname equals.
  return raw::header(kNameRecordLength, " 3") + raw::name(2, "", 0) + raw::name(0, "SMITH", 0) +
         raw::name(0, "John", 0);
}

// Individuals, all SMITH; the header says how many there are.
std::string smithIndividuals(std::string_view highest, int people = 3) {
  // The header's text and the number of records are set apart from each other, so that a case can
  // make them disagree. Links 2 and 3 are the records of the name file above.
  std::string bytes = raw::header(kIndividualRecordLength, highest);
  for (int i = 0; i < people; ++i) bytes += raw::individual({.surname = 2, .given = 3});
  return bytes;
}

TEST_F(SearchScreenTest, ADamagedDatabaseEndsTheNameSearchAfterWhatItHolds) {
  struct Case {
    const char* what;
    std::string names;
    std::string individuals;
    // It is 0 for two reasons: with a damaged name file the surname is not found at all, and with
    // an unusable header it is found but the scan has no record to read. Both end in the same
    // message.
    int candidates;
  };
  // The header alone, without records. The cases below add a single root to it: one linking to
  // record 0xFFFF, far past the end, and one linking to itself, where the walk must be cut off to
  // end at all.
  const std::string nameHeader = raw::header(kNameRecordLength, " 3");
  const Case cases[] = {
      // The header promises 30000 individuals; three are there.
      {"individual file shorter than its header says", smithNameFile(), smithIndividuals("30000"), 3},
      {"empty name file", "", smithIndividuals("3"), 0},
      {"name file of the header alone", nameHeader, smithIndividuals("3"), 0},
      {"root past the end", nameHeader + raw::name(0xFFFF, "", 0xFFFF), smithIndividuals("3"), 0},
      {"root linking to itself", nameHeader + raw::name(1, "", 1), smithIndividuals("3"), 0},
      // The scan by name goes no further than the header allows.
      {"highest RIN 0", smithNameFile(), smithIndividuals("0"), 0},
      {"highest RIN negative", smithNameFile(), smithIndividuals("-7"), 0},
      {"highest RIN not a number", smithNameFile(), smithIndividuals("SMITH"), 0},
      {"highest RIN empty", smithNameFile(), smithIndividuals(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.write("name2.dat", c.names);
    dir_.write("indiv2.dat", c.individuals);
    type("");
    type("SMITH");
    type("");
    // N declines a candidate and C goes on, so three candidates take six keys before the Q at the
    // menu.
    for (int i = 0; i < c.candidates; ++i) press("NC");
    std::size_t notFound = press("Q");
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(trimmedRow(wait(notFound), 10), "                       SMITH,  not found.");
  }
}

TEST_F(SearchScreenTest, AHeaderWithoutAUsableHighestRinRejectsEveryTypedRin) {
  // A highest RIN of 0, negative or not a number: RIN 1 is out of range,
  // and the range error shows the header's own whole number, as it reads.
  const std::pair<std::string_view, std::string_view> headers[] = {
      {"0", " 0"}, {"-7", "-7"}, {"-7.9", "-7"}, {"SMITH", " 0"}, {"", " 0"}};
  for (const auto& [header, bound] : headers) {
    SCOPED_TRACE(std::string("header '") + std::string(header) + "'");
    dir_.write("indiv2.dat", smithIndividuals(header));
    dir_.write("name2.dat", smithNameFile());
    std::size_t rangeError = type("1") + 2;  // the any-key wait after "1" and Enter
    // Any key leaves the range error, and the search screen starts again. The rest of the keys
    // then search by name under the same header, which must end without a candidate.
    press(" ");
    type("");
    type("SMITH");
    type("");
    std::size_t notFound = press("Q");
    EXPECT_FALSE(run().has_value());
    EXPECT_EQ(trimmedRow(wait(rangeError), 5),
              "                        RIN must be between 1 and " + std::string(bound))
        << wait(rangeError).text();
    EXPECT_EQ(trimmedRow(wait(notFound), 10), "                       SMITH,  not found.");
  }
}

}  // namespace
}  // namespace trevol
