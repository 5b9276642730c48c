#!/usr/bin/env bash
# Builds the reader and opens the sample book that ships with the project in its
# window; the reader's exit status is the script's.
set -euo pipefail
TATEBON_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$TATEBON_ROOT/scripts/deps.sh"
tatebon_install_deps
tatebon_build "$TATEBON_ROOT/build" >/dev/null
exec "$TATEBON_ROOT/build/app/tatebon" "$TATEBON_ROOT/samples/sample.txt"
