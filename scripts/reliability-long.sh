#!/usr/bin/env bash
# The long reliability doses, beyond what CI runs, with one table at the end:
#   - the reliability suite with 500 kills in the kill test (RINGMERGE_KILLS, default 500);
#   - every fuzzer for 10 CPU-minutes (FUZZ_SECONDS x FUZZ_WORKERS, default 300 x 2);
#   - 1,000 autoplay games under ASan and UBSan (SOAK_GAMES), spread over SOAK_JOBS processes
#     with seeds 1, 2, ...
# Builds what is missing first (build/, build-asan/, build-fuzz/).
#
#   scripts/reliability-long.sh [kills|fuzz|soak ...]   (default: all three)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
kills="${RINGMERGE_KILLS:-500}"
fuzzSeconds="${FUZZ_SECONDS:-300}"
fuzzWorkers="${FUZZ_WORKERS:-2}"
games="${SOAK_GAMES:-1000}"
jobs="${SOAK_JOBS:-12}"
doses=("$@")
[ ${#doses[@]} -eq 0 ] && doses=(kills fuzz soak)
out="$root/build/reliability-long"
mkdir -p "$out"
rows=()
row() { rows+=("$(printf '%-30s %-44s %8ss  %s' "$1" "$2" "$3" "$4")"); }

for dose in "${doses[@]}"; do
  start=$SECONDS
  case "$dose" in
    kills)
      [ -x build/ringmerge ] || ./scripts/build.sh "$root/build" >/dev/null
      (cd build && RINGMERGE_KILLS="$kills" ctest --output-on-failure -L reliability_tests --timeout 3600) > "$out/kills.log" 2>&1
      rc=$?
      summary="$(grep -E 'tests passed|tests failed' "$out/kills.log" | tail -1)"
      row "reliability suite, $kills kills" "${summary:-no reliability suite in this build}" $((SECONDS - start)) \
        "$([ $rc = 0 ] && echo ok || echo "FAILED, see $out/kills.log")"
      ;;
    fuzz)
      [ -d build-fuzz/fuzz ] || CC=clang-14 CXX=clang++-14 ./scripts/build.sh "$root/build-fuzz" -DRINGMERGE_FUZZ=ON \
        -DRINGMERGE_TESTS=OFF -DRINGMERGE_BENCH=OFF -DRINGMERGE_DESKTOP=OFF >/dev/null
      fuzz/run.sh "$root/build-fuzz" "$fuzzSeconds" "$fuzzWorkers" "$out/fuzz" > "$out/fuzz.txt" 2>&1
      rc=$?
      while read -r name runs cpu crashes; do
        [ "$name" = fuzzer ] && continue
        row "$name" "$runs executions, $cpu CPU-s" $((SECONDS - start)) "$([ "$crashes" = 0 ] && echo "0 crashes" || echo "$crashes crashes, see $out/fuzz/artifacts")"
      done < "$out/fuzz.txt"
      ;;
    soak)
      [ -x build-asan/ringmerge ] || ./scripts/build.sh "$root/build-asan" -DRINGMERGE_SANITIZE=ON -DRINGMERGE_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Debug >/dev/null
      per=$(((games + jobs - 1) / jobs))
      pids=()
      for j in $(seq 1 "$jobs"); do
        n=$((games - (j - 1) * per))
        [ $n -gt $per ] && n=$per
        [ $n -le 0 ] && break
        ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
          build-asan/ringmerge --headless --autoplay --games $n --seed "$j" --data-dir "$out/soak-$j" \
          > "$out/soak-$j.json" 2> "$out/soak-$j.err" &
        pids+=($!)
      done
      bad=0
      for p in "${pids[@]}"; do wait "$p" || bad=$((bad + 1)); done
      played="$(cat "$out"/soak-*.json | grep -o '"games":[0-9]*' | grep -o '[0-9]*' | awk '{s += $1} END {print s + 0}')"
      frames="$(cat "$out"/soak-*.json | grep -o '"frames":[0-9]*' | grep -o '[0-9]*' | awk '{s += $1} END {print s + 0}')"
      reports="$(cat "$out"/soak-*.err | grep -c -E 'ERROR: AddressSanitizer|runtime error|ERROR: LeakSanitizer')"
      row "sanitizer autoplay soak" "$played games, $frames frames, ${#pids[@]} processes" $((SECONDS - start)) \
        "$([ $bad = 0 ] && [ "$reports" = 0 ] && echo clean || echo "$bad failed runs, $reports sanitizer reports")"
      ;;
    *) echo "unknown dose '$dose' (kills, fuzz, soak)" >&2; exit 2 ;;
  esac
done

printf '%-30s %-44s %9s  %s\n' dose measured time result
printf '%s\n' "${rows[@]}"
! printf '%s\n' "${rows[@]}" | grep -q -E 'FAILED|, see |failed runs'
