#!/usr/bin/env python3
"""Benchmark of `pellwin-cli check` against `cat` reading the same files.

    check_vs_cat.py PELLWIN_CLI PELLWIN_BENCH_DATA FOLDER

FOLDER holds the trend benchmarks' archive (rudcoefx and pass-NNNN.wod, 100
channels x 10001 records each, written by `pellwin_bench_data --archive`).
The script writes a limits file for every channel of the files (payload A,
channels 0 to 3E) and times, with the page cache warm, in the same run:

  - cat FOLDER/*.wod > /dev/null
  - pellwin-cli check over the same files, with limits just outside every
    channel's range (a healthy year: no crossing);
  - the same with limits that the samples stay within except on three
    channels, whose highest peaks cross them (the usual case: most of a year
    of telemetry is healthy);
  - the same with limits that every channel crosses on each of its peaks
    (the worst case: no block of records can be passed over).

Each command runs once untimed (the page cache and the programs warm), then
cat and the two cases run in turn, five times each. A run that read blocks
from the disk (its baseline left the page cache) is not a figure: it is
named and left out, and a command with no run from the page cache is
reported as invalid. It reports the median and the best of the valid runs
(the worst case runs once; PELLWIN_CHECK_WORST=0 leaves it out), the ratio of the medians to cat's, and the peak
memory of check (pellwin_bench_data --peak-rss). It exits non-zero when a
case of check takes more than twice as long as cat, a figure is invalid, or
check needs 32 MiB or more. Python 3 standard library only.
"""

import glob
import os
import resource
import statistics
import subprocess
import sys
import time

RUNS = 5
CROSSING_CHANNELS = (5, 0x14, 0x28)


def value(channel, x):
    """Engineering value of raw sample x on channel n of the archive's
    coefficient file (payload A), as the benchmark data writes it."""
    if channel <= 46:
        c = -0.02678961 + 0.37 * channel
        b = 0.001451748 * (channel + 1)
        a = 1.2809e-09 * (channel % 7 + 1)
        return a * x * x + b * x + c
    a, b, c, d, e, f = 1.5e-22, -2.25e-17, 3.125e-13, -1.75e-09, 0.0125, 20.0 + channel
    return a * x**5 + b * x**4 + c * x**3 + d * x**2 + e * x + f


def limits_text(worst, healthy=False):
    # The archive's samples lie within -16384 .. 17407 and every channel's
    # calibration rises over that stretch.
    lines = ["# payload channel red-low yellow-low yellow-high red-high"]
    for channel in range(63):
        low, high = value(channel, -16384), value(channel, 17407)
        if worst:
            yellow_low, yellow_high = value(channel, -15000), value(channel, 15000)
            red_low, red_high = value(channel, -16000), value(channel, 16500)
        elif channel in CROSSING_CHANNELS and not healthy:
            yellow_low, yellow_high = low - 1, value(channel, 17300)
            red_low, red_high = low - 2, value(channel, 17390)
        else:
            yellow_low, yellow_high = low - 1, high + 1
            red_low, red_high = low - 2, high + 2
        lines.append("A %X %.3f %.3f %.3f %.3f" % (channel, red_low, yellow_low, yellow_high, red_high))
    return "\n".join(lines) + "\n"


CPU = {}
COLD = {}


def timed(command, name=None):
    """Wall-clock seconds of one run, or None when it read blocks from the
    disk (not a page-cache figure; counted in COLD[name]). Its processor
    seconds (user and system) go to CPU[name]."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode not in (0, 3):
        sys.exit("failed (%d): %s\n%s" % (result.returncode, " ".join(command), result.stderr.decode()))
    if name:
        CPU.setdefault(name, []).append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
        if after.ru_inblock > before.ru_inblock:
            COLD[name] = COLD.get(name, 0) + 1
            return None
    return elapsed


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    cli, bench_data, folder = sys.argv[1:]
    files = sorted(glob.glob(os.path.join(folder, "pass-*.wod")))
    coefficients = os.path.join(folder, "rudcoefx")
    mib = sum(os.path.getsize(f) for f in files) / 2**20
    commands = {"cat": ["cat"] + files}
    cases = (("check, healthy year", "rudlimits-healthy", False, True),
             ("check", "rudlimits", False, False),
             ("check, every channel crossing", "rudlimits-worst", True, False))
    for name, file_name, worst, healthy in cases:
        path = os.path.join(folder, file_name)
        with open(path, "w") as out:
            out.write(limits_text(worst, healthy))
        commands[name] = [cli, "--coefficients", coefficients, "--limits", path, "check"] + files

    worst = commands.pop("check, every channel crossing")
    for command in commands.values():  # warm the page cache and the program
        timed(command)
    times = {name: [] for name in commands}
    for _ in range(RUNS):
        for name, command in commands.items():
            times[name].append(timed(command, name))
    valid = {name: [t for t in runs if t is not None] for name, runs in times.items()}
    medians = {name: statistics.median(t) for name, t in valid.items() if t}
    best = {name: min(t) for name, t in valid.items() if t}
    # The worst case once: it writes millions of rows.
    worst_name = "check, every channel crossing (1 run)"
    if os.environ.get("PELLWIN_CHECK_WORST", "1") != "0":
        seconds = timed(worst, worst_name)
        if seconds is not None:
            medians[worst_name] = best[worst_name] = seconds

    crossings = subprocess.run(commands["check"], capture_output=True)
    rows = crossings.stdout.decode().count("\n") - 1

    print("pellwin-cli check over %d files (%.0f MiB), page cache warm, %d runs each in turn after one untimed:"
          % (len(files), mib, RUNS))
    print("  load average %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    cpu = {name: statistics.median(t) for name, t in CPU.items()}
    print("  %-40s %8s %8s %14s %9s" % ("", "median", "best", "ratio (median)", "cpu"))
    for name in list(times) + ([worst_name] if worst_name in CPU else []):
        cold = " (%d run(s) read from the disk: left out)" % COLD[name] if COLD.get(name) else ""
        if name not in medians:
            print("  %-40s INVALID: no run from the page cache%s" % (name, cold))
            continue
        ratio = "" if name == "cat" or "cat" not in medians else "%.2fx cat" % (medians[name] / medians["cat"])
        print("  %-40s %6.3f s %6.3f s %14s %7.3f s%s" % (name, medians[name], best[name], ratio, cpu[name], cold))
    print("  crossings reported (usual case): %d" % rows)

    peak = subprocess.run([bench_data, "--peak-rss"] + commands["check"], capture_output=True, text=True)
    kib = int(peak.stdout.split(":")[-1])
    print("  peak memory of check: %.1f MiB" % (kib / 1024))

    ok = all(name in medians for name in times) and kib < 32 * 1024
    ok = ok and all(medians[name] <= 2 * medians["cat"] for name in times if name != "cat")
    print("  target (within 2x of cat, under 32 MiB): %s" % ("met" if ok else "MISSED"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
