// Reads the window as `tmux capture-pane -e -p` gives it (text with SGR
// colour sequences) and writes it back as plain text in which every run of
// bright white characters stands between "{" and "}", so that a test can
// compare the colours of a screen as text:
//   <{D}>escendant chart or <{A}>hnentafel or <Q>uit ?
// Normal text is white (37) or the default colour; bright is 97, colour 15
// of the 256 or bold white. Any background other than black or the default
// is reported and gives exit status 3.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Attributes {
  int foreground = -1;  // -1: the default colour
  bool bold = false;
  bool oddBackground = false;
};

bool isBright(const Attributes& a) {
  return a.foreground == 97 || a.foreground == 256 + 15 || (a.bold && (a.foreground == 37 || a.foreground == -1));
}

std::vector<int> parameters(const std::string& text) {
  std::vector<int> values;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, ';')) values.push_back(piece.empty() ? 0 : std::stoi(piece));
  if (values.empty()) values.push_back(0);
  return values;
}

// Extended colours: 38;5;n and 38;2;r;g;b (and the same for 48).
std::size_t extendedColour(const std::vector<int>& p, std::size_t i, int& colour) {
  if (i + 2 < p.size() && p[i + 1] == 5) {
    colour = 256 + p[i + 2];
    return i + 2;
  }
  if (i + 4 < p.size() && p[i + 1] == 2) {
    colour = 1000;
    return i + 4;
  }
  colour = 1000;
  return p.size();
}

void apply(Attributes& a, const std::vector<int>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    int colour = 0;
    if (v == 0) {
      a = Attributes{};
    } else if (v == 1) {
      a.bold = true;
    } else if (v == 22) {
      a.bold = false;
    } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
      a.foreground = v;
    } else if (v == 39) {
      a.foreground = -1;
    } else if (v == 38) {
      i = extendedColour(p, i, colour);
      a.foreground = colour;
    } else if (v == 40 || v == 49) {
      a.oddBackground = false;
    } else if ((v >= 41 && v <= 47) || (v >= 100 && v <= 107)) {
      a.oddBackground = true;
    } else if (v == 48) {
      i = extendedColour(p, i, colour);
      a.oddBackground = colour != 256;
    }
  }
}

// A blank shows no colour: it counts as bright only between two bright
// characters, so that a run's braces hold what can be seen.
std::string marked(const std::string& text, const std::vector<bool>& bright) {
  std::vector<bool> shown(bright);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') continue;
    std::size_t before = i;
    while (before > 0 && text[before - 1] == ' ') --before;
    std::size_t after = i;
    while (after < text.size() && text[after] == ' ') ++after;
    shown[i] = before > 0 && after < text.size() && bright[before - 1] && bright[after];
  }
  std::string out;
  bool inBright = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shown[i] != inBright) out += shown[i] ? '{' : '}';
    inBright = shown[i];
    out += text[i];
  }
  if (inBright) out += '}';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

int main() {
  Attributes current;
  bool oddBackgroundSeen = false;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string text;
    std::vector<bool> bright;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t end = line.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') apply(current, parameters(line.substr(i + 2, end - i - 2)));
        i = end;
        continue;
      }
      if (line[i] != ' ') oddBackgroundSeen = oddBackgroundSeen || current.oddBackground;
      text += line[i];
      bright.push_back(isBright(current));
    }
    std::cout << marked(text, bright) << '\n';
  }
  if (oddBackgroundSeen) {
    std::cerr << "screen_marks: text on a background other than black\n";
    return 3;
  }
  return 0;
}
