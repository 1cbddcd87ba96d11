#!/usr/bin/env python3
"""Writes Pellwin's synthetic sample files into samples/.

    samples/rudcoefx               coefficient file for both payloads
    samples/rudlimits              limits of some channels of both payloads
    samples/rudak-a-sample.wod     Whole Orbit Data of payload A
    samples/rudak-b-sample.wod     Whole Orbit Data of payload B
    samples/rudak-a-badchannel.wod a payload A file with one channel byte (200)
                                   that belongs to neither payload

Every value is made up: the calibrations are plausible polynomials and the
telemetry comes from a small model of a satellite going round a 100-minute
orbit with a 35-minute eclipse. The output is the same on every run (fixed
seeds, no clock), so the files can be regenerated and compared byte by byte.

After writing, the script reads every file back the way Pellwin does (the
coefficient file item by item with its fixed columns, the WOD files by their
header, channel table and records) and stops with an error if anything does
not come back as intended.

Usage: scripts/make_samples.py [OUTPUT_FOLDER]   (default: samples/ of the repository)
Python 3 standard library only.
"""

import math
import os
import random
import struct
import sys

# ---------------------------------------------------------------------------
# Coefficient file layout

ITEM_COUNT = 109
# Fields of a main-channel line: name -> (first column counted from 1, length)
MAIN_COLUMNS = {"Chan": (1, 2), "Desc": (7, 14), "c": (22, 12), "b": (35, 11),
                "a": (47, 11), "Units": (59, 10)}
CANLAN_COLUMNS = {"Chan": (1, 2), "Desc": (7, 14), "a": (22, 16), "b": (39, 14),
                  "c": (54, 14), "d": (69, 11), "e": (81, 11), "f": (93, 9),
                  "Units": (103, 6)}
MAIN_COEFFS = ("c", "b", "a")
CANLAN_COEFFS = ("a", "b", "c", "d", "e", "f")
FULL_SCALE = 4095.0  # 12-bit converter counts

# Channel tables: (description, units, calibration kind, parameters).
# Kinds of the main channels (quadratic a*x^2 + b*x + c):
#   "lin"   value = gain*x + offset, a small bow added as the x^2 term
#   "power" RF power from a square-law detector
# Can/Lan channels use a fifth-degree polynomial written over u = x/4095.

A_MAIN = [
    ("+5V BUS", "V", "lin", (0.0, 6.0)),
    ("+12V BUS", "V", "lin", (0.0, 15.0)),
    ("+28V RAW BUS", "V", "lin", (0.0, 36.0)),
    ("-12V BUS", "V", "lin", (0.0, -15.0)),
    ("BATT VOLTAGE", "V", "lin", (18.0, 36.0)),
    ("BATT CURRENT", "A", "bipolar", (5.0,)),
    ("SOLAR ARRAY I", "A", "lin", (0.0, 8.0)),
    ("+5V CURRENT", "mA", "lin", (0.0, 1500.0)),
    ("+12V CURRENT", "mA", "lin", (0.0, 1200.0)),
    ("CPU1 CURRENT", "mA", "lin", (0.0, 500.0)),
    ("CPU2 CURRENT", "mA", "lin", (0.0, 500.0)),
    ("TX1 CURRENT", "mA", "lin", (0.0, 2500.0)),
    ("TX2 CURRENT", "mA", "lin", (0.0, 2500.0)),
    ("RX1 CURRENT", "mA", "lin", (0.0, 300.0)),
    ("RX2 CURRENT", "mA", "lin", (0.0, 300.0)),
    ("HEATER CURRENT", "mA", "lin", (0.0, 800.0)),
    ("CPU1 TEMP", "DEG C", "temp", ()),
    ("CPU2 TEMP", "DEG C", "temp", ()),
    ("PSU TEMP", "DEG C", "temp", ()),
    ("TX1 PA TEMP", "DEG C", "temp", ()),
    ("TX2 PA TEMP", "DEG C", "temp", ()),
    ("RX1 TEMP", "DEG C", "temp", ()),
    ("RX2 TEMP", "DEG C", "temp", ()),
    ("BATT TEMP", "DEG C", "temp", ()),
    ("BASEPLATE TEMP", "DEG C", "temp", ()),
    ("PANEL +X TEMP", "DEG C", "temp", ()),
    ("PANEL -X TEMP", "DEG C", "temp", ()),
    ("PANEL +Y TEMP", "DEG C", "temp", ()),
    ("PANEL -Y TEMP", "DEG C", "temp", ()),
    ("HEATPIPE 1 PRS", "kPa", "lin", (-5.0, 250.0)),
    ("HEATPIPE 2 PRS", "kPa", "lin", (-5.0, 250.0)),
    ("TX1 FWD POWER", "W", "power", (50.0,)),
    ("TX1 REFL POWER", "W", "power", (5.0,)),
    ("TX2 FWD POWER", "W", "power", (50.0,)),
    ("TX2 REFL POWER", "W", "power", (5.0,)),
    ("RX1 AGC LEVEL", "dBm", "lin", (-130.0, -40.0)),
    ("RX2 AGC LEVEL", "dBm", "lin", (-130.0, -40.0)),
    ("LO1 LOCK VOLT", "V", "lin", (0.0, 10.0)),
    ("LO2 LOCK VOLT", "V", "lin", (0.0, 10.0)),
    ("REF OSC TEMP", "DEG C", "temp", ()),
    ("REF OSC CTRL V", "V", "lin", (0.0, 5.0)),
    ("DSP1 TEMP", "DEG C", "temp", ()),
    ("DSP2 TEMP", "DEG C", "temp", ()),
    ("MEMORY TEMP", "DEG C", "temp", ()),
    ("+3.3V BUS", "V", "lin", (0.0, 4.0)),
    ("+3.3V CURRENT", "mA", "lin", (0.0, 1000.0)),
    ("SPARE ADC 46", "COUNTS", "raw", ()),
]

# Can/Lan channels common to both payloads.
LAN_AND_IHU = [
    ("LAN HUB TEMP", "DEG C", "ctemp", ()),
    ("LAN HUB CURR", "mA", "cvolt", (400.0,)),
    ("CAN BUS LOAD", "%", "cvolt", (100.0,)),
    ("LAN LINK RATE", "kbit/s", "cvolt", (1000.0,)),
    ("IHU TEMP", "DEG C", "ctemp", ()),
    ("IHU CURRENT", "mA", "cvolt", (600.0,)),
]


def can_nodes(count):
    """The temperature of each CAN node, then the supply voltage of each."""
    nodes = range(1, count + 1)
    return ([("CAN NODE%d TEMP" % k, "DEG C", "ctemp", ()) for k in nodes]
            + [("CAN NODE%d VOLT" % k, "V", "cvolt", (6.0,)) for k in nodes])


def magnetometer(axes):
    return [("MAGNETOM " + axis, "uT", "cfield", ()) for axis in axes]


def angle_sensors(*names):
    return [(name, "DEG", "cangle", ()) for name in names]


A_CANLAN = (can_nodes(2) + LAN_AND_IHU + magnetometer("XYZ")
            + angle_sensors("SUN SENSOR 1", "SUN SENSOR 2", "EARTH SENSOR"))

B_MAIN = [
    ("+5V BUS", "V", "lin", (0.0, 6.0)),
    ("+12V BUS", "V", "lin", (0.0, 15.0)),
    ("+28V RAW BUS", "V", "lin", (0.0, 36.0)),
    ("BATT VOLTAGE", "V", "lin", (18.0, 36.0)),
    ("BATT CURRENT", "A", "bipolar", (5.0,)),
    ("+5V CURRENT", "mA", "lin", (0.0, 1500.0)),
    ("+12V CURRENT", "mA", "lin", (0.0, 1200.0)),
    ("CPU TEMP", "DEG C", "temp", ()),
    ("PSU TEMP", "DEG C", "temp", ()),
    ("TX PA TEMP", "DEG C", "temp", ()),
    ("RX TEMP", "DEG C", "temp", ()),
    ("BASEPLATE TEMP", "DEG C", "temp", ()),
    ("PANEL +Z TEMP", "DEG C", "temp", ()),
    ("PANEL -Z TEMP", "DEG C", "temp", ()),
    ("TX FWD POWER", "W", "power", (50.0,)),
    ("TX REFL POWER", "W", "power", (5.0,)),
    ("RX AGC LEVEL", "dBm", "lin", (-130.0, -40.0)),
    ("LO LOCK VOLT", "V", "lin", (0.0, 10.0)),
    ("REF OSC TEMP", "DEG C", "temp", ()),
    ("HEATPIPE PRESS", "kPa", "lin", (-5.0, 250.0)),
    ("TX CURRENT", "mA", "lin", (0.0, 2500.0)),
    ("RX CURRENT", "mA", "lin", (0.0, 300.0)),
    ("HEATER CURRENT", "mA", "lin", (0.0, 800.0)),
    ("DSP TEMP", "DEG C", "temp", ()),
    ("+3.3V BUS", "V", "lin", (0.0, 4.0)),
    ("SPARE ADC 25", "COUNTS", "raw", ()),
]

B_CANLAN = (can_nodes(3) + LAN_AND_IHU + magnetometer("XY")
            + angle_sensors("SUN SENSOR", "EARTH SENSOR"))


def fmt_number(value, width):
    """The shortest text of at most `width` characters, 7 significant digits
    at most, that the loader reads back; exponent form like 1.2E-15."""
    if value == 0:
        return "0"
    for digits in range(7, 0, -1):
        text = "%.*G" % (digits, value)
        if "E" in text:
            mantissa, exponent = text.split("E")
            sign = exponent[0]
            text = "%sE%s%02d" % (mantissa, sign, int(exponent[1:]))
        if len(text) <= width:
            return text
    raise ValueError("%r does not fit in %d characters" % (value, width))


def quantise(value, width):
    """The value as the file will hold it."""
    return float(fmt_number(value, width))


def main_calibration(kind, params, rng):
    """(c, b, a) of a main channel: a gently bowed line over 0..4095 counts."""
    trim = 1.0 + rng.uniform(-0.03, 0.03)  # each unit calibrated on its own
    if kind == "lin":
        low, high = params
        span = (high - low) * trim
        bow = rng.uniform(-0.02, 0.02) * span  # deviation at full scale
        a = bow / FULL_SCALE ** 2
        b = (span - bow) / FULL_SCALE
        c = low + rng.uniform(-0.005, 0.005) * abs(span)
    elif kind == "bipolar":
        # Signed counts -2048..2047 for -full..+full amperes.
        (full,) = params
        a = 0.0
        b = full * trim / 2048.0
        c = rng.uniform(-0.03, 0.03)
    elif kind == "power":
        (full,) = params
        a = full * trim / FULL_SCALE ** 2
        b = rng.uniform(0.0, 0.0002) * full
        c = 0.0
    elif kind == "temp":
        # Thermistor bridge: -60 DEG C at 0 counts, about +95 at full scale.
        a = -2.2e-6 * trim
        b = 0.0468 * trim
        c = -60.0 + rng.uniform(-1.5, 1.5)
    elif kind == "raw":
        a, b, c = 0.0, 1.0, 0.0
    else:
        raise ValueError(kind)
    cols = MAIN_COLUMNS
    return (quantise(c, cols["c"][1]), quantise(b, cols["b"][1]),
            quantise(a, cols["a"][1]))


def canlan_calibration(kind, params, rng):
    """(a, b, c, d, e, f) of a Can/Lan channel, highest power first."""
    trim = 1.0 + rng.uniform(-0.02, 0.02)
    if kind == "ctemp":
        p = [-55.0, 180.0, -60.0, 40.0, -25.0, 10.0]      # over u = x/4095
    elif kind == "cvolt":
        (full,) = params
        p = [0.0, 1.02 * full, -0.05 * full, 0.06 * full, -0.04 * full, 0.01 * full]
    elif kind == "cfield":
        p = [-65.0, 120.0, 30.0, -40.0, 15.0, 5.0]
    elif kind == "cangle":
        p = [-5.0, 110.0, -20.0, 15.0, -10.0, 0.0]
    else:
        raise ValueError(kind)
    p = [v * trim for v in p]
    p[0] += rng.uniform(-0.005, 0.005) * max(abs(v) for v in p)
    # Coefficient of x^k is p[k] / 4095^k.
    per_x = [p[k] / FULL_SCALE ** k for k in range(6)]
    names = CANLAN_COEFFS  # a (x^5) ... f (x^0)
    result = []
    for name, power in zip(names, range(5, -1, -1)):
        result.append(quantise(per_x[power], CANLAN_COLUMNS[name][1]))
    return tuple(result)


def build_tables():
    rng = random.Random(20010524)
    tables = {}
    for payload, main, canlan in (("A", A_MAIN, A_CANLAN), ("B", B_MAIN, B_CANLAN)):
        recs = []
        for desc, units, kind, params in main:
            c, b, a = main_calibration(kind, params, rng)
            recs.append({"Desc": desc, "Units": units, "kind": kind,
                         "a": a, "b": b, "c": c, "d": 0.0, "e": 0.0, "f": 0.0})
        for desc, units, kind, params in canlan:
            a, b, c, d, e, f = canlan_calibration(kind, params, rng)
            recs.append({"Desc": desc, "Units": units, "kind": kind,
                         "a": a, "b": b, "c": c, "d": d, "e": e, "f": f})
        for n, rec in enumerate(recs):
            rec["Chan"] = "%2X" % n
            assert "," not in rec["Desc"] and len(rec["Desc"]) <= 14
        tables[payload] = recs
    return tables


def place(line, column, text):
    start = column - 1
    if len(line) < start:
        line += " " * (start - len(line))
    return line[:start] + text + line[start + len(text):]


def format_line(rec, canlan):
    columns = CANLAN_COLUMNS if canlan else MAIN_COLUMNS
    names = CANLAN_COEFFS if canlan else MAIN_COEFFS
    line = ""
    line = place(line, 1, rec["Chan"])
    line = place(line, columns["Desc"][0], rec["Desc"].ljust(columns["Desc"][1]))
    for name in names:
        column, width = columns[name]
        text = fmt_number(rec[name], width)
        # Numbers stand right-aligned in their columns, as in a printed table.
        line = place(line, column, text.rjust(width))
    column, width = columns["Units"]
    assert len(rec["Units"]) <= width
    line = place(line, column, rec["Units"])
    return line.rstrip(" ")


def blank_rule(item_no):
    return 1 <= item_no <= 17 or 67 <= item_no <= 82


def coefficient_lines(tables):
    a, b = tables["A"], tables["B"]
    lines = ["RUDAK CALIBRATION COEFFICIENTS - SYNTHETIC SAMPLE SET FOR PELLWIN"]
    lines += [format_line(rec, False) for rec in a[:47]]
    lines.append("RUDAK A CAN/LAN CHANNELS")
    lines += [format_line(rec, True) for rec in a[47:]]
    lines.append("RUDAK B MAIN CHANNELS")
    lines += [format_line(rec, False) for rec in b[:26]]
    lines.append("RUDAK B CAN/LAN CHANNELS")
    lines += [format_line(rec, True) for rec in b[26:]]
    assert len(lines) == ITEM_COUNT
    assert not any("," in line for line in lines), "a comma would split an item"
    # The loader puts one blank in front of the items of channels 0 to 15, so
    # their lines start with the digit itself.
    for item_no in range(1, ITEM_COUNT + 1):
        if blank_rule(item_no) and lines[item_no - 1].startswith(" "):
            lines[item_no - 1] = lines[item_no - 1][1:]
    return lines


# ---------------------------------------------------------------------------
# Reading the coefficient file back, item by item as the program does

def parse_number(text):
    s = "".join(ch for ch in text if ch not in " \t\r\n")
    i, n = 0, len(s)
    sign = 1.0
    if i < n and s[i] in "+-":
        sign = -1.0 if s[i] == "-" else 1.0
        i += 1
    start = i
    digits = 0
    while i < n and s[i].isdigit():
        i += 1
        digits += 1
    if i < n and s[i] == ".":
        i += 1
        while i < n and s[i].isdigit():
            i += 1
            digits += 1
    if digits == 0:
        return 0.0
    end = i
    if i < n and s[i] in "Ee":
        j = i + 1
        if j < n and s[j] in "+-":
            j += 1
        k = j
        while k < n and s[k].isdigit():
            k += 1
        if k > j:
            end = k
    return sign * float(s[start:end])


def read_items(data):
    items = []
    current = []
    for ch in data:
        if ch in ("\n", ","):
            items.append("".join(current))
            current = []
        else:
            current.append(ch)
    if current:
        items.append("".join(current))
    return [item.rstrip("\r").lstrip(" \t").rstrip(" ") for item in items][:ITEM_COUNT]


def cut(line, field):
    column, length = field
    return line[column - 1:column - 1 + length]


def load_coefficients(path):
    with open(path, "rb") as f:
        data = f.read().decode("ascii")
    items = read_items(data)
    if len(items) != ITEM_COUNT:
        raise SystemExit("%s: %d items, not %d" % (path, len(items), ITEM_COUNT))
    coef = {"A": [None] * 63, "B": [None] * 42}
    for item_no, item in enumerate(items, start=1):
        if blank_rule(item_no):
            item = " " + item
        if 2 <= item_no <= 48:
            where, kind = ("A", item_no - 2), "main"
        elif 50 <= item_no <= 65:
            where, kind = ("A", item_no - 3), "canlan"
        elif 67 <= item_no <= 92:
            where, kind = ("B", item_no - 67), "main"
        elif 94 <= item_no <= 109:
            where, kind = ("B", item_no - 68), "canlan"
        else:
            continue
        columns = MAIN_COLUMNS if kind == "main" else CANLAN_COLUMNS
        names = MAIN_COEFFS if kind == "main" else CANLAN_COEFFS
        rec = {"Chan": cut(item, columns["Chan"]),
               "Desc": cut(item, columns["Desc"]).rstrip(" "),
               "Units": cut(item, columns["Units"]),
               "a": 0.0, "b": 0.0, "c": 0.0, "d": 0.0, "e": 0.0, "f": 0.0}
        for name in names:
            rec[name] = parse_number(cut(item, columns[name]))
        coef[where[0]][where[1]] = rec
    return coef


def check_coefficients(path, tables):
    coef = load_coefficients(path)
    for payload in ("A", "B"):
        for n, want in enumerate(tables[payload]):
            got = coef[payload][n]
            for key in ("Chan", "Desc", "Units", "a", "b", "c", "d", "e", "f"):
                if got[key] != want[key]:
                    raise SystemExit("%s: payload %s channel %d: %s reads %r, meant %r"
                                     % (path, payload, n, key, got[key], want[key]))


# ---------------------------------------------------------------------------
# Calibration, as the program applies it

def convert(rec, n, payload, x):
    canlan = n >= (47 if payload == "A" else 26)
    if canlan:
        return (rec["a"] * x ** 5 + rec["b"] * x ** 4 + rec["c"] * x ** 3
                + rec["d"] * x ** 2 + rec["e"] * x + rec["f"])
    return rec["a"] * x * x + rec["b"] * x + rec["c"]


def raw_for(rec, n, payload, value):
    """The count whose calibrated value comes nearest to `value` (the
    calibrations rise or fall steadily across their count range)."""
    lo, hi = (-2048, 2047) if rec["kind"] == "bipolar" else (0, 4095)
    if rec["kind"] == "raw":
        return max(lo, min(hi, int(round(value))))
    rising = convert(rec, n, payload, hi) >= convert(rec, n, payload, lo)
    a, b = lo, hi
    while b - a > 1:
        mid = (a + b) // 2
        v = convert(rec, n, payload, mid)
        if (v < value) == rising:
            a = mid
        else:
            b = mid
    return min((a, b), key=lambda x: abs(convert(rec, n, payload, x) - value))


# ---------------------------------------------------------------------------
# A small model of the satellite

ORBIT = 6000.0       # seconds, a 100-minute orbit
ECLIPSE = 2100.0     # seconds in the Earth's shadow each orbit
INTERVAL = 60        # seconds between records


def sunlight(t):
    """1 in sunlight, 0 in eclipse, with a one-minute penumbra on each side."""
    phase = t % ORBIT
    start, end = ORBIT - ECLIPSE, ORBIT
    if phase < 60.0:
        return phase / 60.0
    if phase >= start:
        return max(0.0, 1.0 - (phase - start) / 60.0)
    return 1.0


class Thermal:
    """First-order thermal node driven between an eclipse and a sunlit
    temperature."""

    def __init__(self, cold, hot, tau, t0):
        self.cold, self.hot, self.tau = cold, hot, tau
        self.temp = (cold + hot) / 2.0
        # Settle over two orbits before the recording starts.
        t = t0 - 2 * ORBIT
        while t < t0:
            self.step(t, INTERVAL)
            t += INTERVAL

    def step(self, t, dt):
        target = self.cold + (self.hot - self.cold) * sunlight(t)
        self.temp += (target - self.temp) * (1.0 - math.exp(-dt / self.tau))
        return self.temp


def transmitter_on(t, offset):
    """The transmitters work in passes of 12 minutes every 45 minutes."""
    return ((t + offset) % 2700.0) < 720.0


class Model:
    """Engineering values of every channel kind at a given time."""

    def __init__(self, descs, seed, t0):
        self.rng = random.Random(seed)
        self.descs = descs
        self.nodes = {}
        for desc in descs:
            if "TEMP" in desc:
                h = sum(map(ord, desc))
                cold = -12.0 + (h % 9)
                hot = 18.0 + (h % 17)
                if "PANEL" in desc:
                    cold, hot = -45.0 + (h % 7), 55.0 + (h % 11)
                if "PA " in desc:
                    hot += 8.0
                self.nodes[desc] = Thermal(cold, hot, 900.0 + (h % 5) * 300.0, t0)
        self.batt_v = 28.5

    def noise(self, size):
        return self.rng.gauss(0.0, size)

    def values(self, t):
        sun = sunlight(t)
        tx1 = transmitter_on(t, 0.0)
        tx2 = transmitter_on(t, 1350.0)
        batt_i = (2.6 if sun > 0.5 else -1.9) - (0.6 if tx1 else 0.0) - (0.6 if tx2 else 0.0)
        self.batt_v += 0.012 * batt_i
        self.batt_v = max(26.0, min(30.5, self.batt_v))
        ripple = math.sin(2 * math.pi * t / 420.0)
        out = {}
        for desc in self.descs:
            if desc in self.nodes:
                v = self.nodes[desc].step(t, INTERVAL) + self.noise(0.15)
            elif desc == "+5V BUS":
                v = 5.02 + 0.015 * ripple + self.noise(0.004)
            elif desc == "+12V BUS":
                v = 12.05 + 0.03 * ripple + self.noise(0.008)
            elif desc == "-12V BUS":
                v = -11.96 - 0.03 * ripple + self.noise(0.008)
            elif desc == "+3.3V BUS":
                v = 3.31 + 0.008 * ripple + self.noise(0.003)
            elif desc == "+28V RAW BUS":
                v = (self.batt_v + 0.6 * sun) + 0.05 * ripple + self.noise(0.01)
            elif desc == "BATT VOLTAGE":
                v = self.batt_v + self.noise(0.01)
            elif desc == "BATT CURRENT":
                v = batt_i + self.noise(0.02)
            elif desc == "SOLAR ARRAY I":
                v = 4.4 * sun + self.noise(0.02) if sun > 0 else 0.0
            elif desc in ("TX1 CURRENT", "TX CURRENT"):
                v = (1650.0 if tx1 else 95.0) + self.noise(6.0)
            elif desc == "TX2 CURRENT":
                v = (1650.0 if tx2 else 95.0) + self.noise(6.0)
            elif desc in ("TX1 FWD POWER", "TX FWD POWER"):
                v = (38.0 + self.noise(0.3)) if tx1 else 0.0
            elif desc == "TX2 FWD POWER":
                v = (38.0 + self.noise(0.3)) if tx2 else 0.0
            elif desc in ("TX1 REFL POWER", "TX REFL POWER"):
                v = (1.2 + self.noise(0.05)) if tx1 else 0.0
            elif desc == "TX2 REFL POWER":
                v = (1.2 + self.noise(0.05)) if tx2 else 0.0
            elif desc == "HEATER CURRENT":
                v = 420.0 + self.noise(3.0) if sun < 0.5 else 0.0
            elif desc.endswith("CURRENT") or desc.endswith("CURR"):
                base = {"+5V CURRENT": 640.0, "+12V CURRENT": 380.0, "+3.3V CURRENT": 410.0,
                        "LAN HUB CURR": 120.0, "IHU CURRENT": 260.0}.get(desc, 140.0)
                busy = tx1 or tx2
                v = base * (1.15 if busy else 1.0) + self.noise(base * 0.01)
            elif "AGC" in desc:
                v = -118.0 + 25.0 * max(0.0, math.sin(2 * math.pi * t / 2700.0)) + self.noise(0.5)
            elif "LOCK VOLT" in desc:
                v = 4.6 + 0.05 * math.sin(2 * math.pi * t / ORBIT) + self.noise(0.01)
            elif desc == "REF OSC CTRL V":
                node = self.nodes.get("REF OSC TEMP")
                drift = node.temp - 20.0 if node else 0.0
                v = 2.5 - 0.01 * drift + self.noise(0.003)
            elif "PRS" in desc or "PRESS" in desc:
                base = 118.0 if "2" not in desc else 112.0
                v = base + 0.4 * (sun - 0.5) + self.noise(0.2)
            elif desc.endswith("VOLT"):
                v = 4.98 + self.noise(0.01)
            elif desc == "CAN BUS LOAD":
                v = 28.0 + (9.0 if (tx1 or tx2) else 0.0) + self.noise(1.5)
            elif desc == "LAN LINK RATE":
                v = 500.0 if (tx1 or tx2) else 250.0
            elif desc.startswith("MAGNETOM"):
                axis = {"X": 0.0, "Y": 1.7, "Z": 3.4}[desc[-1]]
                v = 38.0 * math.sin(2 * math.pi * t / ORBIT + axis) + self.noise(0.3)
            elif desc.startswith("SUN SENSOR"):
                v = 45.0 + 40.0 * math.sin(2 * math.pi * t / 900.0) if sun > 0.5 else 0.0
            elif desc == "EARTH SENSOR":
                v = 60.0 + 8.0 * math.sin(2 * math.pi * t / 1200.0) + self.noise(0.2)
            elif desc.startswith("SPARE"):
                v = 2048.0 + self.noise(2.0)
            else:
                raise ValueError("no model for " + desc)
            out[desc] = v
        return out


# ---------------------------------------------------------------------------
# WOD files

def expected_counts(start, stop, interval):
    """The record counts that the program computes from the header: the
    estimate of the data file window and the count the export checks."""
    start_t = 25569 + start / 86400
    stop_t = 25569 + stop / 86400
    estimate = math.floor((stop_t - start_t) * (86400 / interval))
    export = math.floor(((stop_t - start_t) * 86400) / interval)
    return estimate, export


def aligned_start(start, count, interval):
    """The first start time at or after `start` whose header, with the stop
    time count*interval later, gives exactly `count` in both computations."""
    for s in range(start, start + 3600):
        if expected_counts(s, s + count * interval, interval) == (count, count):
            return s
    raise SystemExit("no start time gives a matching record count")


def wod_bytes(start, stop, interval, channel_bytes, records):
    out = bytearray(struct.pack("<iiHB", start, stop, interval, len(channel_bytes)))
    out += bytes(channel_bytes)
    for rec in records:
        assert len(rec) == len(channel_bytes)
        out += struct.pack("<%dh" % len(rec), *rec)
    return bytes(out)


def make_wod(tables, payload, channels, count, start, seed, phase):
    table = tables[payload]
    descs = [table[n]["Desc"] for n in channels if n < len(table)]
    model = Model(descs, seed, phase)
    records = []
    for k in range(count):
        t = float(k * INTERVAL) + phase  # seconds into the model's orbit
        vals = model.values(t)
        rec = []
        for n in channels:
            if n < len(table):
                rec.append(raw_for(table[n], n, payload, vals[table[n]["Desc"]]))
            else:
                rec.append(0x7FFF)  # whatever lies at a position of no channel
        records.append(rec)
    start = aligned_start(start, count, INTERVAL)
    return wod_bytes(start, start + count * INTERVAL, INTERVAL, channels, records)


def read_wod(data):
    start, stop, interval, n = struct.unpack_from("<iiHB", data, 0)
    channels = list(data[11:11 + n])
    body = data[11 + n:]
    size = 2 * n
    count = len(body) // size if n else 0
    records = [list(struct.unpack_from("<%dh" % n, body, k * size)) for k in range(count)]
    return start, stop, interval, channels, records


def check_wod(path, tables, payload, want_channels, want_count):
    with open(path, "rb") as f:
        data = f.read()
    start, stop, interval, channels, records = read_wod(data)
    problems = []
    if channels != want_channels:
        problems.append("channel table %r" % channels)
    if len(records) != want_count or len(data) != 11 + len(channels) * (1 + 2 * want_count):
        problems.append("%d records" % len(records))
    if expected_counts(start, stop, interval) != (want_count, want_count):
        problems.append("the header's stop time does not give %d records" % want_count)
    table = tables[payload]
    for rec in records:
        for n, x in zip(channels, rec):
            if n < len(table) and not (-2048 <= x <= 4095):
                problems.append("count %d of channel %d out of range" % (x, n))
    if problems:
        raise SystemExit("%s: %s" % (path, "; ".join(problems)))


# ---------------------------------------------------------------------------

A_CHANNELS = [0, 1, 2, 4, 5, 6, 11, 12, 15, 16, 19, 23, 24, 25, 26, 29, 31, 33,
              35, 47, 49, 53, 57, 60]
B_CHANNELS = [0, 1, 3, 4, 7, 9, 11, 12, 13, 14, 20, 22, 26, 29, 34, 38, 40, 41]
BAD_CHANNELS = [0, 200, 31, 23]

# 12 June 2001 06:00:00 and 18:00:00 UTC as seconds since 1970.
START_A = 992325600
START_B = 992368800
START_BAD = 992412000

# The limits file: payload, channel (hexadecimal), red-low, yellow-low,
# yellow-high, red-high and the persistence in records. Chosen so that the
# sample files show a few yellow and red crossings on their temperatures and
# receiver level, and stay within limits on their bus voltages.
LIMITS_LINES = [
    "# Limits of the sample channels (synthetic, like the samples themselves).",
    "# payload  channel  red-low  yellow-low  yellow-high  red-high  [persistence]",
    "A          0        4.75     4.9         5.1          5.25",
    "A          1        11.4     11.7        12.3         12.6",
    "A          4        27.5     28.0        31.0         32.0",
    "A          10       -10      0           35           45",
    "A          17       -15      -5          26           28.5",
    "A          19       -        -           48           50          3",
    "A          23       -        -119.3      -            -",
    "A          2F       -20      -10         24.5         30",
    "B          0        4.75     4.9         5.1          5.25",
    "B          3        27.5     28.0        31.0         32.0",
    "B          7        -        -           26           27",
    "B          C        -40      -34         58           62",
]


def check_limits(path):
    """Every line of the limits file has its six or seven fields, and the
    limits given rise from left to right."""
    with open(path, "rb") as f:
        for number, raw in enumerate(f.read().decode("ascii").split("\n"), 1):
            fields = raw.split("#")[0].split()
            if not fields:
                continue
            if len(fields) not in (6, 7) or fields[0] not in ("A", "B"):
                raise SystemExit("%s line %d: bad fields" % (path, number))
            limits = [float(x) for x in fields[2:6] if x != "-"]
            if limits != sorted(limits):
                raise SystemExit("%s line %d: limits do not rise" % (path, number))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "samples")
    os.makedirs(out_dir, exist_ok=True)

    tables = build_tables()
    coef_path = os.path.join(out_dir, "rudcoefx")
    with open(coef_path, "wb") as f:
        f.write(("\n".join(coefficient_lines(tables)) + "\n").encode("ascii"))
    check_coefficients(coef_path, tables)
    limits_path = os.path.join(out_dir, "rudlimits")
    with open(limits_path, "wb") as f:
        f.write(("\n".join(LIMITS_LINES) + "\n").encode("ascii"))
    check_limits(limits_path)

    files = [
        # name, payload, channel bytes, records, start, noise seed, orbit phase (s)
        ("rudak-a-sample.wod", "A", A_CHANNELS, 360, START_A, 1, 0.0),
        ("rudak-b-sample.wod", "B", B_CHANNELS, 300, START_B, 2, 2400.0),
        ("rudak-a-badchannel.wod", "A", BAD_CHANNELS, 30, START_BAD, 3, 4200.0),
    ]
    for name, payload, channels, count, start, seed, phase in files:
        path = os.path.join(out_dir, name)
        with open(path, "wb") as f:
            f.write(make_wod(tables, payload, channels, count, start, seed, phase))
        check_wod(path, tables, payload, channels, count)
    print("wrote and checked %s: rudcoefx, rudlimits, %s" % (out_dir, ", ".join(f[0] for f in files)))


if __name__ == "__main__":
    main()
