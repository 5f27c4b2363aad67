#include "tools/print/print_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/cp437.h"

namespace trevol::print {

namespace {

constexpr unsigned char kEsc = 27;
constexpr double kPointsPerInch = 72;
// The printable area begins and ends this far from the paper's side edges.
constexpr double kSideOffset = 0.25;
// A laser printer leaves this much of the paper's foot unprinted.
constexpr double kLaserBottomMargin = 0.5;
// The top margin a laser printer has after a reset.
constexpr double kLaserDefaultTopMargin = 0.5;
// The length of a form of continuous paper.
constexpr double kFormLength = 11;
// Where the baseline lies in a line's height, from the top.
constexpr double kBaselineInLine = 0.78;
// Characters are never drawn lower than on lines of 24/216 inch; lines
// spaced closer overprint each other, as on paper.
constexpr double kLowestLine = 24.0 / 216;
// A position this close to an edge still fits: the settings are fractions
// of an inch that binary numbers do not hold exactly.
constexpr double kSlack = 1e-9;
// The longest number a PCL value field holds; more digits stop counting.
constexpr double kLargestPclValue = 1e12;
// The bytes of a skipped sequence shown in its report.
constexpr std::size_t kShownSequenceBytes = 24;

bool isDigit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
// PCL: a parameter character that ends the sequence, and one that is
// followed by another value field of the same group.
bool isPclTerminator(unsigned char byte) { return byte >= 0x40 && byte <= 0x5e; }
bool isPclContinuation(unsigned char byte) { return byte >= 0x60 && byte <= 0x7e; }

std::string describeSequence(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < kShownSequenceBytes; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (!text.empty()) text += ' ';
    if (byte == kEsc) {
      text += "ESC";
    } else if (byte > ' ' && byte < 0x7f) {
      text += static_cast<char>(byte);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", byte);
      text += hex;
    }
  }
  if (bytes.size() > kShownSequenceBytes) text += " ...";
  return text;
}

}  // namespace

PaperSize paperSize(Paper paper) {
  if (paper == Paper::A4) return {210 / 25.4 * kPointsPerInch, 297 / 25.4 * kPointsPerInch};
  return {8.5 * kPointsPerInch, 11 * kPointsPerInch};
}

PrintStreamInterpreter::PrintStreamInterpreter(Paper paper, PageSink& sink, LongLines longLines)
    : paper_(paper), sink_(sink), longLines_(longLines) {
  resetSettings();
}

void PrintStreamInterpreter::feed(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::PclData) {
      // Binary data of a PCL command (a font or an image) is passed over
      // whole, however long it says it is.
      std::uint64_t take = std::min<std::uint64_t>(pclDataLeft_, bytes.size() - i);
      pclDataLeft_ -= take;
      i += take;
      offset_ += take;
      if (pclDataLeft_ == 0) takePclData();
      continue;
    }
    takeByte(static_cast<unsigned char>(bytes[i]));
    ++i;
    ++offset_;
  }
}

void PrintStreamInterpreter::finish() {
  if (state_ == State::PclData) {
    endSequence();
  } else if (state_ != State::Text) {
    skipSequence();
  }
  endPage();
}

void PrintStreamInterpreter::takeByte(unsigned char byte) {
  // Only the beginning of a sequence is kept, for its report: a value
  // field may be any number of digits long.
  lastByteKept_ = state_ != State::Text && sequence_.size() <= kShownSequenceBytes;
  if (lastByteKept_) sequence_ += static_cast<char>(byte);
  switch (state_) {
    case State::Text: takeText(byte); break;
    case State::Escape: takeEscape(byte); break;
    case State::EscpArgument: takeEscpArgument(byte); break;
    case State::PclGroup: takePclGroup(byte); break;
    case State::PclValue: takePclValue(byte); break;
    case State::PclData: break;
  }
}

void PrintStreamInterpreter::takeText(unsigned char byte) {
  switch (byte) {
    case kEsc:
      state_ = State::Escape;
      sequence_.assign(1, static_cast<char>(byte));
      sequenceStart_ = offset_;
      return;
    case '\r': carriageReturn(); return;
    case '\n': lineFeed(); return;
    case '\f': formFeed(); return;
    default: break;
  }
  if (byte < ' ' || byte == 0x7f) {
    sequence_.assign(1, static_cast<char>(byte));
    sequenceStart_ = offset_;
    skipSequence();
    return;
  }
  printCharacter(byte);
}

void PrintStreamInterpreter::takeEscape(unsigned char byte) {
  if (byte >= 0x21 && byte <= 0x2f) {
    pclParameter_ = byte;
    state_ = State::PclGroup;
  } else if (byte == 'l' || byte == '3') {
    escpCommand_ = byte;
    state_ = State::EscpArgument;
  } else if (byte >= 0x30 && byte <= 0x7e) {
    runTwoByteCommand(byte);
  } else {
    abandonSequence(byte);
  }
}

void PrintStreamInterpreter::takeEscpArgument(unsigned char byte) { runEscpArgumentCommand(escpCommand_, byte); }

void PrintStreamInterpreter::takePclGroup(unsigned char byte) {
  if (isPclContinuation(byte)) {
    pclGroup_ = byte;
    state_ = State::PclValue;
    startPclValue();
  } else if (isDigit(byte) || byte == '+' || byte == '-' || byte == '.') {
    pclGroup_ = 0;
    state_ = State::PclValue;
    startPclValue();
    takePclValue(byte);
  } else if (isPclTerminator(byte)) {
    pclGroup_ = 0;
    startPclValue();
    runPclCommand(byte);
  } else {
    abandonSequence(byte);
  }
}

void PrintStreamInterpreter::startPclValue() {
  pclNegative_ = false;
  pclFraction_ = false;
  pclHasDigits_ = false;
  pclValue_ = 0;
  pclScale_ = 1;
}

void PrintStreamInterpreter::takePclValue(unsigned char byte) {
  if (isDigit(byte)) {
    int digit = byte - '0';
    if (pclFraction_) {
      pclScale_ /= 10;
      pclValue_ += digit * pclScale_;
    } else if (pclValue_ < kLargestPclValue) {
      pclValue_ = pclValue_ * 10 + digit;
    }
    pclHasDigits_ = true;
  } else if ((byte == '+' || byte == '-') && !pclHasDigits_ && !pclFraction_ && !pclNegative_) {
    pclNegative_ = byte == '-';
  } else if (byte == '.' && !pclFraction_) {
    pclFraction_ = true;
  } else if (isPclContinuation(byte) || isPclTerminator(byte)) {
    runPclCommand(byte);
  } else {
    abandonSequence(byte);
  }
}

void PrintStreamInterpreter::takePclData() {
  if (pclContinues_) {
    state_ = State::PclValue;
    startPclValue();
  } else {
    endSequence();
  }
}

void PrintStreamInterpreter::runTwoByteCommand(unsigned char command) {
  switch (command) {
    case 'E':  // PCL: printer reset, which also ends the page
      becomeKind(PrinterKind::Laser);
      endPage();
      resetSettings();
      break;
    case '@':  // ESC/P: initialise; the paper stays where it is
      becomeKind(PrinterKind::DotMatrix);
      flushRun();
      pitch_ = 10;
      spacing_ = 1.0 / 6;
      leftMargin_ = 0;
      x_ = 0;
      break;
    case 'M':  // ESC/P: 12 characters per inch
      becomeKind(PrinterKind::DotMatrix);
      flushRun();
      pitch_ = 12;
      break;
    case '2':  // ESC/P: line spacing of 1/6 inch
      becomeKind(PrinterKind::DotMatrix);
      flushRun();
      spacing_ = 1.0 / 6;
      break;
    default: skipSequence(); return;
  }
  endSequence();
}

void PrintStreamInterpreter::runEscpArgumentCommand(unsigned char command, unsigned char argument) {
  becomeKind(PrinterKind::DotMatrix);
  flushRun();
  if (command == '3') {
    // Line spacing of n/216 inch.
    spacing_ = argument / 216.0;
  } else {
    // Left margin at column n of the current pitch; one past the right
    // edge is refused, as the printer refuses it.
    double margin = argument / pitch_;
    if (margin + 1 / pitch_ > printableWidth() + kSlack) {
      skipSequence();
      return;
    }
    leftMargin_ = margin;
    x_ = std::max(x_, leftMargin_);
  }
  endSequence();
}

void PrintStreamInterpreter::runPclCommand(unsigned char final) {
  bool continues = isPclContinuation(final);
  auto command = static_cast<unsigned char>(continues ? final - 0x20 : final);
  double value = pclNegative_ ? -pclValue_ : pclValue_;
  bool known = true;
  if (command == 'W') {
    // A command followed by binary data of the given length: none that
    // the charts send, so it is skipped, data and all.
    noteSkipped(sequence_);
    pclDataLeft_ = value > 0 ? static_cast<std::uint64_t>(value) : 0;
    pclContinues_ = continues;
    state_ = State::PclData;
    if (pclDataLeft_ == 0) takePclData();
    return;
  }
  if (pclParameter_ == '&' && pclGroup_ == 'l' && command == 'D') {
    known = value > 0 && value <= 48;
    if (known) {
      becomeKind(PrinterKind::Laser);
      flushRun();
      spacing_ = 1 / value;
    }
  } else if (pclParameter_ == '&' && pclGroup_ == 'l' && command == 'E') {
    double margin = value * spacing_;
    known = value >= 0 && margin + lineHeight() <= paperSize(paper_).height / kPointsPerInch - kLaserBottomMargin;
    if (known) {
      becomeKind(PrinterKind::Laser);
      flushRun();
      topMargin_ = margin;
      if (!pageOpen_) lineTop_ = topMargin_;
    }
  } else if (pclParameter_ == '&' && pclGroup_ == 'a' && command == 'L') {
    known = value >= 0 && value / pitch_ + 1 / pitch_ <= printableWidth() + kSlack;
    if (known) {
      becomeKind(PrinterKind::Laser);
      flushRun();
      leftMargin_ = std::floor(value) / pitch_;
      x_ = std::max(x_, leftMargin_);
    }
  } else if (pclParameter_ == '(' && pclGroup_ == 's' && command == 'H') {
    known = value >= 1 && value <= 100;
    if (known) {
      becomeKind(PrinterKind::Laser);
      flushRun();
      pitch_ = value;
    }
  } else if (pclParameter_ == '(' && pclGroup_ == 's' &&
             (command == 'P' || command == 'S' || command == 'B' || command == 'T' || command == 'V')) {
    // Spacing, style, weight, typeface and height of the font: the page is
    // drawn in one fixed-pitch font, whatever they ask for.
    becomeKind(PrinterKind::Laser);
  } else {
    known = false;
  }
  if (!known) noteSkipped(sequence_);
  if (continues) {
    startPclValue();
  } else {
    endSequence();
  }
}

void PrintStreamInterpreter::noteSkipped(std::string_view bytes) {
  if (skipped_ == 0) firstSkipped_ = describeSequence(bytes) + " at byte " + std::to_string(sequenceStart_);
  ++skipped_;
}

void PrintStreamInterpreter::endSequence() {
  state_ = State::Text;
  sequence_.clear();
}

void PrintStreamInterpreter::skipSequence() {
  noteSkipped(sequence_);
  endSequence();
}

void PrintStreamInterpreter::abandonSequence(unsigned char byte) {
  if (lastByteKept_) sequence_.pop_back();
  skipSequence();
  takeText(byte);
}

void PrintStreamInterpreter::becomeKind(PrinterKind kind) {
  if (kind_ == kind) return;
  endPage();
  kind_ = kind;
  resetSettings();
}

void PrintStreamInterpreter::resetSettings() {
  pitch_ = 10;
  spacing_ = 1.0 / 6;
  leftMargin_ = 0;
  topMargin_ = kind_ == PrinterKind::Laser ? kLaserDefaultTopMargin : 0;
  x_ = 0;
  lineTop_ = topOfPage();
}

void PrintStreamInterpreter::printCharacter(unsigned char byte) {
  double cell = 1 / pitch_;
  if (longLines_ == LongLines::Cut && x_ + cell > printableWidth() + kSlack) {
    // Past the right edge: the character is lost, the line goes on.
    flushRun();
    x_ += cell;
    return;
  }
  if (byte == ' ') {
    if (!run_.text.empty()) ++pendingSpaces_;
    x_ += cell;
    return;
  }
  // Spaces that would fill the page are not held: the character begins a
  // run of its own.
  if (charactersOnPage_ + run_.text.size() + pendingSpaces_ >= kMostCharactersOnPage) flushRun();
  if (run_.text.empty()) startLineOnPage();
  if (run_.text.empty() && (charactersOnPage_ >= kMostCharactersOnPage || page_.size() >= kMostRunsOnPage)) {
    leaveOff();
    x_ += cell;
    return;
  }
  if (run_.text.empty()) {
    run_.x = (kSideOffset + x_) * kPointsPerInch;
    // A line taller than the whole page (a laser top margin set low, then
    // a wide line spacing) still prints within it.
    double baseline = std::min(lineTop_ + kBaselineInLine * lineHeight(), bottomOfPage());
    run_.baseline = baseline * kPointsPerInch;
    run_.advance = cell * kPointsPerInch;
    run_.pitchAdvance = run_.advance;
    run_.lineHeight = lineHeight() * kPointsPerInch;
  } else {
    run_.text.append(pendingSpaces_, U' ');
  }
  pendingSpaces_ = 0;
  run_.text += cp437ToUnicode(byte);
  x_ += cell;
}

// The page is full: the character is counted and left off, and so is
// every later one of the page.
void PrintStreamInterpreter::leaveOff() {
  if (leftOff_ == 0) firstPageLeftOff_ = pages_ + 1;
  ++leftOff_;
}

// A line spacing widened after the last line feed can leave the line no
// room at the foot of the page: like the page-full check of a line feed,
// the line then goes to the top of the next page.
void PrintStreamInterpreter::startLineOnPage() {
  if (lineTop_ + lineHeight() <= bottomOfPage() + kSlack) return;
  endPage();
  lineTop_ = topOfPage();
}

void PrintStreamInterpreter::carriageReturn() {
  flushRun();
  x_ = leftMargin_;
}

void PrintStreamInterpreter::lineFeed() {
  flushRun();
  lineTop_ += spacing_;
  if (lineTop_ + lineHeight() > bottomOfPage() + kSlack) {
    endPage();
    lineTop_ = topOfPage();
  }
  // A dot-matrix printer returns the carriage with every line feed.
  if (kind_ == PrinterKind::DotMatrix) x_ = leftMargin_;
}

void PrintStreamInterpreter::formFeed() {
  endPage();
  lineTop_ = topOfPage();
  if (kind_ == PrinterKind::DotMatrix) x_ = leftMargin_;
}

void PrintStreamInterpreter::flushRun() {
  pendingSpaces_ = 0;
  if (run_.text.empty()) return;
  pageOpen_ = true;
  charactersOnPage_ += run_.text.size();
  page_.push_back(run_);
  run_.text.clear();
}

void PrintStreamInterpreter::endPage() {
  flushRun();
  if (!pageOpen_) return;
  double narrowing = narrowingOfPage();
  if (narrowing < 1) ++narrowedPages_;
  if (narrowing < 1) narrowPage(narrowing);
  sink_.beginPage(paperSize(paper_));
  for (const TextRun& run : page_) sink_.drawRun(run);
  sink_.endPage();
  page_.clear();
  charactersOnPage_ = 0;
  pageOpen_ = false;
  ++pages_;
}

// Every run takes the narrower pitch from the printable area's left edge,
// so that the widest line ends at its right edge; then the page is moved
// left until the margins beside its text are equal, as it stands centred
// on the paper.
void PrintStreamInterpreter::narrowPage(double narrowing) {
  double left = kSideOffset * kPointsPerInch;
  double textLeft = paperSize(paper_).width;
  double textRight = 0;
  for (TextRun& run : page_) {
    run.x = left + (run.x - left) * narrowing;
    run.advance *= narrowing;
    textLeft = std::min(textLeft, run.x);
    textRight = std::max(textRight, run.x + static_cast<double>(run.text.size()) * run.advance);
  }
  double shift = (textLeft - (paperSize(paper_).width - textRight)) / 2;
  for (TextRun& run : page_) run.x -= shift;
}

double PrintStreamInterpreter::narrowingOfPage() const {
  double room = printableWidth() * kPointsPerInch;
  double left = kSideOffset * kPointsPerInch;
  double widest = room;
  for (const TextRun& run : page_) {
    widest = std::max(widest, run.x + static_cast<double>(run.text.size()) * run.advance - left);
  }
  return widest > room + kSlack * kPointsPerInch ? room / widest : 1;
}

double PrintStreamInterpreter::lineHeight() const { return std::max(spacing_, kLowestLine); }

double PrintStreamInterpreter::topOfPage() const { return kind_ == PrinterKind::Laser ? topMargin_ : 0; }

double PrintStreamInterpreter::bottomOfPage() const {
  double paperHeight = paperSize(paper_).height / kPointsPerInch;
  if (kind_ == PrinterKind::Laser) return paperHeight - kLaserBottomMargin;
  return std::min(kFormLength, paperHeight);
}

double PrintStreamInterpreter::printableWidth() const {
  return paperSize(paper_).width / kPointsPerInch - 2 * kSideOffset;
}

}  // namespace trevol::print
