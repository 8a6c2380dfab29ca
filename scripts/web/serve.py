#!/usr/bin/env python3
"""Serves a built site on 127.0.0.1 only (a secure context for the service worker there), with
index.html, the service worker and the manifest sent uncached. Usage: serve.py SITE_DIR [PORT]
(PORT 0: any free port). Prints the address on its first line."""
import functools
import os
import http.server
import sys

NO_CACHE = {"/", "/index.html", "/sw.js", "/manifest.webmanifest"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript"}

    def end_headers(self):
        path = self.path.split("?", 1)[0]
        if path in NO_CACHE or path.endswith("/"):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        # RINGMERGE_SERVE_LOG: each request's path and status, one a line (the figures read it).
        log = os.environ.get("RINGMERGE_SERVE_LOG")
        if log:
            with open(log, "a") as f:
                f.write(f"{code} {self.path}\n")


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: serve.py SITE_DIR [PORT]")
    try:
        port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    except ValueError:
        sys.exit("serve.py: the port must be a number")
    if not 0 <= port <= 65535:
        sys.exit("serve.py: the port must be 0 to 65535")
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
