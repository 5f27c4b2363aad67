#!/usr/bin/env bash
# Journeys through the descendant chart and the search on the KEMPER family:
# the lines of descent, a person not found, and quitting the search.
#   charts.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

source "$(dirname "$0")/journey.sh"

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

run_journey
