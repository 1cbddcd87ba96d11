#!/usr/bin/env python3
"""Benchmark of `pellwin-cli table` against pandas writing the same table.

Usage: table_vs_pandas.py CLI BENCH_DATA FOLDER
  CLI         the pellwin-cli to measure
  BENCH_DATA  pellwin_bench_data (measures a child's peak memory)
  FOLDER      holds rudcoefx and full.wod (100 channels, 10001 records)

The peer reads the same WOD file with numpy, converts every sample with the
same polynomials and rounding, builds a DataFrame with the same columns and
writes it with DataFrame.to_csv. Both are timed end to end, best of several
runs, in this process; the tool's start alone (--version) and its table to
standard output are timed as well. Then pandas.read_csv (no options) reads the tool's
tables back, and the peak memory of the tool is measured on one file and on
365 such files merged into one table. Exits non-zero when a target is missed.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd

from wod_numpy import coefficients_a, convert, read_wod

RUNS = 5
SPEED_TARGET = 10.0          # pandas time / pellwin-cli time, at least
MEMORY_TARGET_KIB = 32 * 1024
FLAT_MARGIN_KIB = 4 * 1024   # 365 files may take at most this much more than one


def pandas_table(coef_path, wod_path, out_path):
    """The table written by pandas; returns (frame, seconds spent in to_csv)."""
    table = coefficients_a(coef_path)
    start, interval, channels, samples = read_wod(wod_path)
    records = samples.shape[0]
    columns = {"time": pd.to_datetime(start + interval * np.arange(records), unit="s", utc=True)}
    for j, ch in enumerate(channels):
        desc, units = table[ch][0], table[ch][1]
        v = convert(table[ch], samples[:, j])
        name = f"{ch:X} {desc} [{units}]" if desc else f"{ch:X} [{units}]"
        columns[name + "\0" + str(j)] = v       # kept apart while building
    frame = pd.DataFrame(columns)
    frame.columns = [c.split("\0")[0] for c in frame.columns]
    began = time.perf_counter()
    frame.to_csv(out_path, index=False, date_format="%Y-%m-%dT%H:%M:%SZ", lineterminator="\r\n")
    return frame, time.perf_counter() - began


def best_of(runs, work):
    best = None
    for _ in range(runs):
        began = time.perf_counter()
        work()
        spent = time.perf_counter() - began
        best = spent if best is None else min(best, spent)
    return best


def run_cli(cli, coef, args, stdout=subprocess.DEVNULL):
    subprocess.run([cli, "--coefficients", coef, "table"] + args, check=True, stdout=stdout)


def peak_kib(bench_data, cli, coef, args):
    """The tool's peak resident memory, its output going to /dev/null (through
    a shell that replaces itself with the tool, so that only the figure comes
    back)."""
    out = subprocess.run([bench_data, "--peak-rss", "sh", "-c", 'exec "$0" "$@" >/dev/null', cli,
                          "--coefficients", coef, "table"] + args,
                         check=True, capture_output=True, text=True).stdout
    for line in reversed(out.splitlines()):
        if line.startswith("Maximum resident set size (kbytes): "):
            return int(line.split(": ")[1])
    raise RuntimeError("no peak memory figure")


def check_read_back(path, peer=None):
    """pandas.read_csv with no options: numeric values, a time column pd.to_datetime parses."""
    frame = pd.read_csv(path)
    times = pd.to_datetime(frame["time"])
    assert str(times.dt.tz) == "UTC" and times.notna().all(), path
    values = frame.drop(columns="time")
    assert all(pd.api.types.is_numeric_dtype(values[c]) for c in values.columns), path
    if peer is not None:
        unmangled = [re.sub(r"\.\d+$", "", c) for c in frame.columns]  # read_csv numbers repeated names
        assert unmangled == list(peer.columns), "column names differ"
        diff = np.abs(values.to_numpy(np.float64) - peer.drop(columns="time").to_numpy(np.float64)).max()
        assert diff <= 0.0011, f"values differ by {diff}"
        assert (times.to_numpy() == peer["time"].to_numpy()).all(), "times differ"
    return frame.shape


def main():
    cli, bench_data, folder = sys.argv[1:4]
    coef, wod = os.path.join(folder, "rudcoefx"), os.path.join(folder, "full.wod")
    cli_csv, peer_csv = os.path.join(folder, "cli.csv"), os.path.join(folder, "pandas.csv")
    ok = True

    print("== pellwin-cli table vs pandas to_csv, full-capacity file (100 channels x 10001 records)")
    cli_s = best_of(RUNS, lambda: run_cli(cli, coef, ["-o", cli_csv, wod]))
    peer_frame, csv_only = pandas_table(coef, wod, peer_csv)
    peer_s = None
    for _ in range(RUNS):
        began = time.perf_counter()
        _, csv_s = pandas_table(coef, wod, peer_csv)
        spent = time.perf_counter() - began
        peer_s = spent if peer_s is None else min(peer_s, spent)
        csv_only = min(csv_only, csv_s)
    ratio = peer_s / cli_s
    start_s = best_of(RUNS, lambda: subprocess.run([cli, "--version"], check=True, stdout=subprocess.DEVNULL))
    stdout_s = best_of(RUNS, lambda: run_cli(cli, coef, ["-o", "-", wod]))
    print(f"pellwin-cli table:        {cli_s * 1000:8.1f} ms  ({os.path.getsize(cli_csv)} bytes); "
          f"to standard output {stdout_s * 1000:.1f} ms, starting alone (--version) {start_s * 1000:.1f} ms")
    print(f"pandas (read+convert+to_csv): {peer_s * 1000:8.1f} ms  ({os.path.getsize(peer_csv)} bytes); "
          f"to_csv alone {csv_only * 1000:.1f} ms")
    print(f"speed-up: {ratio:.1f}x (target at least {SPEED_TARGET:.0f}x) -> {'met' if ratio >= SPEED_TARGET else 'MISSED'}")
    ok &= ratio >= SPEED_TARGET

    rows, cols = check_read_back(cli_csv, peer_frame)
    print(f"pandas.read_csv reads the table: {rows} rows, {cols} columns, numeric values, times parsed, "
          f"values within 0.001 of the peer's")

    print("\n== Peak memory")
    one = peak_kib(bench_data, cli, coef, ["-o", "-", wod])
    print(f"one file:  {one} KiB ({one / 1024:.1f} MiB); target under 32 MiB -> "
          f"{'met' if one < MEMORY_TARGET_KIB else 'MISSED'}")
    ok &= one < MEMORY_TARGET_KIB

    archive = tempfile.mkdtemp(prefix="pellwin-bench-archive-")
    try:
        with open(wod, "rb") as f:
            data = bytearray(f.read())
        start, stop = struct.unpack_from("<ii", data, 0)
        span = stop - start
        names = []
        for day in range(365):
            struct.pack_into("<ii", data, 0, start + day * span, stop + day * span)
            names.append(os.path.join(archive, f"day{day:03d}.wod"))
            with open(names[-1], "wb") as f:
                f.write(data)
        began = time.perf_counter()
        many = peak_kib(bench_data, cli, coef, ["-o", "-"] + names)
        spent = time.perf_counter() - began
        flat = many <= one + FLAT_MARGIN_KIB
        print(f"365 files into one table ({365 * 10001} rows, written to /dev/null in {spent:.1f} s): "
              f"{many} KiB ({many / 1024:.1f} MiB) -> {'flat' if flat else 'NOT FLAT'}")
        ok &= flat and many < MEMORY_TARGET_KIB

        merged = os.path.join(folder, "merged.csv")
        run_cli(cli, coef, ["-o", merged] + names[:3])
        rows, cols = check_read_back(merged)
        print(f"pandas.read_csv reads a three-file table: {rows} rows, {cols} columns")
    finally:
        shutil.rmtree(archive)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
