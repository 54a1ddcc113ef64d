#!/usr/bin/env bash
# Builds the kernel and its tests with AddressSanitizer, UndefinedBehaviorSanitizer
# (float casts out of range included) and the bounds-checked standard library
# (-D_GLIBCXX_ASSERTIONS), all set by VEXIL_ASAN, in Debug in ./build-asan and
# runs the whole test suite there: memory errors, leaks, undefined behaviour
# and out-of-range container accesses fail the run, at the first report.
# A report ends a program with exit status 86, not the 1 of an ordinary run
# with an ERROR, so a test expecting 1 of a child run of vexil9 cannot take a
# report for it (the tests' child-run helper fails on either sign of a report).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEXIL_ASAN=ON -DVEXIL_BENCH=OFF >/dev/null
cmake --build build-asan -j "$(nproc)"
report_status=86
ASAN_OPTIONS=detect_leaks=1:exitcode=$report_status \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=$report_status \
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:exitcode=$report_status" \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
