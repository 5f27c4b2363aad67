#pragma once
// trevol-print: the printer bytes of the charts on standard input, as PDF
// pages on a file or on standard output.
//
//   trevol-print [-o FILE.pdf] [--paper letter|a4] [--cut]

#include <cstdio>

namespace trevol::print {

// Exit statuses.
inline constexpr int kPrinted = 0;
// Nothing to print, or the input or the PDF failed: a file named by -o keeps
// what it held.
inline constexpr int kNotPrinted = 1;
inline constexpr int kUsageError = 2;

// Runs the command on the given streams; `output` is standard output, used
// when no file is named. Returns the exit status.
int runPrintCommand(int argc, const char* const* argv, std::FILE* input, std::FILE* output, std::FILE* errors);

}  // namespace trevol::print
