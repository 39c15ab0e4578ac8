#!/usr/bin/env python3
"""Writes the committed fuzz seeds of the compound-file reader and of the JASCO .jws,
OMNIC and WiRE readers: small files of each layout, made here from the layouts the
readers know (no instrument file is copied). Run from the repository's top folder:
    python3 fuzz/make_instrument_seeds.py
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def compound_file(streams):
    """A version 3 compound file; streams: list of (path, bytes), path "Name" or "Storage/Name"."""
    sector, cutoff = 512, 4096
    entries = [["Root Entry", 5, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0]]  # name type child right start size
    storages = {}

    def link(parent, index):
        if entries[parent][2] == 0xFFFFFFFF:
            entries[parent][2] = index
            return
        i = entries[parent][2]
        while entries[i][3] != 0xFFFFFFFF:
            i = entries[i][3]
        entries[i][3] = index

    stream_entry = []
    for path, _ in streams:
        parent = 0
        if "/" in path:
            storage, name = path.split("/", 1)
            if storage not in storages:
                storages[storage] = len(entries)
                entries.append([storage, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0])
                link(0, storages[storage])
            parent = storages[storage]
        else:
            name = path
        stream_entry.append(len(entries))
        entries.append([name, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE, 0])
        link(parent, stream_entry[-1])
    mini, mini_fat, big = b"", [], []
    for k, (_, data) in enumerate(streams):
        entries[stream_entry[k]][5] = len(data)
        if not data:
            continue
        if len(data) < cutoff:
            first, count = len(mini) // 64, (len(data) + 63) // 64
            mini_fat += [first + i + 1 if i + 1 < count else 0xFFFFFFFE for i in range(count)]
            entries[stream_entry[k]][4] = first
            mini += data + b"\0" * (count * 64 - len(data))
        else:
            big.append(k)

    def sectors(n):
        return (n + sector - 1) // sector

    dir_s, mf_s, mini_s = sectors(len(entries) * 128), sectors(len(mini_fat) * 4), sectors(len(mini))
    big_s = sum(sectors(len(streams[k][1])) for k in big)
    fat_s = 1
    while fat_s * 128 < fat_s + dir_s + mf_s + mini_s + big_s:
        fat_s += 1
    fat = [0xFFFFFFFF] * (fat_s * 128)
    nxt = [0]

    def run(count):
        first = nxt[0]
        for i in range(count):
            fat[first + i] = first + i + 1 if i + 1 < count else 0xFFFFFFFE
        nxt[0] += count
        return first if count else 0xFFFFFFFE

    for i in range(fat_s):
        fat[i] = 0xFFFFFFFD
    nxt[0] = fat_s
    dir_start = run(dir_s)
    mf_start = run(mf_s)
    entries[0][4] = run(mini_s)
    entries[0][5] = len(mini)
    for k in big:
        entries[stream_entry[k]][4] = run(sectors(len(streams[k][1])))
    head = bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1]) + b"\0" * 16
    head += struct.pack("<HHHHH6sIIIIIIIII", 0x3E, 3, 0xFFFE, 9, 6, b"", 0, fat_s, dir_start, 0, cutoff,
                        mf_start, mf_s, 0xFFFFFFFE, 0)
    head += b"".join(struct.pack("<I", i if i < fat_s else 0xFFFFFFFF) for i in range(109))
    out = head + b"".join(struct.pack("<I", v) for v in fat)

    def pad(b):
        return b + b"\0" * ((-(len(b) - 512)) % sector)

    d = b""
    for name, typ, child, right, start, size in entries:
        n = name.encode("utf-16-le") + b"\0\0"
        d += n + b"\0" * (64 - len(n)) + struct.pack("<HBBIII", len(n), typ, 1, 0xFFFFFFFF, right, child)
        d += b"\0" * 36 + struct.pack("<III", start, size, 0)
    out = pad(out + d)
    out = pad(out + b"".join(struct.pack("<I", v) for v in mini_fat))
    out = pad(out + mini)
    for k in big:
        out = pad(out + streams[k][1])
    return out


def floats(values):
    return b"".join(struct.pack("<f", v) for v in values)


def jws_flat(n, first, last, unit):
    h = bytearray(0x300)
    h[0:4] = b"L~S "
    h[8:15] = b"SPECMAN"
    h[0x20:0x26] = b"R2.0.0"
    struct.pack_into("<iddd", h, 0x84, n, first, last, (last - first) / (n - 1))
    h[0xA0:0xA8] = bytes([unit, 1, 0, 0x10, 3, 0, 0, 0])
    struct.pack_into("<Q", h, 0xC8, 4 * n)
    h[0x140:0x145] = b"V-730"
    return bytes(h) + b"\0" * (0x740 - 0x300) + floats([0.1 * math.sin(i / 3) for i in range(n)])


def jws_legacy(n, first, last, unit, with_x=False):
    info = bytearray(96)
    struct.pack_into("<I", info, 0, 3)
    struct.pack_into("<I", info, 0x0C, 1)
    struct.pack_into("<Iddd", info, 0x14, n, first, last, (last - first) / (n - 1))
    struct.pack_into("<II", info, 0x30, 0x10000100 | unit, 0)
    streams = [("DataInfo", bytes(info)), ("Y-Data", floats([50 + i for i in range(n)]))]
    if with_x:
        streams.append(("X-Data", floats([first + (last - first) * (i / (n - 1)) ** 1.2 for i in range(n)])))
    return compound_file(streams)


def omnic(spectra, x_code=1):
    """spectra: list of (first x, last x, values)."""
    blocks, records = [], []
    pos = 304 + 16 * (2 * len(spectra) + 1)
    for first, last, values in spectra:
        header = bytearray(140)
        struct.pack_into("<IIBxxxBxxxff", header, 0, 0, len(values), x_code, 0x11, first, last)
        data = floats(values)
        records.append((2, pos, len(header)))
        blocks.append(bytes(header))
        pos += len(header)
        records.append((3, pos, len(data)))
        blocks.append(data)
        pos += len(data)
    head = bytearray(304)
    head[0:18] = b"Spectral Data File"
    head[30:40] = b"seed title"
    struct.pack_into("<H", head, 294, len(records))
    table = b"".join(struct.pack("<BBII6x", k, 0, p, n) for k, p, n in records) + b"\0" * 16
    return bytes(head) + table + b"".join(blocks)


def wdf(points, count, x_unit, x_values, spectra):
    h = bytearray(512)
    h[0:4] = b"WDF1"
    struct.pack_into("<iQ", h, 4, 1, 512)
    struct.pack_into("<IqqIIII", h, 0x3C, points, count, count, 1, 1, points, 0)
    h[0x60:0x64] = b"WiRE"
    data = floats([v for s in spectra for v in s])
    block = lambda name, body: name + struct.pack("<iQ", 0, 16 + len(body)) + body
    return (bytes(h) + block(b"DATA", data) + block(b"YLST", struct.pack("<iif", 0, 0, 0))
            + block(b"XLST", struct.pack("<ii", 1, x_unit) + floats(x_values)))


def main():
    write("basics_compound_file_fuzz", "mini_and_big_streams.cfb",
          compound_file([("Small", b"small stream " * 5), ("Big", bytes(range(256)) * 17),
                         ("Box/Inner", b"in a storage")]))
    write("basics_compound_file_fuzz", "mini_only.cfb", compound_file([("One", b"x" * 70), ("Two", b"")]))

    write("spectra_jasco_jws_fuzz", "flat_nm_descending.jws", jws_flat(16, 700, 400, 3))
    write("spectra_jasco_jws_fuzz", "flat_wavenumber.jws", jws_flat(12, 500, 4000, 0))
    write("spectra_jasco_jws_fuzz", "legacy_even.jws", jws_legacy(20, 499.5, 7800.6, 0))
    write("spectra_jasco_jws_fuzz", "legacy_raman_x_data.jws", jws_legacy(20, 100, 1800, 1, with_x=True))

    ramp = [1 + 0.01 * i for i in range(24)]
    write("spectra_omnic_fuzz", "spa_absorbance.spa", omnic([(4000, 650, ramp)]))
    write("spectra_omnic_fuzz", "spa_interferogram.spa", omnic([(0, 23, ramp)], x_code=2))
    write("spectra_omnic_fuzz", "spg_two_spectra.spg", omnic([(4000, 650, ramp), (4000, 650, ramp[::-1])]))

    x = [330 - 0.1 * i for i in range(20)]
    write("spectra_wdf_fuzz", "single_nm.wdf", wdf(20, 1, 3, x, [[60 + i for i in range(20)]]))
    write("spectra_wdf_fuzz", "series_raman_shift.wdf",
          wdf(20, 3, 1, [100 + 5 * i for i in range(20)], [[k * 10 + i for i in range(20)] for k in range(3)]))
    write("spectra_wdf_fuzz", "pixels.wdf", wdf(20, 1, 16, list(range(20)), [[i * i for i in range(20)]]))

    write("spectra_jcamp_fuzz", "ntuples_two_pages.dx", NTUPLES)


# Two pages (real and imaginary part) in AFFN/SQZ and DIF forms.
NTUPLES = (b"##TITLE= two pages\r\n##JCAMP-DX= 5.01\r\n##NTUPLES= NMR SPECTRUM\r\n"
           b"##VAR_NAME= FREQUENCY, SPECTRUM/REAL, SPECTRUM/IMAG, PAGE NUMBER\r\n##SYMBOL= X, R, I, N\r\n"
           b"##VAR_DIM= 8, 8, 8, 2\r\n##UNITS= HZ, ARBITRARY UNITS, ARBITRARY UNITS,\r\n"
           b"##FIRST= 70, 1, 10,\r\n##LAST= 0, 8, 80,\r\n##FACTOR= 10, 0.5, 2,\r\n"
           b"##PAGE= N=1\r\n##DATA TABLE= (X++(R..R)), XYDATA\r\n7 2 4 6 8\r\n3 A0B2D4F6\r\n"
           b"##PAGE= N=2\r\n##DATA TABLE= (X++(I..I)), XYDATA\r\n7 5NNNNNNN\r\n"
           b"##END NTUPLES= NMR SPECTRUM\r\n##END=\r\n")


if __name__ == "__main__":
    main()
