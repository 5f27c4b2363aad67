#pragma once
// The PC character set (code page 437) of DOS-era PAF data, and its Unicode
// equivalents for a UTF-8 terminal. The screen model, the files and the
// printer hold bytes; only the terminal sees Unicode.

#include <optional>
#include <string>

namespace trevol {

// The Unicode character the PC showed for the byte. The control bytes
// 1 to 31 and 127 have the PC's picture characters; byte 0 shows as a space.
char32_t cp437ToUnicode(unsigned char byte);

// The upper-half byte (128 to 255) that shows the character, or nothing
// when code page 437 has no such character. Plain ASCII is not looked up
// here, and the picture characters of the control bytes are not typed.
std::optional<unsigned char> unicodeToCp437(char32_t ch);

// Appends the UTF-8 form of the byte's character.
void appendCp437AsUtf8(std::string& out, unsigned char byte);

void appendUtf8(std::string& out, char32_t ch);

}  // namespace trevol
