// The charts of the demo database printed on both printer types, passed
// through trevol-print and read back with poppler's tools: pages, paper,
// every printed line in order, the width of a line at each pitch, and one
// page as an image against a kept reference.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "charts/printer_codes.h"
#include "platform/cp437.h"
#include "platform/failure.h"
#include "session/error_handler.h"
#include "session/session.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"
#include "writer/paf_writer.h"

namespace trevol {
namespace {

namespace fs = std::filesystem;
namespace codes = printer_codes;
using testing::TempDir;

const std::string kCommand = TREVOL_PRINT_COMMAND;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs a shell command line with the input on its standard input.
// Without `captureOutput` the command line redirects standard output itself.
Result run(const TempDir& dir, const std::string& commandLine, const std::string& input = "",
           bool captureOutput = true) {
  dir.write("stdin", input);
  dir.write("stdout", "");
  std::string full = commandLine + " <" + dir.file("stdin") + (captureOutput ? " >" + dir.file("stdout") : "") + " 2>" +
                     dir.file("stderr");
  int status = std::system(full.c_str());
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(dir.file("stdout"));
  result.err = readFile(dir.file("stderr"));
  return result;
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A whole session in the program on a PAF directory, the printer's bytes
// captured.
std::string sessionPrinterBytes(const std::string& script, const std::vector<std::string>& lines) {
  testing::ScriptedConsole scripted;
  // The script: a line for every '|' , a key for every other character.
  std::size_t line = 0;
  for (char key : script) {
    if (key == '|') {
      scripted.typeLine(lines.at(line++));
    } else {
      scripted.press(std::string(1, key));
    }
  }
  FileSystem files;
  testing::CapturedPrinter printer;
  RunSettings settings;
  ErrorHandler errors(scripted.console(), files, printer, settings);
  SessionContext context{scripted.console(), files, printer, errors, settings};
  try {
    runSession(context, settings);
  } catch (const testing::ScriptExhausted& stuck) {
    ADD_FAILURE() << "the session waited for more keys: " << stuck.what();
  }
  return printer.bytes();
}

enum class Chart { Ahnentafel, Descendant };

// The chart of the demo's README session, to one printer type ('D' or 'L').
std::string demoChart(Chart chart, char printerType) {
  TempDir paf;
  for (const char* name : {"indiv2.dat", "marr2.dat", "name2.dat"}) {
    fs::copy_file(std::string(TREVOL_DEMO_DIR) + "/" + name, paf.file(name));
  }
  std::string type(1, printerType);
  if (chart == Chart::Ahnentafel) {
    return sessionPrinterBytes("|||AYNP" + type + "|QK", {paf.path(), "", "13", "Demo ancestors"});
  }
  // Florence Fairchild (RIN 18) down to RIN 1, both lines of descent.
  return sessionPrinterBytes("|||DYN|Y|YP" + type + "| YP" + type + "| QK",
                             {paf.path(), "", "13", "18", "1", "Florence Fairchild", "Second line"});
}

// The printed text of a stream, worked out from its bytes alone: the
// charts' sequences taken out, pages at the form feeds, at a laser
// printer's reset and where the lines reach the foot of the page (11 inches
// of continuous paper; the paper less 1/2 inch on a laser printer, its top
// margin 0), lines at the line ends, characters from code page 437, runs of
// spaces as one (the text comes back from the PDF by its positions) and
// empty lines left out. Printed with --cut, a line is cut where the right
// edge of the printable area (the paper less 1/4 inch on each side) cuts
// it; otherwise every line is whole.
using Pages = std::vector<std::vector<std::string>>;

std::string normalised(const std::string& text) {
  std::string out;
  std::istringstream words(text);
  std::string word;
  while (words >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

struct Paper {
  const char* option;  // --paper's value
  double width;        // inches
  double height;
};
const Paper kLetter{"letter", 8.5, 11};
const Paper kA4{"a4", 210 / 25.4, 297 / 25.4};

class ExpectedPages {
 public:
  ExpectedPages(const Paper& paper, bool cut) : paper_(paper), cut_(cut) {}

  Pages of(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t taken = takeSequence(bytes.substr(at));
      if (taken == 0) takeByte(bytes[at++]);
      at += taken;
    }
    endLine();
    if (pages_.back().empty()) pages_.pop_back();
    return pages_;
  }

 private:
  // The length of the chart's sequence at the start of the bytes, applied;
  // 0 when none starts there.
  std::size_t takeSequence(std::string_view bytes) {
    struct Effect {
      std::string_view sequence;
      bool laser;
      int pitch;       // characters per inch; 0: unchanged
      int margin;      // the left margin in characters that the chart sets with this pitch
      double spacing;  // inches; 0: unchanged
    };
    static const Effect kEffects[] = {
        {codes::kDotTwelvePitch, false, 12, 10, 0},
        {codes::kDotSixthInchSpacing, false, 0, 0, 1.0 / 6},
        {codes::kDotLeftMarginTen, false, 0, 0, 0},
        {codes::kDotSpacing24Of216, false, 0, 0, 24.0 / 216},
        {codes::kLaserReset, true, 0, 0, 0},
        {codes::kLaserTopMarginZero, true, 0, 0, 0},
        {codes::kLaserFont12Pitch, true, 12, 5, 0},
        {codes::kLaserFont13Pitch, true, 13, 10, 0},
        {codes::kLaserLeftMarginFive, true, 0, 0, 0},
        {codes::kLaserLeftMarginTen, true, 0, 0, 0},
        {codes::kLaserSixLinesPerInch, true, 0, 0, 1.0 / 6},
        {codes::kLaserEightLinesPerInch, true, 0, 0, 1.0 / 8},
    };
    for (const Effect& effect : kEffects) {
      if (!bytes.starts_with(effect.sequence)) continue;
      if (effect.laser != laser_ || effect.sequence == codes::kLaserReset) newPage();
      laser_ = effect.laser;
      if (effect.pitch > 0) {
        columns_ = static_cast<int>(std::floor((paper_.width - 0.5) * effect.pitch + 1e-9)) - effect.margin;
      }
      if (effect.spacing > 0) spacing_ = effect.spacing;
      return effect.sequence.size();
    }
    return 0;
  }

  void takeByte(char byte) {
    if (byte == '\n') {
      endLine();
      y_ += spacing_;
      double foot = laser_ ? paper_.height - 0.5 : std::min(11.0, paper_.height);
      if (y_ + spacing_ > foot + 1e-9) newPage();
    } else if (byte == '\f') {
      newPage();
    } else if (byte != '\r') {
      line_ += byte;
    }
  }

  void endLine() {
    std::string text;
    for (std::size_t i = 0; i < line_.size() && (!cut_ || i < static_cast<std::size_t>(columns_)); ++i) {
      appendCp437AsUtf8(text, static_cast<unsigned char>(line_[i]));
    }
    text = normalised(text);
    if (!text.empty()) pages_.back().push_back(text);
    line_.clear();
  }

  void newPage() {
    endLine();
    if (!pages_.back().empty()) pages_.emplace_back();
    y_ = 0;
  }

  Paper paper_;
  bool cut_;
  Pages pages_ = Pages(1);
  std::string line_;
  bool laser_ = false;
  int columns_ = static_cast<int>(std::floor((paper_.width - 0.5) * 10 + 1e-9));
  double spacing_ = 1.0 / 6;
  double y_ = 0;
};

Pages expectedPages(std::string_view bytes, const Paper& paper = kLetter, bool cut = false) {
  return ExpectedPages(paper, cut).of(bytes);
}

// pdftotext's text, page by page, in the same form.
Pages pdfPages(const std::string& layoutText) {
  Pages pages(1);
  std::string line;
  for (char ch : layoutText) {
    if (ch == '\n' || ch == '\f') {
      std::string text = normalised(line);
      if (!text.empty()) pages.back().push_back(text);
      line.clear();
      if (ch == '\f') pages.emplace_back();
    } else {
      line += ch;
    }
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

struct PdfInfo {
  int pages = 0;
  double width = 0;
  double height = 0;
};

class PrintToPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"}) {
      if (!have(tool)) GTEST_SKIP() << tool << " is not installed (apt-get install poppler-utils)";
    }
    if (!fs::exists(std::string(TREVOL_DEMO_DIR) + "/indiv2.dat")) GTEST_SKIP() << "no demo database";
  }

  // The bytes through trevol-print into a PDF file of the test's directory.
  std::string printToPdf(const std::string& bytes, const std::string& options = "--paper letter") {
    std::string pdf = dir.file("chart.pdf");
    Result result = run(dir, kCommand + " " + options + " -o " + pdf, bytes);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return pdf;
  }

  PdfInfo info(const std::string& pdf) {
    Result result = run(dir, "pdfinfo " + pdf);
    EXPECT_EQ(result.status, 0) << result.err;
    PdfInfo parsed;
    std::smatch match;
    if (std::regex_search(result.out, match, std::regex("Pages: +([0-9]+)"))) parsed.pages = std::stoi(match[1]);
    if (std::regex_search(result.out, match, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts"))) {
      parsed.width = std::stod(match[1]);
      parsed.height = std::stod(match[2]);
    }
    return parsed;
  }

  Pages text(const std::string& pdf) {
    Result result = run(dir, "pdftotext -layout " + pdf + " -");
    EXPECT_EQ(result.status, 0) << result.err;
    return pdfPages(result.out);
  }

  // The words of the PDF with their boxes, as pdftotext finds them.
  struct Word {
    int page;
    double xMin;
    double xMax;
    std::string text;
  };
  std::vector<Word> words(const std::string& pdf, const std::string& pages = "") {
    Result boxes = run(dir, "pdftotext " + pages + " -bbox " + pdf + " -");
    EXPECT_EQ(boxes.status, 0) << boxes.err;
    std::vector<Word> found;
    int page = 0;
    std::regex item(
        R"rx(<page |<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)rx");
    for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), item); it != std::sregex_iterator(); ++it) {
      const std::smatch& match = *it;
      if (match[0].str() == "<page ") {
        ++page;
      } else {
        found.push_back({page, std::stod(match[1]), std::stod(match[2]), match[3]});
      }
    }
    return found;
  }

  void expectSameText(const Pages& expected, const Pages& seen) {
    ASSERT_EQ(seen.size(), expected.size()) << "pages";
    for (std::size_t p = 0; p < expected.size(); ++p) {
      ASSERT_EQ(seen[p], expected[p]) << "page " << p + 1;
    }
  }

  TempDir dir;
};

struct ChartCase {
  const char* name;
  Chart chart;
  char printerType;
  const Paper* paper;
  bool cut;
};

class DemoCharts : public PrintToPdf, public ::testing::WithParamInterface<ChartCase> {};

// Every page of the chart has the chart's lines, whole (or cut at the
// right edge with --cut), and every word lies on the paper within the
// printable area.
TEST_P(DemoCharts, PrintWithThePagesAndLinesOfTheChart) {
  const ChartCase& c = GetParam();
  std::string bytes = demoChart(c.chart, c.printerType);
  ASSERT_FALSE(bytes.empty());
  Pages expected = expectedPages(bytes, *c.paper, c.cut);
  ASSERT_FALSE(expected.empty());
  std::string pdf = printToPdf(bytes, std::string("--paper ") + c.paper->option + (c.cut ? " --cut" : ""));
  PdfInfo paper = info(pdf);
  EXPECT_EQ(paper.pages, static_cast<int>(expected.size()));
  EXPECT_NEAR(paper.width, c.paper->width * 72, 0.01);
  EXPECT_NEAR(paper.height, c.paper->height * 72, 0.01);
  expectSameText(expected, text(pdf));
  for (const Word& word : words(pdf)) {
    ASSERT_GE(word.xMin, 18 - 0.5) << "page " << word.page << ": " << word.text;
    ASSERT_LE(word.xMax, c.paper->width * 72 - 18 + 0.5) << "page " << word.page << ": " << word.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoCharts,
                         ::testing::Values(ChartCase{"AhnentafelLaser", Chart::Ahnentafel, 'L', &kLetter, false},
                                           ChartCase{"AhnentafelDotMatrix", Chart::Ahnentafel, 'D', &kLetter, false},
                                           ChartCase{"DescendantLaser", Chart::Descendant, 'L', &kLetter, false},
                                           ChartCase{"DescendantDotMatrix", Chart::Descendant, 'D', &kLetter, false},
                                           ChartCase{"AhnentafelLaserA4", Chart::Ahnentafel, 'L', &kA4, false},
                                           ChartCase{"AhnentafelDotMatrixA4", Chart::Ahnentafel, 'D', &kA4, false},
                                           ChartCase{"DescendantLaserA4", Chart::Descendant, 'L', &kA4, false},
                                           ChartCase{"DescendantDotMatrixA4", Chart::Descendant, 'D', &kA4, false},
                                           ChartCase{"AhnentafelLaserCut", Chart::Ahnentafel, 'L', &kLetter, true},
                                           ChartCase{"AhnentafelDotMatrixCut", Chart::Ahnentafel, 'D', &kLetter, true},
                                           ChartCase{"DescendantLaserCut", Chart::Descendant, 'L', &kLetter, true},
                                           ChartCase{"DescendantDotMatrixCut", Chart::Descendant, 'D', &kLetter, true},
                                           ChartCase{"AhnentafelLaserA4Cut", Chart::Ahnentafel, 'L', &kA4, true},
                                           ChartCase{"AhnentafelDotMatrixA4Cut", Chart::Ahnentafel, 'D', &kA4, true},
                                           ChartCase{"DescendantLaserA4Cut", Chart::Descendant, 'L', &kA4, true},
                                           ChartCase{"DescendantDotMatrixA4Cut", Chart::Descendant, 'D', &kA4, true}),
                         [](const ::testing::TestParamInfo<ChartCase>& param) {
                           return std::string(param.param.name);
                         });

// The demo's charts have lines longer than the paper is wide: without
// --cut their pages are drawn narrower, so the test above proves something.
TEST_F(PrintToPdf, TheDemoAhnentafelChartHasLinesTooLongForThePaper) {
  std::string bytes = demoChart(Chart::Ahnentafel, 'L');
  EXPECT_NE(expectedPages(bytes, kLetter, false), expectedPages(bytes, kLetter, true));
}

TEST_F(PrintToPdf, A4PaperWhenAskedFor) {
  std::string pdf = printToPdf(demoChart(Chart::Descendant, 'L'), "--paper a4");
  PdfInfo paper = info(pdf);
  EXPECT_NEAR(paper.width, 595.28, 0.01);
  EXPECT_NEAR(paper.height, 841.89, 0.01);
}

TEST_F(PrintToPdf, AppendedChartsGiveAllTheirPagesInOrder) {
  std::string laser = demoChart(Chart::Ahnentafel, 'L');
  std::string dot = demoChart(Chart::Descendant, 'D');
  Pages expected = expectedPages(laser);
  for (const std::vector<std::string>& page : expectedPages(dot)) expected.push_back(page);
  std::string pdf = printToPdf(laser + dot);
  EXPECT_EQ(info(pdf).pages, static_cast<int>(expected.size()));
  expectSameText(expected, text(pdf));
}

TEST_F(PrintToPdf, AFullLaserPageGoesOnToTheNext) {
  // No form feed: 84 lines of 1/8 inch fill a letter page from its top to
  // the bottom margin of 1/2 inch.
  std::string bytes = std::string(codes::kLaserReset) + std::string(codes::kLaserEightLinesPerInch) +
                      std::string(codes::kLaserTopMarginZero);
  for (int i = 1; i <= 100; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  std::string pdf = printToPdf(bytes);
  EXPECT_EQ(info(pdf).pages, 2);
  Pages seen = text(pdf);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].back(), "line 84");
  EXPECT_EQ(seen[1].front(), "line 85");
}

// An accented family through the Ahnentafel chart: the names come back in
// their accented letters.
TEST_F(PrintToPdf, NamesKeepTheirAccentedLetters) {
  TempDir paf;
  writer::PafDatabase db;
  writer::Person base;
  base.surname =
      "G\x94"
      "del";                              // Gödel
  base.given = {"J\x82r\x93me", "", ""};  // Jérôme
  base.birth = writer::encodePafDate(1950, 5, 3);
  base.birthPlace = {"Z\x81rich", "", "", ""};  // Zürich
  writer::Person father = base;
  father.given = {"Fran\x87ois", "", ""};  // François
  father.birthPlace = {"Br\x81nn", "", "", ""};
  father.birth = writer::encodePafDate(1920);
  writer::Person mother;
  mother.surname = "\x8Fstr\x94m";      // Åström
  mother.given = {"M\x84rta", "", ""};  // Märta
  mother.sex = 'F';
  Rin child = db.addPerson(base);
  Rin dad = db.addPerson(father);
  Rin mum = db.addPerson(mother);
  db.setParents(child, db.marry(dad, mum));
  db.write(paf.path());
  std::string bytes = sessionPrinterBytes("|||AYNPL|QK", {paf.path(), "", "3", ""});
  std::string pdf = printToPdf(bytes);
  Pages seen = text(pdf);
  expectSameText(expectedPages(bytes), seen);
  std::string all;
  for (const std::string& line : seen.at(0)) all += line + "\n";
  for (const char* name : {"Jérôme", "François", "Zürich", "Märta", "Brünn"}) {
    EXPECT_NE(all.find(name), std::string::npos) << name << " in\n" << all;
  }
}

// The generation header, 84 characters, at 12 and at 13 characters per
// inch with the printer's own geometry (--cut): it starts at the left
// margin, ends 84 cells further, and fits the page.
struct PitchCase {
  const char* name;
  char printerType;
  double pitch;
};

class HeaderWidths : public PrintToPdf, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(HeaderWidths, AGenerationHeaderFitsThePageWidth) {
  const PitchCase& c = GetParam();
  std::string pdf = printToPdf(demoChart(Chart::Ahnentafel, c.printerType), "--paper letter --cut");
  std::vector<Word> found = words(pdf, "-f 1 -l 1");
  std::size_t at = 0;
  while (at + 3 < found.size() && found[at].text != std::string(31, '+')) ++at;
  ASSERT_LT(at + 3, found.size()) << "no generation header on page 1";
  EXPECT_EQ(found[at + 1].text, "Generation");
  EXPECT_EQ(found[at + 3].text, std::string(36, '+'));
  double cell = 72 / c.pitch;
  double left = 18 + 10 * cell;
  EXPECT_NEAR(found[at].xMin, left, 0.5);
  EXPECT_NEAR(found[at + 3].xMax, left + 84 * cell, 0.5);
  EXPECT_LT(found[at + 3].xMax, 612 - 18);
}

INSTANTIATE_TEST_SUITE_P(Printers, HeaderWidths,
                         ::testing::Values(PitchCase{"DotMatrix12", 'D', 12}, PitchCase{"Laser13", 'L', 13}),
                         [](const ::testing::TestParamInfo<PitchCase>& param) {
                           return std::string(param.param.name);
                         });

// A binary PGM image: width, height and one grey byte per pixel.
struct Image {
  int width = 0;
  int height = 0;
  std::string pixels;
};

Image readPgm(const std::string& bytes) {
  Image image;
  std::istringstream in(bytes);
  std::string magic;
  int depth = 0;
  in >> magic >> image.width >> image.height >> depth;
  in.get();
  if (magic != "P5" || depth != 255) return {};
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  in.read(image.pixels.data(), static_cast<std::streamsize>(image.pixels.size()));
  if (in.gcount() != static_cast<std::streamsize>(image.pixels.size())) return {};
  return image;
}

// Pages of the demo's Ahnentafel chart on a laser printer, drawn at 20
// dots per inch in grey, against kept references: the same size, and the
// grey levels alike within what another FreeType may draw differently. A
// line or column out of place changes far more. Page 1 fits the paper;
// page 63 has a line too long for it and is drawn narrower, and with --cut
// it is not the page of the reference.
//   Made with:  trevol-print --paper letter < printout.prn | pdftoppm -r 20 -gray -f P -l P -singlefile - ref
struct ReferenceCase {
  const char* name;
  int page;
  const char* reference;
  const char* options;
  bool alike;
};

struct Likeness {
  double meanDifference = 0;
  std::size_t farOff = 0;
  std::size_t inked = 0;
  bool alike(std::size_t pixels) const { return meanDifference < 2.0 && farOff < pixels / 200; }
};

Likeness compare(const Image& seen, const Image& reference) {
  Likeness likeness;
  double difference = 0;
  for (std::size_t i = 0; i < seen.pixels.size(); ++i) {
    int a = static_cast<unsigned char>(seen.pixels[i]);
    int b = static_cast<unsigned char>(reference.pixels[i]);
    difference += std::abs(a - b);
    if (std::abs(a - b) > 64) ++likeness.farOff;
    if (b < 200) ++likeness.inked;
  }
  likeness.meanDifference = difference / static_cast<double>(seen.pixels.size());
  return likeness;
}

class ReferencePages : public PrintToPdf, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferencePages, APageLooksAsItDid) {
  const ReferenceCase& c = GetParam();
  std::string reference = std::string(TREVOL_SOURCE_DIR) + "/tools/print/testdata/" + c.reference;
  std::string pdf = printToPdf(demoChart(Chart::Ahnentafel, 'L'), c.options);
  std::string page = std::to_string(c.page);
  Result rendered =
      run(dir, "pdftoppm -r 20 -gray -f " + page + " -l " + page + " -singlefile " + pdf + " " + dir.file("page"));
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  Image seen = readPgm(readFile(dir.file("page.pgm")));
  Image kept = readPgm(readFile(reference));
  ASSERT_GT(kept.width, 0) << "the reference " << reference << " is not a binary PGM";
  ASSERT_EQ(seen.width, kept.width);
  ASSERT_EQ(seen.height, kept.height);
  Likeness likeness = compare(seen, kept);
  // The page is not blank: the comparison has something to compare.
  EXPECT_GT(likeness.inked, seen.pixels.size() / 20);
  EXPECT_EQ(likeness.alike(seen.pixels.size()), c.alike)
      << "mean difference " << likeness.meanDifference << ", pixels far off " << likeness.farOff;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, ReferencePages,
    ::testing::Values(ReferenceCase{"FirstPage", 1, "demo_ahnentafel_laser_page1.pgm", "--paper letter", true},
                      ReferenceCase{"FirstPageCut", 1, "demo_ahnentafel_laser_page1.pgm", "--paper letter --cut", true},
                      ReferenceCase{"NarrowedPage", 63, "demo_ahnentafel_laser_page63.pgm", "--paper letter", true},
                      ReferenceCase{"NarrowedPageCut", 63, "demo_ahnentafel_laser_page63.pgm", "--paper letter --cut",
                                    false}),
    [](const ::testing::TestParamInfo<ReferenceCase>& param) { return std::string(param.param.name); });

// The command's own behaviour: what it refuses, what it reports.
class PrintCommand : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(PrintCommand, EmptyInputWritesNoFile) {
  Result result = run(dir, kCommand + " -o " + dir.file("out.pdf"));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "trevol-print: nothing to print: the input holds no printed character; no PDF written\n");
  EXPECT_FALSE(dir.exists("out.pdf"));
}

// -o - is standard output, as no -o is, and makes no file named "-".
TEST_F(PrintCommand, OutputDashIsStandardOutput) {
  Result result = run(dir, "cd " + dir.path() + " && " + kCommand + " -o -", "text\r\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("%PDF-")) << result.out.substr(0, 16);
  EXPECT_FALSE(dir.exists("-"));
}

TEST_F(PrintCommand, UnknownSequencesAreReportedOnce) {
  std::string bytes = "\x1bzone\r\n\x1b&k2Gtwo\x07\r\n\x1b(s0p";
  Result result = run(dir, kCommand, bytes);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err,
      "trevol-print: skipped 4 byte sequence(s) that are no printer command it knows; the first: ESC z at byte 0\n");
  EXPECT_EQ(result.out.substr(0, 5), "%PDF-");
}

TEST_F(PrintCommand, RandomBytesEndInAnExitStatus) {
  std::string bytes;
  std::uint64_t seed = 17;
  for (int i = 0; i < 200000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    bytes += static_cast<char>(seed >> 56);
  }
  Result result = run(dir, kCommand + " -o " + dir.file("out.pdf"), bytes);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(readFile(dir.file("out.pdf")).substr(0, 5), "%PDF-");
}

TEST_F(PrintCommand, WrongOptionsAreRefused) {
  for (const char* options : {"--paper b5", "--paper", "-x", "-o"}) {
    Result result = run(dir, kCommand + " " + options, "text\r\n");
    EXPECT_EQ(result.status, 2) << options;
    EXPECT_NE(result.err.find("Usage: trevol-print"), std::string::npos) << options;
  }
}

TEST_F(PrintCommand, HelpAndVersion) {
  Result help = run(dir, kCommand + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(
      help.out.starts_with("Usage: trevol-print [-o FILE.pdf] [--paper letter|a4] [--cut] [--title TITLE]\n"
                           "       trevol-print --help | --version\n\n"))
      << help.out;
  Result version = run(dir, kCommand + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("trevol-print [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.out;
}

// An output whose directory is missing, a file in its place, is said of
// that directory, for a plain and a numbered name alike.
TEST_F(PrintCommand, AFileThatCannotBeWrittenIsReported) {
  dir.write("a-file", "");
  for (const std::string& output : {dir.file("no-such-dir/out.pdf"), dir.file("no-such-dir/out-##.pdf"),
                                    dir.file("a-file/out.pdf"), dir.file("a-file/out-##.pdf")}) {
    SCOPED_TRACE(output);
    Result result = run(dir, kCommand + " -o " + output, "text\r\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "trevol-print: the directory " + output.substr(0, output.rfind('/')) + " of " + output +
                              " does not exist; no PDF written\n");
  }
}

// Without --paper, the paper is the system's: the variable PAPERSIZE, the
// paper size file (PAPERCONF names another than /etc/papersize), the
// locale's paper, letter when nothing says.
struct SystemPaperCase {
  const char* name;
  const char* environment;
  const char* sizeFile;  // the content of the file PAPERCONF names; nullptr: no such file
  double width;
};

class SystemPapers : public PrintToPdf, public ::testing::WithParamInterface<SystemPaperCase> {};

TEST_P(SystemPapers, ThePaperComesFromTheSystem) {
  const SystemPaperCase& c = GetParam();
  std::string conf = dir.file("papersize");
  if (c.sizeFile != nullptr) dir.write("papersize", c.sizeFile);
  Result result = run(dir,
                      std::string("env -u PAPERSIZE LC_ALL=C PAPERCONF=") + conf + " " + c.environment + " " +
                          kCommand + " -o " + dir.file("paper.pdf"),
                      "text\r\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NEAR(info(dir.file("paper.pdf")).width, c.width, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SystemPapers,
    ::testing::Values(SystemPaperCase{"NothingSaysLetter", "", nullptr, 612},
                      SystemPaperCase{"SizeFile", "", "a4\n", 595.28},
                      SystemPaperCase{"SizeFileAfterComments", "", "# the paper\n\n  A4  \n", 595.28},
                      SystemPaperCase{"SizeFileOfAnotherPaper", "", "legal\n", 612},
                      SystemPaperCase{"VariableBeforeTheFile", "PAPERSIZE=letter", "a4\n", 612},
                      SystemPaperCase{"Variable", "PAPERSIZE=a4", nullptr, 595.28}),
    [](const ::testing::TestParamInfo<SystemPaperCase>& param) { return std::string(param.param.name); });

TEST_F(PrintToPdf, TheOptionGoesBeforeTheSystemsPaper) {
  Result result = run(dir, "env PAPERSIZE=a4 " + kCommand + " --paper letter -o " + dir.file("paper.pdf"), "text\r\n");
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NEAR(info(dir.file("paper.pdf")).width, 612, 0.01);
}

// -o FILE: the PDF is written beside FILE under a name of its own and takes
// FILE's place only when it is whole; whatever fails, FILE keeps what it
// held, and nothing else is left in the directory.
struct KeptFileCase {
  const char* name;
  const char* limit;  // a shell command before trevol-print
  std::string input;
  const char* message;
};

class KeptFiles : public ::testing::TestWithParam<KeptFileCase> {
 protected:
  TempDir dir;
};

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string manyPages() {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "page " + std::to_string(i) + " of a long printout\r\n\f";
  return bytes;
}

TEST_P(KeptFiles, AFailedPdfLeavesTheFileAsItWas) {
  const KeptFileCase& c = GetParam();
  fs::create_directory(dir.file("out"));
  std::string file = dir.file("out/keep.pdf");
  dir.write("out/keep.pdf", "the PDF printed before");
  Result result = run(dir, std::string(c.limit) + kCommand + " -o " + file, c.input);
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  EXPECT_EQ(readFile(file), "the PDF printed before");
  EXPECT_EQ(namesIn(dir.file("out")), std::vector<std::string>{"keep.pdf"});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, KeptFiles,
    ::testing::Values(KeptFileCase{"NothingToPrint", "", "\r\n\f", "nothing to print"},
                      // ulimit -f counts blocks of 1024 bytes (512 in POSIX mode).
                      KeptFileCase{"FileSizeLimit", "ulimit -f 8; ", manyPages(), "File too large"}),
    [](const ::testing::TestParamInfo<KeptFileCase>& param) { return std::string(param.param.name); });

TEST_F(PrintCommand, AWholePdfReplacesTheFileAndKeepsItsPermissions) {
  fs::create_directory(dir.file("out"));
  std::string file = dir.file("out/keep.pdf");
  dir.write("out/keep.pdf", "the PDF printed before");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Result result = run(dir, kCommand + " --paper letter -o " + file, "text\r\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(file).substr(0, 5), "%PDF-");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(dir.file("out")), std::vector<std::string>{"keep.pdf"});
}

TEST_F(PrintCommand, ALinkNamedByTheOptionStaysALinkToTheNewPdf) {
  fs::create_directory(dir.file("out"));
  dir.write("out/target.pdf", "old");
  fs::create_symlink("target.pdf", dir.file("out/link.pdf"));
  Result result = run(dir, kCommand + " --paper letter -o " + dir.file("out/link.pdf"), "text\r\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("out/link.pdf")));
  EXPECT_EQ(readFile(dir.file("out/target.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(namesIn(dir.file("out")), (std::vector<std::string>{"link.pdf", "target.pdf"}));
}

// A dangling link's target is made, in the directory the link points to;
// the link is not replaced.
TEST_F(PrintCommand, ADanglingLinkNamedByTheOptionGetsItsTargetMade) {
  fs::create_directory(dir.file("out"));
  fs::create_directory(dir.file("pdfs"));
  fs::create_symlink("../pdfs/new.pdf", dir.file("out/link.pdf"));
  Result result = run(dir, kCommand + " --paper letter -o " + dir.file("out/link.pdf"), "text\r\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(dir.file("out/link.pdf")));
  EXPECT_EQ(readFile(dir.file("pdfs/new.pdf")).substr(0, 5), "%PDF-");
  EXPECT_EQ(namesIn(dir.file("out")), std::vector<std::string>{"link.pdf"});
  EXPECT_EQ(namesIn(dir.file("pdfs")), std::vector<std::string>{"new.pdf"});
}

// Ended by a signal while the PDF is being written (its temporary file is
// there), the command removes it, and the file keeps what it held.
TEST_F(PrintCommand, ARunEndedByASignalLeavesTheFileAsItWas) {
  fs::create_directory(dir.file("out"));
  dir.write("out/keep.pdf", "the PDF printed before");
  dir.write("pages", manyPages());
  std::string script = "{ mkfifo " + dir.file("in") + "; " + kCommand + " --paper letter -o " +
                       dir.file("out/keep.pdf") + " <" + dir.file("in") + " & pid=$!; exec 3>" + dir.file("in") +
                       "; cat " + dir.file("pages") + " >&3; for i in $(seq 200); do ls -a " + dir.file("out") +
                       " | grep -q trevol-print && break; sleep 0.05; done; ls -a " + dir.file("out") +
                       " | grep -c trevol-print; kill -TERM $pid; wait $pid; echo status=$?; exec 3>&-; }";
  Result result = run(dir, script);
  EXPECT_EQ(result.out, "1\nstatus=143\n") << result.err;
  EXPECT_EQ(readFile(dir.file("out/keep.pdf")), "the PDF printed before");
  EXPECT_EQ(namesIn(dir.file("out")), std::vector<std::string>{"keep.pdf"});
}

// -o /dev/stdout on a pipe reaches the pipe through the system's own links
// (/proc/self/fd/1, then a pipe with no name): written in place.
TEST_F(PrintCommand, OutputToDevStdoutOnAPipeIsWrittenInPlace) {
  if (!fs::exists("/dev/stdout")) GTEST_SKIP() << "no /dev/stdout";
  dir.write("pages", manyPages());
  Result result =
      run(dir, "{ { " + kCommand + " -o /dev/stdout <" + dir.file("pages") + "; echo status=$? >&2; } | cat; }");
  EXPECT_NE(result.err.find("status=0"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.starts_with("%PDF-")) << result.err;
}

// A reader that has gone is an error that is reported, not a signal.
TEST_F(PrintCommand, AClosedPipeIsReported) {
  Result result = run(dir, "{ { " + kCommand + "; echo status=$? >&2; } | head -c 1 >/dev/null; }", manyPages());
  EXPECT_NE(result.err.find("status=1"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("cannot write standard output: Broken pipe"), std::string::npos) << result.err;
}

TEST_F(PrintCommand, ATerminalGetsNoPdf) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::string terminal = ::ptsname(master);
  Result result = run(dir, kCommand + " >" + terminal, "text\r\n", false);
  ::close(master);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("standard output is a terminal"), std::string::npos) << result.err;
}

// -o with a run of # in the file's name: each run takes the first number
// whose file does not exist, so that the charts of a session are all kept.
TEST_F(PrintCommand, ANumberedNameKeepsEveryChart) {
  fs::create_directory(dir.file("out"));
  dir.write("out/chart-01.pdf", "a chart printed before");
  std::string pattern = dir.file("out/chart-##.pdf");
  for (const char* text : {"first\r\n", "second\r\n", "third\r\n"}) {
    Result result = run(dir, kCommand + " -o " + pattern, text);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  // Nothing to print takes no number.
  EXPECT_EQ(run(dir, kCommand + " -o " + pattern, "\r\n\f").status, 1);
  EXPECT_EQ(namesIn(dir.file("out")),
            (std::vector<std::string>{"chart-00.pdf", "chart-01.pdf", "chart-02.pdf", "chart-03.pdf"}));
  EXPECT_EQ(readFile(dir.file("out/chart-01.pdf")), "a chart printed before");
  std::vector<std::pair<std::string, std::string>> printed = {
      {"chart-00.pdf", "first"}, {"chart-02.pdf", "second"}, {"chart-03.pdf", "third"}};
  for (const auto& [name, text] : printed) {
    Result shown = run(dir, "pdftotext " + dir.file("out/" + name) + " -");
    EXPECT_NE(shown.out.find(text), std::string::npos) << name << ": " << shown.out;
  }
}

TEST_F(PrintCommand, ANumberedNameWithEveryNumberTakenIsRefused) {
  for (int i = 0; i < 10; ++i) dir.write("page" + std::to_string(i) + ".pdf", "kept");
  Result result = run(dir, kCommand + " -o " + dir.file("page#.pdf"), "text\r\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "trevol-print: cannot write " + dir.file("page#.pdf") + ": every number of the name is taken\n");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(readFile(dir.file("page" + std::to_string(i) + ".pdf")), "kept") << i;
}

// Only the file's name is a pattern: a # in a directory's name is a letter.
TEST_F(PrintCommand, AHashInTheDirectoryIsNoNumber) {
  fs::create_directory(dir.file("take#1"));
  Result result = run(dir, kCommand + " -o " + dir.file("take#1/chart.pdf"), "text\r\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(namesIn(dir.file("take#1")), std::vector<std::string>{"chart.pdf"});
}

// The document information: the chart's title, from the session's
// TREVOL_CHART_TITLE or else from --title, and the program that made it.
struct TitleCase {
  const char* name;
  const char* environment;
  const char* options;
  const char* title;  // as pdfinfo shows it; nullptr: no title
};

class DocumentTitles : public PrintCommand, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(DocumentTitles, ThePdfCarriesTheChartsTitleAndTheProgram) {
  const TitleCase& c = GetParam();
  std::string pdf = dir.file("titled.pdf");
  Result result = run(
      dir, std::string("env -u TREVOL_CHART_TITLE ") + c.environment + " " + kCommand + " " + c.options + " -o " + pdf,
      "text\r\n");
  ASSERT_EQ(result.status, 0) << result.err;
  Result shown = run(dir, "pdfinfo " + pdf);
  std::smatch match;
  std::string title =
      std::regex_search(shown.out, match, std::regex("(?:^|\n)Title: +([^\n]*)\n")) ? match[1].str() : "";
  EXPECT_EQ(title, c.title == nullptr ? "" : c.title) << shown.out;
  EXPECT_TRUE(std::regex_search(shown.out, std::regex("(?:^|\n)Creator: +trevol-print [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
      << shown.out;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DocumentTitles,
    ::testing::Values(TitleCase{"None", "", "", nullptr},
                      TitleCase{"Option", "", "--title 'Demo ancestors'", "Demo ancestors"},
                      TitleCase{"Session", "TREVOL_CHART_TITLE='Florence Fairchild'", "", "Florence Fairchild"},
                      TitleCase{"SessionBeforeOption", "TREVOL_CHART_TITLE='Florence Fairchild'", "--title Other",
                                "Florence Fairchild"},
                      TitleCase{"Utf8", "", "--title 'Müller €'", "Müller €"},
                      // Bytes that are no UTF-8 are the charts' code page 437: 0xA1 is í.
                      TitleCase{"CodePage437", "TREVOL_CHART_TITLE=$(printf 'MAR\\241N')", "", "MARíN"}),
    [](const ::testing::TestParamInfo<TitleCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace trevol
