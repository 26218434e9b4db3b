#!/usr/bin/env bash
# Runs the fuzz targets (fuzz/) for a bounded time each, all at once (each is single-core),
# seeded from fuzz/corpus/ and the shipped files they read. Fails when any target finds a crash,
# a sanitizer report, a leak, a time-out or a broken property; the input that did it is kept
# and named.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 25 s, every target)
#
# FUZZ_JOBS caps how many run at once (default: the number of cores); FUZZ_WORK keeps the
# corpora and logs in that folder instead of a temporary one.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
[ $# -gt 0 ] && shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(automation config levels vehicles controls pages json xml translate)
fi

./scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/#/fuzz_}"

work=${FUZZ_WORK:-$(mktemp -d)}
mkdir -p "$work"
# The shipped files each target reads, as seeds beside the hand-made ones.
seeds_of() {
  case "$1" in
    levels) echo assets/levels.json ;;
    vehicles) echo assets/vehicles.json ;;
    config) echo assets/config.sample.toml ;;
    pages) echo assets/pages/*.txt ;;
    xml) echo assets/Localizing.xml ;;
    json) echo assets/menu.json ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
jobs=${FUZZ_JOBS:-$(nproc)}
running=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/seed"
  [ -d "fuzz/corpus/$t" ] && cp fuzz/corpus/"$t"/* "$work/$t/seed/"
  for f in $(seeds_of "$t"); do cp "$f" "$work/$t/seed/"; done
  ( build/fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/$t/" "$work/$t/corpus" "$work/$t/seed" >"$work/$t.log" 2>&1
    echo $? >"$work/$t.rc" ) &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
for t in "${targets[@]}"; do
  rc=$(cat "$work/$t.rc" 2>/dev/null || echo 1)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]*' "$work/$t.log" | tail -1 | grep -o '[0-9]*' || echo "?")
  if [ "$rc" = 0 ]; then
    echo "fuzz_$t: ${runs} runs in ${seconds} s, coverage ${cov}, nothing found"
  else
    failed=1
    echo "fuzz_$t: FOUND A FAULT (exit $rc) after ${runs} runs; input: $(ls "$work/$t"/crash-* "$work/$t"/leak-* "$work/$t"/timeout-* "$work/$t"/oom-* 2>/dev/null | head -1)"
    grep -E 'ERROR|SUMMARY|runtime error|deadly signal' "$work/$t.log" | head -5 | sed 's/^/    /'
  fi
done
echo "logs and corpora: $work"
exit $failed
