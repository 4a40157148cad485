#!/usr/bin/env python3
"""Writes NAME.gz and NAME.br beside each file of the page folder, for a server to send as they are.

gzip always: zopfli's where Debian's zopfli is installed (some 5% smaller, read by every gzip reader),
else the standard library's at its best; neither puts a name or a time inside, so builds repeat.
Brotli at its best where Debian's python3-brotli is installed. A compressed copy no smaller than its
file is not kept: the server then sends the file itself. Files already compressed are left as they are.
"""
import gzip
import os
import shutil
import subprocess
import sys

try:
    import brotli
except ImportError:  # gzip alone still serves every browser
    brotli = None

ZOPFLI = shutil.which("zopfli")

COMPRESSIBLE = {".html", ".js", ".wasm", ".data", ".json", ".webmanifest", ".svg", ".css", ".txt"}


def write_if_smaller(path, data, original_size):
    if len(data) >= original_size:
        if os.path.exists(path):
            os.remove(path)
        return
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def gzipped(source, data):
    if ZOPFLI:
        # Five rounds: as small as its default fifteen on the wasm, in a third of the time.
        return subprocess.run([ZOPFLI, "--i5", "-c", source], check=True, stdout=subprocess.PIPE).stdout
    return gzip.compress(data, compresslevel=9, mtime=0)


def up_to_date(source, target):
    return os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source)


def main(folder):
    for root, _, names in os.walk(folder):
        for name in names:
            source = os.path.join(root, name)
            if os.path.splitext(name)[1] not in COMPRESSIBLE:
                continue
            # Only the copies are written; a build that changed nothing leaves them alone.
            want_br = brotli is not None
            if up_to_date(source, source + ".gz") and (not want_br or up_to_date(source, source + ".br")):
                continue
            with open(source, "rb") as f:
                data = f.read()
            write_if_smaller(source + ".gz", gzipped(source, data), len(data))
            if want_br:
                write_if_smaller(source + ".br", brotli.compress(data, quality=11), len(data))
    if brotli is None:
        print("precompress: no brotli module (python3-brotli): gzip only", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1])
