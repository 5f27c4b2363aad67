#pragma once
// The one list of printer control sequences: Epson ESC/P for dot-matrix
// printers, HP PCL for laser printers. Both charts take their bytes from
// here.

#include <string_view>

namespace trevol::printer_codes {

using namespace std::string_view_literals;

// Descendant chart, dot matrix.
inline constexpr std::string_view kDotTwelvePitch = "\x1bM"sv;  // 12 characters per inch
inline constexpr std::string_view kDotSixthInchSpacing =
    "\x1b"
    "2"sv;                                                            // line spacing 1/6 inch
inline constexpr std::string_view kDotLeftMarginTen = "\x1bl\x0a"sv;  // left margin at column 10
// Ahnentafel chart, dot matrix.
inline constexpr std::string_view kDotSpacing24Of216 =
    "\x1b"
    "3\x18"sv;  // line spacing 24/216 inch

// Descendant chart, laser.
inline constexpr std::string_view kLaserReset =
    "\x1b"
    "E"sv;
inline constexpr std::string_view kLaserTopMarginZero = "\x1b&l0E"sv;
inline constexpr std::string_view kLaserFont12Pitch = "\x1b(s0p12h0s0b499T"sv;
inline constexpr std::string_view kLaserLeftMarginFive = "\x1b&a5L"sv;
inline constexpr std::string_view kLaserSixLinesPerInch = "\x1b&l6D"sv;
// Ahnentafel chart, laser.
inline constexpr std::string_view kLaserFont13Pitch = "\x1b(s0p13h0s0b499T"sv;
inline constexpr std::string_view kLaserEightLinesPerInch = "\x1b&l8D"sv;
inline constexpr std::string_view kLaserLeftMarginTen = "\x1b&a10L"sv;

// Page breaks and the end of the Ahnentafel chart: a line of its own.
inline constexpr std::string_view kFormFeed = "\x0c"sv;

}  // namespace trevol::printer_codes
