#!/usr/bin/env bash
# Bounded fuzz run: scripts/fuzz.sh SECONDS. Builds the clang targets in build-fuzz and runs, each
# on a copy of the seed corpus and for half of the seconds, cor_fuzz (the keyed text store and
# the correction file reader) and cor_diff_fuzz (the module's verdict and reader against the
# engine's reader on the same bytes); fails when libFuzzer finds a crash, a leak, undefined
# behaviour, an input that needs too much memory, or a file the two readers read otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
mkdir -p "$dir"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_FUZZ=ON -DORV_BENCH=OFF -DORV_QT=OFF -DORV_SANITIZE=ON -DORV_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" --target cor_fuzz cor_diff_fuzz -j "${ORV_JOBS:-$(nproc)}"

mkdir -p "$dir/artifacts"
run() {  # TARGET SECONDS
  local corpus
  corpus=$(mktemp -d)
  cp fuzz/corpus/* "$corpus/"
  UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
    "$dir/bin/$1" -max_total_time="$2" -rss_limit_mb=2048 -dict=fuzz/cor.dict \
    -artifact_prefix="$dir/artifacts/$1-" -print_final_stats=1 "$corpus"
  rm -rf "$corpus"
}
diff_seconds=$((seconds / 2 > 0 ? seconds / 2 : 1))
run cor_fuzz $((seconds - diff_seconds > 0 ? seconds - diff_seconds : 1))
run cor_diff_fuzz "$diff_seconds"
