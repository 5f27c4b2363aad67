#!/usr/bin/env bash
# Journeys from the program to its companions: the people of a chart out
# through trevol-export, and charts printed to PDF through trevol-print.
#   companions.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

source "$(dirname "$0")/journey.sh"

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
  choose_chart a y y t "$paf/AHNLST00.DAT"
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

journey_print_pdf() {
  # trevol-print as the printer command: an Ahnentafel chart printed on a
  # laser printer comes out as a PDF file with the chart's pages.
  [ -x "${TREVOL_PRINT_COMMAND:-}" ] || { echo "trevol-print was not built; journey skipped"; exit 77; }
  for tool in pdfinfo pdftotext; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (poppler-utils); journey skipped"; exit 77; }
  done
  use_demo_database
  start_program "PATH=$(dirname "$TREVOL_PRINT_COMMAND"):$PATH" \
    "TREVOL_PRINTER=|tee $work/printed.prn | trevol-print -o $work/chart.pdf"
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
  # One PDF page for every page that the printer bytes' form feeds end.
  local info pages
  info=$(pdfinfo "$work/chart.pdf" 2>&1) || fail "chart.pdf is not a valid PDF: $info"
  pages=$(tr -cd '\f' <"$work/printed.prn" | wc -c)
  [ "$pages" -gt 1 ] || fail "the printer bytes make $pages pages"
  grep -qx "Pages: *$pages" <<<"$info" || fail "chart.pdf does not have $pages pages: $info"
  grep -q "^Page size: *612 x 792 pts (letter)" <<<"$info" || fail "chart.pdf is not on letter paper: $info"
  pdftotext -f 1 -l 1 "$work/chart.pdf" - | grep -q "Demo ancestors" || fail "page 1 has no chart title"
  pdftotext -f "$pages" -l "$pages" "$work/chart.pdf" - | grep -q "THE END" || fail "the last page has no chart trailer"
  expect_paf_files_unchanged
}

run_journey
