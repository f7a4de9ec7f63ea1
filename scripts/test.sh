#!/usr/bin/env bash
# Set up, build and run the whole test suite (CTest).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "${ORV_JOBS:-$(nproc)}"
