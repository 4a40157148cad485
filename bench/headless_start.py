#!/usr/bin/env python3
"""Headless start to first frame: `busker --headless --script` with one `step`, on an existing save.

Starts each build N times, interleaved, and prints the processor time (user plus system) and the
peak resident memory, min / median / max, as the kernel accounted them to the game. The game is
started by a small helper (bench/rusage_of.c, built beside the benchmarks): a child of this
interpreter shares the interpreter's pages until it execs, and its peak would count them.
    python3 bench/headless_start.py [--runs N] [--helper PATH] OLD/busker NEW/busker
"""
import argparse
import os
import statistics
import subprocess
import tempfile


def run(helper, busker, data, script, out):
    subprocess.run([helper, out, busker, "--headless", "--data-dir", data, "--script", script], check=True)
    with open(out) as f:
        user, system, rss_kb, status = f.read().split()
    if int(status) != 0:
        raise SystemExit(f"{busker} ended with status {status}")
    return float(user), float(system), int(rss_kb) / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--helper", default=os.path.join(here, "..", "build", "release", "bench", "rusage_of"))
    parser.add_argument("builds", nargs="+", metavar="BUSKER")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "step.txt")
        with open(script, "w") as f:
            f.write("step\n")
        datas = []
        for i, busker in enumerate(args.builds):
            data = os.path.join(tmp, f"data{i}")
            # The first start makes the save that every measured start then loads.
            subprocess.run([busker, "--headless", "--data-dir", data, "--script", script],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            datas.append(data)
        results = [([], [], [], []) for _ in args.builds]
        devnull = os.open(os.devnull, os.O_WRONLY)
        saved = os.dup(2)
        os.dup2(devnull, 2)  # the games' log lines
        try:
            for _ in range(args.runs):
                for i, busker in enumerate(args.builds):
                    user, system, rss = run(args.helper, busker, datas[i], script, os.path.join(tmp, "usage"))
                    for column, value in zip(results[i], (user + system, user, system, rss)):
                        column.append(value)
        finally:
            os.dup2(saved, 2)
    print(f"{args.runs} starts each, interleaved")
    for busker, columns in zip(args.builds, results):
        print(busker)
        for name, values in zip(("cpu ms", "  user", "  sys", "rss MB"), columns):
            print(f"  {name:7} min {min(values):6.1f}  median {statistics.median(values):6.1f}  max {max(values):6.1f}")


if __name__ == "__main__":
    main()
