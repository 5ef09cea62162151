# shellcheck shell=bash disable=SC2154
# Shared by the comparison scripts (sourced, not run). Before sourcing, set `me` (the script's name
# for messages), `build` (the build folder) and `root` (the repository).

# need_programs PATH...: stop with a message unless every program exists.
need_programs() {
  local tool
  for tool in "$@"; do
    [[ -x $tool ]] || { echo "$me: $tool is missing; build the bench targets first" >&2; exit 1; }
  done
}

# need_commands NAME...: stop with a message unless every command is on the PATH.
need_commands() {
  local cmd
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null || { echo "$me: $cmd is missing (scripts/install-deps.sh --bench)" >&2; exit 1; }
  done
}

# The plain C reference formatter (bench/anchor.c), built with the bench targets.
anchor=$build/bench/anchor
build_anchor() {
  [[ -x $anchor ]] || { echo "$me: $anchor is missing: build the bitloom-bench target" >&2; exit 1; }
}

# make_tmp: a temporary folder $tmp, removed when the script ends.
make_tmp() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/bitloom-$me.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
}

# run NAME CMD...: one timed run inside $tmp; appends "µs kB" (wall time, peak resident memory)
# to $tmp/NAME.times. The command's output goes nowhere.
run() {
  local name=$1
  shift
  local t0 t1
  t0=$(date +%s%N)
  (cd "$tmp" && /usr/bin/time -f %M -o "$tmp/rss" "$@" >/dev/null)
  t1=$(date +%s%N)
  echo "$(((t1 - t0) / 1000)) $(tail -n 1 "$tmp/rss")" >>"$tmp/$name.times"
}

# median FILE COLUMN: the median of a column of numbers.
median() {
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
