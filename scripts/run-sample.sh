#!/usr/bin/env bash
# Builds the reader and runs it on the sample book that ships with the project.
set -euo pipefail
TATEBON_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$TATEBON_ROOT/scripts/deps.sh"
tatebon_install_deps
tatebon_build "$TATEBON_ROOT/build" >/dev/null
# Until the reader window exists, show what the reader knows of the book and its first
# page as the reader lays it out.
"$TATEBON_ROOT/build/tools/tatebon-cli" info "$TATEBON_ROOT/samples/sample.txt"
"$TATEBON_ROOT/build/tools/tatebon-cli" render "$TATEBON_ROOT/samples/sample.txt" --pages 0 \
  --out "$TATEBON_ROOT/build/sample-page-0.png" >/dev/null
echo "First page: $TATEBON_ROOT/build/sample-page-0.png"
