#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each of them in turn:
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   each target for that long (default 60)
#   scripts/fuzz.sh --runs N               each target for N inputs, but at most 8 s
#                                          (the CI smoke pass, with a fixed random
#                                          seed; the slow targets stop at the time limit)
#
# Environment: FUZZ_TARGETS="fuzz_walk ..." runs only those; FUZZ_FORK=K runs K worker
# processes per target (libFuzzer -fork), going on past crashes; FUZZ_FLAGS="-entropic=0 ..."
# adds libFuzzer flags; FUZZ_WORKERS=K runs K independent workers per target on the one
# corpus instead (for long passes: no restarts, so more executions a second than -fork;
# the executions and exec/s printed are the workers' sums, logs build-fuzz/logs/<target>-wN.log).
#
# Each target grows its corpus in build-fuzz/corpus/<target> from fuzz/seeds/<target>
# and tests/fuzz-regressions/<target> (and, for the text targets, slices of the books in ../shared/corpus when that folder
# exists; they stay in build-fuzz/). Per target the script prints the executions,
# exec/s, the coverage reached (libFuzzer's "cov" edges and "ft" features) and any
# crash, whose input is saved under build-fuzz/crashes/<target>/. Exit status 1 when a
# target crashed, broke an invariant, leaked, timed out or ran out of memory.
# A crash's input belongs in tests/fuzz-regressions/<target>/ once it is fixed, where
# the ordinary tests replay it.
set -euo pipefail
TATEBON_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$TATEBON_ROOT/scripts/deps.sh"
TATEBON_PACKAGES+=(clang)  # libFuzzer ships with Debian's clang
tatebon_install_deps

SECONDS_PER_TARGET=60
RUNS=""
if [ "${1:-}" = "--runs" ]; then
  RUNS=${2:?--runs takes a count}
elif [ $# -gt 0 ]; then
  SECONDS_PER_TARGET=$1
fi
TARGETS=${FUZZ_TARGETS:-"fuzz_decode fuzz_walk fuzz_layout fuzz_profile fuzz_session fuzz_mimeapps"}
BUILD="$TATEBON_ROOT/build-fuzz"

cmake -S "$TATEBON_ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTATEBON_FUZZ=ON \
  -DTATEBON_BUILD_TESTS=OFF -DTATEBON_BUILD_BENCH=OFF -DTATEBON_WERROR=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" --target $TARGETS

declare -A DICT=([fuzz_decode]=aozora [fuzz_walk]=aozora [fuzz_layout]=aozora
                 [fuzz_profile]=profile [fuzz_session]=session [fuzz_mimeapps]=mimeapps)
declare -A MAXLEN=([fuzz_decode]=8192 [fuzz_walk]=4096 [fuzz_layout]=2048
                   [fuzz_profile]=4096 [fuzz_session]=2048 [fuzz_mimeapps]=4096)
# What goes before a slice of a book: the walk's grid (10 x 20, code page 932), and for
# layout its two settings blocks first.
declare -A BOOK_PREFIX=([fuzz_decode]="" [fuzz_walk]='\x09\x13\x04'
                        [fuzz_layout]='\x28\x00\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04')
CORPUS_BOOKS="$TATEBON_ROOT/../shared/corpus"

# Slices of the real books (a few per book, 2000 bytes each, from an even offset).
book_seeds() {
  local target=$1 dir="$BUILD/book-seeds/$1"
  [ -d "$CORPUS_BOOKS" ] || return 0
  [ -n "${BOOK_PREFIX[$target]+set}" ] || return 0
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    local book n=0 size off
    for book in "$CORPUS_BOOKS"/*.txt; do
      [ -f "$book" ] || continue
      size=$(stat -c %s "$book")
      for off in 0 $((size / 3 / 2 * 2)) $((size * 2 / 3 / 2 * 2)); do
        { printf "${BOOK_PREFIX[$target]}"; tail -c +$((off + 1)) "$book" | head -c 2000; } \
          >"$dir/book-$n"
        n=$((n + 1))
      done
    done
  fi
  echo "$dir"
}

failed=0
summary=()
for t in $TARGETS; do
  corpus="$BUILD/corpus/$t"
  if [ -n "$RUNS" ]; then  # a smoke pass starts from the seeds alone, every time
    corpus="$BUILD/smoke-corpus/$t"
    rm -rf "$corpus"
  fi
  crashes="$BUILD/crashes/$t"
  log="$BUILD/logs/$t.log"
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  before=$(find "$crashes" -type f | wc -l)
  args=(-dict="$TATEBON_ROOT/fuzz/${DICT[$t]}.dict" -max_len="${MAXLEN[$t]}" -timeout=20
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$crashes/")
  if [ -n "$RUNS" ]; then
    # A fixed seed: CI mutates the same way on every run, so what fails there fails here.
    args+=(-runs="$RUNS" -max_total_time=8 -seed=1)
  else
    args+=(-max_total_time="$SECONDS_PER_TARGET")
  fi
  # shellcheck disable=SC2206
  [ -n "${FUZZ_FLAGS:-}" ] && args+=($FUZZ_FLAGS)
  if [ -n "${FUZZ_FORK:-}" ]; then
    args+=(-fork="$FUZZ_FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  seeds=("$TATEBON_ROOT/fuzz/seeds/$t")
  regressions="$TATEBON_ROOT/tests/fuzz-regressions/$t"
  [ -d "$regressions" ] && seeds+=("$regressions")
  books=""
  [ -z "$RUNS" ] && books=$(book_seeds "$t")
  [ -n "$books" ] && seeds+=("$books")
  echo "== $t" >&2
  status=0
  logs=()
  if [ -n "${FUZZ_WORKERS:-}" ]; then
    # Independent workers on the one corpus, each reading the others' finds as it goes.
    pids=()
    for w in $(seq 1 "$FUZZ_WORKERS"); do
      logs+=("$BUILD/logs/$t-w$w.log")
      "$BUILD/fuzz/$t" "${args[@]}" "$corpus" "${seeds[@]}" >"$BUILD/logs/$t-w$w.log" 2>&1 &
      pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
  else
    logs=("$log")
    "$BUILD/fuzz/$t" "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || status=$?
  fi
  after=$(find "$crashes" -type f | wc -l)
  execs=0 rate=0 cov="" ft=""
  for l in "${logs[@]}"; do
    # The last status line: "#N ... cov: C ft: F ... exec/s: E" (or the fork mode's
    # "#N: cov: C ft: F ... exec/s: E").
    last=$(grep -E '^#[0-9]+:?[[:space:]]' "$l" | grep -E 'cov: ' | tail -1 || true)
    n=$(grep -oE 'stat::number_of_executed_units: +[0-9]+' "$l" | grep -oE '[0-9]+$' || true)
    [ -n "$n" ] || n=$(echo "$last" | grep -oE '^#[0-9]+' | tr -d '#' || true)
    r=$(grep -oE 'stat::average_exec_per_sec: +[0-9]+' "$l" | grep -oE '[0-9]+$' || true)
    [ -n "$r" ] || r=$(echo "$last" | grep -oE 'exec/s:? [0-9]+' | grep -oE '[0-9]+' || true)
    execs=$((execs + ${n:-0}))
    rate=$((rate + ${r:-0}))
    c=$(echo "$last" | grep -oE 'cov: [0-9]+' | grep -oE '[0-9]+' || true)
    f=$(echo "$last" | grep -oE 'ft: [0-9]+' | grep -oE '[0-9]+' || true)
    [ -n "$c" ] && { [ -z "$cov" ] || [ "$c" -gt "$cov" ]; } && cov=$c
    [ -n "$f" ] && { [ -z "$ft" ] || [ "$f" -gt "$ft" ]; } && ft=$f
  done
  log=${logs[0]}
  line="$t: ${execs:-?} executions, ${rate:-?} exec/s, cov ${cov:-?}, ft ${ft:-?}"
  if [ "$after" -gt "$before" ] || [ "$status" -ne 0 ]; then
    failed=1
    line+=", FAILED (status $status; $((after - before)) new input(s) in $crashes; log $log)"
    grep -m3 -E 'invariant failed|ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error' \
      "${logs[@]}" >&2 || true
  fi
  echo "$line" >&2
  summary+=("$line")
done
echo "== summary" >&2
printf '%s\n' "${summary[@]}"
exit $failed
