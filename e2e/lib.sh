# Shared steps of the end-to-end journeys (e2e/TOPIC.sh) and of the session
# of scripts/compare-outputs, sourced after they set
#   program   the program to run
#   case_name the name of the case (part of the tmux socket name)
# The program runs in a private tmux server on an 80 x 25 window with a
# fixed TERM, in a temporary directory $work that is removed afterwards.
# Every step waits for what it expects by looking at the window every 50 ms,
# up to a time limit; on failure it prints the window it saw.
# Exit status 77 tells CTest that the case was skipped (no tmux).
# KEEP_WORK=1 keeps $work (the PAF directory, the printer file) to look at.

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed; end-to-end case skipped"
  exit 77
fi

socket="trevol-e2e-$$-$case_name"
work=$(mktemp -d)
unset TMUX
limit_seconds=${TREVOL_E2E_TIMEOUT:-20}
screen=""

tm() { tmux -L "$socket" -f /dev/null "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1
  if [ -n "${KEEP_WORK:-}" ]; then
    echo "kept: $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT

# start_program [NAME=VALUE...]: starts the program in the window (80 x 25,
# or window_columns x window_rows), with the given environment, in $work.
# The window runs a small script: the program, then a report of its exit
# status and of the terminal mode it left behind, on one line. With
# job_control set, the script runs the program as a shell does at a prompt,
# in a process group of its own; when Ctrl-Z stops it, the script reports
# "stopped" with the terminal mode, waits for a line (as a user types fg)
# and brings the program back.
start_program() {
  local report_mode="stty -a | tr ' ;' '\\n\\n' | grep -E '^-?(icanon|echo)\$' | tr '\\n' ' '"
  {
    echo '#!/usr/bin/env bash'
    echo 'export TERM=xterm-256color'
    echo 'unset TREVOL_PRINTER'
    local setting
    for setting in "$@"; do printf 'export %q\n' "$setting"; done
    # Ctrl-C and Ctrl-Z are for the program; the script stays to report (a
    # trapped signal has its default action again in the program).
    echo 'trap true INT TSTP QUIT'
    # No core file from a program ended by a signal; pane_setup holds more
    # shell lines for the program's limits.
    echo 'ulimit -c 0'
    [ -n "${pane_setup:-}" ] && echo "$pane_setup"
    [ -n "${job_control:-}" ] && echo 'set -m'
    printf 'cd %q\n' "$work"
    printf '%q\n' "$(realpath "$program")"
    echo 'status=$?'
    if [ -n "${job_control:-}" ]; then
      echo 'while [ "$status" = 148 ]; do'
      echo "  printf 'stopped mode='; $report_mode; printf 'end\\n'"
      echo '  read -r _; fg >/dev/null; status=$?'
      echo 'done'
    fi
    echo "printf 'exit=%s mode=' \"\$status\""
    echo "$report_mode"
    echo "printf 'end\\n'"
    echo 'exec sleep 600'
  } >"$work/pane.sh"
  chmod +x "$work/pane.sh"
  tm new-session -d -s e2e -x "${window_columns:-80}" -y "${window_rows:-25}" "$work/pane.sh" ||
    fail "tmux did not start"
}

# Whether the window's script has reported the end of the program.
program_ended() { grep -qE '^exit=[0-9]+ mode=.* end$' <<<"$screen"; }

# capture [OPTIONS]: the window's text into $screen.
capture() { screen=$(tm capture-pane -p -t e2e "$@"); }

fail() {
  echo "FAILED: $1"
  echo "---- window ----"
  tm capture-pane -p -t e2e
  echo "----------------"
  exit 1
}

# press KEY...: tmux key names (Enter, Escape, C-c) or single characters.
press() { tm send-keys -t e2e "$@"; }

# type_line TEXT: types the text as it is and ends it with Enter.
type_line() {
  [ -n "$1" ] && tm send-keys -t e2e -l "$1"
  tm send-keys -t e2e Enter
}

# wait_for TEXT...: waits until the window shows every TEXT (fixed strings).
wait_for() {
  local deadline=$((SECONDS + limit_seconds))
  local text missing
  while :; do
    capture
    missing=""
    for text in "$@"; do
      if ! grep -qF -- "$text" <<<"$screen"; then
        missing=$text
        break
      fi
    done
    [ -z "$missing" ] && return 0
    [ "$SECONDS" -ge "$deadline" ] && fail "the window never showed: \"$missing\""
    program_ended && fail "the program ended; the window never showed: \"$missing\""
    sleep 0.05
  done
}

# The window's 25 rows, each without trailing blanks.
visible_rows() {
  local rows
  rows=$(tm capture-pane -p -t e2e | sed 's/[[:space:]]*$//')
  local count
  count=$(printf '%s\n' "$rows" | wc -l)
  printf '%s\n' "$rows"
  while [ "$count" -lt 25 ]; do
    echo
    count=$((count + 1))
  done
}

# wait_screen < EXPECTED: waits until the whole window shows the expected
# rows (25 of them; missing rows are empty, trailing blanks do not count);
# on failure prints both, side by side.
wait_screen() {
  local expected
  expected=$(sed 's/[[:space:]]*$//' | { cat; yes '' | head -n 25; } | head -n 25)
  local deadline=$((SECONDS + limit_seconds))
  local seen
  while :; do
    seen=$(visible_rows)
    [ "$seen" = "$expected" ] && return 0
    screen=$seen
    if [ "$SECONDS" -ge "$deadline" ] || program_ended; then
      echo "FAILED: the window is not the expected screen (< expected, > seen)"
      diff <(printf '%s\n' "$expected") <(printf '%s\n' "$seen")
      exit 1
    fi
    sleep 0.05
  done
}

# expect_row N TEXT: row N of the window (counted from 1), without trailing
# blanks, is TEXT.
expect_row() {
  local seen
  seen=$(visible_rows | sed -n "$1p")
  [ "$seen" = "$2" ] || fail "row $1 is \"$seen\", expected \"$2\""
}

# expect_normal_terminal STATUS: the program has ended with STATUS and left
# the terminal in its line-by-line mode with echo.
expect_normal_terminal() {
  # The report's whole line: " end" alone may stand in the program's own
  # last screen.
  local deadline=$((SECONDS + limit_seconds))
  until capture && program_ended; do
    [ "$SECONDS" -ge "$deadline" ] && fail "the window's script never reported the program's end"
    sleep 0.05
  done
  local report
  report=$(grep -o 'exit=.* end' <<<"$screen")
  [ "$report" = "exit=$1 mode=icanon echo end" ] ||
    fail "expected \"exit=$1 mode=icanon echo end\", got \"$report\""
}

# expect_same_bytes EXPECTED ACTUAL: the files are equal byte for byte; on
# failure shows the lines that differ with control bytes made visible.
expect_same_bytes() {
  [ -f "$2" ] || fail "the file $2 does not exist"
  cmp -s "$1" "$2" && return 0
  if tr -d '\000' <"$1" | cmp -s - "$1"; then
    echo "FAILED: $2 is not as expected (< expected, > written; ^M is CR, ^[ is ESC)"
    diff <(cat -A "$1") <(cat -A "$2") | head -n 60
  else
    echo "FAILED: $2 is not as expected: offset (from 1), expected byte, written byte (octal)"
    cmp -l "$1" "$2" 2>&1 | head -n 20
  fi
  exit 1
}

# crlf: every line of the input ends in CR LF.
crlf() { sed 's/$/\r/'; }

# expect_files DIR NAME...: the directory holds exactly these files.
expect_files() {
  local dir=$1
  shift
  local seen expected
  seen=$(ls -A "$dir" | sort)
  expected=$(printf '%s\n' "$@" | sort)
  [ "$seen" = "$expected" ] || fail "$dir holds \"$(echo $seen)\", expected \"$(echo $expected)\""
}

# ---- Steps of the main menu, as several journeys type them

# choose_chart KIND PRINT SAVE [LIST [LIST_FILE]]: the main menu's chart
# questions answered, each key pressed once its question shows: the chart
# (D or A), whether RINs are printed on it and whether they are saved (Y or
# N) and, when they are saved, the list (T for text, F for focus). A text
# list brings the screen that names the list file and asks for a key: with
# LIST_FILE the step waits for that name there and presses Enter; without
# it the step leaves that screen to the caller to check and press a key.
# The screen after the last key is the caller's to wait for.
choose_chart() {
  local kind=$1 print=$2 save=$3 list=${4:-} list_file=${5:-}
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
  press "$kind"
  wait_for "Do you want to print RIN numbers on the chart [Y/N] ?"
  press "$print"
  wait_for "Do you want to save RIN numbers to disk file [Y/N] ?"
  press "$save"
  [[ $save == [yY] ]] || return 0
  [ -n "$list" ] || fail "choose_chart: no list kind (T or F) for the saved RINs"
  wait_for "Do you want a <T>ext or a <F>ocus file ?"
  press "$list"
  [[ $list == [tT] ]] || return 0
  wait_for "Your RIN list will be save in $list_file" "Press any key to continue ..."
  if [ -n "$list_file" ]; then type_line ""; fi
}

# ---- Steps of the search screen, as several journeys type them

# search_by_name LAST FIRST: the RIN field left empty, then the last and
# the first name typed (FIRST may be "").
search_by_name() {
  wait_for "1> RIN if known, else [ENTER]  :"
  type_line ""
  type_line "$1"
  type_line "$2"
}

# expect_candidate RIN NAME DATE: the screen of a candidate of the search,
# with its question.
expect_candidate() {
  local rin=$1 name=$2 date=$3
  wait_screen <<EOF



$(printf '%9sRIN %s%*s%s' "" " $rin " $((9 - ${#rin})) "" "$name")
                        $date




               Is this the individual you want [Y/N] ?
EOF
}

# decline_candidate: N at a candidate of the name search, then C to go on
# with the search.
decline_candidate() {
  press n
  wait_for "<C>ontinue or <Q>uit ?"
  press c
}

# ---- The journeys' PAF directory, printer file and databases; a journey
# file (e2e/TOPIC.sh) sets journey_db, screen_marks and demo_dir before it
# sources this file, and ends with run_journey.

ESC=$'\e'
paf="$work/paf"
printer="$work/printer.prn"
mkdir -p "$paf"

# The PAF directory with the demo database, or with the journeys' own
# KEMPER family (see make_journey_db.cc); a copy of the PAF files is kept
# to show that the program never changes them.
use_demo_database() {
  [ -s "$demo_dir/indiv2.dat" ] || fail "no demo database in $demo_dir"
  cp "$demo_dir/indiv2.dat" "$demo_dir/marr2.dat" "$demo_dir/name2.dat" "$paf/"
  keep_originals
}

use_kemper_database() {
  "$journey_db" "$paf" || fail "the journey database was not written"
  keep_originals
}

keep_originals() {
  mkdir -p "$work/originals"
  cp "$paf"/*.dat "$work/originals/"
}

expect_paf_files_unchanged() {
  local name
  for name in indiv2.dat marr2.dat name2.dat; do
    cmp -s "$work/originals/$name" "$paf/$name" || fail "the program changed $name"
  done
}

# Index records as "number rin family" lines; the number is shown for the
# whole numbers that an index holds.
index_records() {
  od -An -v -tu2 -w12 "$1" | awk '{
    # The double from its four 16-bit words: sign, exponent and mantissa.
    hi = $4; exponent = int(hi / 16) % 2048 - 1023
    mantissa = ((hi % 16) * 65536 * 65536 * 65536 + $3 * 65536 * 65536 + $2 * 65536 + $1) / (2 ^ 52)
    printf "%.0f %d %d\n", (1 + mantissa) * 2 ^ exponent, $5, $6 }'
}

# The directory prompt answered and RIN 1 taken as the base: the program
# then asks for the number of generations.
open_database_for_rin_1() {
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
}

# The directory prompt answered, and a new index built for RIN 1 over the
# given number of generations.
open_database_and_build() {
  open_database_for_rin_1
  type_line "$1"
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
}

# The full generation header of the printer and the chart file.
generation_header() {
  printf '%s Generation %-5s%s' "$(printf '+%.0s' {1..31})" " $1" "$(printf '+%.0s' {1..36})"
}

end_line() { printf '%s THE END %s' "$(printf '+%.0s' {1..35})" "$(printf '+%.0s' {1..40})"; }

credit_line="     Charted by TREVOL from your PAF database"

# A focus file: the name in 41 bytes, then the bitmap with the bytes of
# RINs 0-7 and 8-15 given (as octal escapes) and every other byte zero.
focus_file() {
  printf '%-41s' "$1"
  printf "$2$3"
  head -c 8190 /dev/zero
}

# The window shows nothing but the report of the end of the program: the
# screen was cleared when it ended.
expect_cleared_at_end() {
  expect_normal_terminal "$1"
  [ "$(visible_rows | grep -c .)" -eq 1 ] || fail "the screen was not cleared at the end"
}

# To the printer prompt of a descendant chart of Jacob KEMPER (RIN 10) to
# Peter KEMPER (RIN 1), picked by RIN, with the printer output only.
descendant_chart_to_printer() {
  open_database_and_build 4
  choose_chart d n n
  wait_for "Ancestor"
  type_line 10
  expect_candidate 10 "KEMPER, Jacob" "Born:  1862"
  press y
  wait_for "Descendant"
  type_line 1
  expect_candidate 1 "KEMPER, Peter" "Born:  3 Mar 1950"
  press y
  wait_for "Send output to <D>isk file"
  press p
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press "$1"
  wait_for "Enter Title of Chart :"
  type_line "$2"
  wait_for "Press any key when printer is ready"
}

# expect_marks ROW TEXT: row ROW of the window, with its bright runs
# between braces, is TEXT.
expect_marks() {
  local marks seen
  marks=$(tm capture-pane -e -p -t e2e | "$screen_marks") ||
    fail "the window has text on a background other than black"
  seen=$(sed -n "$1p" <<<"$marks")
  [ "$seen" = "$2" ] || fail "row $1 has the colours \"$seen\", expected \"$2\""
}

# run_journey: runs the journey that case_name names, a function
# journey_NAME of the journey file.
run_journey() {
  if ! declare -F "journey_$case_name" >/dev/null; then
    echo "unknown journey: $case_name"
    exit 2
  fi
  "journey_$case_name"
  echo "passed: $case_name"
}
