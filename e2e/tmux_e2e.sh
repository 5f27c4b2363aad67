#!/usr/bin/env bash
# Runs one end-to-end case of the program inside tmux.
#   tmux_e2e.sh PROGRAM CASE
set -u

program=$1
case_name=$2
source "$(dirname "$0")/lib.sh"

start_program

case "$case_name" in
  path_not_found)
    missing_dir="$work/no-such-directory"
    wait_for "of PAF data files ?"
    type_line "$missing_dir"
    wait_for " 162           76" "Path $missing_dir/ not found" "Press <R>e-enter or <Q>uit"
    # The directory is shown in bright white.
    capture -e
    grep -qF $'\e[97m'"$missing_dir/" <<<"$screen" || fail "the directory is not bright"
    press q
    wait_for "User Terminated......." "Do you want to <K>eep or <E>rase the index file ?"
    press k
    expect_normal_terminal 0
    # The end of the program clears the screen.
    capture
    grep -qF "rase the index file" <<<"$screen" && fail "the screen was not cleared at the end"
    ;;
  interrupt)
    wait_for "of PAF data files ?"
    tm send-keys -t e2e -l "half typed"
    wait_for "half typed"
    press C-c
    expect_normal_terminal 130
    # The last screen stays in view, above the report.
    capture
    grep -qF "of PAF data files ?  half typed" <<<"$screen" || fail "the last screen was not kept"
    ;;
  *)
    echo "unknown case: $case_name"
    exit 2
    ;;
esac
echo "passed: $case_name"
