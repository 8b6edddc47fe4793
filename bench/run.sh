#!/usr/bin/env bash
# Full-size benchmark: generates the sample record source once (cached), then
# times every step on it and prints one table: wall and CPU seconds, the
# seconds of those spent putting the step's outputs on disk at its end (sync),
# peak memory, bytes and files written, the ratio to the floor of those files
# (bench/floor.c creating as many files of their mean size, then a sync) and
# the ratio to a plain copy of the same output files (raw I/O).
#
#   bash bench/run.sh              # seed 1, full scale
#   SEED=7 SCALE=small bash bench/run.sh
#   TO=2035 bash bench/run.sh      # the source's years 2018 to TO (default 2026)
#   bash bench/run.sh --manifest FILE   # also write the checksum manifest
#   bash bench/run.sh --double     # then once more at twice the years, and the
#                                  # cost per race entry of each step side by side
#
# The manifest holds the sha256 of every file a category-window step or the
# sample models wrote, after each such step, and of every file of the data
# directory after the whole pipeline, sorted by path: two commits whose
# manifests of one seed and scale are identical built the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

MANIFEST=
DOUBLE=
while [ $# -gt 0 ]; do
  case $1 in
    --manifest) MANIFEST=$(realpath -m "$2"); shift 2 ;;
    --double) DOUBLE=1; shift ;;
    *) echo "bench: unknown option '$1' (usage: bench/run.sh [--manifest FILE] [--double])" >&2; exit 2 ;;
  esac
done

SEED=${SEED:-1}
SCALE=${SCALE:-full}
# The source's last year; the generator's own (2026, nine years from 2018)
# when unset. --double runs the years to 2035 after it.
TO=${TO:-}
FIRST_YEAR=2018
DATA=out/bench-data
SCRATCH=out/bench-scratch
FLOOR=out/bench-floor

[ -x /usr/bin/time ] || { echo "bench: needs /usr/bin/time (apt-get install -y time)" >&2; exit 1; }
bash tools/setup.sh
# Quiet when it builds; the compiler's messages when it does not.
if ! build_log=$(cmake --workflow --preset build 2>&1); then
  printf '%s\n' "$build_log" >&2
  echo "bench: the build failed (its messages above)" >&2
  exit 1
fi
cc -O2 -Wall -Wextra -Werror -o "$FLOOR" bench/floor.c

# ---------------------------------------------------------------------------
# STEPS: one entry per step, "name|command", run in order from the repository
# root with $SRC (the record source) and $DATA (the data directory) set. Add
# the download and each build step here as they come into being.
B='out/build/volqbuild --data-dir "$DATA" -c'
# The folders and the buttons as the build program's catalogue lists them.
CATALOGUE=$(out/build/volqbuild --catalogue)
STEPS=(
  "download (stand-in, 3 s phase)|out/fetch/volqfetch --data-dir \"\$DATA\" --source \"\$SRC\" -c 'press Command2'"
)
# The main window's step buttons in their order, and the extended-record
# window's steps where its button opens it.
while read -r kind window control step caption; do
  if [ "$kind" != button ] || [ "$window" != FormVolqBuild ]; then continue; fi
  if [ "$step" = step ]; then
    STEPS+=("$control $caption|$B 'press $control'")
  elif [ "$caption" = VOLQNQ4DEXPD ]; then
    while read -r k w c _ cap; do
      if [ "$k" = button ] && [ "$w" = FormVOLQNQ4DEXPDSETUP2024ZZ ]; then
        STEPS+=("$control $cap|$B 'press $control; window 2; press $c'")
      fi
    done <<<"$CATALOGUE"
  fi
done <<<"$CATALOGUE"
STEPS+=(
  # The category window (window 2); a step that reports what it skipped exits
  # with 1, which the table does not count as an error.
  "Command1 extraction, 3 course types|$B 'press Command10; window 2; type Text1 201801; press Option1; press Command1; type Text1 201801; press Option2; press Command1; type Text1 201801; press Option3; press Command1' || [ \$? -eq 1 ]"
  "Command2 turf factor items|$B 'press Command10; window 2; press Command2' || [ \$? -eq 1 ]"
  "Command3 dirt factor items|$B 'press Command10; window 2; press Command3' || [ \$? -eq 1 ]"
  "Command4 steeplechase factor items|$B 'press Command10; window 2; press Command4' || [ \$? -eq 1 ]"
  "Command5 turf categories|$B 'press Command10; window 2; press Command5' || [ \$? -eq 1 ]"
  "Command6 dirt categories|$B 'press Command10; window 2; press Command6' || [ \$? -eq 1 ]"
  "Command7 steeplechase categories|$B 'press Command10; window 2; press Command7' || [ \$? -eq 1 ]"
  # Sample models (made-up weights) from the categorisations, then the factor
  # builds once more in windows that load them: factors 17 and 29 look up every
  # entry's categories in a full-size model.
  "volqmodels (sample models)|out/tools/models/volqmodels --data-dir \"\$DATA\""
  "Command2 turf items, models|$B 'press Command10; window 2; press Command2' || [ \$? -eq 1 ]"
  "Command3 dirt items, models|$B 'press Command10; window 2; press Command3' || [ \$? -eq 1 ]"
  "Command4 steeplechase items, models|$B 'press Command10; window 2; press Command4' || [ \$? -eq 1 ]"
)
# ---------------------------------------------------------------------------

seconds_of() {  # h:mm:ss.ss or m:ss.ss -> seconds
  awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }' <<<"$1"
}

# Runs one command under /usr/bin/time -v; sets wall, cpu, rss_mb.
measure() {
  local log
  log=$(mktemp)
  /usr/bin/time -v -o "$log" bash -c "$1" >"$log.out" 2>&1 || { cat "$log.out" >&2; rm -f "$log" "$log.out"; return 1; }
  wall=$(seconds_of "$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")")
  cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' "$log")
  rss_mb=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$log")
  rm -f "$log" "$log.out"
}

# sha256 of the data directory's files (find's tests narrow them), by path.
checksums() {
  (cd "$DATA" && find . -type f "$@" -print0 | xargs -0 -r -n 1000 -P 8 sha256sum) | sort -k 2
}

# Empties the scratch folder and puts that on disk, outside any timing: the
# next step's sync waits on none of the bench's own writes.
clear_scratch() {
  rm -rf "$SCRATCH"
  mkdir -p "$SCRATCH"
  sync -f "$SCRATCH"
}

# Runs every step on record source $1 (made for the years to $2, "" for the
# generator's own); fills rows (the table's lines), walls (each step's wall
# seconds) and entries (race entries of the sample: records of the SE NEW
# file after the run). The manifest, when asked for, is of this run.
run_steps() {
  local src=$1 to=$2 manifest=$3 step name command marker sync_s bytes copy ratio floor_out
  local floor_s floor_ratio mean start
  rows=()
  walls=()
  if [ ! -f "$src/.complete" ]; then
    rm -rf "$src"
    mkdir -p "$(dirname "$src")"
    measure "out/tools/gen/volqgen --out '$src' --seed $SEED --scale $SCALE${to:+ --to $to}"
    touch "$src/.complete"
    bytes=$(find "$src" -type f -name '*.jvd' -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
    files=$(find "$src" -type f -name '*.jvd' | wc -l)
    rows+=("volqgen ($SCALE, seed $SEED${to:+, to $to})|$wall|$cpu|-|$rss_mb|$bytes|$files|-|-")
  else
    echo "bench: record source cached in $src"
  fi
  SRC=$src
  export SRC DATA
  rm -rf "$DATA"
  mkdir -p "$DATA"
  while read -r kind name _; do
    if [ "$kind" = folder ]; then mkdir -p "$DATA/$name"; fi
  done <<<"$CATALOGUE"
  clear_scratch
  [ -z "$manifest" ] || : >"$manifest"
  # Each step's programs add the seconds of their syncs at a step's end here.
  export VOLQ_SYNC_LOG=$PWD/out/bench-sync.log
  for step in "${STEPS[@]}"; do
    name=${step%%|*}
    command=${step#*|}
    marker=$(mktemp)
    : >"$VOLQ_SYNC_LOG"
    sleep 0.01
    measure "$command"
    walls+=("$wall")
    sync_s=$(awk '{ s += $1 } END { printf "%.2f", s }' "$VOLQ_SYNC_LOG")
    # What the step wrote, and a plain copy of the same files for comparison.
    mapfile -t written < <(find "$DATA" -type f -newer "$marker")
    bytes=$(find "$DATA" -type f -newer "$marker" -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
    start=$(date +%s.%N)
    if [ ${#written[@]} -gt 0 ]; then printf '%s\0' "${written[@]}" | xargs -0 cp --parents -t "$SCRATCH"; fi
    copy=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
    ratio=$(awk -v w="$wall" -v c="$copy" 'BEGIN { if (c > 0) printf "%.1f", w / c; else print "-" }')
    clear_scratch
    # The floor: as many files of the mean size, created and synced.
    floor_s=-
    floor_ratio=-
    if [ ${#written[@]} -gt 0 ]; then
      mean=$((bytes / ${#written[@]}))
      floor_out=$("$FLOOR" "$SCRATCH" "${#written[@]}" "$mean")
      floor_s=${floor_out%% *}
      floor_ratio=$(awk -v w="$wall" -v f="$floor_s" 'BEGIN { if (f > 0) printf "%.1f", w / f; else print "-" }')
      clear_scratch
    fi
    rows+=("$name|$wall|$cpu|$sync_s|$rss_mb|$bytes|${#written[@]}|$floor_s|$floor_ratio|$ratio (copy ${copy} s)")
    if [ -n "$manifest" ] && [[ $command == *"press Command10"* || $command == *volqmodels* ]]; then
      { echo "== after $name"; checksums -newer "$marker"; } >>"$manifest"
    fi
    rm -f "$marker"
  done
  if [ -n "$manifest" ]; then
    { echo "== data directory after every step"; checksums; } >>"$manifest"
    echo "bench: checksum manifest in $manifest"
  fi
  entries=$({ wc -l <"$DATA/SE${FIRST_YEAR}0101NEW.dat"; } 2>/dev/null || echo 0)
  rm -rf "$SCRATCH" "$VOLQ_SYNC_LOG"
}

# The table of the last run_steps, and a last row of the steps' sums (the
# generation left out).
print_table() {
  local r n w c y m b f fl fr x tw=0 tc=0 ty=0 tb=0 tf=0 tfl=0
  printf '%-34s %9s %9s %9s %9s %14s %8s %8s %8s  %s\n' step wall_s cpu_s sync_s peak_MB bytes_written files floor_s vs_floor vs_raw_copy
  for r in "${rows[@]}"; do
    IFS='|' read -r n w c y m b f fl fr x <<<"$r"
    printf '%-34s %9s %9s %9s %9s %14s %8s %8s %8s  %s\n' "$n" "$w" "$c" "$y" "$m" "$b" "$f" "$fl" "$fr" "$x"
    [[ $n != volqgen* ]] || continue
    read -r tw tc ty tb tf tfl < <(awk -v a="$tw $tc $ty $tb $tf $tfl" -v b="$w $c $y $b $f $fl" 'BEGIN {
      split(a, s, " "); split(b, t, " "); for (i = 1; i <= 6; i++) s[i] += t[i]
      printf "%.2f %.2f %.2f %.0f %.0f %.2f\n", s[1], s[2], s[3], s[4], s[5], s[6] }')
  done
  printf '%-34s %9s %9s %9s %9s %14s %8s %8s %8s  %s\n' "whole pipeline (sum)" "$tw" "$tc" "$ty" - "$tb" "$tf" "$tfl" \
    "$(awk -v w="$tw" -v f="$tfl" 'BEGIN { if (f > 0) printf "%.1f", w / f; else print "-" }')" -
}

[ ${#STEPS[@]} -gt 0 ] || echo "bench: no steps listed yet (STEPS in bench/run.sh)"
# The stand-in's own settings for this run: a simulated download of 3 s.
export XDG_CONFIG_HOME=$PWD/out/bench-config
mkdir -p "$XDG_CONFIG_HOME/volq"
printf 'download_seconds=3\n' >"$XDG_CONFIG_HOME/volq/jvlink-stand-in.conf"

source_of() { echo "out/bench-source/$SCALE-seed$SEED${1:+-to$1}"; }
run_steps "$(source_of "$TO")" "$TO" "$MANIFEST"
[ -z "$DOUBLE" ] || echo "bench: years $FIRST_YEAR to ${TO:-2026} ($entries race entries)"
print_table
if [ -n "$DOUBLE" ]; then
  # Twice the years: the generator's nine (2018 to 2026) become eighteen.
  last=${TO:-2026}
  to2=$((2 * last - FIRST_YEAR + 1))
  walls1=("${walls[@]}")
  entries1=$entries
  run_steps "$(source_of "$to2")" "$to2" ""
  echo
  echo "bench: years $FIRST_YEAR to $to2 ($entries race entries)"
  print_table
  echo
  printf '%-34s %12s %12s %7s\n' step "us/entry_${last}" "us/entry_${to2}" ratio
  per_entry() {  # name, wall at the first years, wall at twice them
    awk -v n="$1" -v a="$2" -v ea="$entries1" -v b="$3" -v eb="$entries" 'BEGIN {
      ua = ea > 0 ? a * 1e6 / ea : 0; ub = eb > 0 ? b * 1e6 / eb : 0
      printf "%-34s %12.2f %12.2f %7s\n", n, ua, ub, (ua > 0 ? sprintf("%.2f", ub / ua) : "-") }'
  }
  total1=0
  total2=0
  for i in "${!STEPS[@]}"; do
    per_entry "${STEPS[i]%%|*}" "${walls1[i]}" "${walls[i]}"
    total1=$(awk -v s="$total1" -v w="${walls1[i]}" 'BEGIN { print s + w }')
    total2=$(awk -v s="$total2" -v w="${walls[i]}" 'BEGIN { print s + w }')
  done
  per_entry "whole pipeline (sum)" "$total1" "$total2"
fi
