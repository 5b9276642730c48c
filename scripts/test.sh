#!/usr/bin/env bash
# Builds everything in build/ and runs every test.
set -euo pipefail
TATEBON_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$TATEBON_ROOT/scripts/deps.sh"
tatebon_install_deps
JOBS=$(nproc)

tatebon_build "$TATEBON_ROOT/build"
ctest --test-dir "$TATEBON_ROOT/build" --output-on-failure -j "$JOBS"

