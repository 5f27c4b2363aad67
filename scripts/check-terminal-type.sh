#!/bin/sh
# check-terminal-type.sh TREVOL: a terminal type without cursor addressing
# (TERM unset, empty or dumb) is refused at start with one line and exit
# status 1, before anything is drawn; a usable type goes on to the next
# check (here: standard input is no terminal).
program="$1"
failed=0

expect() {
  description="$1"
  want_status="$2"
  want_text="$3"
  shift 3
  output="$("$@" </dev/null 2>&1)"
  status=$?
  if [ "$status" -ne "$want_status" ] || [ "$output" != "$want_text" ]; then
    echo "$description: exit status $status, output:"
    printf '%s\n' "$output"
    echo "expected exit status $want_status, output: $want_text"
    failed=1
  fi
}

unset_line="trevol: needs a terminal with cursor addressing; TERM is not set"
expect "TERM=dumb" 1 "trevol: needs a terminal with cursor addressing; TERM=dumb has none" env TERM=dumb "$program"
expect "TERM unset" 1 "$unset_line" env -u TERM "$program"
expect "TERM empty" 1 "$unset_line" env TERM= "$program"
# A terminfo entry of its own without cursor_address, where tic can make one.
if command -v tic >/dev/null 2>&1; then
  terminfo="$(mktemp -d)"
  trap 'rm -rf "$terminfo"' EXIT
  printf 'nocursor|a printing terminal,\n\tcols#80, lines#25, bel=^G, cr=\\r,\n' >"$terminfo/nocursor.src"
  printf 'withcursor|a terminal that moves the cursor,\n\tcols#80, lines#25, cup=\\E[%%i%%p1%%d;%%p2%%dH,\n' \
    >"$terminfo/withcursor.src"
  tic -o "$terminfo" "$terminfo/nocursor.src" && tic -o "$terminfo" "$terminfo/withcursor.src" || failed=1
  expect "TERM=nocursor" 1 "trevol: needs a terminal with cursor addressing; TERM=nocursor has none" \
    env TERMINFO="$terminfo" TERM=nocursor "$program"
  expect "TERM=withcursor" 1 "trevol: standard input and output must be a terminal" \
    env TERMINFO="$terminfo" TERM=withcursor "$program"
fi
expect "TERM=xterm" 1 "trevol: standard input and output must be a terminal" env TERM=xterm "$program"
expect "--help with TERM=dumb" 0 "$("$program" --help)" env TERM=dumb "$program" --help
exit "$failed"
