#!/usr/bin/env bash
# Damages copies of a database at random, one page at a time (zeroed, cut off or scrambled), and
# reads a table of each with tolvik-cli sql; keeps every copy whose read crashed or outlived the
# time bound. Run by hand: bash scripts/fuzz-damaged.sh DB TABLE [ROUNDS] [KEEP_FOLDER]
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

declare -A outcomes=()
for ((round = 1; round <= rounds; ++round)); do
    copy="$work/copy.mdb"
    cp "$db" "$copy"
    page=$(( (RANDOM << 15 | RANDOM) % (pages - 1) + 1 ))
    case $(( RANDOM % 3 )) in
    0) kind=zeroed
       dd if=/dev/zero of="$copy" bs="$page_size" seek="$page" count=1 conv=notrunc status=none ;;
    1) kind=cut
       truncate -s $(( page * page_size )) "$copy" ;;
    2) kind=scrambled
       for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
           head -c 1 /dev/urandom | dd of="$copy" bs=1 seek=$(( page * page_size + RANDOM % page_size )) conv=notrunc status=none
       done ;;
    esac
    set +e
    timeout "$bound" "$cli" sql "$copy" "SELECT * FROM [$table]" >"$work/out" 2>"$work/err"
    status=$?
    set -e
    if (( status == 124 || status >= 128 )); then
        outcome="failed ($status)"
        cp "$copy" "$keep/round$round-$kind-page$page.mdb"
        echo "round $round: $kind page $page: exit $status" >&2
    elif (( status == 0 )); then
        outcome=read
    else
        outcome="error $(head -c 4 "$work/err")"
    fi
    outcomes[$outcome]=$(( ${outcomes[$outcome]:-0} + 1 ))
done

for outcome in "${!outcomes[@]}"; do echo "$outcome: ${outcomes[$outcome]}"; done | sort
