#!/usr/bin/env bash
# The main job: set up, build, and run the calibration tool's main command.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
build/bin/orvcali demo
