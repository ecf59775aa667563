#!/usr/bin/env bash
# Holds the layers: a folder under src/ may include headers of the folders on the lines above its
# own, never of its own line's other folders (siblings) or of the lines below. Prints every include
# that breaks this, with its file and line, and fails; silent when the tree holds.
#   bash scripts/check-layers.sh [SRC_DIR]      (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."
src=${1:-src}

# Lowest first; folders on one line are siblings. The README's Layout section says the same.
layers=(
    "platform"
    "imaging"
    "core"
    "engine"
    "widgets"
    "settings"
    "batch"
    "preview editors"
    "updater"
    "app"
)

declare -A level
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do level[$folder]=$i; done
done

below() {
    local n=$1 out="" i
    for ((i = 0; i < n; i++)); do out+="${out:+, }${layers[$i]// /, }"; done
    echo "${out:-nothing}"
}

status=0
for dir in "$src"/*/; do
    own=$(basename "$dir")
    if [ -z "${level[$own]+x}" ]; then
        echo "$src/$own: the folder is in no layer (add it to scripts/check-layers.sh and the README)"
        status=1
        continue
    fi
    quoted='["<]([^">]*)[">]' # the name between the include's quotes or brackets
    while IFS= read -r hit; do
        file=${hit%%:*}
        rest=${hit#*:}
        line=${rest%%:*}
        include=""
        [[ ${rest#*:} =~ $quoted ]] && include=${BASH_REMATCH[1]}
        if [[ $include == *..* ]]; then
            echo "$file:$line: includes \"$include\": a path out of its folder; name the folder instead"
            status=1
            continue
        fi
        target=${include%%/*}
        [ "$target" = "$own" ] && continue
        [ -d "$src/$target" ] || continue       # a library's header, not one of ours
        if [ -z "${level[$target]+x}" ]; then
            echo "$file:$line: includes \"$include\": $target is in no layer"
            status=1
        elif [ "${level[$target]}" -ge "${level[$own]}" ]; then
            kind="a higher layer"
            [ "${level[$target]}" -eq "${level[$own]}" ] && kind="a sibling layer"
            echo "$file:$line: includes \"$include\" of $kind; $own may use only $(below "${level[$own]}")"
            status=1
        fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+/[^">]+[">]' "$dir" \
                 --include='*.h' --include='*.cpp' --include='*.hpp' --include='*.c' || true)
done

[ $status -eq 0 ] || echo "The layers are broken (scripts/check-layers.sh)." >&2
exit $status
