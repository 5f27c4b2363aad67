// The charts of the demo database printed on both printer types, passed
// through trevol-print and read back with poppler's tools: pages, paper,
// every printed line in order, the width of a line at each pitch, and one
// page as an image against a kept reference.

#include <gtest/gtest.h>
#include <fcntl.h>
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
const std::string kReference = std::string(TREVOL_SOURCE_DIR) + "/tools/print/testdata/demo_ahnentafel_laser_page1.pgm";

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
  std::string full = commandLine + " <" + dir.file("stdin") + (captureOutput ? " >" + dir.file("stdout") : "") +
                     " 2>" + dir.file("stderr");
  int status = std::system(full.c_str());
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = readFile(dir.file("stdout"));
  result.err = readFile(dir.file("stderr"));
  return result;
}

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A whole session in the program on a PAF directory, the printer's bytes
// captured.
std::string sessionPrinterBytes(const std::string& script,
                                const std::vector<std::string>& lines) {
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
    runSession(context);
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
// of continuous paper; letter paper less 1/2 inch on a laser printer, its
// top margin 0), lines at the line ends, characters from code page 437,
// runs of spaces as one (the text comes back from the PDF by its
// positions) and empty lines left out. A line is cut where the right edge
// of the printable area, 8 inches wide on letter paper, cuts it.
using Pages = std::vector<std::vector<std::string>>;

std::string normalised(const std::string& text) {
  std::string out;
  std::istringstream words(text);
  std::string word;
  while (words >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

class ExpectedPages {
 public:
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
      int columns;    // characters from the margin to the right edge; 0: unchanged
      double spacing; // inches; 0: unchanged
    };
    static const Effect kEffects[] = {
        {codes::kDotTwelvePitch, false, 96 - 10, 0},     {codes::kDotSixthInchSpacing, false, 0, 1.0 / 6},
        {codes::kDotLeftMarginTen, false, 0, 0},         {codes::kDotSpacing24Of216, false, 0, 24.0 / 216},
        {codes::kLaserReset, true, 0, 0},                {codes::kLaserTopMarginZero, true, 0, 0},
        {codes::kLaserFont12Pitch, true, 96 - 5, 0},     {codes::kLaserFont13Pitch, true, 104 - 10, 0},
        {codes::kLaserLeftMarginFive, true, 0, 0},       {codes::kLaserLeftMarginTen, true, 0, 0},
        {codes::kLaserSixLinesPerInch, true, 0, 1.0 / 6}, {codes::kLaserEightLinesPerInch, true, 0, 1.0 / 8},
    };
    for (const Effect& effect : kEffects) {
      if (!bytes.starts_with(effect.sequence)) continue;
      if (effect.laser != laser_ || effect.sequence == codes::kLaserReset) newPage();
      laser_ = effect.laser;
      if (effect.columns > 0) columns_ = effect.columns;
      if (effect.spacing > 0) spacing_ = effect.spacing;
      return effect.sequence.size();
    }
    return 0;
  }

  void takeByte(char byte) {
    if (byte == '\n') {
      endLine();
      y_ += spacing_;
      double foot = laser_ ? 11 - 0.5 : 11;
      if (y_ + spacing_ > foot + 1e-9) newPage();
    } else if (byte == '\f') {
      newPage();
    } else if (byte != '\r') {
      line_ += byte;
    }
  }

  void endLine() {
    std::string text;
    for (std::size_t i = 0; i < line_.size() && i < static_cast<std::size_t>(columns_); ++i) {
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

  Pages pages_ = Pages(1);
  std::string line_;
  bool laser_ = false;
  int columns_ = 80;
  double spacing_ = 1.0 / 6;
  double y_ = 0;
};

Pages expectedPages(std::string_view bytes) { return ExpectedPages().of(bytes); }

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
  std::string printToPdf(const std::string& bytes, const std::string& options = "") {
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
};

class DemoCharts : public PrintToPdf, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(DemoCharts, PrintWithThePagesAndLinesOfTheChart) {
  std::string bytes = demoChart(GetParam().chart, GetParam().printerType);
  ASSERT_FALSE(bytes.empty());
  Pages expected = expectedPages(bytes);
  ASSERT_FALSE(expected.empty());
  std::string pdf = printToPdf(bytes);
  PdfInfo paper = info(pdf);
  EXPECT_EQ(paper.pages, static_cast<int>(expected.size()));
  EXPECT_NEAR(paper.width, 612, 0.01);
  EXPECT_NEAR(paper.height, 792, 0.01);
  expectSameText(expected, text(pdf));
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoCharts,
                         ::testing::Values(ChartCase{"AhnentafelLaser", Chart::Ahnentafel, 'L'},
                                           ChartCase{"AhnentafelDotMatrix", Chart::Ahnentafel, 'D'},
                                           ChartCase{"DescendantLaser", Chart::Descendant, 'L'},
                                           ChartCase{"DescendantDotMatrix", Chart::Descendant, 'D'}),
                         [](const ::testing::TestParamInfo<ChartCase>& param) { return std::string(param.param.name); });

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
  base.surname = "G\x94" "del";                 // Gödel
  base.given = {"J\x82r\x93me", "", ""};        // Jérôme
  base.birth = writer::encodePafDate(1950, 5, 3);
  base.birthPlace = {"Z\x81rich", "", "", ""};  // Zürich
  writer::Person father = base;
  father.given = {"Fran\x87ois", "", ""};      // François
  father.birthPlace = {"Br\x81nn", "", "", ""};
  father.birth = writer::encodePafDate(1920);
  writer::Person mother;
  mother.surname = "\x8Fstr\x94m";             // Åström
  mother.given = {"M\x84rta", "", ""};          // Märta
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
// inch: it starts at the left margin, ends 84 cells further, and fits the
// page.
struct PitchCase {
  const char* name;
  char printerType;
  double pitch;
};

class HeaderWidths : public PrintToPdf, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(HeaderWidths, AGenerationHeaderFitsThePageWidth) {
  const PitchCase& c = GetParam();
  std::string pdf = printToPdf(demoChart(Chart::Ahnentafel, c.printerType));
  Result boxes = run(dir, "pdftotext -f 1 -l 1 -bbox " + pdf + " -");
  ASSERT_EQ(boxes.status, 0) << boxes.err;
  std::regex word(R"rx(<word xMin="([0-9.]+)" yMin="[0-9.]+" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)rx");
  std::vector<std::smatch> words;
  for (auto it = std::sregex_iterator(boxes.out.begin(), boxes.out.end(), word); it != std::sregex_iterator(); ++it) {
    words.push_back(*it);
  }
  std::size_t at = 0;
  while (at + 3 < words.size() && words[at][3] != std::string(31, '+')) ++at;
  ASSERT_LT(at + 3, words.size()) << "no generation header on page 1";
  EXPECT_EQ(words[at + 1][3], "Generation");
  EXPECT_EQ(words[at + 3][3], std::string(36, '+'));
  double cell = 72 / c.pitch;
  double left = 18 + 10 * cell;
  EXPECT_NEAR(std::stod(words[at][1]), left, 0.5);
  EXPECT_NEAR(std::stod(words[at + 3][2]), left + 84 * cell, 0.5);
  EXPECT_LT(std::stod(words[at + 3][2]), 612 - 18);
}

INSTANTIATE_TEST_SUITE_P(Printers, HeaderWidths,
                         ::testing::Values(PitchCase{"DotMatrix12", 'D', 12}, PitchCase{"Laser13", 'L', 13}),
                         [](const ::testing::TestParamInfo<PitchCase>& param) { return std::string(param.param.name); });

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

// The first page of the demo's Ahnentafel chart on a laser printer, drawn
// at 20 dots per inch in grey, against the kept reference: the same size,
// and the grey levels alike within what another FreeType may draw
// differently. A line or column out of place changes far more.
//   Made with:  trevol-print < printout.prn | pdftoppm -r 20 -gray -f 1 -l 1 -singlefile - ref
TEST_F(PrintToPdf, TheFirstPageLooksAsItDid) {
  std::string pdf = printToPdf(demoChart(Chart::Ahnentafel, 'L'));
  Result rendered = run(dir, "pdftoppm -r 20 -gray -f 1 -l 1 -singlefile " + pdf + " " + dir.file("page"));
  ASSERT_EQ(rendered.status, 0) << rendered.err;
  Image seen = readPgm(readFile(dir.file("page.pgm")));
  Image reference = readPgm(readFile(kReference));
  ASSERT_GT(reference.width, 0) << "the reference " << kReference << " is not a binary PGM";
  ASSERT_EQ(seen.width, reference.width);
  ASSERT_EQ(seen.height, reference.height);
  double difference = 0;
  std::size_t farOff = 0;
  std::size_t inked = 0;
  for (std::size_t i = 0; i < seen.pixels.size(); ++i) {
    int a = static_cast<unsigned char>(seen.pixels[i]);
    int b = static_cast<unsigned char>(reference.pixels[i]);
    difference += std::abs(a - b);
    if (std::abs(a - b) > 64) ++farOff;
    if (b < 200) ++inked;
  }
  // The page is not blank: the comparison has something to compare.
  EXPECT_GT(inked, seen.pixels.size() / 20);
  EXPECT_LT(difference / static_cast<double>(seen.pixels.size()), 2.0);
  EXPECT_LT(farOff, seen.pixels.size() / 200);
}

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

TEST_F(PrintCommand, UnknownSequencesAreReportedOnce) {
  std::string bytes = "\x1bzone\r\n\x1b&k2Gtwo\x07\r\n\x1b(s0p";
  Result result = run(dir, kCommand, bytes);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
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
    EXPECT_NE(result.err.find("usage: trevol-print"), std::string::npos) << options;
  }
}

TEST_F(PrintCommand, HelpAndVersion) {
  Result help = run(dir, kCommand + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: trevol-print [-o FILE.pdf] [--paper letter|a4]\n")) << help.out;
  Result version = run(dir, kCommand + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("trevol-print [0-9]+\\.[0-9]+(\\.[0-9]+)?\n"))) << version.out;
}

TEST_F(PrintCommand, AFileThatCannotBeWrittenIsReported) {
  Result result = run(dir, kCommand + " -o " + dir.file("no-such-dir/out.pdf"), "text\r\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "trevol-print: cannot write " + dir.file("no-such-dir/out.pdf") + ": No such file or directory\n");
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

}  // namespace
}  // namespace trevol
