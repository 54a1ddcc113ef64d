#!/usr/bin/env bash
# Sets up a fresh machine, builds vexil9 and its definition files (nothing
# else) and runs the example analysis in examples/: the offset reflector by
# PO+PTD (example.cmf), then by PO alone at two frequencies (comparison.cmf).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh vexil9
cd examples
../build/vexil9 example.cmf
../build/vexil9 comparison.cmf out_comparison.out log_comparison.log
echo
echo "The example wrote in $(pwd):"
for f in reflector_cuts.cut reflector_cuts_edi.edx beam_grid.grd feed_pattern.cut \
         vexil.out vexil.log po_cuts.cut out_comparison.out log_comparison.log; do
  echo "  $f"
done
ls -t example_*.xml comparison_*.xml 2>/dev/null | head -n 2 | sed 's/^/  /'
