# The flatfile by record (H1_/H2_/V_ columns, RotD once), lengths in the unit asked for, and the
# header layout that names event and station facts.
import re

import numpy as np
import pytest

import tresk

from conftest import EXAMPLES, generate, need
from record_files import motion_file

LAYOUT = EXAMPLES / "layout.toml"


@pytest.fixture(autouse=True)
def pandas_installed():
    need("pandas")


def test_by_record_holds_each_components_row_under_its_role_and_rotd_once(examples):
    (examples / "cut.v2a").write_bytes((examples / "sample.v2a").read_bytes()[:5000])
    (examples / "flist.txt").write_text("sample.v1a\nsample.v2a\ncut.v2a\nsample.v3a\n")
    records = tresk.read_list(examples, on_error="collect")
    rows = tresk.summary(records)
    flat = tresk.summary(records, by="record")
    assert flat["file"].tolist() == ["sample.v1a", "sample.v2a", "cut.v2a", "sample.v3a"]
    rotd = [c for c in rows.columns if c.startswith("RotD")]
    own = [c for c in rows.columns if c not in rotd and
           c not in ("file", "kind", "site", "status", "problem", "processing")]
    assert [c for c in flat.columns if c.startswith("RotD")] == rotd  # once, unprefixed
    for _, record in flat.iterrows():
        mine = rows[rows["file"] == record["file"]]
        if record["status"] != 0:
            assert len(mine) == 1 and pd_isna(record["H1_component"])
            assert record["problem"] == mine["problem"].iloc[0]
            continue
        roles = [record[p + "component"] for p in ("H1_", "H2_", "V_")]
        assert roles == ["N15E", "S75E", "UP"]
        for prefix, name in zip(("H1_", "H2_", "V_"), roles):
            row = mine[mine["component"] == name].iloc[0]
            for c in own:
                assert same(record[prefix + c], row[c]), (record["file"], prefix + c)
        horizontal = mine[mine["component"] == "N15E"].iloc[0]
        for c in rotd:
            assert same(record[c], horizontal[c]), c
    assert flat["status"].dtype == np.int64 and str(flat["H1_samples"].dtype) == "Int64"
    assert flat.loc[1, "RotD_pair"] == "N15E/S75E" and flat.loc[1, "RotD50_PGA_g"] > 0
    assert len(tresk.summary([records[1], records[1]], by="record")) == 2  # given twice, twice


def pd_isna(v):
    import pandas as pd
    return pd.isna(v)


def same(a, b):
    return (pd_isna(a) and pd_isna(b)) or a == b


@pytest.mark.parametrize("names,roles,said", [
    (["UP  ", "N15E", "S75E"], ["N15E", "S75E", "UP"], ""),
    (["HNE ", "HNZ ", "HNN "], ["HNE", "HNN", "HNZ"], ""),
    # No vertical by name: file order, and the flatfile says why.
    (["AAAA", "BBBB", "CCCC"], ["AAAA", "BBBB", "CCCC"], "file order: "),
])
def test_horizontals_and_vertical_are_told_by_name_as_treskview_tells_them(tmp_path, names,
                                                                           roles, said):
    components = [dict(name=n, dt="0.01", acc=["1", "2", "3"]) for n in names]
    (tmp_path / "r.v1a").write_text(motion_file(1, components))
    flat = tresk.summary([tresk.read(tmp_path / "r.v1a")], by="record")
    assert [flat.loc[0, p + "component"] for p in ("H1_", "H2_", "V_")] == roles
    assert flat.loc[0, "orientation"].startswith(said) and bool(said) == bool(
        flat.loc[0, "orientation"])


@pytest.mark.parametrize("by", ["component", "record"])
@pytest.mark.parametrize("units,scale", [("cm", 10.0), ("m", 1000.0)])
def test_lengths_in_the_unit_asked_for_are_named_in_the_columns(by, units, scale):
    records = tresk.read_list(EXAMPLES, on_error="collect")
    mm = tresk.summary(records, by=by)
    other = tresk.summary(records, by=by, units=units)
    renamed = {c: c.replace("_mm", "_" + units) for c in mm.columns if "_mm" in c}
    assert renamed and list(other.columns) == [renamed.get(c, c) for c in mm.columns]
    for c, r in renamed.items():
        np.testing.assert_allclose(other[r] * scale, mm[c], rtol=1e-14, err_msg=r)
        assert other.attrs["units"][r] == mm.attrs["units"][c].replace("mm", units)
    for c in mm.columns:
        if c not in renamed and mm[c].dtype == np.float64:  # g, s and m/s stay as they are
            np.testing.assert_array_equal(other[c], mm[c], err_msg=c)


def header_facts(path):
    """What the generator wrote into the text header, read here from its words."""
    lines = path.read_bytes().decode("latin-1").split("\r\n")
    event = re.match(r"Event (\d+) .* M (\S+)\s+depth (\S+) km", lines[2])
    where = re.match(r"Epicentral distance (\S+) km, back azimuth (\S+) deg", lines[4])
    return {"event_id": int(event.group(1)), "magnitude": float(event.group(2)),
            "depth_km": float(event.group(3)), "epicentral_distance_km": float(where.group(1)),
            "back_azimuth_deg": float(where.group(2)),
            "origin_time": re.match(r"Origin time (.*) UTC", lines[3]).group(1),
            "station_code": lines[1].split()[1]}


def test_the_examples_layout_gives_the_generators_event_and_station_facts(tmp_path):
    names = []
    for seed in (3, 11, 40):
        for kind in ("v1a", "v2a", "v3a"):
            names.append("s{}.{}".format(seed, kind))
            generate(kind, 300, tmp_path / names[-1], seed=seed)
    (tmp_path / "flist.txt").write_text("\n".join(names) + "\n")
    flat = tresk.summary_folder(tmp_path, by="record", layout=LAYOUT)
    for _, row in flat.iterrows():
        expected = header_facts(tmp_path / row["file"])
        assert {k: row[k] for k in expected} == expected, row["file"]
        assert row["station_code"] == row["site"]
    # Nothing is guessed without a layout.
    plain = tresk.summary_folder(tmp_path, by="record")
    assert not set(tresk.Layout.load(LAYOUT).names) & set(plain.columns)
    record = tresk.read(tmp_path / names[0], layout=LAYOUT)
    assert record.fields == {k: flat.loc[0, k] for k in record.fields}


@pytest.mark.parametrize("text,named", [
    ("magnitude = 1\n", "[fields]"),
    ("[fields]\nmagnitude = { real = 1, int = 2 }\n", "magnitude"),
    ("[fields]\nmagnitude = { real = 0 }\n", "magnitude"),
    ("[fields]\nmagnitude = { real = 1, scale = 2 }\n", "scale"),
    ("[fields]\nsite = { text = 2, pattern = 'Site (' }\n", "site"),
    ("[fields]\nsite = { real = 2, pattern = 'x' }\n", "site"),
    ("[fields]\nsite = { text = 2, component = 4 }\n", "site"),
    ("[fields\n", "TOML"),
])
def test_a_wrong_layout_is_refused_naming_its_field(text, named):
    with pytest.raises(ValueError, match=re.escape(named)):
        tresk.Layout.parse(text)


def test_a_place_past_the_header_is_refused_when_read():
    layout = tresk.Layout.parse("[fields]\nlate = { int = 41 }\n")
    with pytest.raises(ValueError, match="late"):
        tresk.read(EXAMPLES / "sample.v1a", layout=layout)


def test_a_folder_whose_list_cannot_be_read_is_one_row_by_record_too(tmp_path):
    flat = tresk.summary_folder(tmp_path, by="record", layout=LAYOUT)
    assert len(flat) == 1 and flat.loc[0, "file"] == "flist.txt" and flat.loc[0, "status"] == 8
