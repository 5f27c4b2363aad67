#!/usr/bin/env bash
# Journeys through the prompts and menus: a path or data files not found,
# quitting at each menu, a new database, the quit key, two runs, a small
# window and the screen colours.
#   menus.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

source "$(dirname "$0")/journey.sh"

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

journey_quit_key() {
  use_kemper_database
  start_program "TREVOL_PRINTER=$printer"
  open_database_for_rin_1
  # Ctrl-\ (SIGQUIT) ends the program as Ctrl-C does, with the status of
  # its own signal, the last screen kept and the terminal given back.
  press 'C-\'
  expect_normal_terminal 131
  grep -qF "Enter Number of Generations" <<<"$screen" || fail "the last screen was not kept"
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

run_journey
