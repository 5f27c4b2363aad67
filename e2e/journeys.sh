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
  expect_ahnentafel_chart_of_index "$paf/AHNTAF01.DAT" "$paf/trevol.idx" "AHNENTAFEL CHART"
  cmp -s <(tail -n +2 "$paf/AHNTAF00.DAT") <(tail -n +2 "$paf/AHNTAF01.DAT") ||
    fail "the chart from the reused index differs from the first"
  # The dot-matrix printer follows the laser chart: 12 pitch, the set-up,
  # and pages of at most 68 lines and one entry.
  { cat "$work/printer.expected"
    printf '%s' "${ESC}M${ESC}l"$'\n'"${ESC}3"$'\030'
    ahnentafel_printer_body "$paf/AHNTAF01.DAT" 68; } >"$work/printer2.expected"
  expect_same_bytes "$work/printer2.expected" "$printer"

  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_normal_terminal 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx AHNLST00.DAT AHNTAF00.DAT AHNTAF01.DAT
  expect_same_bytes "$work/printer2.expected" "$printer"
  cmp -s "$work/index.built" "$paf/trevol.idx" || fail "the kept index changed"
  expect_paf_files_unchanged
}

# An event line of the descendant chart file: the label from column 12, the
# place from column 41.
event() { printf '%-40s%s\n' "           $1$2" "$3"; }

# The lines of descent of Anna Maria MILLER (RIN 11) to Peter KEMPER
# (RIN 1) in the KEMPER family, as the chart file and the printer get
# them after the title block. Every line starts without a held marriage, so
# the ancestor's entry is never followed by an empty line.
kemper_line() {
  local lancaster="Lancaster, Lancaster, Pennsylvania" wooster="Wooster, Wayne, Ohio, USA"
  local canton="Canton, Stark, Ohio"
  echo "     1> Anna Maria  MILLER  (11)"
  event "Born:" " 5 Dec 1866" "Lititz, Lancaster, Pennsylvania"
  event "Buri:" " 1931" ""
  printf '\r%9sSpouse:  Jacob   KEMPER  (10)\n' ""
  event "Born:" " 1862" "Heidelberg, Baden, Germany"
  event "Died:" " 1930" "$lancaster"
  event "Marr:" " 10 Oct 1888" "$lancaster"
  echo ""
  if [ "$1" = first ]; then
    echo "     2> Henry   KEMPER  (5)"
    event "Born:" " Abt 1890" "$lancaster"
    event "Died:" " 1950" ""
    echo ""
    echo "         Spouse:  Clara   VANCE  (6)"
    event "Born:" " 20 Jul 1893" "York, York, Pennsylvania"
    event "Marr:" " 1915" ""
    echo ""
    echo "     3> Frank   KEMPER  (3)"
    event "Born:" " 14 Feb 1920" "$wooster"
    event "Died:" " 2 Jan 1990" "$wooster"
    echo ""
    echo "         Spouse:  Mary   ROWE  (4)"
    event "Chri:" " 8 Sep 1922" "$canton"
    event "Buri:" " 1995" ""
  else
    echo "     2> Emma   KEMPER  (8)"
    event "Born:" " 2 Apr 1895" "$lancaster"
    echo ""
    echo "         Spouse:  Lewis   ROWE  (7)"
    echo "     3> Mary   ROWE  (4)"
    event "Chri:" " 8 Sep 1922" "$canton"
    event "Buri:" " 1995" ""
    echo "         Spouse:  Frank   KEMPER  (3)"
    event "Born:" " 14 Feb 1920" "$wooster"
    event "Died:" " 2 Jan 1990" "$wooster"
  fi
  event "Marr:" " 5 May 1946" "$wooster"
  echo ""
  echo "     4> Peter   KEMPER  (1)"
  event "Born:" " 3 Mar 1950" "$wooster"
  echo ""
  echo "         Spouse:  Ruth   OAKLEY  (2)"
  event "Born:" " 1952" "$canton"
  event "Marr:" " 12 Jun 1976" "$canton"
  echo ""
  echo ""
  echo "      Anna Maria  MILLER is the greatgrandmother of Peter   KEMPER"
}

# A focus file: the name in 41 bytes, then the bitmap with the bytes of
# RINs 0-7 and 8-15 given (as octal escapes) and every other byte zero.
focus_file() {
  printf '%-41s' "$1"
  printf "$2$3"
  head -c 8190 /dev/zero
}

journey_descendant_lines() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  [ "$(index_records "$paf/trevol.idx" | tr '\n' ' ')" = \
    "1 1 1 2 3 2 3 4 2 4 5 3 5 6 3 6 7 4 7 8 4 8 10 5 9 11 5 14 10 5 15 11 5 " ] ||
    fail "the index of the KEMPER family is not as built by hand"
  choose_chart d y y f
  wait_screen <<'EOF'
                             Ancestor

         1> RIN if known, else [ENTER]  :
         2> Last NAME if RIN unknown    :
         3> First NAME                  :
EOF
  search_by_name miller anna
  # The unrelated Anna MILLER comes first; she is declined and the search
  # goes on to the ancestor.
  expect_candidate 9 "MILLER, Anna" "Born:  1901"
  decline_candidate
  expect_candidate 11 "MILLER, Anna Maria" "Born:  5 Dec 1866"
  press y
  wait_for "Descendant"
  type_line 1
  expect_candidate 1 "KEMPER, Peter" "Born:  3 Mar 1950"
  press y
  wait_for "I have located  2    descent lines." "Enter name for Focus File:"
  type_line "Line one"
  wait_for "Send output to <D>isk file, <P>rinter, <Both, or <N>either ?"
  press b
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press d
  wait_for "Enter Title of Chart :"
  type_line "Miller line"
  wait_for "Press any key when printer is ready"
  wait_screen <<EOF



         RIN  1         KEMPER, Peter
                        Born:  3 Mar 1950


                   I have located  2    descent lines.
            Enter name for Focus File: Line one

            Creating $paf/IFOCUS00.DAT (Line one)

      Send output to <D>isk file, <P>rinter, <Both, or <N>either ?
              Disk File will be $paf/DESDAT00.DAT

              Is your Printer: <D>ot Matrix or <L>aser ?

              Enter Title of Chart : Miller line

              Press any key when printer is ready
EOF
  press x
  wait_for "There is another line of descent.  Do you want to print it <Y/N> :"
  wait_screen <<'EOF'
     Spouse: Clara   VANCE  (6)
       Born: 20 Jul 1893             York, York, Pennsylvania
       Marr: 1915

 3 > Frank   KEMPER  (3)
       Born: 14 Feb 1920             Wooster, Wayne, Ohio, USA
       Died: 2 Jan 1990              Wooster, Wayne, Ohio, USA

     Spouse: Mary   ROWE  (4)
       Chri: 8 Sep 1922              Canton, Stark, Ohio
       Buri: 1995
       Marr: 5 May 1946              Wooster, Wayne, Ohio, USA

 4 > Peter   KEMPER  (1)
       Born: 3 Mar 1950              Wooster, Wayne, Ohio, USA

     Spouse: Ruth   OAKLEY  (2)
       Born: 1952                    Canton, Stark, Ohio
       Marr: 12 Jun 1976             Canton, Stark, Ohio

     Anna Maria  MILLER is the greatgrandmother of Peter   KEMPER


There is another line of descent.  Do you want to print it <Y/N> :
EOF
  press y
  wait_for "Enter name for Focus File:"
  type_line "Line two"
  wait_for "Creating $paf/IFOCUS01.DAT (Line two)" "Send output to <D>isk file"
  # The second line chooses again: the laser printer alone.
  press p
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press l
  wait_for "Enter Title of Chart :"
  type_line "Second line"
  wait_for "Press any key when printer is ready"
  press Enter
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  expect_row 20 "     Anna Maria  MILLER is the greatgrandmother of Peter   KEMPER"
  expect_row 21 ""
  expect_row 22 ""
  expect_row 23 "                Do you wish :"

  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx IFOCUS00.DAT IFOCUS01.DAT DESDAT00.DAT
  { printf '%s' "${ESC}M${ESC}2"; printf '%40s%s\n \n' "" "Miller line"; kemper_line first; } | crlf >"$work/line1"
  expect_same_bytes "$work/line1" "$paf/DESDAT00.DAT"
  # The dot-matrix set-up ends in the byte 10 of the left margin; the laser
  # set-up of the second line follows.
  { printf '%s\n' "${ESC}M${ESC}2${ESC}l"
    { printf '\n\n%40s%s\n\n' "" "Miller line"; kemper_line first; } | crlf
    printf '%s' "${ESC}E${ESC}&l0E${ESC}(s0p12h0s0b499T${ESC}&a5L${ESC}&l6D"
    { printf '\n\n%40s%s\n\n' "" "Second line"; kemper_line second; } | crlf
  } >"$work/printer.expected"
  expect_same_bytes "$work/printer.expected" "$printer"
  # Line one marks RINs 1-6, 10 and 11; line two 1-4, 7, 8, 10 and 11.
  focus_file "Line one" '\176' '\014' >"$work/focus1"
  expect_same_bytes "$work/focus1" "$paf/IFOCUS00.DAT"
  focus_file "Line two" '\236' '\015' >"$work/focus2"
  expect_same_bytes "$work/focus2" "$paf/IFOCUS01.DAT"

  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press K
  expect_normal_terminal 0
  expect_paf_files_unchanged
}

# The window shows nothing but the report of the end of the program: the
# screen was cleared when it ended.
expect_cleared_at_end() {
  expect_normal_terminal "$1"
  [ "$(visible_rows | grep -c .)" -eq 1 ] || fail "the screen was not cleared at the end"
}

journey_quit_main_menu() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  cp "$paf/trevol.idx" "$work/index.built"
  # Q at the main menu ends the program at once, without the keep-or-erase
  # question.
  press q
  expect_cleared_at_end 0
  cmp -s "$work/index.built" "$paf/trevol.idx" || fail "the index was not kept"
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  [ -e "$printer" ] && fail "something was sent to the printer"
  expect_paf_files_unchanged
}

journey_quit_erase_index() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  choose_chart a n n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press n
  wait_for "Enter the name for your chart"
  type_line ""
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  press q
  wait_screen <<'EOF'

                Do you want to <K>eep or <E>rase the index file ?
EOF
  # Keys other than K and E change nothing.
  press x Enter
  sleep 0.2
  expect_row 2 "                Do you want to <K>eep or <E>rase the index file ?"
  press e
  expect_cleared_at_end 0
  # The chart went to the screen only; the index is gone.
  expect_files "$paf" indiv2.dat marr2.dat name2.dat
  [ -e "$printer" ] && fail "something was sent to the printer"
  expect_paf_files_unchanged
}

journey_search_quit() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  choose_chart d y y t "$paf/DECLST00.DAT"
  wait_for "Ancestor"
  # A RIN above the highest one gives the range error, then a new search.
  type_line 12
  wait_screen <<'EOF'



              ***  RIN out of range, Press any key to continue  ***
                        RIN must be between 1 and  11
EOF
  press Space
  wait_screen <<'EOF'
                             Ancestor

         1> RIN if known, else [ENTER]  :
         2> Last NAME if RIN unknown    :
         3> First NAME                  :
EOF
  # Both Anna MILLERs declined: the name is not found, under the last
  # candidate's lines.
  search_by_name miller anna
  expect_candidate 9 "MILLER, Anna" "Born:  1901"
  decline_candidate
  expect_candidate 11 "MILLER, Anna Maria" "Born:  5 Dec 1866"
  decline_candidate
  wait_screen <<'EOF'



         RIN  11        MILLER, Anna Maria
                        Born:  5 Dec 1866




                       MILLER, Anna not found.



                   Press <S>earch again or <Q>uit.
EOF
  press s
  wait_for "Ancestor"
  search_by_name nobody ""
  wait_screen <<'EOF'
                             Ancestor

         1> RIN if known, else [ENTER]  :
         2> Last NAME if RIN unknown    : nobody
         3> First NAME                  :




                       NOBODY,  not found.



                   Press <S>earch again or <Q>uit.
EOF
  # The search screen's quit ends the program at once.
  press q
  expect_cleared_at_end 0
  # The announced RIN list stays, empty; the index stays.
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx DECLST00.DAT
  [ -s "$paf/DECLST00.DAT" ] && fail "DECLST00.DAT is not empty"
  expect_paf_files_unchanged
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

# expect_marks ROW TEXT: row ROW of the window, with its bright runs
# between braces, is TEXT.
expect_marks() {
  local marks seen
  marks=$(tm capture-pane -e -p -t e2e | "$screen_marks") ||
    fail "the window has text on a background other than black"
  seen=$(sed -n "$1p" <<<"$marks")
  [ "$seen" = "$2" ] || fail "row $1 has the colours \"$seen\", expected \"$2\""
}

journey_colours() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  expect_marks 1 "              <{D}>escendant chart or <{A}>hnentafel or <Q>uit ?"
  choose_chart d y y t
  expect_marks 3 "            Do you want to print RIN numbers on the chart [{Y}/N] ?"
  expect_marks 4 "            Do you want to save RIN numbers to disk file [{Y}/N] ?"
  expect_marks 5 "            Do you want a <{T}>ext or a <{F}>ocus file ?"
  expect_marks 7 "            Your RIN list will be save in {$paf/DECLST00.DAT}"
  expect_marks 8 "            Press any key to continue ..."
  type_line ""
  wait_for "Ancestor"
  type_line ""
  type_line "kemper"
  wait_for "3> First NAME"
  # What the user types is bright.
  expect_marks 1 "                             {Ancestor}"
  expect_marks 4 "         2> Last NAME if RIN unknown    : {kemper}"
  type_line "jacob"
  expect_candidate 10 "KEMPER, Jacob" "Born:  1862"
  expect_marks 4 "         {RIN  10        KEMPER, Jacob}"
  expect_marks 5 "                        Born:  1862"
  expect_marks 10 "               Is this the individual you want [{Y}/N] ?"
  press y
  wait_for "Descendant"
  type_line 1
  expect_candidate 1 "KEMPER, Peter" "Born:  3 Mar 1950"
  press y
  wait_for "Send output to <D>isk file"
  expect_marks 8 "                   I have located  {2}    descent lines."
  expect_marks 10 "      Send output to <{D}>isk file, <{P}>rinter, <{B}oth, or <{N}>either ?"
  press n
  wait_for "There is another line of descent."
  # The names of the persons of the line are bright, their spouses normal.
  expect_marks 14 " 4 > {Peter   KEMPER  (1)}"
  expect_marks 17 "     Spouse: Ruth   OAKLEY  (2)"
  expect_marks 21 "     Jacob   KEMPER is the greatgrandfather of Peter   KEMPER"
  press n
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  expect_marks 24 "                <{N}>ew Data Base    <{S}>ame Data Base  or   <{Q}>uit"
  press s
  wait_for "Use <E>xisting Index file or <C>reate a new one ?"
  expect_marks 2 "              There is an existing index file for {$paf}"
  expect_marks 4 "              Use <{E}>xisting Index file or <{C}>reate a new one ?"
  press c
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  expect_marks 6 "              Enter base {RIN}  <ENTER> IF 1 :"
  type_line ""
  type_line 2
  choose_chart a n n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  expect_marks 3 "         Output to <{P}>rinter, <{D}>isk file, <{B}>oth, or <{N}>either ?"
  press p
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  expect_marks 4 "              Is your Printer: <{D}>ot Matrix or <{L}>aser ?"
  press l
  wait_for "Enter the name for your chart"
  type_line ""
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  expect_marks 2 "                Do you want to <{K}>eep or <{E}>rase the index file ?"
  press k
  expect_cleared_at_end 0
}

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

journey_quit_key() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
  # Ctrl-\ (SIGQUIT) ends the program as Ctrl-C does, with the status of
  # its own signal, the last screen kept and the terminal given back.
  press 'C-\'
  expect_normal_terminal 131
  grep -qF "Enter Number of Generations" <<<"$screen" || fail "the last screen was not kept"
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
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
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

# Two runs on one PAF directory, in two windows: the second is told that
# the directory is in use and may type another one or quit; once the first
# run has ended, a new run works there.
journey_two_runs() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 3
  tm new-window -t e2e "$work/pane.sh" || fail "no second window"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "PAF directory $paf/ is in use by another run" "Press <R>e-enter or <Q>uit"
  expect_marks 9 "              PAF directory {$paf/} is in use by another run"
  press q
  wait_for "User Terminated......." "Do you want to <K>eep or <E>rase the index file ?"
  press e
  expect_normal_terminal 0
  [ "$(index_records "$paf/trevol.idx" | wc -l)" -eq 7 ] || fail "the first run's index was touched"
  tm select-window -t e2e:0
  press q
  expect_normal_terminal 0
  tm new-window -t e2e "$work/pane.sh" || fail "no third window"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "There is an existing index file for $paf"
  press e
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
  press q
  expect_normal_terminal 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  expect_paf_files_unchanged
}

# The printer bytes of a descendant chart that follow its title block,
# derived from its chart file: the same lines, with a page break (a form
# feed line and four empty lines) before a generation's person whenever the
# page holds more than 52 lines (the title block counts 5).
descendant_printer_body() {
  sed 's/\r$//' "$1" | tail -n +3 | awk '
    BEGIN { counter = 5 }
    /^     [0-9]+> / && $1 != "1>" && counter > 52 { printf "\f\r\n\r\n\r\n\r\n\r\n"; counter = 4 }
    { printf "%s\r\n", $0; counter++ }'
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
  # Generations 1 to g in order, the ancestor first and RIN 1 last, and the
  # sentence for g generations.
  local numbers
  numbers=$(sed 's/\r$//' "$chart" | awk '/^     [0-9]+> / { sub(/>.*/, ""); printf "%d ", $1 }')
  [ "$numbers" = "$(seq -s ' ' 1 "$generations") " ] || fail "the chart's generations are \"$numbers\""
  grep -q "^     1> .*  ($ancestor)"$'\r'"\$" "$chart" || fail "the chart does not begin with RIN $ancestor"
  grep -q "^     $generations> .*  (1)"$'\r'"\$" "$chart" || fail "the chart does not end with RIN 1"
  grep -qE "^      .* is the  $((generations - 3)) ggrand(father|mother) of .*"$'\r'"\$" "$chart" ||
    fail "no relationship sentence for $generations generations"
  awk 'length($0) > 97 { exit 1 }' "$chart" || fail "a chart line is longer than the printer line"
  # The RIN list: every person and spouse of the chart, in the chart's order.
  sed 's/\r$//' "$chart" | grep -E $'^     [0-9]+> |^\r? {9,10}Spouse:  ' |
    sed -E 's/.*  \(([0-9]+)\)$/ \1 /' | crlf >"$work/rins.expected"
  expect_same_bytes "$work/rins.expected" "$paf/DECLST00.DAT"
  # The printer: the set-up, the title block, the chart file's lines paged.
  { printf '%s\n' "${ESC}M${ESC}2${ESC}l"
    printf '\r\n\r\n%45s%s\r\n\r\n' "" "Long line" | sed 's/^ \{4\}//'
    descendant_printer_body "$chart"; } >"$work/printer.expected"
  expect_same_bytes "$work/printer.expected" "$printer"
  grep -q $'\f' "$printer" || fail "the printer got no page break"

  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
  expect_paf_files_unchanged
}

journey_not_found() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  choose_chart d n n
  # The other Anna MILLER is no ancestor of Peter KEMPER.
  wait_for "Ancestor"
  type_line 9
  expect_candidate 9 "MILLER, Anna" "Born:  1901"
  press y
  wait_for "Descendant"
  type_line 1
  expect_candidate 1 "KEMPER, Peter" "Born:  3 Mar 1950"
  press y
  # The message is written over the candidate's screen; the standby notice
  # was cleared when the header was shown.
  wait_screen <<'EOF'



         RIN  1         KEMPER, Peter
                        Born:  3 Mar 1950


                   I have located       descent lines.

    Either KEMPER, Peter  or MILLER, Anna
    is not found in the index.

    To be found as a descendant, both the descendant and the Ancestor
    must be in the index.

    To find the descent lines for KEMPER, Peter  create a
    new index with KEMPER, Peter  (RIN  1 ) as the base rin.

                             <R>e-enter or <Q>uit ?
EOF
  expect_marks 10 "    Either {KEMPER, Peter}  or {MILLER, Anna}"
  expect_marks 11 "    is {not found in the index.}"
  expect_marks 17 "    new index with KEMPER, Peter  {(RIN  1 )} as the base rin."
  expect_marks 19 "                             <{R}>e-enter or <{Q}>uit ?"
  press r
  wait_screen <<'EOF'
              <D>escendant chart or <A>hnentafel or <Q>uit ?
EOF
  press q
  expect_cleared_at_end 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  expect_paf_files_unchanged
}

# A directory that does not exist: the diagnostic line of the data-file
# check, the path in bright white, and the Re-enter/Quit choice.
journey_path_not_found() {
  local missing_dir="$work/no-such-directory"
  start_program
  wait_for "of PAF data files ?"
  type_line "$missing_dir"
  wait_for " 162           76" "Path $missing_dir/ not found" "Press <R>e-enter or <Q>uit"
  capture -e
  grep -qF $'\e[97m'"$missing_dir/" <<<"$screen" || fail "the directory is not bright"
  press q
  wait_for "User Terminated......." "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_normal_terminal 0
  # The end of the program clears the screen.
  capture
  grep -qF "rase the index file" <<<"$screen" && fail "the screen was not cleared at the end"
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

journey_data_not_found() {
  use_kemper_database
  # An empty index file is not offered for reuse: it is deleted and a new
  # index is built without asking.
  : >"$paf/trevol.idx"
  mkdir "$work/empty"
  start_program "TREVOL_PRINTER=$printer"
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$work/empty"
  local credit
  credit=$(visible_rows | sed -n 3p)
  wait_screen <<EOF
                                  TREVOL.EXE
                           Version 3.3b, 10 Jun 1996
$credit



              Enter drive:\\path of PAF data files ?  $work/empty

              PAF data not found in $work/empty/

              Press <R>e-enter or <Q>uit
EOF
  expect_marks 9 "              {PAF} data not found in {$work/empty/}"
  press r
  wait_for "Press <R>e-enter or <Q>uit"
  expect_row 12 "              Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  grep -qF "There is an existing index file" <<<"$screen" && fail "the empty index was offered for reuse"
  type_line ""
  wait_for "Enter Number of Generations"
  type_line 2
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
  # RIN 1 and his parents.
  [ "$(index_records "$paf/trevol.idx" | tr '\n' ' ')" = "1 1 1 2 3 2 3 4 2 " ] ||
    fail "the new index is not RIN 1 and his parents"
  press q
  expect_cleared_at_end 0
  expect_files "$work/empty"
  expect_paf_files_unchanged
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

# The people of an Ahnentafel chart out to another program: the RIN list
# the chart saved is exported while TREVOL still runs on the directory
# (holding its lock), and the GEDCOM holds exactly the people of the list,
# each with the parents the database gives, where the list has them.
# Parents as "RIN father mother" lines of a GEDCOM, 0 for none.
gedcom_parents() {
  awk '$1 == 0 { record = $2; if ($3 == "INDI") people[record] = 1 }
       $1 == 1 && $2 == "FAMC" { famc[record] = $3 }
       $1 == 1 && $2 == "HUSB" { husband[record] = $3 }
       $1 == 1 && $2 == "WIFE" { wife[record] = $3 }
       function rin(id) { gsub(/[@I]/, "", id); return id == "" ? 0 : id }
       END { for (p in people) print rin(p), rin(husband[famc[p]]), rin(wife[famc[p]]) }' "$1" | sort -n
}
journey_export_chart_people() {
  [ -x "${TREVOL_EXPORT_COMMAND:-}" ] || fail "TREVOL_EXPORT_COMMAND does not name trevol-export"
  use_demo_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 5
  press a
  wait_for "Do you want to print RIN numbers on the chart [Y/N] ?"
  press y
  wait_for "Do you want to save RIN numbers to disk file [Y/N] ?"
  press y
  wait_for "Do you want a <T>ext or a <F>ocus file ?"
  press t
  wait_for "Press any key to continue ..."
  type_line ""
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press d
  wait_for "Enter the name for your chart"
  type_line "Five generations"
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  "$TREVOL_EXPORT_COMMAND" "$paf" --rins "$paf/AHNLST00.DAT" -o "$work/chart.ged" 2>"$work/export.err" ||
    fail "trevol-export refused the chart's people while TREVOL ran: $(cat "$work/export.err")"
  "$TREVOL_EXPORT_COMMAND" "$paf" >"$work/all.ged" 2>/dev/null || fail "trevol-export of the whole database failed"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0

  tr -d ' \r' <"$paf/AHNLST00.DAT" | sort -nu >"$work/listed"
  [ "$(wc -l <"$work/listed")" -gt 15 ] || fail "the chart of five generations listed only $(wc -l <"$work/listed") people"
  gedcom_parents "$work/chart.ged" >"$work/chart.parents"
  cut -d' ' -f1 "$work/chart.parents" >"$work/exported"
  expect_same_bytes "$work/listed" "$work/exported"
  # Each person's parents as the whole database gives them, kept where the
  # list holds them: the people of the first four generations of the index
  # have both among them.
  gedcom_parents "$work/all.ged" | awk 'NR == FNR { listed[$1] = 1; next }
    ($1 in listed) { print $1, ($2 in listed) ? $2 : 0, ($3 in listed) ? $3 : 0 }' "$work/listed" - >"$work/expected.parents"
  expect_same_bytes "$work/expected.parents" "$work/chart.parents"
  head -n 15 "$paf/AHNLST00.DAT" | tr -d ' \r' | while read -r rin; do
    grep -q "^$rin [1-9][0-9]* [1-9][0-9]*\$" "$work/chart.parents" || fail "RIN $rin has not both parents in the export"
  done
  grep -q "^Exported $(wc -l <"$work/listed") individuals and " "$work/export.err" ||
    fail "the summary does not count the people of the list: $(cat "$work/export.err")"
  [ "$(tail -n 1 "$work/chart.ged")" = "0 TRLR" ] || fail "the GEDCOM does not end with 0 TRLR"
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

journey_print_pdf() {
  # trevol-print as the printer command: an Ahnentafel chart printed on a
  # laser printer comes out as a PDF file with the chart's pages.
  [ -x "${TREVOL_PRINT_COMMAND:-}" ] || { echo "trevol-print was not built; journey skipped"; exit 77; }
  for tool in pdfinfo pdftotext; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (poppler-utils); journey skipped"; exit 77; }
  done
  use_demo_database
  start_program "PATH=$(dirname "$TREVOL_PRINT_COMMAND"):$PATH" "TREVOL_PRINTER=|trevol-print -o $work/chart.pdf"
  open_database_and_build 13
  choose_chart a y n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press b
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press l
  wait_for "Enter the name for your chart"
  type_line "Demo ancestors"
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
  # One PDF page for every page that the chart's form feeds make.
  local info pages
  info=$(pdfinfo "$work/chart.pdf" 2>&1) || fail "chart.pdf is not a valid PDF: $info"
  pages=$(ahnentafel_printer_body "$paf/AHNTAF00.DAT" 72 | tr -cd '\f' | wc -c)
  grep -qx "Pages: *$pages" <<<"$info" || fail "chart.pdf does not have $pages pages: $info"
  grep -q "^Page size: *612 x 792 pts (letter)" <<<"$info" || fail "chart.pdf is not on letter paper: $info"
  pdftotext -f 1 -l 1 "$work/chart.pdf" - | grep -q "Demo ancestors" || fail "page 1 has no chart title"
  pdftotext -f "$pages" -l "$pages" "$work/chart.pdf" - | grep -q "THE END" || fail "the last page has no chart trailer"
  expect_paf_files_unchanged
}

journey_small_terminal() {
  # A window smaller than 80 x 25 is refused at once.
  window_columns=70 window_rows=20 start_program
  expect_normal_terminal 1
  grep -qF "trevol: needs a terminal of at least 80 x 25; this one is 70 x 20" <<<"$screen" ||
    fail "the program did not say why it ended"
}

journey_new_database_erase() {
  use_kemper_database
  mkdir "$work/empty"
  start_program "TREVOL_PRINTER=$printer"
  open_database_and_build 4
  choose_chart a n n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press n
  wait_for "Enter the name for your chart"
  type_line ""
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
  press n
  wait_screen <<'EOF'



              Enter drive:\path of PAF data files ?
EOF
  type_line "$work/empty"
  wait_for "Press <R>e-enter or <Q>uit"
  press q
  # E erases the index last named in the run, that of the first directory.
  wait_screen <<EOF



              Enter drive:\\path of PAF data files ?  $work/empty

              PAF data not found in $work/empty/

              Press <R>e-enter or <Q>uit

                   User Terminated.......

                Do you want to <K>eep or <E>rase the index file ?
EOF
  press e
  expect_cleared_at_end 0
  expect_files "$paf" indiv2.dat marr2.dat name2.dat
  expect_files "$work/empty"
  expect_paf_files_unchanged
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
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Use <E>xisting Index file or <C>reate a new one ?"
  press c
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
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
  wait_for "Enter drive:\\path of PAF data files ?"
  type_line "$paf"
  wait_for "Use <E>xisting Index file or <C>reate a new one ?"
  press c
  wait_for "Enter base RIN  <ENTER> IF 1 :"
  type_line ""
  wait_for "Enter Number of Generations"
  type_line 2
  wait_for "<D>escendant chart or <A>hnentafel or <Q>uit ?"
  press q
  expect_cleared_at_end 0
  [ "$(index_records "$paf/trevol.idx" | tr '\n' ' ')" = "1 1 0 2 65 1 3 66 1 " ] ||
    fail "the new index is not RIN 1 and his parents: $(index_records "$paf/trevol.idx" | tr '\n' ' ')"
  expect_files "$paf" indiv2.dat marr2.dat name2.dat trevol.idx
  expect_paf_files_unchanged
}

if ! declare -F "journey_$case_name" >/dev/null; then
  echo "unknown journey: $case_name"
  exit 2
fi
"journey_$case_name"
echo "passed: $case_name"
