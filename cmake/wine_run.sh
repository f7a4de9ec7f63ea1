#!/bin/sh
# Runs a Windows program under Wine for CTest (CMAKE_CROSSCOMPILING_EMULATOR). A program that
# crashed on a thread other than its main one can end with exit code 0 while Wine's debugger
# takes it down: the crash report Wine prints on standard error fails the run instead.
#   wine_run.sh WINE PROGRAM [ARGS...]
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$@" 2>"$err"
rc=$?
cat "$err" >&2
if grep -q "^wine: Unhandled" "$err"; then
  echo "wine_run.sh: the program crashed (exit code $rc)" >&2
  [ "$rc" -ne 0 ] || rc=1
fi
exit "$rc"
