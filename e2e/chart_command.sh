#!/usr/bin/env bash
# trevol-chart beside a running trevol: while the program holds the PAF
# directory at its main menu, the command makes the Ahnentafel chart from the
# index the program built, reading it only, and refuses to write into the
# directory; the same chart made through the screens afterwards has the
# same bytes in its chart file, its RIN list and its printer stream.
#   chart_command.sh PROGRAM TREVOL_CHART DEMO_DIR
set -u

case_name=chart_command
program=$1
chart_command=$2
demo_dir=$3
source "$(dirname "$0")/lib.sh"

paf="$work/paf"
printer="$work/printer.prn"
mkdir -p "$paf" "$work/out"
[ -s "$demo_dir/indiv2.dat" ] || fail "no demo database in $demo_dir"
cp "$demo_dir/indiv2.dat" "$demo_dir/marr2.dat" "$demo_dir/name2.dat" "$paf/"

start_program "TREVOL_PRINTER=$printer"
open_database_and_build 6
cp "$paf/trevol.idx" "$work/index.built"

"$chart_command" "$paf" ahnentafel --base 1 --generations 6 --file "$work/out/chart.dat" --printer laser \
  --printer-to "$work/out/printer.prn" --list text "$work/out/list.dat" --title "Six generations" \
  2>"$work/chart.err" || fail "trevol-chart failed while trevol held the directory: $(cat "$work/chart.err")"
if "$chart_command" "$paf" ahnentafel --base 1 --file "$paf/CHART.DAT" 2>"$work/refused.err"; then
  fail "trevol-chart wrote into the directory trevol holds"
fi
grep -q "is in use by another run: $paf/CHART.DAT is not written" "$work/refused.err" ||
  fail "the refusal does not say why: $(cat "$work/refused.err")"
expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
cmp -s "$work/index.built" "$paf/trevol.idx" || fail "trevol-chart changed the index"

choose_chart a n y t "$paf/AHNLST00.DAT"
wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
press b
wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
press l
wait_for "Enter the name for your chart"
type_line "Six generations"
wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
press q
wait_for "Do you want to <K>eep or <E>rase the index file ?"
press k
expect_normal_terminal 0

expect_same_bytes "$paf/AHNTAF00.DAT" "$work/out/chart.dat"
expect_same_bytes "$paf/AHNLST00.DAT" "$work/out/list.dat"
expect_same_bytes "$printer" "$work/out/printer.prn"
echo "passed: $case_name"
