#!/bin/sh
# check-install.sh BUILD VERSION LICENSE: installs the build into a staging
# directory (DESTDIR, prefix /usr) as a packager does, and checks that the
# programs, their manual pages and the README land where a Unix tool's do,
# that the installed programs give VERSION and that the copyright file
# gives the licence of LICENSE (the MIT licence, Expat in Debian's words)
# word for word.
build="$1"
version="$2"
license="$3"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
failed=0

fail() {
  echo "$1"
  failed=1
}

if ! DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$stage.log" 2>&1; then
  cat "$stage.log"
  rm -f "$stage.log"
  exit 1
fi
rm -f "$stage.log"
programs="trevol trevol-import trevol-export trevol-chart"
# trevol-print is built where cairo is found.
[ -x "$build/tools/trevol-print" ] && programs="$programs trevol-print"
for program in $programs; do
  [ -x "$stage/usr/bin/$program" ] || fail "not installed: /usr/bin/$program"
  [ -f "$stage/usr/share/man/man1/$program.1" ] || fail "not installed: /usr/share/man/man1/$program.1"
  said="$("$stage/usr/bin/$program" --version 2>&1)"
  [ "$said" = "$program $version" ] || fail "/usr/bin/$program --version says '$said', not '$program $version'"
done
for doc in README.md copyright changelog; do
  [ -f "$stage/usr/share/doc/trevol/$doc" ] || fail "not installed: /usr/share/doc/trevol/$doc"
done
copyright="$stage/usr/share/doc/trevol/copyright"
if [ -f "$copyright" ]; then
  grep -qx 'License: Expat' "$copyright" || fail "$copyright does not name the licence Expat"
  grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$license")" "$copyright" ||
    fail "$copyright does not give the copyright line of LICENSE"
  sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$stage.text"
  sed -n '/^Permission is hereby granted/,$p' "$license" | cmp -s - "$stage.text" ||
    fail "$copyright does not hold the text of LICENSE"
  rm -f "$stage.text"
fi
# The installed README speaks of the installed system: no build
# directory, no picture that is not installed.
if grep -nE 'build/|doc/|make (run|test)' "$stage/usr/share/doc/trevol/README.md"; then
  fail "/usr/share/doc/trevol/README.md names files of the source tree"
fi
if [ "$failed" -ne 0 ]; then
  echo "installed:"
  (cd "$stage" && find . -type f | sort)
fi
exit "$failed"
