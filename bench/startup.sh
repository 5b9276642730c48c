#!/usr/bin/env bash
# bench/startup.sh BOOK [RUNS]: how long the reader takes from its start to the first
# page painted in its window. Each run starts build/app/tatebon on the offscreen
# platform with a fresh home and runtime folder and "PAGE"/"NO_ACTION" = 1 in a fresh
# profile (no wipe), and TATEBON_PROBE_FIRST_PAGE=1, which makes it print "first page
# painted" at that paint and end; the time is taken from the fork to that line. Prints
# each run and the median (default 10 runs) in milliseconds.
# TATEBON_BIN overrides the program; STARTUP_DEFAULTS=1 keeps the default profile.
set -euo pipefail
TATEBON_ROOT=$(cd "$(dirname "$0")/.." && pwd)
BOOK=${1:?usage: bench/startup.sh BOOK [RUNS]}
RUNS=${2:-10}
BIN=${TATEBON_BIN:-$TATEBON_ROOT/build/app/tatebon}
[ -x "$BIN" ] || { echo "no $BIN: build first" >&2; exit 1; }

times=()
for ((i = 0; i < RUNS; i++)); do
  home=$(mktemp -d)
  mkdir -p "$home/.config/Rinza" "$home/Documents"
  mkdir -m 700 "$home/run"
  if [ "${STARTUP_DEFAULTS:-0}" != 1 ]; then
    printf '[PAGE]\nNO_ACTION=1\n' >"$home/.config/Rinza/Tatebon.ini"
  fi
  start=$(date +%s%N)
  exec {out}< <(env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DOCUMENTS_DIR="$home/Documents" XDG_RUNTIME_DIR="$home/run" \
    QT_QPA_PLATFORM=offscreen TATEBON_PROBE_FIRST_PAGE=1 "$BIN" "$BOOK" 2>/dev/null)
  pid=$!
  line=
  while read -r -u "$out" line; do
    [ "$line" = "first page painted" ] && break
  done
  end=$(date +%s%N)
  exec {out}<&-
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  [ "$line" = "first page painted" ] || { echo "run $i: no first page" >&2; exit 1; }
  ms=$(((end - start) / 1000000))
  times+=("$ms")
  echo "run $((i + 1)): $ms ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}')
echo "median of $RUNS: $median ms"
