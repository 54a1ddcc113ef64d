#!/usr/bin/env bash
# Sets up a fresh machine, builds vexil9 and runs the example analysis in examples/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd examples
../build/vexil9 example.cmf
