#!/usr/bin/env bash
# The table of engine/README.md with every peer: installs the Gaussian-process peer's
# python3-sklearn (Debian's, through scripts/deps.sh) and runs engine_limits with it.
#   bash bench/engine_limits_peers.sh [BUILD_DIR] [engine_limits options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
bash scripts/deps.sh --no-install-recommends python3-sklearn
"$build/bin/engine_limits" --gp bench/engine_gp_peer.py "$@"
