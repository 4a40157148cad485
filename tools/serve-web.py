#!/usr/bin/env python3
"""Serves the built page as a static host would: each file's .br or .gz copy when the browser accepts
it, with Content-Encoding and the original file's type, and Vary so caches keep the two apart.

    python3 tools/serve-web.py [--port 8080] [--bind 127.0.0.1] [--directory build/web/page]
                               [--encodings br,gzip]   (gzip alone, or none, to compare)
"""
import argparse
import functools
import http.server
import os


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".js": "text/javascript; charset=utf-8",
        ".html": "text/html; charset=utf-8",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
    }
    ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
    offered = {"br", "gzip"}

    def accepted(self):
        """The encodings the request accepts: "br;q=0.5" counts, "br;q=0" does not."""
        wanted = set()
        for part in self.headers.get("Accept-Encoding", "").split(","):
            token, _, params = part.partition(";")
            q = params.strip().removeprefix("q=") if params.strip().startswith("q=") else "1"
            try:
                if float(q) > 0:
                    wanted.add(token.strip().lower())
            except ValueError:
                pass
        return wanted

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        self.encoding = None
        if os.path.isfile(path):
            wanted = self.accepted()
            for encoding, suffix in self.ENCODINGS:
                if encoding in wanted and encoding in self.offered and os.path.isfile(path + suffix):
                    self.encoding = encoding
                    self.original = path
                    self.path = self.path.split("?", 1)[0].split("#", 1)[0]
                    if self.path.endswith("/"):
                        self.path += "index.html"
                    self.path += suffix
                    break
        return super().send_head()

    def guess_type(self, path):
        if getattr(self, "encoding", None):
            return super().guess_type(self.original)
        return super().guess_type(path)

    def end_headers(self):
        if getattr(self, "encoding", None):
            self.send_header("Content-Encoding", self.encoding)
        self.send_header("Vary", "Accept-Encoding")
        # The file names carry no version: the browser asks again each time, and a 304 costs little.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--directory", default="build/web/page")
    parser.add_argument("--encodings", default="br,gzip", help="what may be sent compressed: br,gzip, gzip or none")
    args = parser.parse_args()
    PageHandler.offered = {e for e in args.encodings.split(",") if e in ("br", "gzip")}
    handler = functools.partial(PageHandler, directory=os.path.abspath(args.directory))
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        print(f"serving {args.directory} on http://{args.bind}:{server.server_address[1]}/", flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
