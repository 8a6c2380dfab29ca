"""A small DevTools-protocol client for Debian's chromium, headless: start a browser on a fresh
profile, open pages, send commands and wait for events. Used by the browser tests and tools."""
import asyncio
import json
import os
import shutil
import subprocess
import tempfile
import urllib.request

import websockets


def find_chromium():
    """The browser: $CHROMIUM, else chromium (or google-chrome) on PATH."""
    named = os.environ.get("CHROMIUM")
    if named:
        return named
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Page:
    """One page target's session."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 0
        self.pending = {}
        self.events = []
        self.waiters = []
        self.reader = asyncio.ensure_future(self._read())

    async def _read(self):
        try:
            async for text in self.ws:
                msg = json.loads(text)
                if "id" in msg and msg["id"] in self.pending:
                    self.pending.pop(msg["id"]).set_result(msg)
                elif "method" in msg:
                    self.events.append(msg)
                    for w in list(self.waiters):
                        if w[0] == msg["method"] and not w[1].done():
                            w[1].set_result(msg["params"])
                            self.waiters.remove(w)
        except websockets.ConnectionClosed:
            pass
        for f in self.pending.values():
            if not f.done():
                f.set_exception(RuntimeError("the page went away"))

    async def send(self, method, timeout=30, **params):
        self.next_id += 1
        fut = asyncio.get_event_loop().create_future()
        self.pending[self.next_id] = fut
        await self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        msg = await asyncio.wait_for(fut, timeout)
        if "error" in msg:
            raise RuntimeError(f"{method}: {msg['error']}")
        return msg.get("result", {})

    def wait_event(self, method):
        fut = asyncio.get_event_loop().create_future()
        self.waiters.append((method, fut))
        return fut

    async def eval(self, expression, timeout=30):
        r = await self.send("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                            awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    async def wait_for(self, expression, timeout=30, every=0.1):
        loop = asyncio.get_event_loop()
        end = loop.time() + timeout
        while True:
            try:
                value = await self.eval(expression)
            except RuntimeError as e:  # the page is between two documents (a navigation, a reload)
                if "navigated or closed" not in str(e) and "context" not in str(e):
                    raise
                value = None
            if value:
                return value
            if loop.time() > end:
                raise TimeoutError(f"waited {timeout} s for {expression}")
            await asyncio.sleep(every)

    async def close(self):
        await self.ws.close()
        self.reader.cancel()


class Browser:
    """chromium --headless with remote debugging on a fresh profile; ended on close."""

    def __init__(self, chromium, profile=None):
        self.chromium = chromium
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="ringmerge-chromium-")
        self.proc = None
        self.port = None

    def start(self):
        args = [self.chromium, "--headless=new", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--disable-quic", "--no-default-browser-check",
                "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--mute-audio",
                "--autoplay-policy=no-user-gesture-required",
                f"--user-data-dir={self.profile}", "--remote-debugging-port=0", "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium refuses to start as root without it
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in self.proc.stderr:
            if "DevTools listening on" in line:
                self.port = int(line.rsplit(":", 1)[1].split("/", 1)[0])
                break
        if not self.port:
            raise RuntimeError("chromium did not start its DevTools endpoint")
        # Keep reading what it prints, so that it never blocks on a full pipe.
        import threading
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()
        return self

    def _http(self, path, method="GET"):
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method)
        with urllib.request.urlopen(req, timeout=10) as r:
            return json.loads(r.read().decode())

    async def new_page(self, url="about:blank"):
        target = self._http(f"/json/new?{url}", method="PUT")
        ws = await websockets.connect(target["webSocketDebuggerUrl"], max_size=64 * 1024 * 1024)
        page = Page(ws)
        page.target_id = target["id"]
        return page

    def close_target(self, target_id):
        urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/close/{target_id}", timeout=10).read()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
