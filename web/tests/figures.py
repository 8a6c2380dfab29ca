#!/usr/bin/python3
"""The browser build's figures, measured (not a test): what a cold first visit loads (each
response's gzip -9 size, the service worker's precache included), the time from navigation to the
first present and to the menu fully visible (Play pressable), frames per second and frame times
during play, in headless chromium at the phone viewport of browser_test.py; and the wasm heap
after 100 autoplay games under node.

Usage: figures.py BUILD_DIR (the folder scripts/web.sh built). Prints one JSON object."""
import asyncio
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
import cdp  # noqa: E402


def gz(path):
    with open(path, "rb") as f:
        return len(gzip.compress(f.read(), 9))


async def browser_figures(site, out):
    log = tempfile.mktemp(prefix="ringmerge-serve-")
    env = dict(os.environ, RINGMERGE_SERVE_LOG=log)
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "web",
                                                            "serve.py"), site, "0"], stdout=subprocess.PIPE, text=True,
                              env=env)
    url = server.stdout.readline().strip()
    browser = cdp.Browser(cdp.find_chromium()).start()
    try:
        page = await bt.open_game(browser, url)
        out["first_present_ms"] = round(await page.eval("window.ringmerge.firstPresentMs"), 1)
        # The menu fully visible: the first animation frame at which Play can be pressed.
        out["menu_visible_ms"] = round(await page.eval("""new Promise(resolve => {
            const look = () => { const d = window.ringmerge.dump();
              if (d && d.buttons.includes('Play')) resolve(performance.now()); else requestAnimationFrame(look); };
            look(); })"""), 1)
        await page.send("Page.getInstallabilityErrors")  # the browser fetches the manifest's icons
        await bt.touch_button(page, "Play")
        await page.wait_for("window.ringmerge.dump().state === 'Game'", 10)
        frames = page.eval("""new Promise(resolve => { const t = []; let last = performance.now();
            const end = last + 5000;
            const step = now => { t.push(now - last); last = now; if (now < end) requestAnimationFrame(step); else resolve(t); };
            requestAnimationFrame(step); })""", timeout=20)
        task = asyncio.ensure_future(frames)
        while not task.done():
            await bt.touch(page, 206, 600)
            await asyncio.sleep(0.4)
        ms = sorted(task.result()[1:])
        out["play_fps"] = round(1000 * len(ms) / sum(ms), 1)
        out["frame_ms_median"] = round(statistics.median(ms), 2)
        out["frame_ms_p99"] = round(ms[min(len(ms) - 1, int(len(ms) * 0.99))], 2)
        await asyncio.sleep(2)  # the worker's precache finished long ago; its requests are logged
    finally:
        browser.stop()
        server.terminate()
    total, seen = 0, []
    with open(log) as f:
        for line in f:
            code, path = line.split(" ", 1)
            path = path.strip().split("?", 1)[0]
            name = "index.html" if path.endswith("/") else path.rsplit("/", 1)[1]
            if code == "200" and os.path.isfile(os.path.join(site, name)):
                total += gz(os.path.join(site, name))
                seen.append(name)
    os.unlink(log)
    out["cold_visit_gzip_bytes"] = total
    out["cold_visit_responses"] = len(seen)


def heap_figure(node_rm, out):
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, RINGMERGE_PRINT_HEAP="1", HOME=tmp, XDG_DATA_HOME=tmp + "/d", XDG_STATE_HOME=tmp + "/s",
                   TMPDIR=tmp)
        t0 = time.time()
        r = subprocess.run([node_rm, "--headless", "--autoplay", "--games", "100", "--seed", "1", "--data-dir",
                            tmp + "/data"], env=env, capture_output=True, text=True)
        out["node_100_games_s"] = round(time.time() - t0, 1)
        for line in r.stderr.splitlines():
            if line.startswith("wasm heap: "):
                out["wasm_heap_after_100_games_bytes"] = int(line.split()[2])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: figures.py BUILD_DIR")
    build = sys.argv[1]
    out = {}
    asyncio.run(browser_figures(os.path.join(build, "site"), out))
    heap_figure(os.path.join(build, "node", "ringmerge"), out)
    print(json.dumps(out, indent=1))


if __name__ == "__main__":
    main()
