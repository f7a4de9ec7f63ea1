#!/bin/sh
# The tests of what a Windows user met in the tool and the module, run against a packaged copy
# (the unpacked zip's bin/ or the installed one) rather than the build's binaries: the tool's
# cases of file names outside ASCII, the language, device names and standard streams
# (orvcali_cli_test, in code page 1252 with an English display language and in 936 with a
# Chinese one), its text in a console (console_test.sh), and a host that loads the copy's
# OrvCali.dll and opens its dialogs from the copy's own templates (module_host_test).
#   windows_fault_tests.sh WINE BIN
# The environment names the test programs and the tool's cases: ORV_CLI_TEST and
# ORV_MODULE_HOST_TEST (the build's .exe files), ORV_CLI_FAULT_CASES and ORV_CLI_FAULT_CASES_ZH
# (gtest filters). The whole tool test would take about 40 s per copy on two cores; the cases
# named are the ones that cover those faults, a few seconds.
set -eu
wine=$1 bin=$2
here=$(cd "$(dirname "$0")" && pwd)
for v in ORV_CLI_TEST ORV_MODULE_HOST_TEST ORV_CLI_FAULT_CASES ORV_CLI_FAULT_CASES_ZH; do
  eval "[ -n \"\${$v:-}\" ]" || { echo "windows_fault_tests: $v is not set"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The test programs in a folder of their own, so that every DLL they load is the copy's, found
# through PATH (they import only DLLs that the copy ships).
cp "$ORV_CLI_TEST" "$ORV_MODULE_HOST_TEST" "$work/"
winbin=$("$wine" winepath -w "$bin" 2>/dev/null)
[ -n "$winbin" ] || { echo "windows_fault_tests: no Windows path for $bin"; exit 1; }
status=0
run() {
  what=$1
  shift
  (cd "$work" && env WINEPATH="$winbin" ORVCALI_TEST_TOOL="$winbin\\orvcali.exe" \
     ORVCALI_TEST_MODULE="$winbin\\OrvCali.dll" "$@") >"$work/log" 2>&1 ||
    { tail -n 40 "$work/log"; echo "windows_fault_tests: FAILED $what against $bin"; status=1; }
}
cli=./$(basename "$ORV_CLI_TEST")
run "the tool's cases (en)" LANG=en_US.UTF-8 LC_ALL= ORVCALI_LANG=en \
  "$wine" "$cli" --gtest_filter="$ORV_CLI_FAULT_CASES"
run "the tool's cases (zh_CN)" LANG=zh_CN.UTF-8 LC_ALL= ORVCALI_LANG=en \
  "$wine" "$cli" --gtest_filter="$ORV_CLI_FAULT_CASES_ZH"
run "the console test" sh "$here/../apps/orvcali/console_test.sh" "$wine" "$bin/orvcali.exe" \
  "$here/../samples/sample.cor"
run "the module's host test" "$wine" "./$(basename "$ORV_MODULE_HOST_TEST")"
[ $status -ne 0 ] || echo "the fault tests pass against $bin"
exit $status
