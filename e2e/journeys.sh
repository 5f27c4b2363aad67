#!/usr/bin/env bash
# Whole sessions with the real program in tmux, as a user has them: typed
# keys, the screens they bring, the files that appear in the PAF directory
# and the bytes that reach the printer (TREVOL_PRINTER names a file).
#   journeys.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

case_name=$1
program=$2
journey_db=$3
screen_marks=$4
demo_dir=$5
source "$(dirname "$0")/lib.sh"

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

# The directory prompt answered, and a new index built for RIN 1 over the
# given number of generations.
open_database_and_build() {
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
  type_line "$1"
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
}

# The full generation header of the printer and the chart file.
generation_header() {
  printf '%s Generation %-5s%s' "$(printf '+%.0s' {1..31})" " $1" "$(printf '+%.0s' {1..36})"
}
end_line() { printf '%s THE END %s' "$(printf '+%.0s' {1..35})" "$(printf '+%.0s' {1..40})"; }
credit_line="     Charted by TREVOL from your PAF database"

# The printer bytes of an Ahnentafel chart that follow its set-up
# sequences, derived from its chart file: the same lines, with a page break
# after every entry that leaves more than LIMIT lines on the page (the title
# block counts 7, every printed line 1, a generation header 1) and a form
# feed after the trailer.
ahnentafel_printer_body() {
  local chart_file=$1 limit=$2
  printf '\r\n\r\n\r\n'
  sed 's/\r$//' "$chart_file" | awk -v limit="$limit" '
    function check() { if (in_entry && counter > limit) {
        printf "\f\r\n\r\n%60sPage  %d \r\n\r\n", "", page; page++; counter = 3 }
      in_entry = 0 }
    BEGIN { counter = 7; page = 2 }
    NR <= 3 { printf "%s\r\n", $0; next }
    /^ [0-9]+  / { check(); in_entry = 1; counter++ }
    /^                     (d|bu):/ || /^    Spouse: / { counter++ }
    /^$/ { check() }
    /^\++ Generation / { counter++ }
    { printf "%s\r\n", $0 }
    END { printf "\f\r\n" }'
}

# The Ahnentafel chart file lists every index record once, in index order,
# each under the header of its generation, and ends with the trailer.
expect_ahnentafel_chart_of_index() {
  local chart_file=$1 index_file=$2 title=$3
  local seen expected
  [ "$(head -n 1 "$chart_file")" = "$(printf '%30s%s\r' "" "$title")" ] ||
    fail "the chart file does not begin with the title line"
  [ "$(sed -n 3p "$chart_file")" = "$(generation_header 1)"$'\r' ] ||
    fail "the chart file has no header of generation 1 in its third line"
  expected=$(index_records "$index_file" | awk '{ print $1, $2 }')
  seen=$(sed 's/\r$//' "$chart_file" | awk '
    /^\++ Generation / { generation = $3 }
    /^ [0-9]+  / { n = $1
      if (n < 2 ^ (generation - 1) || n >= 2 ^ generation) print "outside its generation:", $0
      match($0, /\([0-9]+\)/); print n, substr($0, RSTART + 1, RLENGTH - 2) }')
  [ "$seen" = "$expected" ] || {
    echo "FAILED: the chart does not list the index (< index, > chart)"
    diff <(echo "$expected") <(echo "$seen") | head -n 20
    exit 1
  }
  { printf '\r\n%s\r\n\r\n%s\r\n' "$(end_line)" "$credit_line"; } >"$work/trailer"
  tail -c "$(stat -c %s "$work/trailer")" "$chart_file" >"$work/trailer.seen"
  expect_same_bytes "$work/trailer" "$work/trailer.seen"
  grep -q "$ESC" "$chart_file" && fail "the chart file holds printer control sequences"
  awk 'length($0) > 121 { exit 1 }' "$chart_file" || fail "a chart line is longer than the printer line"
  return 0
}

journey_demo_ahnentafel() {
  use_demo_database
  start_program "TREVOL_PRINTER=$printer"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
  local credit
  credit=$(visible_rows | sed -n 3p)
  wait_screen <<EOF
                                  TREVOL.EXE
                           Version 3.3b, 10 Jun 1996
$credit



              Enter drive:\\path of PAF data files ?  $paf


              Enter base RIN  <ENTER> IF 1 :

              Enter Number of Generations
EOF
  type_line 13
  wait_screen <<'EOF'
              <D>escendant chart or <A>hnentafel or <Q>uit ?
EOF
  # The index: record 1 is the base individual, number 1.0, RIN 1, with
  # his own family; thirteen generations of a pedigree without gaps.
  [ "$(index_records "$paf/trevol.idx" | head -n 1)" = "1 1 1" ] || fail "record 1 of the index is not RIN 1"
  [ "$(stat -c %s "$paf/trevol.idx")" -eq $((8191 * 12)) ] || fail "the index does not hold 8191 records"
  cp "$paf/trevol.idx" "$work/index.built"

  press a
  wait_for "Do you want to print RIN numbers on the chart [Y/N] ?"
  press y
  wait_for "Do you want to save RIN numbers to disk file [Y/N] ?"
  press y
  wait_for "Do you want a <T>ext or a <F>ocus file ?"
  press t
  wait_screen <<EOF
              <D>escendant chart or <A>hnentafel or <Q>uit ?

            Do you want to print RIN numbers on the chart [Y/N] ?
            Do you want to save RIN numbers to disk file [Y/N] ?
            Do you want a <T>ext or a <F>ocus file ?

            Your RIN list will be save in $paf/AHNLST00.DAT
            Press any key to continue ...
EOF
  [ -f "$paf/AHNLST00.DAT" ] && [ ! -s "$paf/AHNLST00.DAT" ] || fail "AHNLST00.DAT is not there and empty"
  type_line ""
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press b
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press l
  wait_for "Enter the name for your chart"
  wait_screen <<EOF


         Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?
              Is your Printer: <D>ot Matrix or <L>aser ?

     Your disk file will be $paf/AHNTAF00.DAT

     Enter the name for your chart
EOF
  type_line "Demo Ancestors"
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  expect_row 18 "$(end_line | cut -c 3-81)"
  expect_row 19 ""
  expect_row 20 "$credit_line"
  expect_row 21 ""
  expect_row 22 ""
  expect_row 23 "                Do you wish :"
  expect_row 24 "                <N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  expect_row 25 ""

  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx AHNLST00.DAT AHNTAF00.DAT
  expect_ahnentafel_chart_of_index "$paf/AHNTAF00.DAT" "$paf/trevol.idx" "Demo Ancestors"
  # The RIN list: one line per index record, in index order.
  index_records "$paf/trevol.idx" | awk '{ printf " %d \r\n", $2 }' >"$work/rins.expected"
  expect_same_bytes "$work/rins.expected" "$paf/AHNLST00.DAT"
  # The printer: the laser set-up, then the chart file's lines paged.
  { printf '%s' "${ESC}E${ESC}(s0p13h0s0b499T${ESC}&l8D${ESC}&a10L${ESC}&l0E"
    ahnentafel_printer_body "$paf/AHNTAF00.DAT" 72; } >"$work/printer.expected"
  expect_same_bytes "$work/printer.expected" "$printer"
  grep -qF "Page  2 " "$printer" || fail "the printer got no second page"

  # The same database again: the index is offered and reused unchanged.
  press s
  wait_screen <<EOF

              There is an existing index file for $paf

              Use <E>xisting Index file or <C>reate a new one ?
EOF
  press e
  wait_screen <<'EOF'
              <D>escendant chart or <A>hnentafel or <Q>uit ?
EOF
  cmp -s "$work/index.built" "$paf/trevol.idx" || fail "the reused index changed"
  press a
  wait_for "Do you want to print RIN numbers on the chart [Y/N] ?"
  press y
  wait_for "Do you want to save RIN numbers to disk file [Y/N] ?"
  press n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press d
  wait_for "Your disk file will be $paf/AHNTAF01.DAT" "Enter the name for your chart"
  type_line ""
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  # The second chart, from the reused index, is the first one under the
  # title that an empty name gives; nothing more went to the printer.
  expect_ahnentafel_chart_of_index "$paf/AHNTAF01.DAT" "$paf/trevol.idx" "AHNENTAFEL CHART"
  cmp -s <(tail -n +2 "$paf/AHNTAF00.DAT") <(tail -n +2 "$paf/AHNTAF01.DAT") ||
    fail "the chart from the reused index differs from the first"
  expect_same_bytes "$work/printer.expected" "$printer"

  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_normal_terminal 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx AHNLST00.DAT AHNTAF00.DAT AHNTAF01.DAT
  cmp -s "$work/index.built" "$paf/trevol.idx" || fail "the kept index changed"
  expect_paf_files_unchanged
}

if ! declare -F "journey_$case_name" >/dev/null; then
  echo "unknown journey: $case_name"
  exit 2
fi
"journey_$case_name"
echo "passed: $case_name"
