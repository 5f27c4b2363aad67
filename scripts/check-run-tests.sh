#!/bin/sh
# The lines scripts/run-tests gives a skipped test whose name and reason
# do not fit beside each other in 100 columns: the reason keeps the name of
# the file it names and its last words, and the line keeps to 100 columns.
#   check-run-tests.sh RUN_TESTS
run_tests=$1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

name=Files/ForeignGedcomFilesArriveWhole.EveryFileOfTheCollectionArrives/royal_1
path=/a/directory/deep/down/in/the/machine/that/ran/the/tests/../shared/data/ROYALS.GED
cat >"$work/CTestTestfile.cmake" <<END
add_test($name "/bin/sh" "-c" "echo 'SKIPPED: $path is not there; the royal pedigree is not checked'; exit 77")
set_tests_properties($name PROPERTIES SKIP_RETURN_CODE 77)
END

"$run_tests" "$work" >"$work/out" 2>&1
line=$(grep '^Skipped' "$work/out" | grep ': ')
status=0
case $line in
  *": .../ROYALS.GED "*" is not checked") ;;
  *) echo "FAILED: the reason lost the file's name or its last words"; status=1 ;;
esac
[ "${#line}" -le 100 ] || { echo "FAILED: the line is ${#line} columns"; status=1; }
echo "$line"
exit $status
