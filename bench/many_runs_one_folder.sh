#!/usr/bin/env bash
# Starts N copies (default 100) of examples/example.cmf at once in one folder,
# each with its own result and log names, and checks that every run exits 0,
# every output file is the one a run alone writes (lines with clock times
# aside), every run's output-file summary is well-formed XML with as many
# entries as a run alone writes, and no temporary file is left.
# Usage: bench/many_runs_one_folder.sh [N] [build folder]
set -uo pipefail
cd "$(dirname "$0")/.."
n=${1:-100}
exe=$(realpath "${2:-build}")/vexil9
work=$(mktemp -d /tmp/vexil_many_runs_XXXXXX)
trap 'rm -rf "$work"' EXIT
no_clock() { grep -Ev '[0-9]{2}:[0-9]{2}:[0-9]{2}|[0-9]{8}_[0-9]{6}|Total time|task time' "$1"; }
outputs="reflector_cuts.cut feed_pattern.cut beam_grid.grd reflector_cuts_edi.edx"

# A run alone.
mkdir "$work/alone" "$work/many"
cp examples/example.kob examples/example.cmf "$work/alone/"
cp examples/example.kob examples/example.cmf "$work/many/"
(cd "$work/alone" && "$exe" example.cmf >/dev/null 2>&1) || { echo "the run alone failed"; exit 1; }
alone_entries=$(grep -c '<File ' "$work"/alone/example_*.xml)

# N runs at once.
start=$(date +%s.%N)
cd "$work/many"
pids=()
for i in $(seq 1 "$n"); do
  "$exe" example.cmf "out_$i.out" "log_$i.log" >"screen_$i.txt" 2>&1 &
  pids+=($!)
done
failed=0
for i in $(seq 1 "$n"); do
  wait "${pids[$((i - 1))]}" || { failed=$((failed + 1)); echo "run $i: exit status $?"; tail -3 "screen_$i.txt"; }
done
end=$(date +%s.%N)

problems=0
for f in $outputs; do
  if ! cmp -s <(no_clock "$f") <(no_clock "$work/alone/$f"); then
    echo "$f differs from the run alone's"; problems=$((problems + 1))
  fi
done
summaries=$(ls example_*.xml 2>/dev/null | wc -l)
for s in example_*.xml; do
  python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' "$s" 2>/dev/null ||
    { echo "$s is not well-formed XML"; problems=$((problems + 1)); continue; }
  entries=$(grep -c '<File ' "$s")
  [ "$entries" = "$alone_entries" ] || { echo "$s holds $entries entries, a run alone $alone_entries"; problems=$((problems + 1)); }
done
for i in $(seq 1 "$n"); do
  own=$(grep -l "Path=\"out_$i.out\"" example_*.xml 2>/dev/null | wc -l)
  [ "$own" = 1 ] || { echo "run $i is named in $own summaries"; problems=$((problems + 1)); }
done
[ "$summaries" = "$n" ] || { echo "$summaries summaries for $n runs"; problems=$((problems + 1)); }
left=$(ls | grep -E '^tmp_|\.partial|\.tmp' || true)
[ -z "$left" ] || { echo "left: $left"; problems=$((problems + 1)); }

echo "$n runs in $(echo "$end - $start" | bc) s: $failed failed, $problems other problems"
[ "$failed" = 0 ] && [ "$problems" = 0 ]
