#!/usr/bin/env bash
# Builds and runs every fuzz/*_fuzz.cpp target for the given number of seconds, all at once.
# Corpora grow in fuzz/build/corpus/<target> (seeded from fuzz/seeds/<name>/ where present,
# <name> being the target without "_fuzz"); crashes are written to fuzz/build/artifacts/<target>/.
# Exits non-zero when any target found a crash, a hang or a sanitizer report.
#
# Usage: fuzz/run.sh <seconds> [extra libFuzzer options...]
# FUZZ_TARGETS="json_fuzz xml_fuzz" limits the run to those targets.
# fuzz/<name>.options holds further libFuzzer options of one target, one a line (# comments).
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <seconds> [libFuzzer options...]" >&2
  exit 2
fi
secs="$1"
shift
here="$(cd "$(dirname "$0")" && pwd)"
out="${FUZZ_BUILD_DIR:-$here/build}"

targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  for f in "$here"/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

"$here/build.sh" "${targets[@]}"
status=$?

pids=()
names=()
for t in "${targets[@]}"; do
  name="${t%_fuzz}"
  corpus="$out/corpus/$t"
  artifacts="$out/artifacts/$t/"
  if [ ! -x "$out/$t" ]; then
    echo "fuzz/run.sh: $t was not built" >&2
    continue
  fi
  mkdir -p "$corpus" "$artifacts"
  args=(-max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts")
  [ -f "$here/$name.dict" ] && args+=(-dict="$here/$name.dict")
  if [ -f "$here/$name.options" ]; then
    while read -r opt; do
      [ -n "$opt" ] && [ "${opt:0:1}" != "#" ] && args+=("$opt")
    done <"$here/$name.options"
  fi
  seeds=()
  [ -d "$here/seeds/$name" ] && seeds+=("$here/seeds/$name")
  echo "fuzz/run.sh: $t for ${secs}s, log $out/$t.log"
  "$out/$t" "${args[@]}" "$@" "$corpus" "${seeds[@]}" >"$out/$t.log" 2>&1 &
  pids+=($!)
  names+=("$t")
done

for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz/run.sh: ${names[$i]}: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/${names[$i]}.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz/run.sh: ${names[$i]}: FAILED, see $out/${names[$i]}.log and $out/artifacts/${names[$i]}/" >&2
    status=1
  fi
done
exit $status
