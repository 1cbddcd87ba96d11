"""WOD files and payload A's coefficients read with numpy, as a user's own
script would: the peer programs of the table and trend benchmarks share it."""
import struct

import numpy as np


def field(line, column, length):
    return line[column - 1:column - 1 + length].strip()


def number(text):
    text = text.replace(" ", "")
    try:
        return float(text)
    except ValueError:
        return 0.0


def coefficients_a(path):
    """Payload A's table: channel -> (desc, units, fifth degree, coefficients)."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\r\n")
    table = {}
    for n in range(0, 47):
        line = lines[1 + n]
        c, b, a = number(field(line, 22, 12)), number(field(line, 35, 11)), number(field(line, 47, 11))
        table[n] = (field(line, 7, 14), field(line, 59, 10), False, (a, b, c))
    for n in range(47, 63):
        line = lines[2 + n]
        coefs = tuple(number(field(line, col, width))
                      for col, width in ((22, 16), (39, 14), (54, 14), (69, 11), (81, 11), (93, 9)))
        table[n] = (field(line, 7, 14), field(line, 103, 6), True, coefs)
    return table


def read_wod(path):
    """(start, interval, channel bytes, samples as a records x channels int16 array)."""
    with open(path, "rb") as f:
        data = f.read()
    start, _stop, interval, n = struct.unpack_from("<iiHB", data, 0)
    channels = data[11:11 + n]
    body = np.frombuffer(data, dtype="<i2", offset=11 + n)
    records = len(body) // n
    return start, interval, channels, body[:records * n].reshape(records, n)


def convert(entry, x):
    """Engineering values of raw samples x: the polynomial in double, then
    single precision rounded half away from zero to thousandths."""
    _desc, _units, fifth, k = entry
    x = x.astype(np.float64)
    if fifth:
        v = k[0] * x ** 5 + k[1] * x ** 4 + k[2] * x ** 3 + k[3] * x ** 2 + k[4] * x + k[5]
    else:
        v = k[0] * x * x + k[1] * x + k[2]
    v = v.astype(np.float32).astype(np.float64)
    return (np.sign(v) * np.floor(np.abs(v) * 1000 + 0.5) / 1000).astype(np.float32)
