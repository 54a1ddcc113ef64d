#!/usr/bin/env bash
# Builds the kernel and its tests for this processor (-march=native: fused
# multiply-add and the widest vectors it has) in ./build-native and runs the
# whole test suite there, so no test depends on the rounding of one
# instruction set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build-native -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-march=native \
  -DVEXIL_BRIMBAR=OFF -DVEXIL_BENCH=OFF >/dev/null
cmake --build build-native -j "$(nproc)"
ctest --test-dir build-native --output-on-failure -j "$(nproc)"
