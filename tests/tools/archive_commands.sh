#!/bin/sh
# mirevale-sim's archive commands on the golden files of every version.
#   archive_commands.sh MIREVALE_SIM FIXTURES_DIR
set -u
sim="$1"
fixtures="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for file in "$fixtures"/v*.arc; do
  out="$("$sim" archive check "$file")"; status=$?
  case "$out" in ok\ persons=*) ;; *) fail "check $file printed '$out'";; esac
  [ "$status" -eq 0 ] || fail "check $file exited $status"
  "$sim" archive convert "$file" "$work/once.arc" || fail "convert $file exited $?"
  [ "$(head -n 1 "$work/once.arc")" = "MIREVALE 18" ] || fail "convert $file did not write version 18"
  "$sim" archive convert "$work/once.arc" "$work/twice.arc" || fail "convert of $file's conversion failed"
  cmp -s "$work/once.arc" "$work/twice.arc" || fail "converting $file twice changed it"
  if grep -q "$(printf '\r')" "$work/once.arc"; then fail "convert $file wrote CR"; fi
done

[ "$("$sim" archive check "$fixtures/v18.arc")" = "ok persons=6" ] || fail "v18 person count"
printf 'MIREVALE 19\n0\n' > "$work/future.arc"
out="$("$sim" archive check "$work/future.arc")"; status=$?
[ "$out" = "Unsupported or corrupt archive at line 1" ] && [ "$status" -eq 1 ] || fail "future version: '$out' $status"
out="$("$sim" archive convert "$work/future.arc" "$work/out.arc")"; status=$?
[ "$out" = "Unsupported or corrupt archive at line 1" ] && [ "$status" -eq 1 ] && [ ! -e "$work/out.arc" ] ||
  fail "converting a refused file: '$out' $status"
# A refusal names the line at fault: the third person's sex flag (line 5) is 2.
sed '5s/^3 1 /3 2 /' "$fixtures/v18.arc" >"$work/bad-person.arc"
out="$("$sim" archive check "$work/bad-person.arc")"; status=$?
[ "$out" = "Corrupt person record at line 5" ] && [ "$status" -eq 1 ] || fail "a bad person: '$out' $status"
# A good archive padded with blank lines (which the reader skips) to one byte
# past the largest archive, 64 MiB: refused by its size, never read.
cp "$fixtures/v18.arc" "$work/padded.arc"
head -c $((64 * 1024 * 1024 + 1 - $(wc -c <"$fixtures/v18.arc"))) /dev/zero | tr '\0' '\n' >>"$work/padded.arc"
out="$("$sim" archive check "$work/padded.arc")"; status=$?
[ "$out" = "Unsupported or corrupt archive" ] && [ "$status" -eq 1 ] || fail "a file past 64 MiB: '$out' $status"
rm -f "$work/padded.arc"
head -c -1 "$fixtures/v18.arc" > "$work/cut.arc"  # its last line end lost
out="$("$sim" archive check "$work/cut.arc")"; status=$?
[ "$out" = "Mod checkpoint cannot be read at line 37" ] && [ "$status" -eq 1 ] || fail "cut file: '$out' $status"
out="$("$sim" archive check "$work/missing.arc")"; status=$?
[ "$out" = "Mod checkpoint cannot be read" ] && [ "$status" -eq 1 ] || fail "missing file: '$out' $status"
"$sim" archive check >/dev/null 2>&1; status=$?
[ "$status" -eq 2 ] || fail "usage error exited $status"

[ "$failures" -eq 0 ] || exit 1
echo "archive commands: all checks passed"
