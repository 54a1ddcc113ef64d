#!/usr/bin/env bash
# Sets up a fresh machine, builds vexil9 and its definition files (nothing
# else) and runs the example analysis in examples/: the offset reflector by
# PO+PTD (example.cmf), then by PO alone at two frequencies (comparison.cmf),
# and the antenna's 3-D plot files (plot.cmf).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh vexil9
cd examples
../build/vexil9 example.cmf
../build/vexil9 comparison.cmf out_comparison.out log_comparison.log
../build/vexil9 plot.cmf out_plot.out log_plot.log
echo
echo "The example wrote in $(pwd):"
for f in reflector_cuts.cut reflector_cuts_edi.edx beam_grid.grd feed_pattern.cut \
         vexil.out vexil.log po_cuts.cut out_comparison.out log_comparison.log \
         antenna.xyz antenna.ogl antenna.dxf out_plot.out log_plot.log; do
  echo "  $f"
done
for run in example comparison plot; do
  { ls -t "${run}"_*.xml 2>/dev/null || true; } | head -n 1 | sed 's/^/  /'
done
