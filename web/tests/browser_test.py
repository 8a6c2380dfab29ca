#!/usr/bin/python3
"""The site in Debian's chromium, headless, at a phone's viewport (412 x 915 CSS pixels at a
pixel ratio of 2.625, touch, mobile), driven over the DevTools protocol:

  - Play is touched where its rectangle is, then touches launch slices until some have landed;
  - the page is hidden and closed at once, and a new page finds the run kept (board, score);
  - a second tab takes the game and the first shows that it is already running;
  - the manifest and the service worker are accepted (no installability errors), and the site
    starts with the network gone.

Usage: browser_test.py SITE_DIR. Exit 0 when every check holds, 1 with the failed one named,
77 when no chromium is found (skipped)."""
import asyncio
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

PHONE = dict(width=412, height=915, deviceScaleFactor=2.625, mobile=True)
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


async def open_game(browser, url):
    page = await browser.new_page()
    await page.send("Runtime.enable")
    await page.send("Page.enable")
    await page.send("Emulation.setDeviceMetricsOverride", **PHONE)
    await page.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    await page.send("Page.navigate", url=url)
    await page.wait_for("window.ringmerge && window.ringmerge.running", 60)
    await page.wait_for("window.ringmerge.dump() && window.ringmerge.dump().buttons.length > 0", 30)
    return page


async def dump(page):
    return await page.eval("window.ringmerge.dump()")


async def touch(page, x, y):
    await page.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
    await asyncio.sleep(0.05)
    await page.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])


async def touch_button(page, name):
    rect = (await dump(page))["buttonRects"][name]
    await touch(page, rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)


async def hide_and_close(browser, page):
    """The page as a phone hides it (visibilitychange to hidden), then closed right away."""
    await page.eval("Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
                    "Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                    "document.dispatchEvent(new Event('visibilitychange')); true")
    await page.close()
    browser.close_target(page.target_id)


def landed(d):
    return sum(1 for v in d["slots"] if v > 0)


async def main(site):
    chromium = cdp.find_chromium()
    if not chromium:
        print("skipped: no chromium found (install Debian's chromium, or set CHROMIUM)")
        return 77
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "web",
                                                            "serve.py"), site, "0"], stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    browser = cdp.Browser(chromium).start()
    try:
        page = await open_game(browser, url)
        menu = await dump(page)
        check(menu["state"] == "Menu" and "Play" in menu["buttonRects"], "the menu shows Play with its rectangle")
        size = await page.eval("[canvas.width, canvas.height]")
        check(size == [1081, 2401], f"the canvas is drawn at the pixel ratio ({size})")

        await touch_button(page, "Play")
        await page.wait_for("window.ringmerge.dump().state === 'Game'", 10)
        for _ in range(40):
            if landed(await dump(page)) >= 3:
                break
            await touch(page, 206, 600)
            await asyncio.sleep(0.5)
        before = await dump(page)
        check(landed(before) >= 3, f"touches launch slices that land ({landed(before)} on the board)")

        # Hidden, then closed at once: the pause's save reaches IndexedDB.
        await hide_and_close(browser, page)
        page = await open_game(browser, url)
        after = await dump(page)
        check(after["slots"] == before["slots"], "a new page finds the board as it was left")
        check(after["score"] == before["score"], f"... and the score ({after['score']} of {before['score']})")

        # Installable, and offline after the first visit.
        errors = (await page.send("Page.getInstallabilityErrors")).get("installabilityErrors", [])
        check(errors == [], f"no installability errors ({errors})")
        manifest = await page.send("Page.getAppManifest")
        check(manifest.get("errors") == [], f"the manifest parses without errors ({manifest.get('errors')})")
        check(await page.eval("!!navigator.serviceWorker.controller"), "the service worker controls the page")

        # A second tab takes the game; the first says the game runs elsewhere.
        second = await open_game(browser, url)
        await page.wait_for("window.ringmerge.retired", 10)
        card = await page.eval("document.getElementById('card-title').textContent")
        check(card == "ringmerge is already running", f"the older tab shows the card ({card!r})")
        check(await second.eval("window.ringmerge.running"), "the newer tab plays")
        check((await dump(second))["slots"] == before["slots"], "... the same run")
        await page.close()
        browser.close_target(page.target_id)

        await second.send("Network.enable")
        await second.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                          uploadThroughput=-1)
        await second.send("Page.reload")
        await second.wait_for("window.ringmerge && window.ringmerge.running", 60)
        check(True, "the site starts with the network gone")
        await second.close()
    finally:
        browser.stop()
        server.terminate()
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: browser_test.py SITE_DIR")
    sys.exit(asyncio.run(main(sys.argv[1])))
