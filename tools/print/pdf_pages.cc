/*
 * Draws runs of text as a PDF with cairo and hands the bytes on as cairo makes them. The first
 * page creates the surface and context that later calls share, so a document without pages sends
 * nothing to the writer. Each run sets the font's scale, becomes glyphs and is put on its cells.
 * Drawing calls report no errors: cairo keeps the first one in its context or surface, and it is
 * read once, when the document is finished.
 */
#include "tools/print/pdf_pages.h"

#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/cp437.h"

namespace trevol::print {

namespace {

// The height of the font's letters from the top of a capital to the foot
// of a descender, for a size of 1. On tight line spacing (24/216 inch at
// 12 characters per inch) the font is made lower so that lines do not
// touch, as the printer's own font is.
constexpr double kInkHeightPerSize = 0.97;

// The closure is the address of the object's own `writer_`. A false from it becomes cairo's write
// error, which `finish` later finds in the surface's status.
cairo_status_t writeToWriter(void* closure, const unsigned char* data, unsigned int length) {
  auto* writer = static_cast<PdfPages::Writer*>(closure);
  return (*writer)(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Whether the bytes are UTF-8 as cairo takes it: no overlong form, no
// surrogate, nothing past U+10FFFF.
bool isUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    // 0xc0 and 0xc1 could only begin overlong forms, and 0xf5 upward only values past U+10FFFF, so
    // neither counts as a lead byte.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xc2 && lead < 0xe0 ? 2
                         : lead >= 0xe0 && lead < 0xf0 ? 3
                         : lead >= 0xf0 && lead < 0xf5 ? 4
                                                       : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    // The shift leaves the lead's payload bits: for C3 A9 the mask is 0x1f, giving 3, and the next
    // byte makes (3 << 6) | 0x29 = 0xe9, é.
    char32_t ch = length == 1 ? lead : lead & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xc0) != 0x80) return false;
      ch = (ch << 6) | (next & 0x3f);
    }
    // The least value for each length, indexed by length. E0 80 80 passes the lead test but
    // decodes to 0, below 0x800, and is refused here.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < kLeast[length] || ch > 0x10ffff || (ch >= 0xd800 && ch <= 0xdfff)) return false;
    i += length;
  }
  return true;
}

// One byte that breaks UTF-8 makes the whole text code page 437, not just that byte.
std::string asUtf8(const std::string& text) {
  if (isUtf8(text)) return text;
  std::string utf8;
  for (char byte : text) appendCp437AsUtf8(utf8, static_cast<unsigned char>(byte));
  return utf8;
}

}  // namespace

std::string matchedFontFamily() {
  std::string family;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kPrintFontFamily));
  if (pattern == nullptr) return family;
  // Both substitutions must come before the match, which expects a pattern completed by them.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* name = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
    // The name belongs to `match`, so it is copied before the pattern is destroyed.
    family = reinterpret_cast<const char*>(name);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
}

PdfPages::PdfPages(Writer writer, DocumentInfo info) : writer_(std::move(writer)), info_(std::move(info)) {}

// May still call the writer, so whatever that refers to must outlive this object. The result is
// lost here; a caller who needs it calls `finish` first.
PdfPages::~PdfPages() { finish(); }

void PdfPages::beginPage(PaperSize paper) {
  if (surface_ == nullptr) {
    surface_ = cairo_pdf_surface_create_for_stream(writeToWriter, &writer_, paper.width, paper.height);
    setDocumentInfo();
    cr_ = cairo_create(surface_);
    cairo_select_font_face(cr_, kPrintFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, 1000);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, "M", &extents);
    advancePerSize_ = extents.x_advance / 1000;
  } else {
    // Cairo takes a new size only before anything is drawn on the page.
    cairo_pdf_surface_set_size(surface_, paper.width, paper.height);
  }
  cairo_set_source_rgb(cr_, 0, 0, 0);
  // Makes the page's first run set its font matrix anew.
  fontWidth_ = 0;
}

void PdfPages::setDocumentInfo() {
  if (!info_.title.empty())
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, asUtf8(info_.title).c_str());
  if (!info_.creator.empty())
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, info_.creator.c_str());
}

// Width and height are scaled apart. With an advance of 0.6 per size, a cell of 6 points gives
// width 10; a line height of 8 points limits the height to 8 / 0.97, about 8.25.
void PdfPages::useFontFor(const TextRun& run) {
  double perSize = advancePerSize_ > 0 ? advancePerSize_ : 1;
  double width = run.advance / perSize;
  // On a page drawn narrower the letters keep the height of their pitch.
  double height = std::min(run.pitchAdvance / perSize, run.lineHeight / kInkHeightPerSize);
  if (height <= 0) height = width;
  if (width == fontWidth_ && height == fontHeight_) return;
  cairo_matrix_t matrix;
  cairo_matrix_init_scale(&matrix, width, height);
  cairo_set_font_matrix(cr_, &matrix);
  fontWidth_ = width;
  fontHeight_ = height;
}

void PdfPages::drawRun(const TextRun& run) {
  if (cr_ == nullptr) return;
  useFontFor(run);
  std::string utf8;
  for (char32_t ch : run.text) appendUtf8(utf8, ch);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_status_t status =
      cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr_), run.x, run.baseline, utf8.data(),
                                       static_cast<int>(utf8.size()), &glyphs, &count, nullptr, nullptr, nullptr);
  // Cells are counted by glyph index, so there must be exactly one glyph for each character.
  if (status != CAIRO_STATUS_SUCCESS || count != static_cast<int>(run.text.size())) {
    cairo_glyph_free(glyphs);
    drawEachCharacter(run);
    return;
  }
  // Every character in its own cell, whatever the font's own advance.
  for (int i = 0; i < count; ++i) {
    glyphs[i].x = run.x + i * run.advance;
    glyphs[i].y = run.baseline;
  }
  cairo_show_glyphs(cr_, glyphs, count);
  cairo_glyph_free(glyphs);
}

// Moves to each cell explicitly, since showing text advances the current point by the font's own
// width.
void PdfPages::drawEachCharacter(const TextRun& run) {
  std::string one;
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    one.clear();
    appendUtf8(one, run.text[i]);
    cairo_move_to(cr_, run.x + static_cast<double>(i) * run.advance, run.baseline);
    cairo_show_text(cr_, one.c_str());
  }
}

void PdfPages::endPage() {
  if (cr_ != nullptr) cairo_show_page(cr_);
}

bool PdfPages::finish() {
  if (finished_) return written_;
  finished_ = true;
  if (surface_ == nullptr) return written_;
  // The context's status is read before it is destroyed, the surface's only after finishing, which
  // writes out the rest of the PDF and can itself fail.
  cairo_status_t status = cairo_status(cr_);
  cairo_destroy(cr_);
  cairo_surface_finish(surface_);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  written_ = status == CAIRO_STATUS_SUCCESS;
  return written_;
}

}  // namespace trevol::print
