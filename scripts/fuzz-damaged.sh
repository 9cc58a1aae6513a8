#!/usr/bin/env bash
# Damages copies of a database at random, one page at a time, and reads a table of each with
# tolvik-cli sql; keeps every copy whose read crashed or outlived the time bound. A page is
# zeroed, cut off or scrambled anywhere, or has bytes changed in a table definition page or in
# a row of the catalog (MSysObjects). Prints how many reads ended with a numbered error, gave
# the rows of the undamaged file, gave other rows (silently wrong), or failed.
# Run by hand: bash scripts/fuzz-damaged.sh DB TABLE [ROUNDS] [KEEP_FOLDER]
set -euo pipefail
db=$1
table=$2
rounds=${3:-200}
keep=${4:-fuzz-failures}
cli="$(cd "$(dirname "$0")/.." && pwd)/build/src/cli/tolvik-cli"
bound=30

# Jet 3 files (version byte 0 at offset 0x14) have 2 KB pages, later ones 4 KB.
page_size=4096
[[ $(od -An -tu1 -j20 -N1 "$db" | tr -d ' ') == 0 ]] && page_size=2048
pages=$(( $(stat -c %s "$db") / page_size ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$keep"

# Table definition pages (type 2) and the catalog's data pages (type 1, owned by page 2).
definitions=()
catalog=()
for ((page = 1; page < pages; ++page)); do
    read -r kind _ _ _ owner < <(od -An -tu1 -j $(( page * page_size )) -N5 "$db")
    [[ $kind == 2 ]] && definitions+=("$page")
    [[ $kind == 1 && $owner == 2 ]] && catalog+=("$page")
done

"$cli" sql "$db" "SELECT * FROM [$table]" >"$work/whole" 2>/dev/null

scramble() {  # page, bytes
    for ((i = 0; i < $2; ++i)); do
        head -c 1 /dev/urandom | dd of="$copy" bs=1 seek=$(( $1 * page_size + RANDOM % page_size )) conv=notrunc status=none
    done
}

declare -A outcomes=()
for ((round = 1; round <= rounds; ++round)); do
    copy="$work/copy.mdb"
    cp "$db" "$copy"
    page=$(( (RANDOM << 15 | RANDOM) % (pages - 1) + 1 ))
    case $(( RANDOM % 5 )) in
    0) kind=zeroed
       dd if=/dev/zero of="$copy" bs="$page_size" seek="$page" count=1 conv=notrunc status=none ;;
    1) kind=cut
       truncate -s $(( page * page_size )) "$copy" ;;
    2) kind=scrambled
       scramble "$page" 16 ;;
    3) kind=definition
       page=${definitions[RANDOM % ${#definitions[@]}]}
       scramble "$page" 1 ;;
    4) kind=catalog
       page=${catalog[RANDOM % ${#catalog[@]}]}
       scramble "$page" 1 ;;
    esac
    set +e
    timeout "$bound" "$cli" sql "$copy" "SELECT * FROM [$table]" >"$work/out" 2>"$work/err"
    status=$?
    set -e
    if (( status == 124 || status >= 128 )); then
        outcome="failed ($status)"
        cp "$copy" "$keep/round$round-$kind-page$page.mdb"
        echo "round $round: $kind page $page: exit $status" >&2
    elif (( status == 0 )) && cmp -s "$work/out" "$work/whole"; then
        outcome="rows of the undamaged file"
    elif (( status == 0 )); then
        outcome="other rows, exit 0"
        cp "$copy" "$keep/round$round-$kind-page$page.mdb"
    elif [[ -s "$work/out" ]] && ! cmp -s "$work/out" <(head -c "$(stat -c %s "$work/out")" "$work/whole"); then
        outcome="other rows before an error"
    else
        outcome="error $(head -c 4 "$work/err")"
    fi
    outcomes[$outcome]=$(( ${outcomes[$outcome]:-0} + 1 ))
done

echo "$rounds variants of $db, table $table:"
for outcome in "${!outcomes[@]}"; do echo "  $outcome: ${outcomes[$outcome]}"; done | sort
