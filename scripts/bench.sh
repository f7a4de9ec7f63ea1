#!/usr/bin/env bash
# Runs one benchmark program of bench/ after installing what only the benchmarks need (the
# Python OpenCV bindings, camera_calibrate_bench's peer) and building build/ (Release):
#   bash scripts/bench.sh PROGRAM [BENCHMARK OPTIONS...]
#   bash scripts/bench.sh host_start_bench
#   bash scripts/bench.sh camera_calibrate_bench --benchmark_filter=PeakMemory
# The ratios come out of one run, each subject paired with its peer; pin the cores
# (taskset -c ...) for figures to compare.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: bash scripts/bench.sh PROGRAM [OPTIONS...]" >&2; exit 2; }
bash scripts/deps.sh
bash scripts/deps.sh --no-install-recommends python3-opencv
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
program=$1
shift
exec "build/bin/$program" "$@"
