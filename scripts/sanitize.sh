#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs all of it there; then with ThreadSanitizer in build-tsan/ and
# runs the tests labelled "threads".
set -euo pipefail
TATEBON_ROOT=$(cd "$(dirname "$0")/.." && pwd)
source "$TATEBON_ROOT/scripts/deps.sh"
tatebon_install_deps
JOBS=$(nproc)

tatebon_build "$TATEBON_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DTATEBON_SANITIZE=address,undefined -DTATEBON_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$TATEBON_ROOT/tests/lsan.supp":print_suppressions=0 \
  ctest --test-dir "$TATEBON_ROOT/build-asan" --output-on-failure -j "$JOBS"

# Only the programs of the thread tests: the rest would be built for nothing.
cmake -S "$TATEBON_ROOT" -B "$TATEBON_ROOT/build-tsan" -G Ninja -DTATEBON_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTATEBON_SANITIZE=thread -DTATEBON_BUILD_BENCH=OFF >/dev/null
cmake --build "$TATEBON_ROOT/build-tsan" --target tatebon_thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$TATEBON_ROOT/build-tsan" --output-on-failure -j "$JOBS" -L threads
