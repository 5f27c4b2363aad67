#!/bin/sh
# lint.sh PAGE: renders a manual page with every formatter installed
# (mandoc's lint, and man-db's man with groff's warnings on) and fails on
# any warning. Without either the check is skipped (status 77).
page="$1"
checked=0
failed=0

report() {
  echo "$1 on $page:"
  printf '%s\n' "$2"
  failed=1
}

if command -v mandoc >/dev/null 2>&1; then
  checked=1
  if ! output=$(mandoc -Tlint -W warning "$page" 2>&1) || [ -n "$output" ]; then
    report "mandoc -Tlint" "$output"
  fi
fi
if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
  checked=1
  if ! output=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
      [ -n "$output" ]; then
    report "man --warnings" "$output"
  fi
fi
if [ "$checked" -eq 0 ]; then
  echo "SKIPPED: neither mandoc nor man with groff is installed (apt-get install mandoc)"
  exit 77
fi
exit "$failed"
