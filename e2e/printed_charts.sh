#!/usr/bin/env bash
# Journeys of charts printed to PDF through trevol-print as the README
# gives it: every chart of a session kept in a PDF of its own.
#   printed_charts.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
set -u

source "$(dirname "$0")/journey.sh"

# The printer setting of the README's example that keeps every chart, as
# it stands there (a command run from the source tree's root).
readme_printer_setting() {
  local readme
  readme="$(dirname "$0")/../README.md"
  sed -n "s/^ *TREVOL_PRINTER='\\(|build\\/tools\\/trevol-print -o [^']*#[^']*\\)' make run .*/\\1/p" "$readme" | head -n 1
}

# print_kemper_ahnentafel TITLE: the Ahnentafel chart of the KEMPER
# family to the laser printer alone, from the main menu back to the menu
# after the chart.
print_kemper_ahnentafel() {
  choose_chart a y n
  wait_for "Output to <P>rinter, <D>isk file, <B>oth, or <N>either ?"
  press p
  wait_for "Is your Printer: <D>ot Matrix or <L>aser ?"
  press l
  wait_for "Enter the name for your chart"
  type_line "$1"
  wait_for "<N>ew Data Base    <S>ame Data Base  or   <Q>uit"
}

journey_readme_keeps_every_chart() {
  [ -x "${TREVOL_PRINT_COMMAND:-}" ] || { echo "trevol-print was not built; journey skipped"; exit 77; }
  command -v pdftotext >/dev/null || { echo "pdftotext is not installed (poppler-utils); journey skipped"; exit 77; }
  local setting
  setting=$(readme_printer_setting)
  [ -n "$setting" ] || fail "the README gives no printer setting with a numbered -o name"
  # The README's command runs from the source tree's root, where the build
  # is build/; here the window's directory stands in for that root.
  mkdir -p "$work/build/tools"
  ln -s "$TREVOL_PRINT_COMMAND" "$work/build/tools/trevol-print"
  use_kemper_database
  start_program "TREVOL_PRINTER=$setting"
  open_database_and_build 4
  print_kemper_ahnentafel "First printout"
  press s
  wait_for "Use <E>xisting Index file or <C>reate a new one ?"
  press e
  print_kemper_ahnentafel "Second printout"
  press q
  wait_for "Do you want to <K>eep or <E>rase the index file ?"
  press k
  expect_cleared_at_end 0
  # Both charts are kept, each in the PDF of its number.
  local pdfs
  pdfs=$(cd "$work" && ls -- *.pdf 2>/dev/null | tr '\n' ' ')
  [ "$pdfs" = "chart-00.pdf chart-01.pdf " ] || fail "the session left the PDFs \"$pdfs\", not chart-00.pdf and chart-01.pdf"
  pdftotext "$work/chart-00.pdf" - | grep -q "First printout" || fail "chart-00.pdf is not the first chart"
  pdftotext "$work/chart-01.pdf" - | grep -q "Second printout" || fail "chart-01.pdf is not the second chart"
  expect_paf_files_unchanged
}

run_journey
