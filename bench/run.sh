#!/usr/bin/env bash
# Measures the figures that matter for speed in one run and prints one table: each figure, its
# goal and the ratio (figure / goal for a "most", goal / figure for a "least": 1 or below meets
# the goal). Pairs are measured side by side, in turn, so a drifting machine hits both alike:
# the window against a bare SDL2 program (under Xvfb), the go-offline save against raw SQLite in
# one transaction, the headless start against `true` (its data folder in memory, then on disk).
# The window's start is timed to its first present (the scene's opening fade cover) and, in runs
# whose frames keep to the wall clock at 60 a second as a player's do, to the menu fully visible
# (the first present after the start-up fade reported that it is done).
# Usage: bench/run.sh [BUILD_DIR] [RUNS]   (RUNS: runs of each whole-process pair, default 21)
# Needs python3; xvfb-run for the window rows and strace for the fsync count and the libraries
# mapped (each row says so when it is missing; scripts/deps.sh test installs all three).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-21}"
command -v python3 >/dev/null || { echo "bench/run.sh needs python3 (scripts/deps.sh test installs it)" >&2; exit 1; }
[ -x "$build/ringmerge" ] || { echo "no $build/ringmerge: build first (scripts/build.sh)" >&2; exit 1; }
[ -x "$build/bench/ringmerge_bench" ] || { echo "no $build/bench/ringmerge_bench (needs libbenchmark-dev)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state" RINGMERGE_BENCH_DIR="${RINGMERGE_BENCH_DIR:-$work}"

# A full board on which nothing can merge, in a data folder of its own.
full_board() {
  local data="$1" slots=""
  mkdir -p "$data"
  for ring in 0 1 2 3; do
    for slot in $(seq 0 10); do slots="$slots${slots:+,}$((1 + slot % 3 + 3 * (ring % 2)))"; done
  done
  "$build/ringmerge" --data-dir "$data" --store-set Slice 'int[]' "$slots" >/dev/null
  "$build/ringmerge" --data-dir "$data" --store-set CylinderValue int 7 >/dev/null
  "$build/ringmerge" --data-dir "$data" --store-set NewGame bool false >/dev/null
}

# fdatasync/fsync calls made by one go-offline notice on a full board (between two dumps).
offline_syncs() {
  command -v strace >/dev/null || { echo "not measured (strace is missing)"; return; }
  local data="$work/syncs"
  full_board "$data"
  printf 'press Play\nframes 30\ndump\npause\ndump\nresume\nframes 1\n' >"$work/pause.txt"
  strace -f -e trace=fdatasync,fsync,write -e signal=none -o "$work/strace.txt" \
    "$build/ringmerge" --headless --data-dir "$data" --script "$work/pause.txt" >/dev/null 2>&1 || true
  awk '/write\(1, "\{/ { n++ } n == 1 && /sync\(/ { c++ } END { print c + 0 }' "$work/strace.txt"
}

# Whether the headless program maps any SDL library.
headless_sdl() {
  command -v strace >/dev/null || { echo "not measured (strace is missing)"; return; }
  strace -f -e trace=openat -o "$work/open.txt" "$build/ringmerge" --headless --frames 1 --data-dir "$work/h0" >/dev/null 2>&1 || true
  if [ "$(grep -v ENOENT "$work/open.txt" | grep -c 'libSDL' || true)" != 0 ]; then echo yes; else echo no; fi
}

echo "measuring in-process figures (Google Benchmark) ..." >&2
"$build/bench/ringmerge_bench" \
  --benchmark_filter='^(BM_FullBoardFrame|BM_GoOfflineFullBoard|BM_Save_EightKeysOneTransaction_RawSqlite)' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json \
  >"$work/bench.json" 2>/dev/null
echo "playing 20 games ..." >&2
"$build/ringmerge" --headless --autoplay --games 20 --seed 1 --data-dir "$work/autoplay" 2>/dev/null >"$work/autoplay.json"
syncs="$(offline_syncs)"
sdl="$(headless_sdl)"

window=0
if command -v xvfb-run >/dev/null && [ -x "$build/bench/bench_bare_window" ] && { [ -f "$build/ringmerge-window.so" ] || [ "${RINGMERGE_BENCH_ANY_WINDOW:-}" ]; }; then
  window=1
  full_board "$work/window"
  : >"$work/empty.txt"
  printf 'frames 90\n' >"$work/fade.txt"  # 1.5 s at 60 frames a second: past the start-up fade
fi

# The headless start's data folder sits in memory when it can (/dev/shm): its leaving saves with
# an fsync, whose cost is the disk's and is measured by the go-offline row.
# The on-disk row's folder is in the build folder, which is on a disk (a temporary folder may not be).
shm="$work"
disk="$(mktemp -d "$build/bench-run-XXXXXX")"
trap 'rm -rf "$work" "$disk"' EXIT
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm="$(mktemp -d /dev/shm/ringmerge-bench-XXXXXX)"
  trap 'rm -rf "$work" "$shm" "$disk"' EXIT
fi
export build work runs syncs sdl window shm disk
run_pairs() {
python3 - <<'EOF'
import json, os, statistics, subprocess, time

build, work, runs = os.environ["build"], os.environ["work"], int(os.environ["runs"])
bench = {b["run_name"].replace("/real_time", ""): b for b in json.load(open(f"{work}/bench.json"))["benchmarks"] if b.get("aggregate_name") == "median"}
def ms(name):
    b = bench[name]
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[b["time_unit"]]
auto = json.load(open(f"{work}/autoplay.json"))

def whole(cmd):  # seconds from start to exit
    t = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t

lines = []  # seconds to the first line, of the runs first_frame measured
steps = {}  # per program: its start steps (ms since its session began), of those runs

def first_frame(cmd):  # seconds from start to the first frame on screen
    # A program that prints at its first frame is timed to that line; the window prints after
    # a timed frame more, with how long ago its first frame was shown (since_first_frame_ms).
    t, started = time.perf_counter(), time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = p.stdout.readline()
    d = time.perf_counter() - t
    p.stdout.read()
    p.wait()
    lines.append(d)
    try:
        j = json.loads(line)
    except ValueError:
        j = {}
    since = j.get("since_first_frame_ms", -1)
    mine = steps.setdefault(" ".join(cmd[:1] + [a for a in cmd[1:] if a.startswith("--one")]), {})
    if "session_began_monotonic_ms" in j:  # the program's own start, before its session
        mine.setdefault("(to the session)", []).append(j["session_began_monotonic_ms"] - started * 1e3)
    for name, at in j.get("start_steps_ms", {}).items():
        mine.setdefault(name, []).append(at)
    return d - since / 1e3 if since >= 0 else d

def pairs(a, b, how):
    # Pairs in turn, in the order a b, b a, a b, ...: under Xvfb a run is faster after the
    # window's run than after the bare program's (about 9 ms, whichever runs), so a plain a b a b
    # would always time the window after the bare program and the bare program after the window.
    # Turning the order about puts each behind each as often.
    how(a), how(b)  # warm-up
    xs, ys = [], []
    for i in range(runs):
        if i % 2 == 0:
            xs.append(how(a))
            ys.append(how(b))
        else:
            ys.append(how(b))
            xs.append(how(a))
    return statistics.median(xs), statistics.median(ys), statistics.median(x / y for x, y in zip(xs, ys))

rows = []
frame_us = ms("BM_FullBoardFrame") * 1e3
rows.append(("full-board frame", f"{frame_us:.1f} us", "<= 25 us", frame_us / 25))
speed = auto["simulatedSeconds"] / auto["wallSeconds"]
rows.append(("autoplay, 20 games, seed 1", f"{speed:.0f}x real time ({auto['frames']} frames in {auto['wallSeconds']:.2f} s)", ">= 2000x", 2000 / speed))
off, raw = ms("BM_GoOfflineFullBoard"), ms("BM_Save_EightKeysOneTransaction_RawSqlite")
rows.append(("go-offline save, full board", f"{off:.3f} ms (raw SQLite, one transaction: {raw:.3f} ms, x{off / raw:.2f})", "<= 1 ms", off / 1))
syncs = os.environ["syncs"]
rows.append(("fsyncs of one go-offline notice", syncs, "<= 2", int(syncs) / 2 if syncs.isdigit() else float("nan")))
h, t, _ = pairs([f"{build}/ringmerge", "--headless", "--frames", "1", "--data-dir", f"{os.environ['shm']}/h"], ["true"], whole)
rows.append(("headless start to exit, --frames 1, data in memory", f"{h * 1e3:.1f} ms (true: {t * 1e3:.1f} ms; SDL mapped: {os.environ['sdl']})", "<= 10 ms", h * 1e3 / 10))
# The same on disk: leaving saves, and each of its fsyncs waits for the disk.
h, t, _ = pairs([f"{build}/ringmerge", "--headless", "--frames", "1", "--data-dir", f"{os.environ['disk']}/h"], ["true"], whole)
rows.append(("headless start to exit, --frames 1, data on disk", f"{h * 1e3:.1f} ms (true: {t * 1e3:.1f} ms)", "<= 10 ms", h * 1e3 / 10))
if os.environ["window"] == "1":
    game = [f"{build}/ringmerge", "--data-dir", f"{work}/window", "--script", f"{work}/empty.txt", "--bench-frames", "1"]
    # Both from the start to the first present: the bare program prints right after it.
    lines.clear()
    g, b, r = pairs(game, [f"{build}/bench/bench_bare_window"], first_frame)
    # the window's runs, warm-up left out (a round's window run comes first, then second)
    to_line = statistics.median(lines[2 + i * 2 + (i % 2)] for i in range(runs))
    rows.append(("window start to the first present",
                 f"{g * 1e3:.0f} ms (bare SDL2: {b * 1e3:.0f} ms, x{r:.2f}; to the window's line, a frame later: {to_line * 1e3:.0f} ms)",
                 "<= 1.1x bare", r / 1.1))
    # Where the time goes: the medians of each program's steps, each as what it took.
    def by_step(program):
        st = steps.get(program, {})
        order = sorted(st, key=lambda k: statistics.median(st[k]) if k != "(to the session)" else -1)
        parts, last = [], 0.0
        for k in order:
            m = statistics.median(st[k])
            parts.append(f"{k} {m:.0f}" if k == "(to the session)" else f"{k} +{m - last:.1f}")
            last = m if k != "(to the session)" else last
        return ", ".join(parts)
    rows.append(("  the window's start, step by step (ms)", by_step(game[0]), "", float("nan")))
    rows.append(("  the bare program's, step by step (ms)", by_step(f"{build}/bench/bench_bare_window"), "", float("nan")))
    steps.clear()
    # The menu fully visible: frames kept to the wall clock at 60 a second (as --sound does; the
    # sound itself goes to SDL's dummy driver), timed to the first present after the start-up
    # fade was done, beside the first present of the same runs.
    menu, first = [], []
    paced = game[:game.index("--script")] + ["--script", f"{work}/fade.txt", "--bench-frames", "1", "--sound"]
    for i in range(runs // 2 + 1):
        t0 = time.perf_counter()
        p = subprocess.Popen(paced, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        line = p.stdout.readline()
        d = time.perf_counter() - t0
        p.stdout.read()
        p.wait()
        try:
            j = json.loads(line)
        except ValueError:
            continue
        if j.get("since_menu_visible_ms", -1) >= 0:
            menu.append(d - j["since_menu_visible_ms"] / 1e3)
            first.append(d - j["since_first_frame_ms"] / 1e3)
    if menu:
        rows.append(("window start to the menu fully visible", f"{statistics.median(menu) * 1e3:.0f} ms (first present of the same runs: {statistics.median(first) * 1e3:.0f} ms; {len(menu)} runs at 60 fps)", "(the designed fade)", float("nan")))
    else:
        rows.append(("window start to the menu fully visible", "not measured (no run reported the fade done)", "(the designed fade)", float("nan")))
    # What drawing anything costs: the bare program with one textured, blended triangle.
    t1, b1, r1 = pairs([f"{build}/bench/bench_bare_window", "--one-triangle"], [f"{build}/bench/bench_bare_window"], first_frame)
    rows.append(("  bare SDL2 drawing one triangle", f"{t1 * 1e3:.0f} ms (bare SDL2: {b1 * 1e3:.0f} ms, x{r1:.2f})", "(reference)", r1 / 1.1))
else:
    rows.append(("window start to the first present", "not measured (xvfb-run or the window missing)", "<= 1.1x bare", float("nan")))

w = [max(len(r[i]) for r in rows) for i in range(3)]
print(f"{'figure':<{w[0]}}  {'measured':<{w[1]}}  {'goal':<{w[2]}}  ratio")
for name, value, goal, ratio in rows:
    print(f"{name:<{w[0]}}  {value:<{w[1]}}  {goal:<{w[2]}}  {ratio:.2f}" if ratio == ratio else f"{name:<{w[0]}}  {value:<{w[1]}}  {goal:<{w[2]}}  -")
EOF
}
if [ "$window" = 1 ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run_pairs); run_pairs"
else
  run_pairs
fi
