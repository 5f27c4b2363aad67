#include "tools/print/print_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "charts/printer_codes.h"

namespace trevol::print {
namespace {

namespace codes = printer_codes;

struct RecordedPage {
  PaperSize paper{};
  std::vector<TextRun> runs;
};

// Keeps every page as it is drawn, and checks that pages are begun and
// ended in turn and that nothing is drawn outside a page.
class RecordingSink final : public PageSink {
 public:
  void beginPage(PaperSize paper) override {
    EXPECT_FALSE(open_) << "a page begun inside a page";
    open_ = true;
    pages.push_back({paper, {}});
  }
  void drawRun(const TextRun& run) override {
    ASSERT_TRUE(open_) << "a run drawn outside a page";
    pages.back().runs.push_back(run);
  }
  void endPage() override {
    EXPECT_TRUE(open_) << "a page ended that was not begun";
    open_ = false;
  }
  bool open_ = false;
  std::vector<RecordedPage> pages;
};

struct Printed {
  RecordingSink sink;
  std::uint64_t skipped = 0;
  std::string firstSkipped;
  int pageCount = 0;
  std::uint64_t leftOff = 0;
  int firstPageLeftOff = 0;
  int narrowedPages = 0;
};

Printed print(std::string_view bytes, Paper paper = Paper::Letter, LongLines longLines = LongLines::Narrowed) {
  Printed printed;
  PrintStreamInterpreter interpreter(paper, printed.sink, longLines);
  interpreter.feed(bytes);
  interpreter.finish();
  printed.skipped = interpreter.skippedCount();
  printed.firstSkipped = interpreter.firstSkipped();
  printed.pageCount = interpreter.pageCount();
  printed.leftOff = interpreter.leftOffCount();
  printed.firstPageLeftOff = interpreter.firstPageLeftOff();
  printed.narrowedPages = interpreter.narrowedPageCount();
  EXPECT_FALSE(printed.sink.open_) << "the last page was not ended";
  return printed;
}

std::string join(std::initializer_list<std::string_view> pieces) {
  std::string bytes;
  for (std::string_view piece : pieces) bytes += piece;
  return bytes;
}

// The set-up sequences of the four charts, as the charts send them.
const std::string kDotDescendant =
    join({codes::kDotTwelvePitch, codes::kDotSixthInchSpacing, codes::kDotLeftMarginTen});
const std::string kDotAhnentafel = join({codes::kDotTwelvePitch, codes::kDotLeftMarginTen, codes::kDotSpacing24Of216});
const std::string kLaserDescendant = join({codes::kLaserReset, codes::kLaserTopMarginZero, codes::kLaserFont12Pitch,
                                           codes::kLaserLeftMarginFive, codes::kLaserSixLinesPerInch});
const std::string kLaserAhnentafel = join({codes::kLaserReset, codes::kLaserFont13Pitch, codes::kLaserEightLinesPerInch,
                                           codes::kLaserLeftMarginTen, codes::kLaserTopMarginZero});

std::u32string textOf(const TextRun& run) { return run.text; }
std::u32string ascii(const std::string& text) { return std::u32string(text.begin(), text.end()); }
const std::string kNoSetUp;

std::string numberedLines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += "line " + std::to_string(i) + "\r\n";
  return lines;
}

// Where each chart puts its characters: 1/4 inch of the paper unprinted,
// the left margin in columns of the chart's pitch, lines at its spacing
// from the top of the page.
struct Geometry {
  const char* chart;
  const std::string* setUp;
  double marginColumns;
  double pitch;
  double spacingPoints;
};

class ChartGeometry : public ::testing::TestWithParam<Geometry> {};

TEST_P(ChartGeometry, CharactersStandAtThePitchFromTheMarginAndLinesAtTheSpacing) {
  const Geometry& g = GetParam();
  Printed printed = print(*g.setUp + "\r\n\r\nAB  C\r\nD\r\n");
  ASSERT_EQ(printed.pageCount, 1);
  EXPECT_EQ(printed.skipped, 0u);
  const std::vector<TextRun>& runs = printed.sink.pages.at(0).runs;
  ASSERT_EQ(runs.size(), 2u);
  double cell = 72 / g.pitch;
  double left = 18 + g.marginColumns * cell;
  EXPECT_EQ(textOf(runs[0]), U"AB  C");
  EXPECT_NEAR(runs[0].x, left, 1e-6);
  EXPECT_NEAR(runs[0].advance, cell, 1e-6);
  EXPECT_NEAR(runs[0].lineHeight, g.spacingPoints, 1e-6);
  // Two line feeds down from the top of the page, then one more.
  EXPECT_NEAR(runs[0].baseline, (2 + 0.78) * g.spacingPoints, 1e-6);
  EXPECT_NEAR(runs[1].baseline - runs[0].baseline, g.spacingPoints, 1e-6);
  EXPECT_NEAR(runs[1].x, left, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartGeometry,
                         ::testing::Values(Geometry{"DotDescendant", &kDotDescendant, 10, 12, 12},
                                           Geometry{"DotAhnentafel", &kDotAhnentafel, 10, 12, 72 * 24 / 216.0},
                                           Geometry{"LaserDescendant", &kLaserDescendant, 5, 12, 12},
                                           Geometry{"LaserAhnentafel", &kLaserAhnentafel, 10, 13, 9}),
                         [](const ::testing::TestParamInfo<Geometry>& param) {
                           return std::string(param.param.chart);
                         });

TEST(PrintStream, TextWithoutSequencesPrintsAtTenPerInchAndSixLinesPerInch) {
  Printed printed = print("Hello\r\n");
  ASSERT_EQ(printed.pageCount, 1);
  const TextRun& run = printed.sink.pages.at(0).runs.at(0);
  EXPECT_EQ(textOf(run), U"Hello");
  EXPECT_NEAR(run.x, 18, 1e-9);
  EXPECT_NEAR(run.advance, 7.2, 1e-9);
  EXPECT_NEAR(run.baseline, 0.78 * 12, 1e-9);
}

// Lines on one page: the 11-inch form of a dot-matrix printer, the paper
// less a bottom margin of 1/2 inch on a laser printer.
struct PageLength {
  const char* name;
  const std::string* setUp;
  Paper paper;
  int linesPerPage;
};

class PageLengths : public ::testing::TestWithParam<PageLength> {};

TEST_P(PageLengths, AFullPageGoesOnToTheNextPage) {
  const PageLength& p = GetParam();
  Printed printed = print(*p.setUp + numberedLines(p.linesPerPage + 1), p.paper);
  ASSERT_EQ(printed.pageCount, 2);
  const RecordedPage& first = printed.sink.pages.at(0);
  ASSERT_EQ(first.runs.size(), static_cast<std::size_t>(p.linesPerPage));
  EXPECT_EQ(textOf(first.runs.back()), ascii("line " + std::to_string(p.linesPerPage)));
  const RecordedPage& second = printed.sink.pages.at(1);
  ASSERT_EQ(second.runs.size(), 1u);
  // The new page starts at its top line.
  EXPECT_NEAR(second.runs[0].baseline, first.runs[0].baseline, 1e-6);
  EXPECT_NEAR(second.paper.width, p.paper == Paper::A4 ? 595.2756 : 612, 1e-3);
  EXPECT_NEAR(second.paper.height, p.paper == Paper::A4 ? 841.8898 : 792, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Printers, PageLengths,
                         ::testing::Values(PageLength{"DotSixthInch", &kDotDescendant, Paper::Letter, 66},
                                           PageLength{"Dot24Of216", &kDotAhnentafel, Paper::Letter, 99},
                                           PageLength{"DotOnA4", &kDotAhnentafel, Paper::A4, 99},
                                           PageLength{"LaserSixPerInch", &kLaserDescendant, Paper::Letter, 63},
                                           PageLength{"LaserEightPerInch", &kLaserAhnentafel, Paper::Letter, 84},
                                           PageLength{"LaserEightPerInchA4", &kLaserAhnentafel, Paper::A4, 89}),
                         [](const ::testing::TestParamInfo<PageLength>& param) {
                           return std::string(param.param.name);
                         });

TEST(PrintStream, FormFeedsEndPagesAndEmptyPagesDoNotComeOut) {
  Printed printed = print(kLaserAhnentafel + "one\r\n\f\r\ntwo\r\n\f\r\n\f\f");
  ASSERT_EQ(printed.pageCount, 2);
  ASSERT_EQ(printed.sink.pages.size(), 2u);
  EXPECT_EQ(textOf(printed.sink.pages[0].runs.at(0)), U"one");
  const TextRun& two = printed.sink.pages[1].runs.at(0);
  EXPECT_EQ(textOf(two), U"two");
  // One line feed after the form feed: the second line of the new page.
  EXPECT_NEAR(two.baseline, (1 + 0.78) * 9, 1e-6);
}

TEST(PrintStream, NothingPrintedMakesNoPage) {
  for (std::string_view bytes :
       {std::string_view(), std::string_view("\r\n\f  \r\n"), std::string_view(kLaserAhnentafel)}) {
    Printed printed = print(bytes);
    EXPECT_EQ(printed.pageCount, 0);
    EXPECT_TRUE(printed.sink.pages.empty());
    EXPECT_EQ(printed.skipped, 0u);
  }
}

// Columns that fit between the margin and the right edge of the printable
// area, 8 inches wide on letter paper, 210 mm less 1/2 inch on A4.
struct RightEdge {
  const char* name;
  const std::string* setUp;
  Paper paper;
  std::size_t columns;
};

class RightEdges : public ::testing::TestWithParam<RightEdge> {};

std::string alphabetLine(int length) {
  std::string line;
  for (int i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
  return line;
}

double rightEdgeOf(Paper paper) { return paperSize(paper).width - 18; }

TEST_P(RightEdges, TextPastTheRightEdgeIsCutWhenAskedFor) {
  const RightEdge& r = GetParam();
  Printed printed = print(*r.setUp + alphabetLine(130) + "\r\nnext\r\n", r.paper, LongLines::Cut);
  const std::vector<TextRun>& runs = printed.sink.pages.at(0).runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text.size(), r.columns);
  EXPECT_EQ(runs[0].text.back(), static_cast<char32_t>('a' + (r.columns - 1) % 26));
  EXPECT_LE(runs[0].x + runs[0].text.size() * runs[0].advance, rightEdgeOf(r.paper));
  EXPECT_EQ(textOf(runs[1]), U"next");
  EXPECT_EQ(printed.narrowedPages, 0);
}

// Without --cut, the page of a line that passes the edge is drawn narrower:
// the whole line is there, every line of the page takes the same narrower
// pitch, just enough for the longest line to end at the edge when the page
// is narrowed from the printable area's left edge, and the page then stands
// centred, with equal margins beside its text; the letters keep their
// height and the lines their places.
TEST_P(RightEdges, APageWithALineTooLongIsDrawnNarrower) {
  const RightEdge& r = GetParam();
  const std::string bytes = *r.setUp + "short\r\n" + alphabetLine(130) + "\r\n";
  Printed cut = print(bytes, r.paper, LongLines::Cut);
  Printed narrowed = print(bytes, r.paper);
  const std::vector<TextRun>& before = cut.sink.pages.at(0).runs;
  const std::vector<TextRun>& runs = narrowed.sink.pages.at(0).runs;
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(textOf(runs[1]), ascii(alphabetLine(130)));
  double factor = runs[1].advance / before[1].advance;
  EXPECT_NEAR(factor, (rightEdgeOf(r.paper) - 18) / (before[1].x - 18 + 130 * before[1].advance), 1e-9);
  double textLeft = std::min(runs[0].x, runs[1].x);
  double textRight = runs[1].x + 130 * runs[1].advance;
  EXPECT_NEAR(textLeft, paperSize(r.paper).width - textRight, 1e-6) << "equal margins";
  EXPECT_GE(textLeft, 18 - 1e-6);
  EXPECT_LE(textRight, rightEdgeOf(r.paper) + 1e-6);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_NEAR(runs[i].advance, before[i].advance * factor, 1e-9) << i;
    EXPECT_NEAR(runs[i].x - runs[1].x, (before[i].x - before[1].x) * factor, 1e-9) << i;
    EXPECT_EQ(runs[i].pitchAdvance, before[i].advance) << i;
    EXPECT_EQ(runs[i].baseline, before[i].baseline) << i;
    EXPECT_EQ(runs[i].lineHeight, before[i].lineHeight) << i;
  }
  EXPECT_EQ(narrowed.narrowedPages, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, RightEdges,
    ::testing::Values(RightEdge{"DotTwelvePerInch", &kDotAhnentafel, Paper::Letter, 96 - 10},
                      RightEdge{"LaserTwelvePerInch", &kLaserDescendant, Paper::Letter, 96 - 5},
                      RightEdge{"LaserThirteenPerInch", &kLaserAhnentafel, Paper::Letter, 104 - 10},
                      RightEdge{"LaserThirteenPerInchA4", &kLaserAhnentafel, Paper::A4, 100 - 10},
                      RightEdge{"PlainTenPerInch", &kNoSetUp, Paper::Letter, 80}),
    [](const ::testing::TestParamInfo<RightEdge>& param) { return std::string(param.param.name); });

TEST(PrintStream, BytesAreCodePage437) {
  Printed printed = print(
      "M\x81ller, Fran\x87oise G\x94"
      "del \xC9\xCD\xBB ____\r\n");
  ASSERT_EQ(printed.pageCount, 1);
  EXPECT_EQ(textOf(printed.sink.pages[0].runs.at(0)), U"Müller, Françoise Gödel ╔═╗ ____");
}

TEST(PrintStream, SpacesAroundTextMarkNothingAndKeepTheColumns) {
  Printed printed = print("   x  y   \r\n      \r\n");
  ASSERT_EQ(printed.sink.pages.at(0).runs.size(), 1u);
  const TextRun& run = printed.sink.pages[0].runs[0];
  EXPECT_EQ(textOf(run), U"x  y");
  EXPECT_NEAR(run.x, 18 + 3 * 7.2, 1e-9);
}

TEST(PrintStream, ACarriageReturnAloneOverprintsTheLine) {
  Printed printed = print("abc\r___\r\n");
  const std::vector<TextRun>& runs = printed.sink.pages.at(0).runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].baseline, runs[1].baseline);
  EXPECT_EQ(runs[0].x, runs[1].x);
}

TEST(PrintStream, AnotherPrinterKindBeginsANewPage) {
  // A laser chart appended to a dot-matrix chart, and the other way round.
  Printed laserAfterDot = print(kDotAhnentafel + "dot\r\n" + kLaserAhnentafel + "laser\r\n");
  ASSERT_EQ(laserAfterDot.pageCount, 2);
  EXPECT_NEAR(laserAfterDot.sink.pages[1].runs.at(0).advance, 72 / 13.0, 1e-9);
  Printed dotAfterLaser = print(kLaserAhnentafel + "laser\r\n" + kDotAhnentafel + "dot\r\n");
  ASSERT_EQ(dotAfterLaser.pageCount, 2);
  EXPECT_NEAR(dotAfterLaser.sink.pages[1].runs.at(0).advance, 6, 1e-9);
  // The laser printer's reset ends its page; the settings go back to the
  // printer's own.
  Printed twice = print(kLaserDescendant + "first" + std::string(codes::kLaserReset) + "second\r\n");
  ASSERT_EQ(twice.pageCount, 2);
  EXPECT_NEAR(twice.sink.pages[1].runs.at(0).advance, 7.2, 1e-9);
  EXPECT_NEAR(twice.sink.pages[1].runs.at(0).baseline, 36 + 0.78 * 12, 1e-9);
  EXPECT_NEAR(twice.sink.pages[1].runs.at(0).x, 18, 1e-9);
}

TEST(PrintStream, TheDotMatrixResetKeepsThePaperWhereItIs) {
  Printed printed = print(kDotAhnentafel + "\r\none\r\n\x1b@two\r\n");
  ASSERT_EQ(printed.pageCount, 1);
  const std::vector<TextRun>& runs = printed.sink.pages[0].runs;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(runs[1].advance, 7.2, 1e-9);
  EXPECT_NEAR(runs[1].x, 18, 1e-9);
  // One line of 24/216 inch down; the baseline then lies as in a line of
  // 1/6 inch.
  EXPECT_NEAR(runs[1].baseline - runs[0].baseline, 8 + 0.78 * (12 - 8), 1e-9);
}

TEST(PrintStream, LinesWithoutSpacingOverprintWithinThePage) {
  // ESC 3 0: no line spacing at all; the characters still stand below the
  // top edge, and the page never fills.
  Printed printed = print(std::string("\x1b"
                                      "3") +
                          std::string(1, '\0') + numberedLines(500));
  ASSERT_EQ(printed.pageCount, 1);
  const std::vector<TextRun>& runs = printed.sink.pages[0].runs;
  ASSERT_EQ(runs.size(), 500u);
  EXPECT_NEAR(runs.front().baseline, 0.78 * 8, 1e-9);
  EXPECT_EQ(runs.back().baseline, runs.front().baseline);
}

TEST(PrintStream, OnlyThePageOfTheLongLineIsDrawnNarrower) {
  Printed printed = print("fits\r\n\f" + alphabetLine(100) + "\r\n\fafter\r\n");
  ASSERT_EQ(printed.pageCount, 3);
  EXPECT_NEAR(printed.sink.pages[0].runs.at(0).advance, 7.2, 1e-9);
  EXPECT_NEAR(printed.sink.pages[1].runs.at(0).advance, 7.2 * 80 / 100, 1e-9);
  EXPECT_NEAR(printed.sink.pages[2].runs.at(0).advance, 7.2, 1e-9);
  EXPECT_EQ(printed.narrowedPages, 1);
}

// A page keeps at most kMostCharactersOnPage characters, however many
// overprint each other; the rest are counted, and the next page is whole
// again.
TEST(PrintStream, APageHoldsABoundedNumberOfCharacters) {
  const std::size_t lineLength = 40;
  const std::size_t lines = kMostCharactersOnPage / lineLength + 100;
  std::string bytes = std::string(
                          "\x1b"
                          "3") +
                      std::string(1, '\0');
  for (std::size_t i = 0; i < lines; ++i) bytes += alphabetLine(lineLength) + "\r\n";
  bytes += "\f" + alphabetLine(lineLength) + "\r\n";
  Printed printed = print(bytes);
  ASSERT_EQ(printed.pageCount, 2);
  std::size_t kept = 0;
  for (const TextRun& run : printed.sink.pages[0].runs) kept += run.text.size();
  EXPECT_EQ(kept, kMostCharactersOnPage);
  EXPECT_EQ(printed.leftOff, lines * lineLength - kMostCharactersOnPage);
  EXPECT_EQ(printed.firstPageLeftOff, 1);
  ASSERT_EQ(printed.sink.pages[1].runs.size(), 1u);
  EXPECT_EQ(textOf(printed.sink.pages[1].runs[0]), ascii(alphabetLine(lineLength)));
}

// Characters that each begin a run of their own (the pitch set again
// before every one) fill the page at kMostRunsOnPage runs.
TEST(PrintStream, APageHoldsABoundedNumberOfRuns) {
  std::string bytes;
  for (std::size_t i = 0; i < kMostRunsOnPage + 10; ++i) bytes += std::string(codes::kDotTwelvePitch) + "x";
  Printed printed = print(bytes);
  ASSERT_EQ(printed.pageCount, 1);
  EXPECT_EQ(printed.sink.pages[0].runs.size(), kMostRunsOnPage);
  EXPECT_EQ(printed.leftOff, 10u);
  // A line that a wider spacing sends on to the next page is not left off
  // for the full page it leaves.
  std::string lines;
  for (int i = 0; i < 64; ++i) lines += "\r\n";
  Printed next = print(bytes + lines +
                       "\x1b"
                       "3" +
                       std::string(1, '\xff') + "tall");
  ASSERT_EQ(next.pageCount, 2);
  ASSERT_EQ(next.sink.pages[1].runs.size(), 1u);
  EXPECT_EQ(textOf(next.sink.pages[1].runs[0]), U"tall");
  EXPECT_EQ(next.leftOff, 10u);
}

// The spaces between characters are held in their run, but a gap of
// spaces that would fill the page ends the run instead: a line of a few
// letters and any number of spaces stays small and whole.
TEST(PrintStream, ALongGapOfSpacesIsNotHeld) {
  std::string bytes = "a" + std::string(kMostCharactersOnPage, ' ') + "b\r\nc\r\n";
  Printed printed = print(bytes);
  ASSERT_EQ(printed.pageCount, 1);
  const std::vector<TextRun>& runs = printed.sink.pages[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(textOf(runs[0]), U"a");
  EXPECT_EQ(textOf(runs[1]), U"b");
  EXPECT_EQ(textOf(runs[2]), U"c");
  EXPECT_NEAR(runs[1].x - runs[0].x, (kMostCharactersOnPage + 1) * runs[0].advance, 1e-6);
  EXPECT_EQ(printed.leftOff, 0u);
}

TEST(PrintStream, ALineSpacingWidenedAtTheFootOfThePageSendsTheLineToTheNextPage) {
  // 65 lines at 1/6 inch fill the 11-inch form to 10 5/6 inches; ESC 3 255
  // then makes the next line 255/216 inch tall, more than is left.
  Printed printed = print(numberedLines(65) +
                          "\x1b"
                          "3" +
                          std::string(1, '\xff') + "tall");
  ASSERT_EQ(printed.pageCount, 2);
  const std::vector<TextRun>& second = printed.sink.pages[1].runs;
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(textOf(second[0]), ascii("tall"));
  EXPECT_NEAR(second[0].baseline, 0.78 * 255.0 / 216 * 72, 1e-9);
}

TEST(PrintStream, ALineTallerThanTheRoomBelowTheLaserTopMarginStaysOnThePage) {
  // A laser top margin of 80 lines at 8 lines per inch (10 inches), then
  // one line per inch: the line cannot fit below the margin on any page.
  Printed printed = print(std::string("\x1b"
                                      "E"
                                      "\x1b&l8D"
                                      "\x1b&l80E"
                                      "\x1b&l1D") +
                          "low");
  ASSERT_EQ(printed.pageCount, 1);
  const TextRun& run = printed.sink.pages[0].runs.at(0);
  EXPECT_GT(run.baseline, 0);
  EXPECT_LE(run.baseline, printed.sink.pages[0].paper.height - 0.5 * 72 + 1e-9);
}

// Streams with bytes the printer does not know: each unknown sequence is
// skipped and counted, and the text around it prints where it belongs.
struct Malformed {
  const char* name;
  std::string bytes;
  std::uint64_t skipped;
  std::u32string printed;
  std::string firstSkipped;
};

class MalformedStreams : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedStreams, UnknownSequencesAreSkippedAndCounted) {
  const Malformed& m = GetParam();
  Printed printed = print(m.bytes);
  EXPECT_EQ(printed.skipped, m.skipped);
  EXPECT_EQ(printed.firstSkipped, m.firstSkipped);
  std::u32string text;
  for (const RecordedPage& page : printed.sink.pages) {
    for (const TextRun& run : page.runs) text += run.text + U"|";
  }
  EXPECT_EQ(text, m.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, MalformedStreams,
    ::testing::Values(Malformed{"UnknownEscp", "ab\x1bzcd\r\n", 1, U"abcd|", "ESC z at byte 2"},
                      Malformed{"UnknownPcl", "ab\x1b&k2Gcd\r\n", 1, U"abcd|", "ESC & k 2 G at byte 2"},
                      Malformed{"UnknownInCombined", "\x1b(s1q12Hab", 1, U"ab|", "ESC ( s 1 q at byte 0"},
                      Malformed{"ControlBytes",
                                std::string("a\x07"
                                            "b\x7f"
                                            "c") +
                                    std::string(1, '\0'),
                                3, U"abc|", "0x07 at byte 1"},
                      Malformed{"BinaryDataPassedOver", std::string("\x1b*b3Wxyzab"), 1, U"ab|",
                                "ESC * b 3 W at byte 0"},
                      Malformed{"CutOffAtTheEnd", "xy\x1b(s0p", 1, U"xy|", "ESC ( s 0 p at byte 2"},
                      Malformed{"CutOffEscape", "xy\x1b", 1, U"xy|", "ESC at byte 2"},
                      Malformed{"CutOffArgument", "xy\x1bl", 1, U"xy|", "ESC l at byte 2"},
                      Malformed{"BrokenByALineEnd", "a\x1b&l\r\nb", 1, U"a|b|", "ESC & l at byte 1"},
                      Malformed{"TwoEscapes", "\x1b\x1bMa", 1, U"a|", "ESC at byte 0"},
                      Malformed{"ValueOutOfRange", "\x1b&l0Da\x1b&a999La", 2, U"aa|", "ESC & l 0 D at byte 0"},
                      Malformed{"HugeNumber", "\x1b&l99999999999999999999999999999999Da", 1, U"a|",
                                "ESC & l 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 9 ... at byte 0"}),
    [](const ::testing::TestParamInfo<Malformed>& param) { return std::string(param.param.name); });

TEST(PrintStream, BinaryDataLongerThanTheInputEndsIt) {
  Printed printed = print("ab\x1b*b999999999W" + std::string(1000, 'x'));
  EXPECT_EQ(printed.skipped, 1u);
  ASSERT_EQ(printed.pageCount, 1);
  EXPECT_EQ(textOf(printed.sink.pages[0].runs.at(0)), U"ab");
}

// A small generator of the same bytes on every run.
std::string randomBytes(std::size_t count, std::uint64_t seed) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    bytes += static_cast<char>(seed >> 56);
  }
  return bytes;
}

TEST(PrintStream, RandomBytesStayOnThePage) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    std::string bytes = randomBytes(20000, seed);
    // Escapes and line ends more often than chance gives them.
    for (std::size_t i = 0; i < bytes.size(); i += 37) bytes[i] = (i / 37) % 3 == 0 ? '\x1b' : '\n';
    Printed printed = print(bytes, seed % 2 == 0 ? Paper::A4 : Paper::Letter);
    EXPECT_GT(printed.skipped, 0u);
    EXPECT_EQ(printed.pageCount, static_cast<int>(printed.sink.pages.size()));
    for (const RecordedPage& page : printed.sink.pages) {
      ASSERT_FALSE(page.runs.empty());
      for (const TextRun& run : page.runs) {
        EXPECT_GE(run.x, 18 - 1e-6);
        EXPECT_LE(run.x + run.text.size() * run.advance, page.paper.width - 18 + 1e-6);
        EXPECT_GT(run.baseline, 0);
        EXPECT_LE(run.baseline, page.paper.height);
      }
    }
  }
}

TEST(PrintStream, BytesInPiecesPrintAsBytesAtOnce) {
  std::string bytes = kLaserAhnentafel + "\r\n\r\n     title \x82\r\n" + "\x1b&k2G" + numberedLines(200) + "\f\r\n" +
                      kDotDescendant + numberedLines(70);
  Printed whole = print(bytes);
  RecordingSink pieces;
  PrintStreamInterpreter interpreter(Paper::Letter, pieces);
  for (std::size_t i = 0; i < bytes.size(); i += 1 + i % 3)
    interpreter.feed(std::string_view(bytes).substr(i, 1 + i % 3));
  interpreter.finish();
  EXPECT_EQ(interpreter.skippedCount(), whole.skipped);
  ASSERT_EQ(pieces.pages.size(), whole.sink.pages.size());
  for (std::size_t p = 0; p < pieces.pages.size(); ++p) {
    ASSERT_EQ(pieces.pages[p].runs.size(), whole.sink.pages[p].runs.size());
    for (std::size_t r = 0; r < pieces.pages[p].runs.size(); ++r) {
      EXPECT_EQ(pieces.pages[p].runs[r].text, whole.sink.pages[p].runs[r].text);
      EXPECT_EQ(pieces.pages[p].runs[r].x, whole.sink.pages[p].runs[r].x);
      EXPECT_EQ(pieces.pages[p].runs[r].baseline, whole.sink.pages[p].runs[r].baseline);
    }
  }
}

}  // namespace
}  // namespace trevol::print
