# tresk.read and tresk.read_list: the readers' numbers against the programs' CSV files, and their failures.
import os
import re
import shutil

import numpy as np
import pytest

import tresk
from tresk import _tresk

from conftest import EXAMPLES, SUFFIX, generate, library_report, need, open_descriptors, run_program
from record_files import motion_file, write_small_records

VOLUME = {"v1a": 1, "v2a": 2, "v3a": 3}


def csv_of(folder, record_name, volume):
    stem = record_name.rsplit(".", 1)[0]
    return (folder / (stem + SUFFIX[volume])).read_bytes()


def motion_table(record):
    """The CSV's data rows built from the arrays: as many rows as the third component has
    samples, its time column, a shorter component 0.0 past its end."""
    last = record.components[-1]
    rows = len(last.acceleration)
    columns = [last.time.astype(np.float32)]
    for quantity in ("acceleration", "velocity", "displacement")[:1 if record.kind == "v1" else 3]:
        for c in record.components:
            values = getattr(c, quantity)[:rows]
            columns.append(np.concatenate([values, np.zeros(rows - len(values), np.float32)]))
    return np.stack(columns, axis=1)


def motion_rows(table):
    """Rows of a Volume-1 or -2 table in the CSV's own fields."""
    return _tresk.csv_rows(table, "f", 12, 3)


def spectra_block_rows(c):
    """One Volume-3 block's rows over the component's own periods, five dampings of each kind."""
    columns = [c.periods]
    for table in (c.sa, c.sv, c.sd):
        columns += [table[m] for m in range(5)]
    columns.append(c.fourier)
    return _tresk.csv_rows(np.stack(columns, axis=1), "e", 10, 3)


def check_against_csv(record, csv: bytes):
    lines = csv.split(b"\r\n")
    site = record.site.encode("latin-1")
    if record.kind in ("v1", "v2"):
        count = 3 if record.kind == "v1" else 9
        assert lines[0] == b"Site," + b",".join([site] * count)
        names = [c.name.encode("latin-1") for c in record.components] * (count // 3)
        assert lines[1] == b"Component," + b",".join(names)
        if record.kind == "v2":
            assert lines[2] == b"Filtering," + record.filtering.encode("latin-1")
        data = b"\r\n".join(lines[5:])
        assert motion_rows(motion_table(record)) == data
        return
    # Volume 3: three blocks of 106 lines; generated files fill every row and damping.
    for b, c in enumerate(record.components):
        block = lines[106 * b:106 * (b + 1)]
        assert block[1] == b"Component," + c.name.encode("latin-1")
        percent = _tresk.damping_percent(c.dampings)
        assert block[3] == b"Damping %" + b"".join(
            b"," + str(int(p)).rjust(5).encode() for p in list(percent[:5]) * 3) + b",na"
        own = b"\r\n".join(block[6:6 + len(c.periods)]) + b"\r\n"
        assert spectra_block_rows(c) == own


@pytest.mark.parametrize("kind,samples,seed", [
    ("v1a", 10, 3), ("v1a", 2001, 5), ("v1a", 20000, 7),
    ("v2a", 13, 3), ("v2a", 2000, 5), ("v2a", 20000, 7),
    ("v3a", 400, 3), ("v3a", 2000, 9),
])
def test_generated_files_give_the_numbers_of_their_csv(tmp_path, kind, samples, seed):
    volume = VOLUME[kind]
    name = "quake." + kind
    generate(kind, samples, tmp_path / name, seed=seed)
    (tmp_path / "flist.txt").write_text(name + "\n")
    record = tresk.read(tmp_path / name)
    status, _, err = run_program(volume, tmp_path)
    assert status == 0, err
    if volume != 3:
        assert all(len(c.acceleration) == samples for c in record.components)
    check_against_csv(record, csv_of(tmp_path, name, volume))


def test_the_examples_give_the_numbers_of_their_csv(examples):
    records = {kind: tresk.read(examples / ("sample." + kind)) for kind in VOLUME}
    for kind, volume in VOLUME.items():
        assert run_program(volume, examples)[0] == 0
        check_against_csv(records[kind], csv_of(examples, "sample." + kind, volume))
    r2 = records["v2a"]
    assert (r2.kind, r2.site, [c.name for c in r2.components]) == ("v2", "PLKV", ["N15E", "S75E", "UP  "])
    assert len(r2.components[0].texts) == 16 and all(len(t) == 80 for t in r2.components[0].texts)
    assert r2.components[0].ints.dtype == np.int32 and r2.components[0].ints.shape == (40,)
    assert r2.components[0].reals.dtype == np.float32 and r2.components[0].reals.shape == (60,)
    assert r2.components[0].ints[33] == 400
    assert r2.components[0].dt == r2.components[0].reals[25]
    assert isinstance(r2.components[0].dt, np.float32)
    r3 = records["v3a"]
    assert r3.components[0].sa.shape == (5, 100) and r3.components[0].ints.shape == (44,)
    assert r3.components[0].dampings.tolist() == pytest.approx([0.0, 0.02, 0.05, 0.1, 0.2])


def test_kind_comes_from_the_ending_in_any_case_or_is_given(examples):
    shutil.copy(examples / "sample.v1a", examples / "UPPER.V1A")
    shutil.copy(examples / "sample.v1a", examples / "mixed.V1a")
    shutil.copy(examples / "sample.v1a", examples / "no_ending.dat")
    expected = tresk.read(examples / "sample.v1a").components[2].acceleration
    for path, kind in [("UPPER.V1A", None), ("mixed.V1a", None), ("no_ending.dat", "v1"),
                       ("no_ending.dat", 1), ("sample.v1a", "V1A")]:
        r = tresk.read(examples / path, kind)
        assert r.kind == "v1"
        assert np.array_equal(r.components[2].acceleration, expected)
    for path, kind in [("no_ending.dat", None), ("sample.v1a", "v4"), ("sample.v1a", 4)]:
        with pytest.raises(ValueError):
            tresk.read(examples / path, kind)
    for path, kind in [("sample.v1a", True), ("sample.v1a", 1.0), ("sample.v1a", b"v1")]:
        with pytest.raises(TypeError):
            tresk.read(examples / path, kind)


def test_components_give_their_own_lengths_never_the_capacity(tmp_path):
    # The CSV follows the third component's count, padding the others with 0.0.
    write_small_records(tmp_path)
    # A full Volume-3 record read first leaves nothing in the next one's arrays.
    tresk.read(EXAMPLES / "sample.v3a")

    r1 = tresk.read(tmp_path / "small.v1a")
    assert [c.acceleration.tolist() for c in r1.components] == [[7.0], [8.0, -1.0], [9.0, -9.0, 0.75]]
    assert [float(c.dt) for c in r1.components] == [0.25, 0.5, 0.25]
    r2 = tresk.read(tmp_path / "small.v2a")
    assert [len(c.acceleration) for c in r2.components] == [4, 1, 3]
    assert [len(c.velocity) for c in r2.components] == [2, 1, 3]
    assert [len(c.displacement) for c in r2.components] == [0, 1, 3]
    r3 = tresk.read(tmp_path / "small.v3a")
    c = r3.components[0]
    assert c.dampings.shape == (3,) and c.periods.shape == (4,) and c.fourier.shape == (4,)
    assert c.sa.shape == c.sv.shape == c.sd.shape == (3, 4)
    assert c.sa[2].tolist() == [100.0, 200.0, 300.0, 400.0]

    for volume, record in ((1, r1), (2, r2)):
        assert run_program(volume, tmp_path)[0] == 0
        check_against_csv(record, csv_of(tmp_path, "small.x", volume))


# The CSV's quantity labels, by the names the components' units use.
MOTION_LABELS = {"Time": "time", "Acceleration": "acceleration", "Velocity": "velocity",
                 "Displacement": "displacement"}
SPECTRA_LABELS = {"Period": "period", "Acceleration": "sa", "Velocity": "sv", "Displacement": "sd",
                  "FourierSp": "fourier"}


def test_components_describe_themselves_as_their_csv_does(examples):
    for kind, volume in VOLUME.items():
        assert run_program(volume, examples)[0] == 0
        lines = csv_of(examples, "sample." + kind, volume).decode("latin-1").split("\r\n")
        # Quantity and unit rows: the fourth and fifth (Volume 3: fifth and sixth).
        quantities, units = lines[3:5] if volume != 3 else lines[4:6]
        labels = MOTION_LABELS if volume != 3 else SPECTRA_LABELS
        from_csv = {labels[q]: u for q, u in zip(quantities.split(","), units.split(","))}
        record = tresk.read(examples / ("sample." + kind))
        assert (record.kind, record.path) == ("v{}".format(volume), str(examples / ("sample." + kind)))
        assert (record.site, record.site_code) == ("PLKV", "PLKV")
        for c in record.components:
            assert c.units == (from_csv if volume != 3 else dict(from_csv, damping="1"))
        up = record.components[2]
        assert (up.name, up.label) == ("UP  ", "UP")
        # The text lines: 80 characters as read, without the trailing blanks in `header`.
        assert record.components[0].header[12] == "Component N15E  horizontal, azimuth 15 deg"
        assert record.components[0].texts[12] == record.components[0].header[12].ljust(80)
        assert all(not h.endswith(" ") for h in up.header) and len(up.header) == 16
        if volume == 3:
            assert (up.npts, up.sampling_rate, up.time) == (100, None, None)
        else:
            assert (up.npts, up.sampling_rate, len(up.time)) == (400, 100.0, 400)
            assert type(up.sampling_rate) is float


@pytest.mark.parametrize("dt,rate", [
    ("0.01", 100.0), ("0.005", 200.0), ("0.02", 50.0), ("0.25", 4.0),
    ("0.003", 333.33334350585938),  # the single-precision value nearest 1/0.003
    ("0.0", None), ("-0.01", None),  # a header that gives no rate
])
def test_sampling_rate_is_one_over_dt(tmp_path, dt, rate):
    (tmp_path / "r.v1a").write_text(motion_file(1, [dict(name="AAAA", dt=dt, acc=["1", "2"])] * 3))
    c = tresk.read(tmp_path / "r.v1a").components[1]
    assert c.sampling_rate == rate and c.npts == 2


def test_to_pandas_gives_the_csvs_columns(examples, tmp_path):
    need("pandas")
    for kind, volume in (("v1a", 1), ("v2a", 2)):
        assert run_program(volume, examples)[0] == 0
        lines = csv_of(examples, "sample." + kind, volume).split(b"\r\n")
        frame = tresk.read(examples / ("sample." + kind)).to_pandas()
        # Quantity, component and unit of every column, as the CSV's header rows give them.
        header = [line.decode("latin-1").split(",")[1:] for line in (lines[3], lines[1], lines[4])]
        # The component's name without its trailing blanks, as in xarray and the summary.
        assert list(frame.columns) == [("Time", "", "s")] + [
            (q, c.rstrip(), u) for q, c, u in zip(*header)]
        assert motion_rows(frame.to_numpy(dtype=np.float32)) == b"\r\n".join(lines[5:])
    write_small_records(tmp_path)
    frame = tresk.read(tmp_path / "small.v1a").to_pandas()
    assert frame.shape == (3, 4)
    assert frame[("Acceleration", "AAAA", "mm/s/s")].tolist() == [7.0, 0.0, 0.0]
    spectra = tresk.read(tmp_path / "small.v3a").to_pandas()
    assert spectra.shape == (12, 1 + 3 * 3 + 1)
    assert spectra.loc[("N1E", 3), ("Velocity", 10, "mm/s")] == np.float32(40.0)


def test_pandas_is_imported_only_by_to_pandas():
    import subprocess
    import sys
    need("pandas")
    code = ("import sys, tresk; r = tresk.read({!r}); assert 'pandas' not in sys.modules; "
            "r.to_pandas(); assert 'pandas' in sys.modules").format(str(EXAMPLES / "sample.v2a"))
    subprocess.run([sys.executable, "-c", code], check=True, env=dict(os.environ))


# ----------------------------------------------------------------------------------------------
# Failures: each damaged file raises with the status and report the program gives, less the
# lines of its callers, and leaves nothing open or written.

# Each damage says where the reader must find it: `at(lines)` gives the line (from 1) and the
# columns (from 1) the error may name, None where no column is known.

def truncate(n):
    def change(lines):
        return lines[:n]
    change.at = lambda lines: (n + 1, None)  # the line the reader wanted next
    return change


def put(line, column, text):
    def change(lines):
        lines = list(lines)
        lines[line] = lines[line][:column] + text + lines[line][column + len(text):]
        return lines
    change.at = lambda lines: (line + 1, range(column + 1, column + len(text) + 1))
    return change


def last_line(column, text):
    def change(lines):
        lines = list(lines)
        # The text ends with a line end: the last line is the one before the empty rest.
        lines[-2] = lines[-2][:column] + text + lines[-2][column + len(text):]
        return lines
    change.at = lambda lines: (len(lines) - 1, range(column + 1, column + len(text) + 1))
    return change


# Example lines: text 0-15, integers from 16, reals from 20 (Volume 3: 21), then data (Volume 3:
# dampings 27, periods 28-37, spectra from 39, the Fourier spectrum 237-249).
FAILURES = [
    ("v1a", "file ends in the text header", truncate(10), "ends_early"),
    ("v1a", "letter in the integer header", put(17, 7, "B"), "bad_character"),
    ("v1a", "second decimal point in a real header field", put(20, 0, "   1.2.3"), "bad_character"),
    ("v1a", "exponent out of range in a data field", put(26, 0, "  1.0E99"), "out_of_range"),
    ("v1a", "data block shorter than its count", truncate(40), "ends_early"),
    ("v1a", "letter in the third component's last line", last_line(5, "q"), "bad_character"),
    ("v2a", "file ends in the text header", truncate(10), "ends_early"),
    ("v2a", "letter in the integer header", put(17, 7, "B"), "bad_character"),
    ("v2a", "stray sign in the real header", put(22, 7, "#"), "bad_character"),
    ("v2a", "exponent out of range in an acceleration", put(26, 0, "  1.0E99"), "out_of_range"),
    ("v2a", "comma in a velocity field", put(66, 5, ","), "bad_character"),
    ("v2a", "displacement part cut short", truncate(26 + 40 + 40 + 20), "ends_early"),
    ("v3a", "file ends in the text header", truncate(10), "ends_early"),
    ("v3a", "letter in the integer header", put(17, 7, "x"), "bad_character"),
    ("v3a", "stray sign in the real header", put(22, 7, "#"), "bad_character"),
    ("v3a", "damping beyond single precision", put(27, 0, "  1.0E99"), "out_of_range"),
    ("v3a", "letter in a period", put(28, 3, "p"), "bad_character"),
    ("v3a", "file ends in the acceleration spectra", truncate(60), "ends_early"),
    ("v3a", "letter in the Fourier spectrum", put(240, 4, "l"), "bad_character"),
    ("v3a", "letter in the third section", put(2 * 250 + 17, 7, "x"), "bad_character"),
    ("v1a", "missing", None, "missing"),
    ("v3a", "missing", None, "missing"),
    ("v2a", "a directory", "directory", "directory"),
    ("v3a", "a directory", "directory", "directory"),
]


def make_damaged(folder, kind, damage):
    name = folder / ("a." + kind)
    if damage is None:
        return name
    if damage == "directory":
        name.mkdir()
        return name
    text = (EXAMPLES / ("sample." + kind)).read_bytes().decode("latin-1")
    lines = damage(text.split("\r\n"))
    name.write_bytes("\r\n".join(lines).encode("latin-1"))
    return name


@pytest.mark.parametrize("kind,what,damage,failure", FAILURES,
                         ids=[f[0] + ": " + f[1] for f in FAILURES])
def test_a_damaged_file_raises_the_programs_status_and_report(tmp_path, kind, what, damage,
                                                              failure):
    volume = VOLUME[kind]
    by_program = tmp_path / "program"
    by_library = tmp_path / "library"
    by_program.mkdir()
    by_library.mkdir()
    make_damaged(by_program, kind, damage)
    (by_program / "flist.txt").write_text("a." + kind + "\n")
    status, _, err = run_program(volume, by_program)
    assert status in (4, 8, 12, 16)

    path = make_damaged(by_library, kind, damage)
    before = sorted(os.listdir(by_library))
    descriptors = open_descriptors()
    with pytest.raises(tresk.Error) as caught:
        tresk.read(path)
    assert caught.value.status == status
    assert caught.value.report == library_report(err)
    assert isinstance(caught.value, FileNotFoundError) == (damage is None)
    assert sorted(os.listdir(by_library)) == before  # reading never writes
    assert open_descriptors() == descriptors

    # Where, and in plain words.
    e = caught.value
    assert (e.path, e.failure) == (str(path), failure)
    assert e.message.startswith(str(path) + ": ") and e.message.endswith("(status {}).".format(status))
    if callable(damage):
        lines = (EXAMPLES / ("sample." + kind)).read_bytes().decode("latin-1").split("\r\n")
        line, columns = damage.at(lines)
        assert e.line == line
        named = re.search(r"relative position causing an error in a record = (\d+)", e.report)
        if columns is None:
            assert e.column is None
        elif named:
            assert e.column == int(named.group(1))  # the column the report shows with its "?"
        else:
            assert e.column in columns
        assert str(e).startswith(e.message + " At line {}".format(line))
    else:
        assert e.line is None and e.column is None
    if damage is not None:
        # The file, what is wrong and where; the report with its routines only on .report.
        assert str(e).startswith(str(path) + ": ")
        assert "Error occurs" not in str(e) and "_es" not in str(e) and "Error occurs" in e.report


def test_a_missing_file_is_both_errors_and_creates_nothing(tmp_path):
    path = tmp_path / "gone" / "quake.v2a"
    for exception in (FileNotFoundError, tresk.Error, OSError):
        with pytest.raises(exception):
            tresk.read(path)
    try:
        tresk.read(tmp_path / "quake.v2a")
    except tresk.MissingFileError as e:
        assert e.status == 12
        assert e.filename == str(tmp_path / "quake.v2a")
        assert "_esin2c_" in e.report
    assert os.listdir(tmp_path) == []


# ----------------------------------------------------------------------------------------------
# Lists: the programs' rules for which lines count and how the name is built.

def test_read_list_takes_the_files_the_program_converts(tmp_path):
    for stem, seed in (("first", 1), ("Second", 2), ("a" * 30, 3)):
        generate("v1a", 50, tmp_path / (stem + ".v1a"), seed=seed)
    # Only an all-upper or all-lower ending counts; a line is judged on its first 40
    # characters (the x line ends in ".v1" there); the stem is cut to 30 characters.
    listing = ["first.v1a", "Second.V1A", "first.V1a", "first.v2a", "a" * 30 + ".v1a",
               "x" * 37 + ".v1a", "", "second.v1a"]
    (tmp_path / "flist.txt").write_text("\r\n".join(listing) + "\r\n")
    (tmp_path / "second.v1a").write_bytes((tmp_path / "first.v1a").read_bytes())
    records = tresk.read_list(tmp_path, "v1")
    assert [os.path.basename(r.path) for r in records] == [
        "first.v1a", "Second.v1a", "a" * 30 + ".v1a", "second.v1a"]
    assert np.array_equal(records[1].components[0].acceleration,
                          tresk.read(tmp_path / "Second.V1A").components[0].acceleration)
    assert run_program(1, tmp_path)[0] == 0


def test_read_list_stops_at_the_first_failure_as_the_program_does(examples):
    (examples / "flist.txt").write_text("sample.v2a\nabsent.v2a\nsample.v2a\n")
    status, _, err = run_program(2, examples)
    os.remove(examples / "absent.v2a")  # the program's open left it behind empty
    with pytest.raises(tresk.MissingFileError) as caught:
        tresk.read_list(examples, "v2")
    assert (caught.value.status, caught.value.report) == (status, library_report(err))
    assert not (examples / "absent.v2a").exists()
    with pytest.raises(FileNotFoundError):
        tresk.read_list(examples / "nowhere", "v2")


def test_threads_read_at_once_and_a_failed_read_leaves_nothing_behind(tmp_path):
    from concurrent.futures import ThreadPoolExecutor
    paths = []
    for i, kind in enumerate(["v1a", "v2a", "v3a"] * 3):
        paths.append(generate(kind, 500 + 100 * i, tmp_path / "r{}.{}".format(i, kind), seed=i + 1))
    cut = tmp_path / "cut.v2a"
    cut.write_bytes(paths[1].read_bytes()[:-3000])

    def arrays(record):
        return [a.tobytes() for c in record.components
                for a in (c.acceleration, c.velocity, c.displacement, c.sa, c.fourier) if a is not None]

    alone = [arrays(tresk.read(p)) for p in paths]

    def each(p):
        # A failure first, on the same thread: the read after it is the file's own.
        with pytest.raises(tresk.Error):
            tresk.read(cut)
        return arrays(tresk.read(p))

    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(each, paths * 3))
    assert together == alone * 3


def test_read_list_reads_a_list_with_a_byte_order_mark_as_the_program_does(examples):
    (examples / "flist.txt").write_bytes(b"\xef\xbb\xbfsample.v1a\r\nsample.v2a\r\n")
    assert run_program(1, examples)[0] == 0
    records = tresk.read_list(examples, "v1")
    assert [os.path.basename(r.path) for r in records] == ["sample.v1a"]
    check_against_csv(records[0], csv_of(examples, "sample.v1a", 1))


def test_read_list_collecting_gives_every_file_its_record_or_its_error(tmp_path):
    names = ["a.v2a", "cut.v2a", "gone.v2a", "b.v2a"]
    generate("v2a", 300, tmp_path / "a.v2a", seed=1)
    generate("v2a", 200, tmp_path / "b.v2a", seed=2)
    (tmp_path / "cut.v2a").write_bytes((tmp_path / "a.v2a").read_bytes()[:-2000])
    (tmp_path / "flist.txt").write_text("\n".join(names) + "\n")
    before = sorted(os.listdir(tmp_path))
    got = tresk.read_list(tmp_path, "v2", on_error="collect")
    assert sorted(os.listdir(tmp_path)) == before  # nothing made for the missing file
    assert [type(g).__name__ for g in got] == ["Record", "Error", "MissingFileError", "Record"]
    assert [os.path.basename(g.path) for g in got] == names
    assert np.array_equal(got[3].components[1].velocity,
                          tresk.read(tmp_path / "b.v2a").components[1].velocity)
    cut, gone = got[1], got[2]
    assert (cut.status, cut.failure, cut.path) == (12, "ends_early", str(tmp_path / "cut.v2a"))
    # The cut line is read, padded with blanks; the line after it is the one missing.
    assert cut.line == len((tmp_path / "cut.v2a").read_bytes().split(b"\r\n")) + 1
    assert (gone.status, gone.failure) == (12, "missing")
    # Raising, the first failure stops the read as it stops the program.
    with pytest.raises(tresk.Error) as caught:
        tresk.read_list(tmp_path, "v2")
    assert caught.value.path == cut.path and caught.value.report == cut.report
    with pytest.raises(ValueError):
        tresk.read_list(tmp_path, "v2", on_error="ignore")
    # A list that cannot be read raises either way; a folder that is not there, as Python does.
    with pytest.raises(FileNotFoundError):
        tresk.read_list(tmp_path / "nowhere", "v2", on_error="collect")
    (tmp_path / "empty").mkdir()
    with pytest.raises(tresk.Error) as caught:
        tresk.read_list(tmp_path / "empty", "v2", on_error="collect")
    assert caught.value.failure == "missing"
    assert caught.value.path == str(tmp_path / "empty" / "flist.txt")


def test_arrays_own_the_records_memory(tmp_path):
    import gc
    generate("v2a", 5000, tmp_path / "a.v2a", seed=3)
    record = tresk.read(tmp_path / "a.v2a")
    kept = record.components[0].acceleration
    copy = kept.copy()
    spectra = tresk.read(EXAMPLES / "sample.v3a").components[1].sa
    spectra_copy = spectra.copy()
    del record
    gc.collect()
    for seed in range(4, 8):  # later reads of the same size get memory of their own
        generate("v2a", 5000, tmp_path / "b.v2a", seed=seed)
        other = tresk.read(tmp_path / "b.v2a")
        assert not np.shares_memory(other.components[0].acceleration, kept)
        tresk.read(EXAMPLES / "sample.v3a")
    assert np.array_equal(kept, copy) and np.array_equal(spectra, spectra_copy)


def test_time_is_the_csvs_time_column(tmp_path):
    generate("v2a", 700, tmp_path / "t.v2a", seed=5, dt="0.01")
    (tmp_path / "flist.txt").write_text("t.v2a\n")
    assert run_program(2, tmp_path)[0] == 0
    record = tresk.read(tmp_path / "t.v2a")
    time = record.components[2].time
    assert time.dtype == np.float64 and len(time) == 700 and time[0] == -5.0
    rows = (tmp_path / "t_V2A.csv").read_bytes().split(b"\r\n")[5:-1]
    assert _tresk.csv_rows(time.astype(np.float32)[:, None], "f", 12, 3).split(b"\r\n")[:-1] == [
        r.split(b",")[0] for r in rows]
    assert tresk.read(EXAMPLES / "sample.v3a").components[0].time is None


def test_a_record_is_the_sequence_of_its_components():
    record = tresk.read(EXAMPLES / "sample.v2a")
    assert len(record) == 3 and list(record) == record.components
    assert record[0] is record.components[0] and record[-1] is record.components[2]
    # By name without trailing blanks, as the tables name them; the stored name keeps them.
    assert record["UP"] is record.components[2] and record["UP"].name == "UP  "
    assert record["S75E"].label == "S75E"
    with pytest.raises(KeyError, match="'N15E', 'S75E', 'UP'"):
        record["Z"]
    with pytest.raises(IndexError):
        record[3]
