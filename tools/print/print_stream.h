#pragma once
// The printer, in software: reads the bytes that the charts send to a
// dot-matrix (ESC/P) or laser (PCL) printer and lays them out on pages as
// that printer would print them. What comes out is a sequence of pages, each
// a list of text runs at their positions on the paper, handed to a page sink
// (the PDF back end, or a recorder in the tests). The interpreter draws
// nothing itself, so that any byte stream can be fed to it alone.
//
// Page model:
// - Characters are code page 437, each in a cell of 1/pitch inch, from the
//   left margin. The printable area starts 1/4 inch from the paper's left
//   edge and ends 1/4 inch from its right edge. When a line of a page passes
//   its right edge, the whole page is drawn narrower, its pitch reduced just
//   enough for the longest line to fit, as a printer's condensed mode
//   prints (LongLines::Narrowed); or the characters that do not fit are
//   dropped, as a printer drops what passes its right edge (LongLines::Cut).
// - A page is kept until it ends, so that its longest line is known; it
//   holds at most kMostCharactersOnPage characters (spaces between them
//   included) in at most kMostRunsOnPage runs, whatever the bytes hold, and
//   characters past that are left off and counted. A page of the charts
//   holds at most some 12,000 characters in a few hundred runs.
// - Lines follow each other at the line spacing from the top of the page. A
//   dot-matrix page is an 11-inch form of continuous paper, from the top of
//   form; a laser page is the paper, from the top margin down to a bottom
//   margin of 1/2 inch. A line feed that leaves no room for another line,
//   and every form feed, ends the page. Lines closer than 24/216 inch
//   overprint each other; their characters keep the height they have there.
// - Only pages with printed characters come out: a form feed on an empty
//   page, or a reset there, makes no blank sheet.
// - The printer kind follows the sequences: an ESC/P sequence sets up a
//   dot-matrix printer, a PCL sequence a laser printer, and a change of kind
//   ends the page. A stream without sequences prints as on a dot-matrix
//   printer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevol::print {

enum class Paper { Letter, A4 };

// In points (1/72 inch).
struct PaperSize {
  double width;
  double height;
};
PaperSize paperSize(Paper paper);

enum class PrinterKind { DotMatrix, Laser };

// Characters printed one after another on one line at one pitch: the cell
// of character i starts at x + i * advance.
struct TextRun {
  double x;             // points from the paper's left edge
  double baseline;      // points from the paper's top edge
  double advance;       // the cell width as drawn: 72 / pitch, less on a page drawn narrower
  double pitchAdvance;  // the cell width of the pitch, 72 / pitch: the letters keep its height
  double lineHeight;    // the line spacing in effect, in points
  std::u32string text;
};

// What becomes of a line longer than the printable area is wide.
enum class LongLines { Narrowed, Cut };

// The most characters, and runs of them, that one page holds.
inline constexpr std::size_t kMostCharactersOnPage = 200000;
inline constexpr std::size_t kMostRunsOnPage = 20000;

class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void beginPage(PaperSize paper) = 0;
  virtual void drawRun(const TextRun& run) = 0;
  virtual void endPage() = 0;
};

class PrintStreamInterpreter {
 public:
  explicit PrintStreamInterpreter(Paper paper, PageSink& sink, LongLines longLines = LongLines::Narrowed);

  // The bytes in the order the printer receives them; a sequence may be
  // split across calls.
  void feed(std::string_view bytes);
  // The end of the input: a sequence cut off there is skipped, and the
  // page in progress comes out.
  void finish();

  // Sequences and control bytes that were not understood and skipped.
  std::uint64_t skippedCount() const { return skipped_; }
  // The first of them, as "ESC & z at byte 12".
  const std::string& firstSkipped() const { return firstSkipped_; }
  int pageCount() const { return pages_; }
  // Characters left off pages that were full (kMostCharactersOnPage), and
  // the number of the first such page.
  std::uint64_t leftOffCount() const { return leftOff_; }
  int firstPageLeftOff() const { return firstPageLeftOff_; }
  // Pages that were drawn narrower to keep their longest line.
  int narrowedPageCount() const { return narrowedPages_; }

 private:
  enum class State { Text, Escape, EscpArgument, PclGroup, PclValue, PclData };

  void takeByte(unsigned char byte);
  void takeText(unsigned char byte);
  void takeEscape(unsigned char byte);
  void takeEscpArgument(unsigned char byte);
  void takePclGroup(unsigned char byte);
  void takePclValue(unsigned char byte);
  void takePclData();

  // ESC and one byte: the ESC/P commands and the PCL reset.
  void runTwoByteCommand(unsigned char command);
  void runEscpArgumentCommand(unsigned char command, unsigned char argument);
  void runPclCommand(unsigned char final);
  void startPclValue();
  void noteSkipped(std::string_view bytes);
  void endSequence();
  void skipSequence();
  // A byte that cannot continue the sequence in progress: the sequence is
  // skipped and the byte taken afresh.
  void abandonSequence(unsigned char byte);

  void becomeKind(PrinterKind kind);
  void resetSettings();
  void printCharacter(unsigned char byte);
  void startLineOnPage();
  void carriageReturn();
  void lineFeed();
  void formFeed();
  void flushRun();
  void endPage();
  void leaveOff();
  // How much narrower the page must be drawn for its longest line to fit.
  double narrowingOfPage() const;
  void narrowPage(double narrowing);

  double lineHeight() const;
  double topOfPage() const;
  double bottomOfPage() const;
  double printableWidth() const;

  Paper paper_;
  PageSink& sink_;
  LongLines longLines_;
  PrinterKind kind_ = PrinterKind::DotMatrix;

  // Settings, in inches; positions are from the printable area's left edge
  // and from the paper's top edge.
  double pitch_ = 10;
  double spacing_ = 1.0 / 6;
  double leftMargin_ = 0;
  double topMargin_ = 0;
  double x_ = 0;
  double lineTop_ = 0;

  bool pageOpen_ = false;
  TextRun run_{};
  std::size_t pendingSpaces_ = 0;
  // The page so far, and the characters it holds.
  std::vector<TextRun> page_;
  std::size_t charactersOnPage_ = 0;

  // The sequence being read.
  State state_ = State::Text;
  std::string sequence_;
  bool lastByteKept_ = false;
  std::uint64_t sequenceStart_ = 0;
  unsigned char escpCommand_ = 0;
  unsigned char pclParameter_ = 0;
  unsigned char pclGroup_ = 0;
  bool pclNegative_ = false;
  bool pclFraction_ = false;
  bool pclHasDigits_ = false;
  double pclValue_ = 0;
  double pclScale_ = 1;
  std::uint64_t pclDataLeft_ = 0;
  bool pclContinues_ = false;

  std::uint64_t offset_ = 0;
  std::uint64_t skipped_ = 0;
  std::string firstSkipped_;
  int pages_ = 0;
  std::uint64_t leftOff_ = 0;
  int firstPageLeftOff_ = 0;
  int narrowedPages_ = 0;
};

}  // namespace trevol::print
