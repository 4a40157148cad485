#!/usr/bin/env python3
"""Headless start to first frame: `busker --headless --script` with one `step`, on an existing save.

Starts each build N times, interleaved, and prints the processor time (user plus system, from the
kernel's accounting of the child) and the peak resident memory, min / median / max:
    python3 bench/headless_start.py [--runs N] OLD/busker NEW/busker
"""
import argparse
import os
import statistics
import subprocess
import tempfile


def run(busker, data, script):
    # posix_spawn, not fork: a forked copy of this interpreter would count in the child's peak memory.
    pid = os.posix_spawn(busker, [busker, "--headless", "--data-dir", data, "--script", script], os.environ)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{busker} ended with status {os.waitstatus_to_exitcode(status)}")
    return usage.ru_utime * 1000, usage.ru_stime * 1000, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=30)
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
                    user, system, rss = run(busker, datas[i], script)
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
