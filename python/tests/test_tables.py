# Treskview's tables against tresk's own functions: every number Treskview writes for a corrected
# record is what tresk.spectrum, tresk.rotd and tresk.fourier give for it, with their defaults.
import csv
import io
import subprocess

import numpy as np
import pytest

import tresk

from conftest import generate, program_path

G = 9806.65  # mm/s/s


def table(path):
    text = path.read_bytes().decode("utf-8")
    assert text.endswith("\r\n") and "\n" not in text.replace("\r\n", "")
    return list(csv.DictReader(io.StringIO(text, newline="")))


def close(written, value):
    # Six significant digits: within half a unit of the sixth.
    assert float(written) == pytest.approx(value, rel=5e-6, abs=1e-300), (written, value)


@pytest.fixture(scope="module")
def viewed(tmp_path_factory):
    """A folder of corrected records (the example; a short record of 60 samples; one at 10
    samples a second) and a raw and a failing file, with Treskview run on it."""
    folder = tmp_path_factory.mktemp("tables")
    from conftest import EXAMPLES
    (folder / "sample.v2a").write_bytes((EXAMPLES / "sample.v2a").read_bytes())
    (folder / "sample.v1a").write_bytes((EXAMPLES / "sample.v1a").read_bytes())
    generate("v2a", 60, folder / "short.v2a", seed=2)
    generate("v2a", 600, folder / "slow.v2a", seed=5, dt="0.1")
    # A filtering line that names no corner: the band is unknown, and so is every usable cell.
    lines = (EXAMPLES / "sample.v2a").read_bytes().split(b"\r\n")
    lines[11] = b"Filtered as the notes say".ljust(len(lines[11]))
    (folder / "unsure.v2a").write_bytes(b"\r\n".join(lines))
    names = ["sample.v2a", "short.v2a", "sample.v1a", "absent.v2a", "slow.v2a", "unsure.v2a"]
    (folder / "flist.txt").write_text("".join(n + "\n" for n in names))
    done = subprocess.run([str(program_path("Treskview"))], cwd=str(folder),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    assert done.returncode != 0 and b"absent.v2a" in done.stderr
    records = {n: tresk.read(folder / n) for n in names if n != "absent.v2a"}
    return folder, records


def pair(record):
    """The horizontals' indices as Treskview pairs them."""
    labels = [c.label for c in record.components]
    found = tresk._tresk.horizontals(labels)
    assert not isinstance(found, str), found
    return found[0], found[1]


def test_spectra_csv_is_tresk_spectrum_and_rotd(viewed):
    folder, records = viewed
    rows = table(folder / "Treskview_spectra.csv")
    assert list(rows[0]) == ["file", "component", "damping", "period_s", "PSA_g", "usable"]
    periods = tresk.default_periods()
    corrected = ["sample.v2a", "short.v2a", "slow.v2a", "unsure.v2a"]
    longest = {r["file"]: r["longest_period_s"] for r in table(folder / "Treskview.csv")}
    # Corrected records alone, in list order; a raw record and a failed file write no rows.
    assert list(dict.fromkeys(r["file"] for r in rows)) == corrected
    for name in corrected:
        record = records[name]
        mine = [r for r in rows if r["file"] == name]
        a, b = pair(record)
        h1, h2 = record.components[a], record.components[b]
        rotd = tresk.rotd(h1.acceleration, h2.acceleration, h1.dt, percentiles=(0, 50, 100))
        expected = {c.label: tresk.spectrum(c.acceleration, c.dt).psa for c in record.components}
        expected.update({"RotD00": rotd.psa[0], "RotD50": rotd.psa[1], "RotD100": rotd.psa[2]})
        assert list(dict.fromkeys(r["component"] for r in mine)) == list(expected)
        for component, psa in expected.items():
            these = [r for r in mine if r["component"] == component]
            assert len(these) == len(periods)
            for r, t, v in zip(these, periods, psa):
                assert r["damping"] == "0.05"
                close(r["period_s"], t)
                close(r["PSA_g"], v / G)
                limit = longest[name]
                assert r["usable"] == ("" if not limit else
                                       "1" if t <= float(limit) * (1 + 1e-9) else "0")


def test_summary_columns_are_tresk_values(viewed):
    folder, records = viewed
    rows = table(folder / "Treskview.csv")
    periods = list(tresk.default_periods())
    for name in ("sample.v2a", "short.v2a", "slow.v2a", "unsure.v2a"):
        record = records[name]
        a, b = pair(record)
        h1, h2 = record.components[a], record.components[b]
        rotd = tresk.rotd(h1.acceleration, h2.acceleration, h1.dt, percentiles=(50, 100))
        mine = [r for r in rows if r["file"] == name]
        for r, c in zip(mine, record.components):
            psa = tresk.spectrum(c.acceleration, c.dt).psa
            longest = r["longest_period_s"]
            for t in (0.1, 0.2, 0.3, 0.5, 1, 2, 3):
                k = periods.index(t)
                cells = {"PSA_{}s_g": psa[k] / G, "RotD50_PSA_{}s_g": rotd.psa[0][k] / G,
                         "RotD100_PSA_{}s_g": rotd.psa[1][k] / G,
                         "RotD100_angle_{}s_deg": rotd.rotd100_angle[k]}
                for column, value in cells.items():
                    written = r[column.format("{:g}".format(t))]
                    if longest and t > float(longest) * (1 + 1e-9):
                        assert written == "", (name, column, t)  # past the band: blank
                    elif column.startswith("PSA") or c is h1 or c is h2:
                        close(written, value)
        # The corners as numbers, as the filtering line gives them.
        band = mine[0]["band"]
        if band.endswith(" Hz") and "-" in band:
            low, high = band[:-3].split("-")
            assert (mine[0]["highpass_Hz"], mine[0]["lowpass_Hz"]) == (low, high)
    # tresk.summary has the same columns and numbers.
    frame = tresk.summary([records[n] for n in ("sample.v2a", "short.v2a", "slow.v2a")])
    written = [r for r in rows if r["file"] in ("sample.v2a", "short.v2a", "slow.v2a")]
    assert list(frame.columns) == list(rows[0])
    for column in ("highpass_Hz", "lowpass_Hz", "RotD100_PSA_1s_g", "RotD100_angle_0.2s_deg"):
        for value, cell in zip(frame[column], (r[column] for r in written)):
            assert (cell == "") if np.isnan(value) else float(cell) == pytest.approx(value,
                                                                                     rel=5e-6)


def test_fourier_csv_is_tresk_fourier_and_its_usable_band(viewed):
    folder, records = viewed
    rows = table(folder / "Treskview_fourier.csv")
    assert list(rows[0]) == ["file", "component", "frequency_Hz", "FAS_mm_s", "usable"]
    summary = {r["file"]: r for r in table(folder / "Treskview.csv")}
    for name in ("sample.v2a", "short.v2a", "slow.v2a", "unsure.v2a"):
        record = records[name]
        high = summary[name]["highpass_Hz"]
        low = summary[name]["lowpass_Hz"]
        for c in record.components:
            f = tresk.fourier(c.acceleration, c.dt)
            these = [r for r in rows if r["file"] == name and r["component"] == c.label]
            assert len(these) == len(f.smoothed) > 0
            top = min(float(low) if low else np.inf, 0.5 / float(c.dt))
            for r, fc, v in zip(these, f.smoothed_frequencies, f.smoothed):
                close(r["frequency_Hz"], fc)
                close(r["FAS_mm_s"], v)
                if not high:
                    assert r["usable"] == ""
                else:
                    inside = float(high) * (1 - 1e-9) <= fc <= top * (1 + 1e-9)
                    assert r["usable"] == ("1" if inside else "0")


def test_python_gives_the_tables_rows(viewed):
    folder, records = viewed
    listed = [records["sample.v2a"], records["sample.v1a"], records["unsure.v2a"]]
    for function, file in ((tresk.summary_spectra, "Treskview_spectra.csv"),
                           (tresk.summary_fourier, "Treskview_fourier.csv")):
        frame = function(listed)
        written = [r for r in table(folder / file) if r["file"] in ("sample.v2a", "unsure.v2a")]
        assert list(frame.columns) == list(written[0]) and len(frame) == len(written)
        for (_, got), want in zip(frame.iterrows(), written):
            for column, cell in want.items():
                value = got[column]
                if column in ("file", "component"):
                    assert value == cell
                elif cell == "":
                    assert value is None or value is np.nan or str(value) == "<NA>"
                else:
                    close(cell, float(value))
