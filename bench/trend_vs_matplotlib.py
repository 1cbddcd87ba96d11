#!/usr/bin/env python3
"""Benchmark of `pellwin-cli trend --png` against numpy + matplotlib drawing
the same picture: the script a user would otherwise write.

Usage: trend_vs_matplotlib.py CLI BENCH_DATA FOLDER
  CLI         the pellwin-cli to measure
  BENCH_DATA  pellwin_bench_data (measures a child's peak memory)
  FOLDER      rudcoefx and the archive's *.wod files (pellwin_bench_data --archive)

       trend_vs_matplotlib.py --plot OUT.png COEF WODFILE...
  the peer on its own: reads the files with numpy, converts the five channels
  with the same polynomials and rounding, and plots them with matplotlib (a
  value axis per units, a legend, UTC dates, a gap where files lie apart)
  into a 1000x500 PNG. It prints the seconds it spent after its imports.

Both programs run as separate processes, start to end, best of several runs
in this process, one after the other. Exits non-zero when the speed target
is missed.
"""
import os
import subprocess
import sys
import time

RUNS = 3
SPEED_TARGET = 10.0                     # matplotlib time / pellwin-cli time, at least
CHANNELS = [0x4, 0x11, 0x17, 0x20, 0x31]  # as bench_trend: four in V, one in degC
GAP_INTERVALS = 3                       # records further apart are not joined


def matplotlib_trend(out_png, coef, paths):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.dates as mdates
    import matplotlib.pyplot as plt
    import numpy as np

    from wod_numpy import coefficients_a, convert, read_wod

    began = time.perf_counter()
    table = coefficients_a(coef)
    files = sorted((read_wod(p) for p in paths), key=lambda f: f[0])
    times, values, last_end = [], {ch: [] for ch in CHANNELS}, None
    for start, interval, channels, samples in files:
        t = start + interval * np.arange(samples.shape[0], dtype=np.int64)
        if last_end is not None and start - last_end > GAP_INTERVALS * interval:
            times.append(np.array([last_end + 1]))   # a NaN point: the line breaks
            for ch in CHANNELS:
                values[ch].append(np.array([np.nan], dtype=np.float32))
        times.append(t)
        for ch in CHANNELS:
            values[ch].append(convert(table[ch], samples[:, bytes(channels).index(ch)]))
        last_end = t[-1]
    when = np.concatenate(times).astype("datetime64[s]")

    fig, left = plt.subplots(figsize=(10, 5), dpi=100)
    axes = {}
    colours = ["#0000ff", "#c80000", "#008000", "#c000c0", "#000000"]
    lines = []
    for i, ch in enumerate(CHANNELS):
        desc, units = table[ch][0], table[ch][1]
        if units not in axes:
            axes[units] = left if not axes else left.twinx()
            axes[units].set_ylabel(units)
        line, = axes[units].plot(when, np.concatenate(values[ch]), color=colours[i], linewidth=1,
                                 label=f"{ch:X} {desc} [{units}]")
        lines.append(line)
    list(axes.values())[-1].legend(handles=lines, loc="upper right", fontsize=8)  # above every axis
    left.set_xlabel("Time (UTC)")
    left.xaxis.set_major_formatter(mdates.ConciseDateFormatter(left.xaxis.get_major_locator()))
    fig.tight_layout()
    fig.savefig(out_png)
    return time.perf_counter() - began


def timed(args):
    began = time.perf_counter()
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - began, out


def best_of(runs, args):
    """The fastest run's seconds and its output."""
    best, best_out = None, ""
    for _ in range(runs):
        spent, out = timed(args)
        if best is None or spent < best:
            best, best_out = spent, out
    return best, best_out


def peak_kib(bench_data, args):
    out = subprocess.run([bench_data, "--peak-rss"] + args, check=True, capture_output=True, text=True).stdout
    for line in reversed(out.splitlines()):
        if line.startswith("Maximum resident set size (kbytes): "):
            return int(line.split(": ")[1])
    raise RuntimeError("no peak memory figure")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--plot":
        print(f"{matplotlib_trend(sys.argv[2], sys.argv[3], sys.argv[4:]):.3f}")
        return 0
    cli, bench_data, folder = sys.argv[1:4]
    coef = os.path.join(folder, "rudcoefx")
    paths = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".wod"))
    size = sum(os.path.getsize(p) for p in paths)
    cli_png, peer_png = os.path.join(folder, "cli.png"), os.path.join(folder, "matplotlib.png")
    channel_args = [a for ch in CHANNELS for a in ("--channel", f"{ch:X}")]
    cli_args = [cli, "--coefficients", coef, "trend"] + channel_args + ["--png", cli_png, "--size", "1000x500"] + paths
    peer_args = [sys.executable, os.path.abspath(__file__), "--plot", peer_png, coef] + paths

    print(f"== pellwin-cli trend --png vs numpy + matplotlib, {len(paths)} files ({size / 1e6:.0f} MB), "
          f"{len(CHANNELS)} channels, 1000x500 PNG")
    subprocess.run(cli_args, check=True, capture_output=True)  # both read the files from the page cache
    cli_s, rows = best_of(RUNS, cli_args)
    peer_s, peer_out = best_of(RUNS, peer_args)
    peer_inner = float(peer_out.split()[-1])
    ratio = peer_s / cli_s
    print(f"pellwin-cli trend:   {cli_s * 1000:8.0f} ms")
    print(f"numpy + matplotlib:  {peer_s * 1000:8.0f} ms  (after Python's start and imports: "
          f"{peer_inner * 1000:.0f} ms)")
    print(f"speed-up: {ratio:.1f}x (target at least {SPEED_TARGET:.0f}x) -> "
          f"{'met' if ratio >= SPEED_TARGET else 'MISSED'}")
    print("pellwin-cli's rows:\n" + rows.rstrip())
    cli_kib = peak_kib(bench_data, cli_args)
    peer_kib = peak_kib(bench_data, peer_args)
    print(f"peak memory: pellwin-cli {cli_kib / 1024:.1f} MiB, numpy + matplotlib {peer_kib / 1024:.1f} MiB")
    return 0 if ratio >= SPEED_TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
