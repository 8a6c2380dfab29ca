#!/usr/bin/python3
"""The README's phone pictures of the site, in headless chromium: the menu, play, the new-merge
popup and the shop, in portrait (412 x 915) and landscape (915 x 412), at a pixel ratio of 1.
Usage: pictures.py SITE_DIR OUT_DIR; writes OUT_DIR/web-<picture>-<portrait|landscape>.png."""
import asyncio
import base64
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser_test as bt  # noqa: E402
import cdp  # noqa: E402


async def shoot(page, out, name):
    await asyncio.sleep(0.6)  # the screen's fade has ended
    shot = await page.send("Page.captureScreenshot", format="png")
    with open(out + "-" + name + ".png", "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    print("wrote", out + "-" + name + ".png")


async def pictures(browser, url, out_dir, orientation, width, height):
    bt.PHONE.update(width=width, height=height, deviceScaleFactor=1)
    page = await bt.open_game(browser, url)
    base = os.path.join(out_dir, "web-%s")
    await shoot(page, base % "menu", orientation)
    await bt.touch_button(page, "Colors")
    await page.wait_for("window.ringmerge.dump().buttons.includes('Back')", 10)  # the shop's panel
    await shoot(page, base % "shop", orientation)
    await bt.touch_button(page, "Back")
    await page.wait_for("window.ringmerge.dump().buttons.includes('Play')", 10)
    await bt.touch_button(page, "Play")
    await page.wait_for("window.ringmerge.dump().state === 'Game'", 10)
    popup = False
    board = await page.eval("[canvas.getBoundingClientRect().left + canvas.getBoundingClientRect().width / 2,"
                            " canvas.getBoundingClientRect().height * 0.65]")
    for i in range(160):
        d = await bt.dump(page)
        if d["state"] == "NewMatch":
            await shoot(page, base % "popup", orientation)
            popup = True
            break
        if i == 8:
            await shoot(page, base % "play", orientation)
        await bt.touch(page, *board)
        await asyncio.sleep(0.4)
    if not popup:
        print("no new-merge popup came up in", orientation)
    await page.close()
    browser.close_target(page.target_id)


async def main(site, out_dir):
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "web",
                                                            "serve.py"), site, "0"], stdout=subprocess.PIPE, text=True)
    url = server.stdout.readline().strip()
    try:
        for orientation, w, h in (("portrait", 412, 915), ("landscape", 915, 412)):
            browser = cdp.Browser(cdp.find_chromium()).start()  # a fresh profile: a first run each time
            try:
                await pictures(browser, url, out_dir, orientation, w, h)
            finally:
                browser.stop()
    finally:
        server.terminate()


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pictures.py SITE_DIR OUT_DIR")
    asyncio.run(main(sys.argv[1], sys.argv[2]))
