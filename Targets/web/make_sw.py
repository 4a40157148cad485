#!/usr/bin/env python3
"""Writes PAGE_DIR/sw.js from sw.template.js: the version is a hash of every file the page needs, each
listed with its own SHA-256, so a changed file makes a new worker and a new cache."""
import hashlib
import json
import os
import sys

# What a start needs, offline included; sw.js itself is the browser's to keep.
EXCLUDE_SUFFIXES = (".gz", ".br", ".part", ".md")
EXCLUDE_NAMES = {"sw.js", "LICENSE"}


def main(template, page_dir):
    files = {}
    for root, _, names in os.walk(page_dir):
        for name in sorted(names):
            rel = os.path.relpath(os.path.join(root, name), page_dir).replace(os.sep, "/")
            if name in EXCLUDE_NAMES or name.endswith(EXCLUDE_SUFFIXES):
                continue
            with open(os.path.join(root, name), "rb") as f:
                files[rel] = hashlib.sha256(f.read()).hexdigest()
    files = dict(sorted(files.items()))
    version = hashlib.sha256(json.dumps(files).encode()).hexdigest()[:16]
    with open(template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@VERSION@", version).replace("@FILES@", json.dumps(files, indent=2))
    out = os.path.join(page_dir, "sw.js")
    if os.path.exists(out):
        with open(out, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(out + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
