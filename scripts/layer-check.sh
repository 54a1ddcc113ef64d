#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own in the
# order of building. The order is VEXIL_LAYERS of the top CMakeLists.txt
# (passed as arguments by the test suite; read from there when none are given):
# lowest first, "a+b" for the folders of one layer, which may include each
# other. The program itself (app/) is the top layer, checked like the others.
#
#   scripts/layer-check.sh [--root DIR] [LAYER ...]
#
# Prints one line per offending include (file:line: text) and exits 1 if any.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [[ "${1:-}" == "--root" ]]; then
  root="$2"
  shift 2
fi
layers=("$@")
if [[ ${#layers[@]} -eq 0 ]]; then
  cmake_list="$(dirname "$0")/../CMakeLists.txt"
  line="$(grep -E '^set\(VEXIL_LAYERS ' "$cmake_list" | head -n 1)"
  line="${line#set(VEXIL_LAYERS }"
  read -r -a layers <<< "${line%)}"
fi
if [[ ${#layers[@]} -eq 0 ]]; then
  echo "layer-check: no order of layers given" >&2
  exit 2
fi

# Rank of every folder: its layer's position in the order.
declare -A rank
for i in "${!layers[@]}"; do
  IFS='+' read -r -a members <<< "${layers[$i]}"
  for folder in "${members[@]}"; do rank[$folder]=$i; done
done

include_re='^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^/">]+)/'
bad=0
folders=()
for layer in "${layers[@]}"; do
  IFS='+' read -r -a members <<< "$layer"
  folders+=("${members[@]}")
done
for folder in "${folders[@]}"; do
  [[ -d "$root/$folder" ]] || continue
  own=${rank[$folder]}
  while IFS= read -r -d '' file; do
    rel="${file#"$root"/}"
    while IFS= read -r hit; do
      [[ -z "$hit" ]] && continue
      [[ "$hit" =~ $include_re ]] || continue
      target="${BASH_REMATCH[1]}"
      [[ -n "${rank[$target]+x}" ]] || continue
      if (( rank[$target] > own )); then
        echo "$rel:$hit"
        bad=1
      fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^/">]+/' "$file" || true)
  done < <(find "$root/$folder" -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \
                                           -o -name '*.cc' -o ! -name '*.*' \) -print0 | sort -z)
done
if (( bad )); then
  echo "layer-check: includes of a higher folder (order: ${layers[*]})" >&2
  exit 1
fi
