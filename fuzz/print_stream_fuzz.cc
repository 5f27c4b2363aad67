// The printer stream interpreter of trevol-print on any bytes: it never
// crashes or hangs, every character it places lies inside the printable
// area of its page, pages begin and end in turn and hold at least one
// character, and the bytes fed in pieces give the very pages that they
// give fed at once.
//
// Input: one byte of choices (bit 0: A4 paper instead of letter; bits 1-7:
// the size of the pieces, 1 to 128 bytes), then the printer bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/print/print_stream.h"

namespace {

using namespace trevol;
using namespace trevol::print;

// A run as a line of text, so that two printings can be compared.
std::string describe(const TextRun& run) {
  std::string text = std::to_string(run.x) + " " + std::to_string(run.baseline) + " " + std::to_string(run.advance) +
                     " " + std::to_string(run.lineHeight) + ":";
  for (char32_t ch : run.text) text += std::to_string(static_cast<std::uint32_t>(ch)) + ",";
  return text;
}

class CheckingSink final : public PageSink {
 public:
  void beginPage(PaperSize paper) override {
    if (open_) fuzz::violated("a page begun inside a page");
    open_ = true;
    paper_ = paper;
    runsOnPage_ = 0;
    record.push_back("page");
  }
  void drawRun(const TextRun& run) override {
    if (!open_) fuzz::violated("a run drawn outside a page");
    if (run.text.empty()) fuzz::violated("an empty run");
    if (!(run.advance > 0)) fuzz::violated("a run without width");
    double right = run.x + static_cast<double>(run.text.size()) * run.advance;
    if (run.x < 18 - 1e-6 || right > paper_.width - 18 + 1e-6) fuzz::violated("a run past the printable area");
    if (!(run.baseline > 0) || run.baseline > paper_.height) fuzz::violated("a run off the page");
    for (char32_t ch : run.text) {
      if (ch < 0x20 || ch == 0x7f) fuzz::violated("a control character drawn");
    }
    ++runsOnPage_;
    record.push_back(describe(run));
  }
  void endPage() override {
    if (!open_) fuzz::violated("a page ended that was not begun");
    if (runsOnPage_ == 0) fuzz::violated("an empty page");
    open_ = false;
    ++pagesEnded;
  }

  std::vector<std::string> record;
  int pagesEnded = 0;
  bool open_ = false;

 private:
  PaperSize paper_{};
  int runsOnPage_ = 0;
};

struct Printing {
  std::vector<std::string> record;
  std::uint64_t skipped = 0;
};

Printing printInPieces(Paper paper, std::string_view bytes, std::size_t piece) {
  CheckingSink sink;
  PrintStreamInterpreter interpreter(paper, sink);
  for (std::size_t at = 0; at < bytes.size(); at += piece) interpreter.feed(bytes.substr(at, piece));
  interpreter.finish();
  if (sink.open_) fuzz::violated("the last page was not ended");
  if (interpreter.pageCount() != sink.pagesEnded) fuzz::violated("the page count is not the pages ended");
  if (interpreter.skippedCount() > 0 && interpreter.firstSkipped().empty()) fuzz::violated("a skip without report");
  return {sink.record, interpreter.skippedCount()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Paper paper = (data[0] & 1) != 0 ? Paper::A4 : Paper::Letter;
  std::size_t piece = 1 + (data[0] >> 1);
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  Printing whole = printInPieces(paper, bytes, bytes.size() + 1);
  Printing pieces = printInPieces(paper, bytes, piece);
  if (whole.record != pieces.record) fuzz::violated("the bytes in pieces printed otherwise");
  if (whole.skipped != pieces.skipped) fuzz::violated("the bytes in pieces skipped otherwise");
  return 0;
}
