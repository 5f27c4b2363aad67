#!/usr/bin/env bash
# Runs one end-to-end case of the program inside tmux.
#   tmux_e2e.sh PROGRAM CASE
# Every step waits (checking every 50 ms, up to a time limit) for the window
# to show what it expects; on failure it prints the window it saw.
# Exit status 77 tells CTest that the case was skipped (no tmux).
set -u

program=$1
case_name=$2

if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed; end-to-end case skipped"
  exit 77
fi

socket="trevol-e2e-$$-$case_name"
work=$(mktemp -d)
unset TMUX

tm() { tmux -L "$socket" -f /dev/null "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The window runs a small script: the program, then a report of its exit
# status and of the terminal mode it left behind, on one line.
cat >"$work/pane.sh" <<PANE
#!/bin/sh
export TERM=xterm-256color
# Ctrl-C is for the program; the script stays to report (a trapped signal
# has its default action again in the program).
trap true INT
cd "$work"
"$program"
status=\$?
printf 'exit=%s mode=' "\$status"
stty -a | tr ' ;' '\n\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' '
printf 'end\n'
exec sleep 600
PANE
chmod +x "$work/pane.sh"

limit_seconds=${TREVOL_E2E_TIMEOUT:-20}
screen=""

capture() { screen=$(tm capture-pane -p -t e2e "$@"); }

fail() {
  echo "FAILED: $1"
  echo "---- window (with scroll-back) ----"
  tm capture-pane -p -S - -t e2e
  echo "-----------------------------------"
  exit 1
}

# wait_for TEXT...: waits until the window shows every TEXT (fixed strings).
wait_for() {
  local deadline=$((SECONDS + limit_seconds))
  local text missing
  while :; do
    capture -S -
    missing=""
    for text in "$@"; do
      if ! grep -qF -- "$text" <<<"$screen"; then
        missing=$text
        break
      fi
    done
    [ -z "$missing" ] && return 0
    [ "$SECONDS" -ge "$deadline" ] && fail "the window never showed: \"$missing\""
    sleep 0.05
  done
}

# expect_normal_terminal STATUS: the program has ended with STATUS and left
# the terminal in its line-by-line mode with echo.
expect_normal_terminal() {
  wait_for "exit=" " end"
  local report
  report=$(grep -o 'exit=.* end' <<<"$screen")
  [ "$report" = "exit=$1 mode=icanon echo end" ] ||
    fail "expected \"exit=$1 mode=icanon echo end\", got \"$report\""
}

tm new-session -d -s e2e -x 80 -y 25 "$work/pane.sh" || fail "tmux did not start"

case "$case_name" in
  path_not_found)
    missing_dir="$work/no-such-directory"
    wait_for "of PAF data files ?"
    tm send-keys -t e2e -l "$missing_dir"
    tm send-keys -t e2e Enter
    wait_for " 162           76" "Path $missing_dir/ not found" "Press <R>e-enter or <Q>uit"
    # The directory is shown in bright white.
    capture -e
    grep -qF $'\e[97m'"$missing_dir/" <<<"$screen" || fail "the directory is not bright"
    tm send-keys -t e2e q
    wait_for "User Terminated......." "Do you want to <K>eep or <E>rase the index file ?"
    tm send-keys -t e2e k
    expect_normal_terminal 0
    # The end of the program clears the screen.
    capture
    grep -qF "rase the index file" <<<"$screen" && fail "the screen was not cleared at the end"
    ;;
  interrupt)
    wait_for "of PAF data files ?"
    tm send-keys -t e2e -l "half typed"
    wait_for "half typed"
    tm send-keys -t e2e C-c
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
