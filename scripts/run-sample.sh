#!/usr/bin/env bash
# Builds the reader and runs it on the sample book that ships with the project.
set -euo pipefail
TATEBON_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$TATEBON_ROOT/scripts/deps.sh"
tatebon_install_deps
tatebon_build "$TATEBON_ROOT/build" >/dev/null
# Until the reader window exists: the reader starts on the book in a window that lives
# in memory, and what that window shows is written out.
"$TATEBON_ROOT/build/tools/tatebon-cli" show "$TATEBON_ROOT/samples/sample.txt" \
  --out "$TATEBON_ROOT/build/sample-page.png"
echo "The window showed: $TATEBON_ROOT/build/sample-page.png"
