#!/usr/bin/env bash
# Bounded fuzz run of the keyed text store and the correction file reader: scripts/fuzz.sh SECONDS.
# Builds the clang fuzz target in build-fuzz and runs it on a copy of the seed corpus; fails when
# libFuzzer finds a crash, a leak, undefined behaviour or an input that needs too much memory.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build-fuzz
mkdir -p "$dir"
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORV_FUZZ=ON -DORV_BENCH=OFF -DORV_QT=OFF -DORV_SANITIZE=ON -DORV_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >"$dir/configure.log" 2>&1 ||
  { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" --target cor_fuzz -j "$(nproc)"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus/"
mkdir -p "$dir/artifacts"
UBSAN_OPTIONS=print_stacktrace=1 ASAN_OPTIONS=detect_leaks=1 \
  "$dir/bin/cor_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -dict=fuzz/cor.dict \
  -artifact_prefix="$dir/artifacts/" -print_final_stats=1 "$corpus"
