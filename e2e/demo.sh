#!/usr/bin/env bash
# Journeys on the demo database: its Ahnentafel chart to a file and both
# printers, a long line of descent over several printer pages, and the first
# session of the README typed as it stands.
#   demo.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

source "$(dirname "$0")/journey.sh"

# The Ahnentafel chart file begins with the title line and ends with the
# trailer, and holds no printer control sequence. What stands between (the
# entries, their generations and lines) is the chart's unit tests' to check.
expect_ahnentafel_chart_file() {
  local chart_file=$1 title=$2
  [ "$(head -n 1 "$chart_file")" = "$(printf '%30s%s\r' "" "$title")" ] ||
    fail "the chart file does not begin with the title line"
  { printf '\r\n%s\r\n\r\n%s\r\n' "$(end_line)" "$credit_line"; } >"$work/trailer"
  tail -c "$(stat -c %s "$work/trailer")" "$chart_file" >"$work/trailer.seen"
  expect_same_bytes "$work/trailer" "$work/trailer.seen"
  grep -q "$ESC" "$chart_file" && fail "the chart file holds printer control sequences"
  return 0
}

# expect_printed_from FILE OFFSET BYTES: FILE holds BYTES from byte OFFSET
# (counted from 0) on.
expect_printed_from() {
  cmp -s <(printf '%s' "$3") <(tail -c +$(($2 + 1)) "$1" | head -c "$(printf '%s' "$3" | wc -c)") ||
    fail "$1 does not hold the expected bytes at byte $2"
}

journey_demo_ahnentafel() {
  use_demo_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_for_rin_1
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

  choose_chart a y y t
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
  expect_ahnentafel_chart_file "$paf/AHNTAF00.DAT" "Demo Ancestors"
  # The RIN list: one line per index record, in index order.
  index_records "$paf/trevol.idx" | awk '{ printf " %d \r\n", $2 }' >"$work/rins.expected"
  expect_same_bytes "$work/rins.expected" "$paf/AHNLST00.DAT"
  # The printer: the laser set-up, then the chart over several pages,
  # ended by a form feed.
  expect_printed_from "$printer" 0 "${ESC}E${ESC}(s0p13h0s0b499T${ESC}&l8D${ESC}&a10L${ESC}&l0E"
  grep -qF "Page  2 " "$printer" || fail "the printer got no second page"
  local first_chart
  first_chart=$(stat -c %s "$printer")
  expect_printed_from "$printer" $((first_chart - 3)) $'\f\r\n'
  cp "$printer" "$work/printer.first"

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
  choose_chart a y n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press b
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press d
  wait_for "Your disk file will be $paf/AHNTAF01.DAT" "Enter the name for your chart"
  type_line ""
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  # The second chart, from the reused index, is the first one under the
  # title that an empty name gives.
  expect_ahnentafel_chart_file "$paf/AHNTAF01.DAT" "AHNENTAFEL CHART"
  cmp -s <(tail -n +2 "$paf/AHNTAF00.DAT") <(tail -n +2 "$paf/AHNTAF01.DAT") ||
    fail "the chart from the reused index differs from the first"
  # The dot-matrix chart follows the laser chart in the printer file: 12
  # pitch and the set-up, then the chart, ended by a form feed.
  head -c "$first_chart" "$printer" >"$work/printer.head"
  expect_same_bytes "$work/printer.first" "$work/printer.head"
  expect_printed_from "$printer" "$first_chart" "${ESC}M${ESC}l"$'\n'"${ESC}3"$'\030'
  expect_printed_from "$printer" $(($(stat -c %s "$printer") - 3)) $'\f\r\n'
  cp "$printer" "$work/printer.both"

  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_normal_terminal 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx AHNLST00.DAT AHNTAF00.DAT AHNTAF01.DAT
  expect_same_bytes "$work/printer.both" "$printer"
  cmp -s "$work/index.built" "$paf/trevol.idx" || fail "the kept index changed"
  expect_paf_files_unchanged
}

journey_demo_descendant_paging() {
  use_demo_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 13
  # The ancestor: one who stands in the pedigree once, as far back as
  # such a one is found, so that the line runs over several printer pages.
  local ancestor generations
  read -r ancestor generations < <(index_records "$paf/trevol.idx" | awk '
    { count[$2]++; number[$2] = $1 }
    END { for (rin in count) if (count[rin] == 1) {
            g = int(log(number[rin]) / log(2) + 1e-9) + 1
            if (g > best || (g == best && rin + 0 < chosen)) { best = g; chosen = rin + 0 } }
          print chosen, best }')
  [ "$generations" -ge 9 ] || fail "the demo has no single ancestor nine generations back"
  choose_chart d y y t "$paf/DECLST00.DAT"
  wait_for "Ancestor"
  type_line "$ancestor"
  wait_for "RIN  $ancestor " "Is this the individual you want [Y/N] ?"
  press y
  wait_for "Descendant"
  type_line 1
  wait_for "RIN  1 " "Is this the individual you want [Y/N] ?"
  press y
  wait_for "I have located  1    descent lines." "Send output to <D>isk file"
  press b
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press d
  wait_for "Enter Title of Chart :"
  type_line "Long line"
  wait_for "Press any key when printer is ready"
  press Enter
  # One line of descent only: the end-of-run menu follows at once.
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  grep -qF "There is another line of descent." <<<"$screen" && fail "a second line of descent was offered"

  local chart="$paf/DESDAT00.DAT"
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx DECLST00.DAT DESDAT00.DAT
  # The ancestor first and RIN 1 last, and the sentence for g generations.
  grep -q "^     1> .*  ($ancestor)"$'\r'"\$" "$chart" || fail "the chart does not begin with RIN $ancestor"
  grep -q "^     $generations> .*  (1)"$'\r'"\$" "$chart" || fail "the chart does not end with RIN 1"
  grep -qE "^      .* is the  $((generations - 3)) ggrand(father|mother) of .*"$'\r'"\$" "$chart" ||
    fail "no relationship sentence for $generations generations"
  # The RIN list: every person and spouse of the chart, in the chart's order.
  sed 's/\r$//' "$chart" | grep -E $'^     [0-9]+> |^\r? {9,10}Spouse:  ' |
    sed -E 's/.*  \(([0-9]+)\)$/ \1 /' | crlf >"$work/rins.expected"
  expect_same_bytes "$work/rins.expected" "$paf/DECLST00.DAT"
  # The printer: the set-up and the title block, then the chart over more
  # than one page, up to its last line.
  expect_printed_from "$printer" 0 "$(printf '%s\n\r\n\r\n%41s%s\r\n\r\n' "${ESC}M${ESC}2${ESC}l" "" "Long line")"
  grep -q $'\f' "$printer" || fail "the printer got no page break"
  [ "$(tail -n 1 "$printer")" = "$(tail -n 1 "$chart")" ] || fail "the printer did not get the chart's last line"

  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
  expect_paf_files_unchanged
}

# The first session of the README, typed as it says, in a copy of the demo
# under build/demo; the screen it pictures is the screen the program shows.
journey_readme_walkthrough() {
  local readme
  readme="$(dirname "$0")/../README.md"
  mkdir -p "$work/build"
  paf="$work/build/demo"
  mkdir -p "$paf"
  use_demo_database
  start_program "TREVOL_PRINTER=$printer"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line build/demo
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
  type_line 13
  choose_chart A Y Y T build/demo/AHNLST00.DAT
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press B
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press L
  wait_for "Your disk file will be build/demo/AHNTAF00.DAT" "Enter the name for your chart"
  type_line "Demo ancestors"
  wait_for "THE END" "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  press S
  wait_for "There is an existing index file for build/demo" "Use <E>xisting Index file or <C>reate a new one ?"
  press E
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
  # The README gives the second chart's keys in one row: typed ahead at the
  # main menu, each answers its question in turn.
  press D Y Y T
  wait_for "build/demo/DECLST00.DAT"
  type_line ""
  wait_for "Ancestor" "1> RIN if known, else [ENTER]  :"
  search_by_name fairchild florence
  wait_for "RIN  18        FAIRCHILD, Florence" "Is this the individual you want [Y/N] ?"
  press Y
  wait_for "Descendant"
  type_line 1
  wait_for "RIN  1         HOLLOWAY, Daniel Walter" "Is this the individual you want [Y/N] ?"
  press Y
  wait_for "I have located  2    descent lines." "Send output to <D>isk file, <P>rinter, <Both, or <N>either ?"
  press D
  wait_for "Disk File will be build/demo/DESDAT00.DAT" "Enter Title of Chart :"
  type_line "Florence Fairchild"
  wait_for "There is another line of descent.  Do you want to print it <Y/N> :"
  wait_screen < <(awk '/^```text$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$readme")
  press Y
  wait_for "Send output to <D>isk file"
  press D
  wait_for "Disk File will be build/demo/DESDAT01.DAT" "Enter Title of Chart :"
  type_line "Second line"
  wait_for "Do you wish :"
  press Q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press K
  expect_cleared_at_end 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx AHNTAF00.DAT AHNLST00.DAT \
    DESDAT00.DAT DESDAT01.DAT DECLST00.DAT DECLST01.DAT
  [ "$(head -c 2 "$printer")" = "${ESC}E" ] || fail "the printer file does not begin with the laser reset"
  expect_paf_files_unchanged
}

run_journey
