"""The tracto module against tracto-cli (the same libraries through the command line),
on the shared fixtures (skipped when absent), the fuzz seeds and small files made here."""

import concurrent.futures
import os
import pathlib
import struct
import subprocess
import sys
import zlib

import numpy as np
import pytest

import tracto

CLI = os.environ.get("TRACTO_CLI", "tracto-cli")
FIXTURES = pathlib.Path(os.environ.get("TRACTO_FIXTURES", "/nonexistent"))
SOURCE = pathlib.Path(os.environ.get("TRACTO_SOURCE", pathlib.Path(__file__).resolve().parents[2]))


def fixture_files(*folders):
    if not FIXTURES.is_dir():
        return []
    files = []
    for folder in sorted(p for p in FIXTURES.iterdir() if p.is_dir()):
        if folders and folder.name not in folders:
            continue
        files += sorted(p for p in folder.iterdir() if p.is_file())
    return files


SPECTRUM_FIXTURES = [p for p in fixture_files() if p.parent.name != "nk"]
NEEDS_FIXTURES = pytest.mark.skipif(not SPECTRUM_FIXTURES, reason="no shared fixtures")


def cli(*arguments, cwd=None):
    return subprocess.run([CLI, *map(str, arguments)], capture_output=True, cwd=cwd,
                          env={**os.environ, "QT_QPA_PLATFORM": "offscreen"})


def xy_table(path):
    """The number pairs of an xy file as float32, as the program holds them."""
    rows = []
    for line in pathlib.Path(path).read_text(encoding="latin-1").splitlines():
        parts = line.split()
        if len(parts) == 2:
            rows.append((float(parts[0]), float(parts[1])))
    table = np.array(rows, dtype=np.float64).reshape(-1, 2)
    return table[:, 0].astype(np.float32), table[:, 1].astype(np.float32)


def cli_read(path, tmp_path):
    """tracto-cli's reading of a file: (exit status, x, y, standard error). Nine significant
    digits give every 4-byte value back exactly."""
    out = tmp_path / (path.name + ".xy")
    r = cli("convert", path, out, "--to", "xy", "--x-format", "17,-1", "--y-format", "17,-1")
    if r.returncode != 0:
        return r.returncode, None, None, r.stderr.decode("utf-8", "replace")
    x, y = xy_table(out)
    return 0, x, y, r.stderr.decode("utf-8", "replace")


def assert_spectrum_shape(s):
    for a in (s.x, s.y):
        assert isinstance(a, np.ndarray) and a.dtype == np.float64 and a.ndim == 1
    assert len(s.x) == len(s.y) == len(s) == s.meta["points"]
    # Every value is a 4-byte float of the program, widened.
    assert np.array_equal(s.y, s.y.astype(np.float32).astype(np.float64), equal_nan=True)


# ---- every fixture as tracto-cli reads it -------------------------------------------------

@NEEDS_FIXTURES
@pytest.mark.parametrize("path", SPECTRUM_FIXTURES, ids=lambda p: f"{p.parent.name}/{p.name}")
def test_fixture_read_as_cli_reads_it(path, tmp_path):
    status, x, y, stderr = cli_read(path, tmp_path)
    if status == 2:  # no format for the file
        with pytest.raises(ValueError):
            tracto.read(path)
        return
    if status == 1:
        with pytest.raises(tracto.ReadError) as e:
            tracto.read(path)
        assert str(e.value) in stderr
        for m in e.value.messages:
            assert m.splitlines()[0] in stderr
        return
    s = tracto.read(path)
    assert_spectrum_shape(s)
    assert np.array_equal(s.x.astype(np.float32), x)
    assert np.array_equal(s.y.astype(np.float32), y)
    for m in s.messages:
        assert m.splitlines()[0] in stderr
    # The same bytes in memory read the same.
    b = tracto.read_bytes(path.read_bytes(), format=s.meta["format"])
    assert np.array_equal(b.y, s.y) and np.array_equal(b.x, s.x) and b.unit == s.unit


def test_formats_are_the_registry_as_the_cli_lists_it():
    listed = cli("formats").stdout.decode("latin-1").splitlines()[1:]
    names = [line.split()[0] for line in listed if line.strip()]
    formats = tracto.formats()
    assert [f["name"] for f in formats] == names
    spc = next(f for f in formats if f["name"] == "spc")
    assert spc["read"] and spc["write"] and spc["detect"] and "spc" in spc["extensions"]
    assert {f["name"] for f in tracto.optics.formats()} >= {"std", "nk-std", "sopra-mat", "rii-yaml"}


# ---- arrays, round trips, arguments ----------------------------------------------------------

def made_spectrum(tmp_path):
    """A small spectrum written by tracto-cli's formula command (no fixtures needed)."""
    out = tmp_path / "made.v98"
    assert cli("formula", "SIN(X/50)+2", out, "--unit", "nm", "--min", "400", "--max", "800",
               "--points", "41").returncode == 0
    return out


def test_round_trip_through_the_written_formats(tmp_path):
    s = tracto.read(made_spectrum(tmp_path))
    assert s.unit == "nm" and len(s) == 41 and s.x[0] == 400 and s.x[-1] == 800
    assert s.meta["format"] == "v98" and s.meta["formula"] == "SIN(X/50)+2"
    assert_spectrum_shape(s)
    for name in ("back.spc", "back.xy", "back.std", "back.v98"):
        s.write(tmp_path / name)
        b = tracto.read(str(tmp_path / name))
        assert len(b) == len(s)
        np.testing.assert_allclose(b.y, s.y, rtol=1e-5)
    # write() takes y as it stands now.
    s.y = s.y * 2
    s.write(tmp_path / "doubled.spc")
    assert np.array_equal(tracto.read(tmp_path / "doubled.spc").y, s.y)


def test_to_pandas(tmp_path):
    pandas = pytest.importorskip("pandas")
    s = tracto.read(made_spectrum(tmp_path))
    frame = s.to_pandas()
    assert isinstance(frame, pandas.DataFrame) and list(frame.columns) == ["x", "y"]
    assert np.array_equal(frame["y"].to_numpy(), s.y) and frame.attrs["unit"] == "nm"


@pytest.mark.parametrize("call, error", [
    (lambda d: tracto.read(d / "missing.spc"), tracto.ReadError),
    (lambda d: tracto.read(d / "made.v98", format="no-such-format"), ValueError),
    (lambda d: tracto.read(d / "made.v98", spectrum=-1), ValueError),
    (lambda d: tracto.read(d / "made.v98", format="keyword-csv"), ValueError),
    (lambda d: tracto.read(d / "file.unknown-extension"), ValueError),
    (lambda d: tracto.read_bytes(b"not a spectrum at all"), ValueError),
    (lambda d: tracto.read_bytes(b"\0" * 700, format="spc"), tracto.ReadError),
    (lambda d: tracto.read_bytes(b"##TITLE=x\n##END=\n", format="jcamp"), tracto.ReadError),
    (lambda d: tracto.read(d / "made.v98").write(d / "out.unknown"), ValueError),
    (lambda d: tracto.read(d / "made.v98").write(d / "no-folder" / "out.spc"), tracto.WriteError),
    (lambda d: tracto.formula("SIN(", [1.0]), tracto.ReadError),
    (lambda d: tracto.formula("X", [1.0, 2.0], [1.0]), ValueError),
    (lambda d: tracto.optics.read(d / "missing.nk"), tracto.ReadError),
    (lambda d: tracto.optics.read(d / "made.v98", grid=("nm", 5, 1, 10)), ValueError),
    (lambda d: tracto.workbook.read(d / "missing.xlsx"), tracto.ReadError),
    (lambda d: tracto.digitize(d / "missing.png", (0, 0, 0, 0), (1, 0, 1, 0), (0, 1, 0, 1)), tracto.ReadError),
])
def test_errors(tmp_path, call, error):
    made_spectrum(tmp_path)
    (tmp_path / "file.unknown-extension").write_bytes(b"1 2\n")
    with pytest.raises(error):
        call(tmp_path)


def test_read_error_carries_the_messages(tmp_path):
    bad = tmp_path / "bad.spc"
    bad.write_bytes(b"\x00\x4b" + b"\xff" * 510)
    with pytest.raises(tracto.Error) as e:
        tracto.read(bad)
    assert isinstance(e.value.messages, list)
    assert "bad.spc" in str(e.value)


def test_no_display_needed(tmp_path):
    """Without a display, a platform choice or a Qt application the module reads."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    code = f"import tracto; s = tracto.read({str(made_spectrum(tmp_path))!r}); print(len(s))"
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, env=env)
    assert r.returncode == 0 and r.stdout.strip() == b"41", r.stderr


# ---- bad input: fuzz seeds and truncated fixtures never crash --------------------------------

def test_fuzz_seeds_and_truncations_raise_or_read():
    seeds = []
    corpus = SOURCE / "fuzz" / "corpus"
    for f in tracto.formats():
        folder = corpus / ("spectra_" + f["name"].replace("-", "_") + "_fuzz")
        if folder.is_dir() and f["read"]:
            seeds += [(f["name"], p.read_bytes()) for p in sorted(folder.iterdir()) if p.is_file()]
    assert seeds, "no fuzz seeds found"
    for path in fixture_files("spc", "jcamp", "opus", "pe_sp", "jasco", "woollam"):
        data = path.read_bytes()
        for cut in sorted({1, 16, 100, 512, len(data) // 3, len(data) // 2, len(data) - 1}):
            if 0 < cut < len(data):
                seeds.append((None, data[:cut]))
    outcomes = {"read": 0, "refused": 0}
    for name, data in seeds:
        try:
            s = tracto.read_bytes(data, format=name, keyword="data")
            assert len(s.x) == len(s.y)
            outcomes["read"] += 1
        except (tracto.Error, ValueError):
            outcomes["refused"] += 1
    assert outcomes["read"] + outcomes["refused"] == len(seeds)


# ---- threads ---------------------------------------------------------------------------------

@NEEDS_FIXTURES
def test_thread_pool_reads_as_one_thread_does():
    files = [p for p in fixture_files("spc", "jcamp", "opus", "pe_sp", "woollam", "jasco")]

    def outcome(path):
        try:
            s = tracto.read(path)
            return ("ok", s.x.tobytes(), s.y.tobytes(), tuple(s.messages), s.unit)
        except (tracto.Error, ValueError) as e:
            return ("error", type(e).__name__, str(e), tuple(getattr(e, "messages", ())))

    serial = [outcome(p) for p in files]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        parallel = list(pool.map(outcome, files * 3))
    assert parallel == serial * 3


# ---- formula, digitize, optics, workbook -----------------------------------------------------

def test_formula_is_the_programs_evaluator_bit_for_bit(tmp_path):
    for expr in ("sin(x/100)*exp(-x/2000)+0.1", "SQRT(X)^3/(X-600)", "LN(X)*INT(X/7)"):
        out = tmp_path / "f.v98"
        assert cli("formula", expr, out, "--unit", "nm", "--min", "400", "--max", "800", "--points", "97").returncode == 0
        s = tracto.read(out)
        y = tracto.formula(expr, s.x)
        assert y.dtype == np.float64 and np.array_equal(y, s.y)
    # y takes part as the values do.
    assert np.array_equal(tracto.formula("Y*2+X", [1.0, 2.0], [10.0, 20.0]), [21.0, 42.0])


def png_bytes(rgb):
    """A PNG file of an (h, w, 3) uint8 array."""
    h, w, _ = rgb.shape
    raw = b"".join(b"\0" + rgb[row].tobytes() for row in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def test_digitize_as_the_cli(tmp_path):
    picture = np.full((60, 80, 3), 255, dtype=np.uint8)
    for col in range(10, 70):
        picture[50 - (col - 10) // 2, col] = (200, 0, 0)
    (tmp_path / "curve.png").write_bytes(png_bytes(picture))
    points = dict(p1=(10, 50, 0, 0), p2=(70, 50, 6, 0), p3=(10, 10, 0, 4))
    r = cli("digitize", tmp_path / "curve.png", "--p1", "10,50:0,0", "--p2", "70,50:6,0", "--p3", "10,10:0,4",
            "--points", "20")
    assert r.returncode == 0
    expected = np.array([[float(v) for v in line.split()] for line in r.stdout.decode().splitlines()])
    for image in (tmp_path / "curve.png", picture):
        x, y = tracto.digitize(image, points=20, **points)
        assert x.dtype == np.float64 and len(x) == 20
        assert np.array_equal(np.column_stack([x, y]).astype(np.float32), expected.astype(np.float32))
    x, y = tracto.digitize(picture, curve_colour="#C80000", points=20, **points)
    assert len(x) == 20
    with pytest.raises(tracto.ReadError):
        tracto.digitize(picture, p1=(0, 0, 0, 0), p2=(1, 1, 1, 1), p3=(2, 2, 2, 2))


def test_digitize_automatically_as_the_cli(tmp_path):
    figure = SOURCE / "tests/data/capture/auto/fig_0004.png"
    r = cli("digitize", figure, "--auto", "--output-dir", tmp_path)
    assert r.returncode == 0
    curves = [line for line in r.stdout.decode("cp1252").splitlines() if line.startswith("curve ")]
    found = tracto.digitize(figure, auto=True)
    assert len(found) == len(curves) >= 1
    for line, series in zip(curves, found):
        name, colour, style = line.split('"')[1], line.split()[3], line.split()[4]
        assert (series["name"], series["colour"], series["style"]) == (name, colour, style)
        assert line.endswith(", unsure: " + series["doubt"]) if series["doubt"] else line.endswith(" points)")
        assert series["x_axis"] == "lin" and series["y_axis"] == "lin"
        written = np.loadtxt(line.split(" -> ")[1].rsplit(" (", 1)[0], ndmin=2)
        assert len(series["x"]) == len(written)
        assert np.allclose(series["x"], written[:, 0], rtol=1e-4) and np.allclose(series["y"], written[:, 1], rtol=1e-4)
    # A picture without axes: the reason, no guess.
    with pytest.raises(tracto.ReadError, match="axis"):
        tracto.digitize(np.full((40, 60, 3), 255, dtype=np.uint8), auto=True)
    with pytest.raises(ValueError):
        tracto.digitize(figure, p1=(0, 0, 0, 0), auto=True)


def properties_table(path):
    """The properties CSV as float32: its shortest texts give every 4-byte value back."""
    lines = pathlib.Path(path).read_text().splitlines()[1:]
    rows = [[float(v) for v in line.split(",") if v != ""] for line in lines if line]
    return np.array(rows, dtype=np.float64).astype(np.float32)


@pytest.mark.skipif(not fixture_files("nk"), reason="no shared fixtures")
@pytest.mark.parametrize("path", fixture_files("nk"), ids=lambda p: p.name)
def test_optics_read_as_cli(path, tmp_path):
    for grid, option in ((None, ()), (("nm", 400, 800, 21), ("--grid", "nm,400,800,21"))):
        r = cli("optics", path, tmp_path / "p.csv", *option)
        if r.returncode != 0:
            with pytest.raises((tracto.Error, ValueError)):
                tracto.optics.read(path, grid=grid)
            continue
        o = tracto.optics.read(path, grid=grid)
        table = np.column_stack([o.x, o.eps1, o.eps2, o.n, o.k, o.alpha, o.loss])
        assert table.dtype == np.float64
        assert np.array_equal(table.astype(np.float32), properties_table(tmp_path / "p.csv"))


def test_optics_combine_as_cli(tmp_path):
    for name, expr in (("n.v98", "1.5+X/10000"), ("k.v98", "EXP(-X/300)")):
        assert cli("formula", expr, tmp_path / name, "--unit", "nm", "--min", "300", "--max", "900",
                   "--points", "61").returncode == 0
    n, k = tracto.read(tmp_path / "n.v98"), tracto.read(tmp_path / "k.v98")
    for mode in ("nk", "direct"):
        assert cli("combine", tmp_path / "n.v98", tmp_path / "k.v98", tmp_path / "c.csv", "--mode", mode,
                   "--grid", "nm,400,800,11").returncode == 0
        o = tracto.optics.combine(n, k, mode=mode, grid=("nm", 400, 800, 11))
        table = np.column_stack([o.x, o.eps1, o.eps2, o.n, o.k, o.alpha, o.loss])
        assert np.array_equal(table.astype(np.float32), properties_table(tmp_path / "c.csv"))
    o.write(tmp_path / "again.csv")
    assert np.array_equal(properties_table(tmp_path / "again.csv"), properties_table(tmp_path / "c.csv"))


@pytest.mark.parametrize("name", ["two_sheets.ods", "two_sheets.xls", "lo_written.xlsx"])
def test_workbook_read_as_cli(tmp_path, name):
    book = SOURCE / "tests" / "data" / "workbook" / name
    sheets = tracto.workbook.read(book)
    first = next(iter(sheets.values()))
    assert cli("workbook", book, tmp_path / "first.txt").returncode == 0
    cli_rows = [line.split("\t") for line in (tmp_path / "first.txt").read_text("latin-1").splitlines()]
    assert len(first) == len(cli_rows) > 0
    for row, cli_row in zip(first, cli_rows):
        for cell, text in zip(row, cli_row + [""] * (len(row) - len(cli_row))):
            if cell is None:
                assert text == ""
            elif isinstance(cell, float):
                assert float(text.replace(",", ".")) == pytest.approx(cell)
            else:
                assert cell == text
    pandas = pytest.importorskip("pandas")
    frames = tracto.workbook.to_pandas(sheets)
    assert all(isinstance(f, pandas.DataFrame) for f in frames.values())


def test_spectrum_from_arrays(tmp_path):
    # Unordered pairs come out sorted on an equidistant grid, as an xy table reads.
    x = np.array([3.0, 1.0, 2.0, 5.0, 4.0])
    s = tracto.Spectrum(x, x * 10, unit="nm", name="made", comment="from numpy")
    assert s.unit == "nm" and s.name == "made" and s.comment == "from numpy"
    assert np.array_equal(s.x, [1, 2, 3, 4, 5]) and np.array_equal(s.y, [10, 20, 30, 40, 50])
    s.write(tmp_path / "made.spc")
    back = tracto.read(tmp_path / "made.spc")
    assert back.unit == "nm" and np.array_equal(back.y, s.y)
    # A finer step somewhere refines the whole grid.
    assert len(tracto.Spectrum([0, 1, 1.5, 2], [0, 1, 1.5, 2])) == 5
    for args, kwargs in [(([1, 2], [1, 2]), {}), (([1, 2, 3], [1, 2]), {}),
                         (([1, 2, np.nan], [1, 2, 3]), {}), (([1, 2, 3], [1, 2, 1e39]), {}),
                         (([1, 2, 3], [1, 2, 3]), {"unit": "furlong"}), (([[1, 2, 3]], [1, 2, 3]), {})]:
        with pytest.raises(ValueError):
            tracto.Spectrum(*args, **kwargs)
