#!/usr/bin/env bash
# The session of scripts/compare-outputs: the program in a tmux window, as
# the end-to-end journeys run it (e2e/lib.sh), writes into PAF_DIR
#   - an Ahnentafel chart to its file and to a dot-matrix printer, with a
#     RIN list (AHNTAF00.DAT, AHNLST00.DAT),
#   - the same chart again to its file and to a laser printer, with a focus
#     file (AHNTAF01.DAT, IFOCUS00.DAT),
#   - the descendant chart from the farthest ancestor of the RIN list to
#     RIN 1, every line of descent to its file and to a dot-matrix printer,
#     with a RIN list (DESDAT*.DAT, DECLST*.DAT),
# and keeps the index. The printer bytes of each chart are taken from the
# printer file into PRINTER-ahnentafel-dot.prn, PRINTER-ahnentafel-laser.prn
# and PRINTER-descendant-dot.prn.
#   compare-session.sh PROGRAM PAF_DIR PRINTER GENERATIONS
set -u

program=$1
paf_dir=$2
printer_base=$3
generations=$4
case_name=compare
export TREVOL_E2E_TIMEOUT=${TREVOL_E2E_TIMEOUT:-300}
source "$(dirname "$0")/../e2e/lib.sh"
paf=$paf_dir

printer="$work/printer.prn"
: >"$printer"
taken=0

# take_printer_bytes NAME: the bytes the printer file gained since the last
# chart, as PRINTER-NAME.prn.
take_printer_bytes() {
  tail -c +$((taken + 1)) "$printer" >"$printer_base-$1.prn"
  taken=$(stat -c %s "$printer")
}

# wait_any TEXT...: waits until the window shows one of the TEXTs; the one
# it shows is in $shown.
wait_any() {
  local deadline=$((SECONDS + limit_seconds))
  local text
  while :; do
    capture
    for text in "$@"; do
      if grep -qF -- "$text" <<<"$screen"; then
        shown=$text
        return 0
      fi
    done
    [ "$SECONDS" -ge "$deadline" ] && fail "the window showed none of: $*"
    program_ended && fail "the program ended; the window showed none of: $*"
    sleep 0.05
  done
}

# same_database: back to the main menu with the index kept.
same_database() {
  press s
  wait_for "Use <E>xisting Index file or <C>reate a new one ?"
  press e
}

# ahnentafel_chart PRINTER TITLE: the chart to its file and to the printer
# (D or L), once the RIN question has been answered.
ahnentafel_chart() {
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press b
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press "$1"
  wait_for "Enter the name for your chart"
  type_line "$2"
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
}

# pick_person RIN: the search screen answered with a RIN, and the candidate
# taken.
pick_person() {
  wait_for "1> RIN if known, else [ENTER]  :"
  type_line "$1"
  wait_for "Is this the individual you want [Y/N] ?"
  press y
}

start_program "TREVOL_PRINTER=$printer"
open_database_and_build "$generations"

choose_chart a y y t
type_line ""
ahnentafel_chart d "Ancestors on a dot-matrix printer"
take_printer_bytes ahnentafel-dot

same_database
choose_chart a n y f
wait_for "Enter name for Focus File:"
type_line "Ancestors"
ahnentafel_chart l "Ancestors on a laser printer"
take_printer_bytes ahnentafel-laser

same_database
choose_chart d y y t
type_line ""
wait_for "Ancestor"
pick_person "$(tail -n 1 "$paf/AHNLST00.DAT" | tr -d '\r ')"
wait_for "Descendant"
pick_person 1
line=0
while :; do
  line=$((line + 1))
  wait_for "Send output to <D>isk file"
  press b
  wait_any "Is your Printer: <D>ot Matrix or <L>aser ?" "Enter Title of Chart :"
  [ "$shown" = "Enter Title of Chart :" ] || press d
  wait_for "Enter Title of Chart :"
  type_line "Line $line"
  wait_any "Press any key when printer is ready" "There is another line of descent." "<N>ew Data Base"
  if [ "$shown" = "Press any key when printer is ready" ]; then
    press Enter
    wait_any "There is another line of descent." "<N>ew Data Base"
  fi
  [ "$shown" = "There is another line of descent." ] || break
  # At most three lines of descent, so that the session stays short.
  if [ "$line" -ge 3 ]; then
    press n
    wait_for "<N>ew Data Base"
    break
  fi
  press y
done
take_printer_bytes descendant-dot

press q
wait_for "Do you want to <K>eep or <E>rase the index file ?"
press k
expect_normal_terminal 0
