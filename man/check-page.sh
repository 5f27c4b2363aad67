#!/usr/bin/env bash
# check-page.sh PAGE PROGRAM: the manual page says what the program does.
#  - Options: the options of the page's OPTIONS section are the options
#    that the program's --help lists (its usage lines and their
#    continuations, and its lines that begin with an option), no more and
#    no fewer.
#  - Width: every line of --help fits 80 columns.
#  - Exit statuses: the statuses of the page's EXIT STATUS section are the
#    statuses that the program ends with when it is run in the ways below:
#    --help, --version and an unknown option for every program, and for the
#    programs known here the ways each of their statuses comes about (for
#    trevol, signals in a tmux window). For a program not known here, every
#    status seen must be in the page.
set -uo pipefail
page="$1"
program="$2"
name="$(basename "$page" .1)"
work="$(mktemp -d)"
socket="trevol-man-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
failed=0

fail() {
  echo "$page: $1"
  failed=1
}

# The lines of one section of the page's source, without the heading.
section() {
  awk -v want="$1" '/^\.SH / { on = ($0 ~ "^\\.SH \"?" want) ; next } on' "$page"
}

# Options in a text: words that begin with - or -- and a letter.
options_in() {
  sed 's/\\-/-/g; s/\\f[BIRP]//g' | grep -oE '(^|[^A-Za-z0-9-])--?[A-Za-z][A-Za-z0-9-]*' |
    sed 's/^[^-]*//' | sort -u
}

# --- options ---------------------------------------------------------------
page_options="$(section OPTIONS | awk '/^\.TP/ { getline; print }' | options_in)"
help="$("$program" --help 2>&1)"
help_options="$(printf '%s\n' "$help" |
  awk 'tolower($0) ~ /^usage:/ { usage = 1; print; next }
       usage && /^ +[a-z[]/ && $1 !~ /^-/ { print; next }
       { usage = 0 }
       /^ +-/ { print }' | options_in)"
if [ "$page_options" != "$help_options" ]; then
  fail "the OPTIONS section and --help name other options"
  diff <(printf '%s\n' "$page_options") <(printf '%s\n' "$help_options") | sed -n 's/^</  only in the page:  /p; s/^>/  only in --help:    /p'
fi

# --- the help's width -----------------------------------------------------------
# --help is read in the terminal the program runs in: 80 columns.
help_line=0
while IFS= read -r text; do
  help_line=$((help_line + 1))
  [ "$(printf '%s' "$text" | LC_ALL=C.UTF-8 wc -m)" -le 80 ] || fail "--help line $help_line is wider than 80 columns: $text"
done <<<"$help"

# --- exit statuses -----------------------------------------------------------
page_statuses="$(section "EXIT STATUS" | awk '/^\.TP/ { getline; if ($2 ~ /^[0-9]+$/) print $2 }' | sort -un)"
seen=""

# expect DESCRIPTION STATUS COMMAND...: runs the command, its input empty.
expect() {
  local description="$1" want="$2"
  shift 2
  "$@" </dev/null >"$work/out" 2>&1
  local status=$?
  [ "$status" -eq "$want" ] || fail "$description: exit status $status, not $want"
  seen="$seen $status"
}

# Any program: its help, its version and an option it does not know.
for option in --help --version --no-such-option; do
  "$program" "$option" </dev/null >/dev/null 2>&1
  status=$?
  seen="$seen $status"
done

# trevol in a tmux window of 80 x 25: ended by a key or a signal at the
# first prompt, its status as the shell sees it.
trevol_ended_by() {
  local how="$1" want="$2" pid="" status="" i
  rm -f "$work/pid" "$work/status"
  tmux -L "$socket" kill-server 2>/dev/null
  echo "set -g status off" >"$work/tmux.conf"
  tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s man -x 80 -y 25 \
    "trap true INT QUIT; export TERM=xterm-256color; sh -c 'echo \$\$ >\"\$1\"; exec \"\$0\"' '$program' '$work/pid'; echo \$? >'$work/status'"
  for i in $(seq 400); do
    tmux -L "$socket" capture-pane -p -t man 2>/dev/null | grep -q "of PAF data files ?" && break
    sleep 0.05
  done
  pid="$(cat "$work/pid" 2>/dev/null)"
  case "$how" in
    C-c | 'C-\') tmux -L "$socket" send-keys -t man "$how" ;;
    *) [ -n "$pid" ] && kill -s "$how" "$pid" 2>/dev/null ;;
  esac
  for i in $(seq 400); do
    [ -s "$work/status" ] && break
    sleep 0.05
  done
  status="$(cat "$work/status" 2>/dev/null)"
  [ "$status" = "$want" ] || fail "trevol ended by $how: exit status ${status:-none}, not $want"
  seen="$seen $status"
}

known=1
case "$name" in
  trevol)
    expect "trevol with TERM=dumb" 1 env TERM=dumb "$program"
    expect "trevol without a terminal" 1 env TERM=xterm "$program"
    if command -v tmux >/dev/null 2>&1; then
      trevol_ended_by C-c 130
      trevol_ended_by 'C-\' 131
      trevol_ended_by TERM 143
      trevol_ended_by HUP 129
    else
      echo "SKIPPED: tmux is not installed (apt-get install tmux); the exit statuses of signals are not tried"
      exit 77
    fi
    ;;
  trevol-print)
    printf 'printed\r\n' >"$work/in.prn"
    expect "trevol-print of a line" 0 sh -c "'$program' --paper letter --cut -o '$work/out.pdf' <'$work/in.prn'"
    expect "trevol-print of nothing" 1 "$program" -o "$work/none.pdf"
    expect "trevol-print into a missing directory" 1 sh -c "'$program' -o '$work/no/such.pdf' <'$work/in.prn'"
    expect "trevol-print with a wrong paper" 2 "$program" --paper b5
    ;;
  trevol-import)
    printf '0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n1 NAME Anna /Kemper/\n0 TRLR\n' >"$work/one.ged"
    expect "trevol-import of a small file" 0 "$program" "$work/one.ged" "$work/paf"
    expect "trevol-import over PAF files without --force" 1 "$program" "$work/one.ged" "$work/paf"
    expect "trevol-import of a missing file" 1 "$program" "$work/missing.ged" "$work/paf2"
    expect "trevol-import without a directory" 2 "$program" "$work/one.ged"
    ;;
  trevol-chart)
    expect "trevol-chart of a directory without PAF data" 1 "$program" "$work" ahnentafel --base 1
    expect "trevol-chart without a chart kind" 2 "$program" "$work"
    import="$(dirname "$program")/trevol-import"
    if [ -x "$import" ]; then
      printf '0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n1 NAME Anna /Kemper/\n0 TRLR\n' >"$work/one.ged"
      "$import" "$work/one.ged" "$work/paf" >/dev/null 2>&1
      expect "trevol-chart of a chart" 0 "$program" "$work/paf" ahnentafel --base 1
    else
      seen="$seen 0"
    fi
    ;;
  *) known=0 ;;
esac

seen="$(printf '%s\n' $seen | sort -un)"
if [ "$known" -eq 1 ]; then
  if [ "$page_statuses" != "$seen" ]; then
    fail "the EXIT STATUS section gives $(echo $page_statuses), the program ended with $(echo $seen)"
  fi
else
  for status in $seen; do
    grep -qx "$status" <<<"$page_statuses" || fail "the program ended with $status, which EXIT STATUS does not give"
  done
fi
exit "$failed"
