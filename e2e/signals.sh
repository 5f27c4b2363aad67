#!/usr/bin/env bash
# Journeys that end or hold the program from outside: Ctrl-C, Ctrl-Z, fatal
# signals, a file-size limit, an unknown error, too many open files and a
# killed index build.
#   signals.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

source "$(dirname "$0")/journey.sh"

journey_interrupt_menu() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  descendant_chart_to_printer d "Interrupted"
  # Ctrl-C at a key wait ends the program with the status of the signal
  # and the terminal given back.
  press C-c
  expect_normal_terminal 130
  grep -qF "Press any key when printer is ready" <<<"$screen" || fail "the last screen was not kept"
  [ -s "$printer" ] && fail "the printer got bytes before the printer was ready"
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  expect_paf_files_unchanged
}

# A fault of the program, or such a signal from another process, gives the
# terminal back before the process ends by the signal (128 + 11 in the
# shell's report).
journey_fatal_signal() {
  use_kemper_database
  # A sanitizer build would report the fault itself (and end with its own
  # status) after the terminal is given back; here the default action runs.
  start_program "TREVOL_PRINTER=$printer" "ASAN_OPTIONS=handle_segv=0"
  wait_for "Enter drive:\\path of PAF data files ?"
  local pane_pid
  pane_pid=$(tm display-message -p -t e2e '#{pane_pid}')
  pkill -SEGV -P "$pane_pid" -x "$(basename "$program")" || fail "no program to send the signal to"
  expect_normal_terminal 139
}

# A file-size limit smaller than the index: the write past it fails and is
# reported as a full disk (code 61); neither an index nor its temporary
# file is left.
journey_file_size_limit() {
  use_demo_database
  pane_setup='ulimit -f 16'
  start_program "TREVOL_PRINTER=$printer"
  open_database_for_rin_1
  type_line 13
  wait_for "Unknown Error Encountered.  Program Terminating." "Enter <A>bort, or <R>etry"
  local at
  at=$(visible_rows | grep -n -m 1 "^Unknown Error Encountered.  Program Terminating.\$" | cut -d: -f1)
  expect_diagnostic_line $((at - 1)) 61
  press a
  expect_normal_terminal 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat
  expect_paf_files_unchanged
}

# Ctrl-C in the middle of a typed line: the program ends with the status
# of the signal, and the last screen stays in view above the report.
journey_interrupt() {
  start_program
  wait_for "of PAF data files ?"
  tm send-keys -t e2e -l "half typed"
  wait_for "half typed"
  press C-c
  expect_normal_terminal 130
  capture
  grep -qF "of PAF data files ?  half typed" <<<"$screen" || fail "the last screen was not kept"
}

# The terminal mode of the window, as another process sees it.
window_mode() {
  stty -a -F "$(tm display-message -p -t e2e '#{pane_tty}')" | tr ' ;' '\n\n' |
    grep -E '^-?(icanon|echo)$' | tr '\n' ' '
}

journey_suspend() {
  use_kemper_database
  job_control=1 start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  [ "$(window_mode)" = "-icanon -echo " ] || fail "the program does not read keys one by one: $(window_mode)"
  # Ctrl-Z stops the program and gives the terminal back to the shell.
  press C-z
  wait_for "stopped mode=icanon echo end"
  # Brought back, it takes the terminal again and draws its screen anew.
  type_line fg
  wait_screen <<'EOF'
              <D>escendant chart or <A>hnentafel or <Q>uit ?
EOF
  [ "$(window_mode)" = "-icanon -echo " ] || fail "the continued program does not read keys one by one"
  press a
  wait_for "Do you want to print RIN numbers on the chart [Y/N] ?"
  press q
  sleep 0.2
  expect_row 3 "            Do you want to print RIN numbers on the chart [Y/N] ?"
  press n n n
  wait_for "Enter the name for your chart"
  type_line ""
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
}

# expect_diagnostic_line ROW CODE: the row holds a step number from column
# 1 and the error code (any code when CODE is empty) from column 15.
expect_diagnostic_line() {
  local row
  row=$(visible_rows | sed -n "$1p")
  [[ "${row:0:14}" =~ ^\ [0-9]+\ +$ ]] || fail "row $1 (\"$row\") does not begin with a step number"
  [[ "${row:14}" =~ ^\ ${2:-[0-9]+}$ ]] || fail "row $1 (\"$row\") has no error code ${2} from column 15"
}

journey_unknown_error() {
  use_kemper_database
  # The index check cannot open the index file: a directory stands in its
  # place.
  mkdir "$paf/trevol.idx"
  start_program "TREVOL_PRINTER=$printer"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Unknown Error Encountered.  Program Terminating." "Enter <A>bort, or <R>etry"
  local at
  at=$(visible_rows | grep -n -m 1 "^Unknown Error Encountered.  Program Terminating.\$" | cut -d: -f1)
  expect_diagnostic_line $((at - 1)) ""
  # What failed, on a row of its own.
  expect_row $((at + 1)) "Could not use $paf/trevol.idx: not a regular file"
  expect_row $((at + 2)) ""
  expect_row $((at + 3)) "Enter <A>bort, or <R>etry"
  expect_marks $((at + 3)) "Enter <{A}>bort, or <{R}>etry"
  # No printer fault is pending: Retry is itself a failure, code 20.
  press r
  local deadline=$((SECONDS + limit_seconds))
  until [ "$(visible_rows | grep -c "^Unknown Error Encountered.  Program Terminating.\$")" -eq 2 ]; do
    [ "$SECONDS" -ge "$deadline" ] && fail "Retry did not report a new failure"
    sleep 0.05
  done
  expect_diagnostic_line $((at + 4)) 20
  expect_row $((at + 5)) "Unknown Error Encountered.  Program Terminating."
  expect_row $((at + 6)) "Retry cannot mend a failure that is not the printer's: Abort ends the program"
  expect_row $((at + 8)) "Enter <A>bort, or <R>etry"
  press a
  expect_normal_terminal 0
  grep -qF "Unknown Error Encountered.  Program Terminating." <<<"$screen" ||
    fail "the screen was cleared after Abort"
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  expect_paf_files_unchanged
}

# With the descriptors used up (ulimit -n 5: the terminal's three and the
# program's wake-up pipe), the PAF directory cannot be opened for its lock:
# that is a failure, reported with its code 67 and what failed, not "PAF
# data not found".
journey_too_many_open_files() {
  if grep -qa __asan_init "$program"; then
    echo "a sanitizer's run-time needs more descriptors than the limit leaves; skipped"
    exit 77
  fi
  use_kemper_database
  pane_setup='ulimit -n 5'
  start_program "TREVOL_PRINTER=$printer"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Unknown Error Encountered.  Program Terminating." "Enter <A>bort, or <R>etry"
  local at
  at=$(visible_rows | grep -n -m 1 "^Unknown Error Encountered.  Program Terminating.\$" | cut -d: -f1)
  expect_diagnostic_line $((at - 1)) 67
  expect_row $((at + 1)) "Could not lock the directory $paf/: Too many open files"
  grep -qF "data not found" <<<"$screen" && fail "reported as data not found"
  # The window's script, under the same limit, could not report the end.
  expect_paf_files_unchanged
}

# The process of the program in the window (the child of the window's
# script).
program_pid() { pgrep -P "$(tm display-message -p -t e2e '#{pane_pid}')" | head -n 1; }

# restart_program [NAME=VALUE...]: a new run in a new window, after the
# last one ended.
restart_program() {
  tm kill-session -t e2e >/dev/null 2>&1
  start_program "$@"
}

# The directory prompt answered where an index is kept: a new one is to be
# made for RIN 1, and the program asks for the number of generations.
create_index_anew() {
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Use <E>xisting Index file or <C>reate a new one ?"
  press c
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
}

journey_killed_build() {
  "$journey_db" "$paf" --wide || fail "the wide pedigree was not written"
  keep_originals
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 3
  press q
  expect_cleared_at_end 0
  cp "$paf/trevol.idx" "$work/index.before"

  # A rebuild of 23 generations (8,388,607 records), killed outright while
  # it writes: the index it was to replace stays as it was.
  restart_program "TREVOL_PRINTER=$printer"
  create_index_anew
  type_line 23
  local deadline=$((SECONDS + limit_seconds)) partial=""
  until [ -n "$partial" ]; do
    partial=$(find "$paf" -maxdepth 1 -name 'trevol.idx-*.tmp' -size +1k)
    [ "$SECONDS" -ge "$deadline" ] && fail "no new index was being written"
    sleep 0.01
  done
  kill -9 "$(program_pid)"
  wait_for "exit=137"
  cmp -s "$work/index.before" "$paf/trevol.idx" || fail "the killed build changed trevol.idx"
  [ "$(find "$paf" -maxdepth 1 -name 'trevol.idx-*.tmp' | wc -l)" -eq 1 ] ||
    fail "the killed build did not leave its one temporary file"

  # The next build in the directory removes what the killed one left.
  restart_program "TREVOL_PRINTER=$printer"
  create_index_anew
  type_line 2
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
  press q
  expect_cleared_at_end 0
  [ "$(index_records "$paf/trevol.idx" | tr '\n' ' ')" = "1 1 0 2 65 1 3 66 1 " ] ||
    fail "the new index is not RIN 1 and his parents: $(index_records "$paf/trevol.idx" | tr '\n' ' ')"
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  expect_paf_files_unchanged
}

run_journey
