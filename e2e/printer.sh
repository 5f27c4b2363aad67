#!/usr/bin/env bash
# Journeys to the printer: a device that fails and is retried or given up, a
# printer command (a pipe) with its retry, interruption and fatal signal,
# and a focus file with a piped chart.
#   printer.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

source "$(dirname "$0")/journey.sh"

# The printer fault report after the prompt that was on the screen.
expect_printer_fault_report() {
  wait_for "Device I/O error.  Printer not on line or out of paper." "Enter <A>bort, or <R>etry"
  # The diagnostic line: the step number, then the code 25 from the next
  # print zone on.
  grep -qE "^$1 +[0-9]+ +25\$" <<<"$screen" || fail "no diagnostic line with the code 25 after \"$1\""
}

journey_printer_abort() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$work/no-such-directory/printer.prn"
  descendant_chart_to_printer l "Abort test"
  press Enter
  expect_printer_fault_report "              Press any key when printer is ready "
  # Keys other than A and R change nothing.
  press x
  sleep 0.2
  expect_printer_fault_report "              Press any key when printer is ready "
  press a
  expect_normal_terminal 0
  # Abort leaves the screen as it was.
  grep -qF "Device I/O error.  Printer not on line or out of paper." <<<"$screen" ||
    fail "the screen was cleared after Abort"
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  [ -e "$work/no-such-directory" ] && fail "the printer's directory was made"
  expect_paf_files_unchanged
}

# The laser bytes of the KEMPER chart "Piped" that a print command was given
# whole: the set-up, the chart's lines and the form feed of its end.
expect_piped_kemper_chart() {
  { printf '%s' "${ESC}E${ESC}(s0p13h0s0b499T${ESC}&l8D${ESC}&a10L${ESC}&l0E"
    { printf '\n\n\n'; kemper_ahnentafel "Piped"; } | crlf
    printf '\f\r\n'; } >"$work/printer.expected"
  expect_same_bytes "$work/printer.expected" "$work/piped.prn"
}

# The Ahnentafel chart of the KEMPER family's index, as its chart file
# holds it, with RINs printed.
kemper_ahnentafel() {
  local lancaster="Lancaster, Lancaster, Pennsylvania" wooster="Wooster, Wayne, Ohio, USA"
  printf '%30s%s\n\n' "" "$1"
  generation_header 1; echo
  echo " 1  KEMPER, Peter (1) b: 3 Mar 1950 $wooster"
  echo "    Spouse: OAKLEY, Ruth (2)  b: 1952 Canton, Stark, Ohio"
  echo; generation_header 2; echo
  echo " 2  KEMPER, Frank (3) b: 14 Feb 1920 $wooster"
  echo "                     d: 2 Jan 1990 $wooster"
  echo " 3  ROWE, Mary (4) ch: 8 Sep 1922 Canton, Stark, Ohio"
  echo "                     bu: 1995 "
  echo; generation_header 3; echo
  echo " 4  KEMPER, Henry (5) b: Abt 1890 $lancaster"
  echo "                     d: 1950 "
  echo " 5  VANCE, Clara (6) b: 20 Jul 1893 York, York, Pennsylvania"
  echo " 6  ROWE, Lewis (7)"
  echo " 7  KEMPER, Emma (8) b: 2 Apr 1895 $lancaster"
  echo; generation_header 4; echo
  local number
  for number in 8 9 14 15; do
    case $number in
      8 | 14)
        echo " $number  KEMPER, Jacob (10) b: 1862 Heidelberg, Baden, Germany"
        echo "                     d: 1930 $lancaster" ;;
      *)
        echo " $number  MILLER, Anna Maria (11) b: 5 Dec 1866 Lititz, Lancaster, Pennsylvania"
        echo "                     bu: 1931 " ;;
    esac
  done
  echo
  end_line; echo
  echo
  echo "$credit_line"
}

# The Ahnentafel chart of the KEMPER family to a dot-matrix printer and a
# chart file, up to the printer fault that the printer setting gives.
ahnentafel_to_faulty_printer() {
  start_program "TREVOL_PRINTER=$1"
  open_database_and_build 4
  choose_chart a y n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press b
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press d
  expect_printer_fault_report ""
}

# After Retry the chart goes on to its end; the chart file is complete and
# the printer has got what the chart sent after the failure.
finish_retried_ahnentafel() {
  local printed=$1
  shift
  press r
  wait_for "Your disk file will be $paf/AHNTAF00.DAT" "Enter the name for your chart"
  type_line "Retry test"
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  kemper_ahnentafel "Retry test" | crlf >"$work/chart.expected"
  expect_same_bytes "$work/chart.expected" "$paf/AHNTAF00.DAT"
  { printf '%s' "$@"
    { printf '\n\n\n'; kemper_ahnentafel "Retry test"; } | crlf
    printf '\f\r\n'; } >"$work/printer.expected"
  expect_same_bytes "$work/printer.expected" "$printed"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx AHNTAF00.DAT
  expect_paf_files_unchanged
}

# The dot-matrix set-up of the Ahnentafel chart after the 12-pitch ESC M:
# ESC l with the byte 10, ESC 3 with the byte 24.
ahnentafel_dot_matrix_set_up="${ESC}l"$'\n'"${ESC}3"$'\030'

journey_printer_retry() {
  use_kemper_database
  local later="$work/later"
  # The printer cannot be opened: its directory does not exist yet.
  ahnentafel_to_faulty_printer "$later/printer.prn"
  # The printer is ready now. The failed step sent the 12-pitch ESC M,
  # which is lost like any failed line; the chart goes on after it.
  mkdir "$later"
  finish_retried_ahnentafel "$later/printer.prn" "$ahnentafel_dot_matrix_set_up"
}

journey_printer_retry_lost_line() {
  use_kemper_database
  # The printer takes no byte: the first sequence sent fails. Then the
  # printer becomes a file, and the chart goes on without that sequence.
  ln -s /dev/full "$work/printer-link"
  ahnentafel_to_faulty_printer "$work/printer-link"
  ln -sfn "$printer" "$work/printer-link"
  finish_retried_ahnentafel "$printer" "$ahnentafel_dot_matrix_set_up"
}

journey_ahnentafel_focus_pipe() {
  use_kemper_database
  # The printer is a command that reads the bytes on its standard input.
  start_program "TREVOL_PRINTER=|cat >$work/piped.prn"
  open_database_and_build 4
  # A focus file is named when the chart starts.
  choose_chart a y y f
  wait_screen <<'EOF'
            Enter name for Focus File:
EOF
  type_line "Kemper ancestors"
  wait_screen <<EOF
            Enter name for Focus File: Kemper ancestors

            Creating $paf/IFOCUS00.DAT (Kemper ancestors)


         Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?
EOF
  press p
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press l
  wait_for "Enter the name for your chart"
  type_line "Piped"
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  # Every RIN of the index, and not the base individual's wife (RIN 2).
  focus_file "Kemper ancestors" '\372' '\015' >"$work/focus.expected"
  expect_same_bytes "$work/focus.expected" "$paf/IFOCUS00.DAT"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
  # The command has had every byte when the program ends.
  expect_piped_kemper_chart
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx IFOCUS00.DAT
  expect_paf_files_unchanged
}

# expect_process_gone PID: the process ends within two seconds (a zombie
# that no one has collected yet counts as ended).
expect_process_gone() {
  local tries=0
  while [ -e "/proc/$1" ] && ! grep -q '^State:[[:space:]]*[ZX]' "/proc/$1/status" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -ge 40 ] && fail "the print command $1 was left running"
    sleep 0.05
  done
}

# The KEMPER family's Ahnentafel chart, RINs printed, to a laser printer
# alone, the printer being the command given (start_program_args: more
# settings for the program).
start_program_args=()

ahnentafel_to_printer_command() {
  start_program "TREVOL_PRINTER=|$1" "${start_program_args[@]}"
  open_database_and_build 4
  press a
  wait_for "Do you want to print RIN numbers on the chart [Y/N] ?"
  press y
  wait_for "Do you want to save RIN numbers to disk file [Y/N] ?"
  press n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press p
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press l
  wait_for "Enter the name for your chart"
  type_line "Piped"
}

# A print command that fails on its first run (as lp does for a queue that
# is not there) is a printer that failed, with its own words on the screen
# and never on the program's; Retry gives the whole chart to a new run.
journey_printer_command_retry() {
  use_kemper_database
  ahnentafel_to_printer_command "if [ -e $work/tried ]; then cat >$work/piped.prn; else touch $work/tried; cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; exit 1; fi"
  expect_printer_fault_report ""
  wait_for "Could not print through |if [ -e " ": it ended with status 1" \
    "lp: The printer or class does not exist."
  press r
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
  expect_piped_kemper_chart
  expect_paf_files_unchanged
}

# Ctrl-C while the program waits for a print command that never ends (it
# even ignores SIGINT and SIGTERM): the program ends at once, and takes the
# command with it.
journey_printer_command_interrupt() {
  use_kemper_database
  ahnentafel_to_printer_command "echo \$\$ >$work/command.pid; trap '' INT TERM; exec sleep 300"
  wait_for "+++++ THE END +++++"
  [ -s "$work/command.pid" ] || fail "the command did not start"
  local command_pid
  command_pid=$(cat "$work/command.pid")
  kill -0 "$command_pid" 2>/dev/null || fail "the command is not running"
  press C-c
  expect_normal_terminal 130
  expect_process_gone "$command_pid"
  expect_paf_files_unchanged
}

# A fault of the program while its print command runs: the command is
# killed before the program ends by the signal.
journey_printer_command_fatal_signal() {
  use_kemper_database
  start_program_args=("ASAN_OPTIONS=handle_segv=0")
  ahnentafel_to_printer_command "echo \$\$ >$work/command.pid; exec sleep 300"
  wait_for "+++++ THE END +++++"
  [ -s "$work/command.pid" ] || fail "the command did not start"
  local command_pid pane_pid
  command_pid=$(cat "$work/command.pid")
  pane_pid=$(tm display-message -p -t e2e '#{pane_pid}')
  pkill -SEGV -P "$pane_pid" -x "$(basename "$program")" || fail "no program to send the signal to"
  expect_normal_terminal 139
  expect_process_gone "$command_pid"
}

run_journey
