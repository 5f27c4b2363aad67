#pragma once
// The PDF back end of trevol-print: draws the pages that the printer stream
// makes with cairo, each character in its cell, in one fixed-pitch font
// found through fontconfig.

#include <cairo.h>

#include <functional>
#include <string>

#include "tools/print/print_stream.h"

namespace trevol::print {

// The font that has every character of code page 437 at one pitch.
inline constexpr const char* kPrintFontFamily = "DejaVu Sans Mono";

// The family that fontconfig gives for kPrintFontFamily: another name when
// that font is not installed and a substitute is drawn instead.
std::string matchedFontFamily();

class PdfPages final : public PageSink {
 public:
  // Receives the PDF's bytes as they are made; false when they could not
  // be written, which ends the document.
  using Writer = std::function<bool(const unsigned char* data, unsigned int length)>;

  // The document information of the PDF: its title (none when empty) and
  // the program that made it. A title that is not UTF-8 is read as code
  // page 437, the charts' character set.
  struct DocumentInfo {
    std::string title;
    std::string creator;
  };

  PdfPages(Writer writer, DocumentInfo info);
  ~PdfPages() override;
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  void beginPage(PaperSize paper) override;
  void drawRun(const TextRun& run) override;
  void endPage() override;

  // Ends the document. False when cairo or the writer failed on the way.
  bool finish();

 private:
  void useFontFor(const TextRun& run);
  void drawEachCharacter(const TextRun& run);

  void setDocumentInfo();

  Writer writer_;
  DocumentInfo info_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  // The font's advance for a size of 1, measured once.
  double advancePerSize_ = 0;
  double fontWidth_ = 0;
  double fontHeight_ = 0;
  bool finished_ = false;
  bool written_ = true;
};

}  // namespace trevol::print
