#!/usr/bin/env python3
"""Writes the small synthetic seed files of the fuzz targets into corpus/.

Every seed is made here from made-up numbers; run it again after changing
it. The WOD targets take a few control bytes before the file (see each
target's comment), so each WOD file is written once per target with its own
prefix.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
START = 990662400  # 24 May 2001 00:00:00


def wod(start, stop, interval, channels, records=b"", n=None):
    n = len(channels) if n is None else n
    return struct.pack("<iiHB", start, stop, interval, n) + bytes(channels) + records


def samples(count, n, base=0):
    out = bytearray()
    for k in range(count):
        for i in range(n):
            out += struct.pack("<h", (base + 97 * k + 1009 * i) % 65536 - 32768)
    return bytes(out)


WOD_FILES = {
    "good": wod(START, START + 180, 60, [5, 31], samples(3, 2)),
    "n0": wod(START, START + 120, 60, [], b"\x01\x02\x03"),
    "short-header": b"\x00\x4f\x0c\x3b\x00",
    "short-channels": wod(START, START + 60, 60, [1, 2], n=4),
    "invalid-channels": wod(START, START + 120, 60, [0, 200, 31, 63], samples(2, 4)),
    "payload-b-edge": wod(START, START + 120, 60, [41, 42, 62], samples(2, 3)),
    "n101": wod(START, START + 60, 60, list(range(40)) * 2 + list(range(21)), n=101),
    "n100": wod(START, START + 60, 60, [k % 63 for k in range(100)], samples(1, 100)),
    "interval0": wod(START, START + 60, 0, [1], samples(2, 1)),
    "interval-big": wod(START, START + 60, 40000, [1], samples(2, 1)),
    "stop-before-start": wod(START, START - 45, 60, [2], samples(1, 1)),
    "negative-times": wod(-1, -2147483648, 1, [7], samples(2, 1)),
    "partial-record": wod(START, START + 120, 30, [1, 2, 3], samples(4, 3) + b"\x11\x22\x33"),
    "can-lan": wod(START, START + 300, 60, [47, 50, 62, 26, 41], samples(5, 5, 12345)),
    "records-10002": wod(START, START + 10002, 1, [3], samples(10002, 1)),
}

PREFIXES = {
    "fuzz_wod_reader": [b"\x00\xff\x00", b"\x01\x00\x00", b"\x02\x05\x00", b"\x08\xff\x0e", b"\x0c\xff\x10"],
    "fuzz_export": [b"\x00\xff\x18", b"\x0b\xff\x20", b"\x15\x00\x30", b"\x04\xff\x7f"],
    "fuzz_graph": [b"\x00\x18\x00\xff\xff\xff\xff", b"\x02\x20\x00\x01\x00\x01\xff",
                   b"\x0c\x30\x04\x03\x02\x01\x00", b"\x01\xc0\x00\x00\x00\x00\x00"],
    "fuzz_table": [b"\x04\x05\x10\x80", b"\x3a\x21\x83\xff", b"\x43\x00\x00\x40", b"\x02\x07\xf0\x00"],
    "fuzz_trend": [b"\x04\x18\x13\x80", b"\x0b\x20\x87\x31", b"\x02\x7f\xf5\xc0", b"\x01\x30\x00\x10"],
}


def coeff_main(chan, desc, c, b, a, units):
    return f"{chan:>2}    {desc:<14} {c:<12} {b:<11} {a:<11} {units}"


def coeff_canlan(chan, desc, a, b, c, d, e, f, units):
    return (f"{chan:>2}    {desc:<14} {a:<16} {b:<14} {c:<14} {d:<11} {e:<11} {f:<9} {units}")


def coefficient_file():
    lines = ["Rudak A main channels"]
    for n in range(47):
        lines.append(coeff_main(f"{n:X}", f"Sensor A{n}", f"{n * 0.5 - 3:.3f}", f"{0.01 * (n % 5):.4f}",
                                f"{n}E-06", "degC" if n % 2 else "V"))
    lines.append("Rudak A Can/Lan channels")
    for n in range(47, 63):
        lines.append(coeff_canlan(f"{n:X}", f"Can A{n}", "1.5E-18", "-2.5E-14", "3E-10", "1E-06", "0.02",
                                  f"{n}", "mA"))
    lines.append("Rudak B main channels")
    for n in range(26):
        lines.append(coeff_main(f"{n:X}", f"Sensor B{n}", f"- {n}.25", "1.5E-03", "", "Volts"))
    lines.append("Rudak B Can/Lan channels")
    for n in range(26, 42):
        lines.append(coeff_canlan(f"{n:X}", f"Can B{n}", "0", "0", "0", "0", "1", "0", "raw"))
    return lines


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    for target, prefixes in PREFIXES.items():
        for i, (name, body) in enumerate(WOD_FILES.items()):
            prefix = prefixes[i % len(prefixes)]
            write(os.path.join(HERE, "corpus", target, name), prefix + body)
    lines = coefficient_file()
    coeff = os.path.join(HERE, "corpus", "fuzz_coefficients")
    write(os.path.join(coeff, "full"), ("\n".join(lines) + "\n").encode())
    write(os.path.join(coeff, "full-crlf"), ("\r\n".join(lines) + "\r\n").encode())
    write(os.path.join(coeff, "cut-short"), ("\n".join(lines[:50])).encode())
    with_comma = list(lines)
    with_comma[5] = with_comma[5].replace("Sensor A4", "Sens,r A4")
    write(os.path.join(coeff, "comma"), ("\n".join(with_comma) + "\nextra line\n").encode())
    odd = ["\t\"quoted\"", "", "   ", "\t 3    Tabbed         1e999     -1e-999   .5.5e+", "F" * 300]
    write(os.path.join(coeff, "odd-items"), ("\n".join(odd)).encode())
    views = os.path.join(HERE, "corpus", "fuzz_viewfile")
    write(os.path.join(views, "full"), (
        '{"version": 1, "payload": "B", "files": ["a.wod", "/x/b.wod"], "folders": ["."],\n'
        ' "channels": ["17", "2F"], "timeZone": "Local",\n'
        ' "timeRange": {"from": "2001-06-12T06:00:00.250Z", "to": "2001-06-13T06:00:00+02:00"},\n'
        ' "valueAxes": [{"units": "V", "from": -1, "to": 2.5e3}], "showLimits": false,\n'
        ' "window": {"width": 800, "height": 600}, "later": [null, true, "\\u00e9"]}\n').encode())
    write(os.path.join(views, "newer"), b'{"version": 2}')


if __name__ == "__main__":
    main()
