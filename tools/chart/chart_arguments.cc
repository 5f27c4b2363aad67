/*
 * Turns the words of a command line into a filled ChartArguments, or into the first complaint
 * about them. One pass reads the options as they come and puts the other words aside. After it the
 * directory and the chart kind are taken from those words, and last the combination is tested,
 * because the options a chart allows depend on its kind. A shared cursor moves through the words,
 * so an option takes its values simply by reading on. Nearly all the steps answer with a string,
 * where empty means success, and the first one that is not empty ends the work.
 */
#include "tools/chart/chart_arguments.h"

#include <charconv>
#include <functional>
#include <map>

#include "core/numbers.h"

namespace trevol::chart_command {

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be private to its own source file. The text ends in a line feed, so
// whoever prints it adds none.
const std::string_view kChartUsage =
    R"(Usage: trevol-chart DIR ahnentafel --base RIN [--generations N] [OUTPUTS]
       trevol-chart DIR descendant --ancestor RIN --descendant RIN
                    [--generations N] [--line N | --all] [OUTPUTS]
       trevol-chart DIR collapse --base RIN [--generations N] [--csv] [--top K]
       trevol-chart -h | --help | --version
Outputs, any together (with none, the chart file goes to standard output):
  --file FILE|-            the chart file's bytes
  --printer dot|laser      the printer type, with --printer-to or --pdf
  --printer-to FILE|'|command'|-  the printer's bytes, to a file or a command
  --pdf FILE.pdf|-         the printer's bytes laid out as trevol-print does
  --title TEXT             the chart's title
  --print-rins             each person's RIN on the chart
  --list text|focus FILE|- the RIN list or focus file of the chart
  --utf8                   the chart file in UTF-8 with LF line ends
A FILE of - is standard output, which takes one output.
Exit status: 0 done, 1 the chart failed, 2 a bad argument.
)";

namespace {

// The whole text has to be the number. For "1x" from_chars stops at the x, so end falls short and
// there is no result; empty text, a leading blank or plus sign, and a number too large for long
// give none either. A minus sign is read, and "-1" then fails on the range when lowest is 0.
std::optional<long> wholeNumber(const std::string& text, long lowest, long highest) {
  long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// Good for one parse: seen_ is not emptied between runs. It keeps a reference to the words, which
// must outlive it.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& words) : words_(words) {}

  ParsedArguments parse() {
    ParsedArguments parsed;
    std::vector<std::string> positional;
    // Stops at the first complaint, so a wrong option before --help is reported and the help is
    // not reached.
    for (next_ = 0; next_ < words_.size() && parsed.wrong.empty();) {
      const std::string& word = words_[next_++];
      // Returns before place and check, so help and version need neither a directory nor a chart
      // kind.
      if (word == "-h" || word == "--help") {
        parsed.arguments.help = true;
        return parsed;
      }
      if (word == "--version") {
        parsed.arguments.version = true;
        return parsed;
      }
      // A lone "--", a "-" and words with a single dash are not options here; they count as
      // positional words.
      if (word.size() > 2 && word.starts_with("--")) {
        parsed.wrong = option(word, parsed.arguments);
      } else {
        positional.push_back(word);
      }
    }
    // The order matters: check switches on the kind that place has just stored.
    if (parsed.wrong.empty()) parsed.wrong = place(positional, parsed.arguments);
    if (parsed.wrong.empty()) parsed.wrong = check(parsed.arguments);
    return parsed;
  }

 private:
  // Takes the next word whatever it looks like. That lets "--top -1" reach the range check, and it
  // makes "--base --all" complain that --all is no RIN.
  std::optional<std::string> value(const std::string& option, std::string& wrong) {
    if (next_ >= words_.size()) {
      wrong = option + " needs a value";
      return std::nullopt;
    }
    return words_[next_++];
  }

  std::string rin(const std::string& option, Rin& into) {
    std::string wrong;
    std::optional<std::string> text = value(option, wrong);
    if (!text) return wrong;
    std::optional<long> number = wholeNumber(*text, 1, kLargestRin);
    if (!number) return option + " wants a RIN from 1 to " + std::to_string(kLargestRin) + ", not " + *text;
    into = static_cast<Rin>(*number);
    return "";
  }

  // The cast to int loses nothing, as the callers pass no upper limit above the largest RIN.
  std::string count(const std::string& option, long lowest, long highest, int& into) {
    std::string wrong;
    std::optional<std::string> text = value(option, wrong);
    if (!text) return wrong;
    std::optional<long> number = wholeNumber(*text, lowest, highest);
    if (!number) {
      return option + " wants a number from " + std::to_string(lowest) + " to " + std::to_string(highest) + ", not " +
             *text;
    }
    into = static_cast<int>(*number);
    return "";
  }

  std::string text(const std::string& option, std::string& into) {
    std::string wrong;
    std::optional<std::string> given = value(option, wrong);
    if (!given) return wrong;
    // An empty title is a valid answer, while an empty file name or kind would later look the same
    // as an option not given.
    if (given->empty() && option != "--title") return option + " needs a value";
    into = *given;
    return "";
  }

  std::string option(const std::string& word, ChartArguments& a) {
    // One value of each: a second would silently win over the first.
    if (given(word)) return word + " is given twice";
    // Noted before the value is read; check later asks this list which options were typed, since a
    // field at its default cannot tell.
    seen_.push_back(word);
    if (word == "--base") return rin(word, a.base);
    if (word == "--ancestor") return rin(word, a.ancestor);
    if (word == "--descendant") return rin(word, a.descendant);
    if (word == "--generations") return count(word, 1, static_cast<long>(kMostGenerations), a.generations);
    // Starts at 1 because 0 in this field stands for all lines, which is what --all stores.
    if (word == "--line") return count(word, 1, kLargestRin, a.line);
    if (word == "--top") return count(word, 0, kLargestRin, a.top);
    if (word == "--all") {
      a.line = 0;
      return "";
    }
    if (word == "--file") return text(word, a.chartFile);
    if (word == "--printer-to") return text(word, a.printerTo);
    if (word == "--pdf") return text(word, a.pdf);
    if (word == "--title") return text(word, a.title);
    if (word == "--print-rins") return flag(a.printRins);
    if (word == "--utf8") return flag(a.utf8);
    if (word == "--csv") return flag(a.csv);
    if (word == "--printer") return printer(word, a);
    if (word == "--list") return list(word, a);
    return "unknown option " + word;
  }

  static std::string flag(bool& into) {
    into = true;
    return "";
  }

  // Leaves a.printer untouched on an unknown word; the pairing with a destination is tested in
  // check.
  std::string printer(const std::string& word, ChartArguments& a) {
    std::string kind;
    if (std::string wrong = text(word, kind); !wrong.empty()) return wrong;
    if (kind == "dot") {
      a.printer = PrinterType::DotMatrix;
    } else if (kind == "laser") {
      a.printer = PrinterType::Laser;
    } else {
      return "--printer wants dot or laser, not " + kind;
    }
    return "";
  }

  std::string list(const std::string& word, ChartArguments& a) {
    std::string kind;
    if (std::string wrong = text(word, kind); !wrong.empty()) return wrong;
    if (kind != "text" && kind != "focus") return "--list wants text or focus, not " + kind;
    // "text" is stored as the ahnentafel list for now, because the chart kind may not have been
    // read yet; check changes it for a descendant chart.
    a.list = kind == "focus" ? ListKind::Focus : ListKind::AhnentafelList;
    // The complaint of text would be "--list needs a value", which does not say that the second
    // value is the one missing.
    if (!text(word, a.listFile).empty()) return word + " " + kind + " needs a FILE";
    return "";
  }

  // Runs after the last word, so options may stand before, between or after the two positional
  // words.
  static std::string place(const std::vector<std::string>& positional, ChartArguments& a) {
    if (positional.empty()) return "the PAF directory is missing";
    if (positional.size() < 2) return "the chart kind (ahnentafel, descendant or collapse) is missing";
    if (positional.size() > 2) return "one PAF directory and one chart kind, not " + positional[2];
    a.directory = positional[0];
    const std::string& kind = positional[1];
    if (kind == "ahnentafel") {
      a.kind = Kind::Ahnentafel;
    } else if (kind == "descendant") {
      a.kind = Kind::Descendant;
    } else if (kind == "collapse") {
      a.kind = Kind::Collapse;
    } else {
      return "unknown chart kind " + kind + " (ahnentafel, descendant or collapse)";
    }
    return "";
  }

  bool given(std::string_view option) const {
    for (const std::string& seen : seen_) {
      if (seen == option) return true;
    }
    return false;
  }

  // Returns a complaint for the first listed option that was typed: the list holds what the kind
  // does not take, in the order in which it is reported.
  std::string onlyFor(std::initializer_list<std::string_view> options, const char* kind) const {
    for (std::string_view option : options) {
      if (given(option)) return std::string(option) + " is not an option of the " + kind;
    }
    return "";
  }

  // Besides testing, it settles two values that depend on the rest: the list kind of a descendant
  // chart and the default chart file.
  std::string check(ChartArguments& a) const {
    switch (a.kind) {
      case Kind::Ahnentafel:
        if (a.base == 0) return "the ahnentafel chart needs --base RIN";
        if (auto wrong =
                onlyFor({"--ancestor", "--descendant", "--line", "--all", "--csv", "--top"}, "ahnentafel chart");
            !wrong.empty()) {
          return wrong;
        }
        break;
      case Kind::Descendant:
        if (a.ancestor == 0 || a.descendant == 0)
          return "the descendant chart needs --ancestor RIN and --descendant RIN";
        if (given("--line") && given("--all")) return "--line and --all exclude each other";
        if (auto wrong = onlyFor({"--base", "--csv", "--top"}, "descendant chart"); !wrong.empty()) {
          return wrong;
        }
        // A focus file is the same kind for both charts, so only the text list changes.
        if (a.list == ListKind::AhnentafelList) a.list = ListKind::DescendantList;
        break;
      case Kind::Collapse:
        if (a.base == 0) return "the collapse count needs --base RIN";
        if (auto wrong = onlyFor({"--ancestor", "--descendant", "--line", "--all", "--file", "--printer",
                                  "--printer-to", "--pdf", "--title", "--print-rins", "--list", "--utf8"},
                                 "collapse count");
            !wrong.empty()) {
          return wrong;
        }
        // A collapse count has none of the outputs tested below, and leaving here keeps its chart
        // file name empty.
        return "";
    }
    // True when just one side is present. "--printer dot" alone compares true with false and is
    // refused, as is "--pdf p.pdf" alone; with both or neither the sides are equal.
    if ((a.printer != PrinterType::None) != (!a.printerTo.empty() || !a.pdf.empty())) {
      return "--printer needs --printer-to FILE|'|command' or --pdf FILE.pdf, and they need --printer";
    }
    if (!a.printerTo.empty() && !a.pdf.empty()) return "--printer-to and --pdf exclude each other";
    if (std::string wrong = oneOnStandardOutput(a); !wrong.empty()) return wrong;
#ifndef TREVOL_CHART_PDF
    if (!a.pdf.empty()) return "--pdf needs cairo, which this trevol-chart was built without";
#endif
    // Has to come before the --utf8 test: "--base 3 --utf8" names no output, gets "-" here and so
    // has a chart file to encode.
    if (a.chartFile.empty() && a.printer == PrinterType::None && a.list == ListKind::None) a.chartFile = "-";
    if (a.utf8 && a.chartFile.empty()) return "--utf8 needs a chart file";
    return "";
  }

  // "-" is standard output for each output, and standard output takes
  // one of them: two would run together there.
  static std::string oneOnStandardOutput(const ChartArguments& a) {
    // The fixed order of this table, not the order typed, decides which option the message names
    // first.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--file", &a.chartFile}, {"--printer-to", &a.printerTo}, {"--pdf", &a.pdf}, {"--list", &a.listFile}};
    const char* first = nullptr;
    for (const auto& [option, path] : outputs) {
      if (*path != "-") continue;
      if (first)
        return std::string(first) + " - and " + option + " - both name standard output, which takes one output";
      first = option;
    }
    return "";
  }

  // Position of the next unread word, moved on by both parse and value.
  const std::vector<std::string>& words_;
  std::size_t next_ = 0;
  std::vector<std::string> seen_;
};

}  // namespace

// The temporary Parser lives until the end of this expression, and the result holds copies of the
// words it needs.
ParsedArguments parseChartArguments(const std::vector<std::string>& words) { return Parser(words).parse(); }

}  // namespace trevol::chart_command
