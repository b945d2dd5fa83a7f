# Small record files built in the tests: the layouts of the three volumes, with counts chosen per case.


def ten(fields, width=8):
    """Fields right-aligned in `width` columns, as a record file holds them."""
    return "".join(str(f).rjust(width) for f in fields)


def lines_of(values, per_line, width):
    """Values `per_line` to a line; no values still take one (blank) line."""
    values = list(values)
    if not values:
        return [""]
    return [ten(values[n:n + per_line], width) for n in range(0, len(values), per_line)]


def text_header(i, site, name, first):
    lines = ["{} COMPONENT {}".format(first, i), "Site " + site]
    lines += ["Text line {}".format(k) for k in range(3, 12)]
    lines += ["Band-pass {} to 25 Hz".format(i), "Component " + name]
    lines += ["Text line {}".format(k) for k in range(14, 17)]
    return lines


def motion_file(volume, components, site="WXYZ"):
    """A Volume-1 or -2 file. Each component: dict(name, dt, acc[, vel, dsp]) with the values as
    field texts; counts default to the lists' lengths and may be given as nacl/nvel/ndsp."""
    lines = []
    for i, c in enumerate(components, 1):
        lines += text_header(i, site, c["name"], "VOLUME {}".format(volume))
        counts = [c.get("nacl", len(c["acc"]))]
        if volume == 2:
            counts += [c.get("nvel", len(c["vel"])), c.get("ndsp", len(c["dsp"]))]
        ints = [str(k) for k in range(1, 41)]
        ints[33:33 + len(counts)] = [str(n) for n in counts]
        lines += lines_of(ints, 10, 8)
        reals = ["{}.5".format(k) for k in range(1, 61)]
        reals[25] = c["dt"]
        lines += lines_of(reals, 10, 8)
        for part in ("acc", "vel", "dsp")[:len(counts)]:
            lines += lines_of(c[part], 10, 8)
    return "\r\n".join(lines) + "\r\n"


def spectra_file(sections, site="SPCT"):
    """A Volume-3 file. Each section: dict(name, damp, period, sa, sv, sd, fourier) with field
    texts; sa/sv/sd are lists of one list per damping."""
    lines = []
    for i, s in enumerate(sections, 1):
        lines += text_header(i, site, s["name"], "RESPONSE SPECTRA,")
        ints = [str(k) for k in range(1, 45)]
        ints[40], ints[41] = str(len(s["damp"])), str(len(s["period"]))
        lines += lines_of(ints, 10, 8)
        lines += lines_of(["{}.25".format(k) for k in range(1, 61)], 10, 8)
        lines += lines_of(s["damp"], 10, 8)
        lines += lines_of(s["period"], 10, 8)
        for label, table in (("Sa", s["sa"]), ("Sv", s["sv"]), ("Sd", s["sd"])):
            lines.append("{} spectra follow".format(label))
            for row in table:
                lines += lines_of(row, 8, 10)
        lines.append("Fourier amplitudes")
        lines += lines_of(s["fourier"], 8, 10)
    return "\r\n".join(lines) + "\r\n"


def write_small_records(folder):
    """small.v1a, small.v2a and small.v3a with an flist.txt naming them. Volume 1: counts 1, 2
    and 3 at dt 0.25, 0.5 and 0.25. Volume 2: one dt, acceleration counts 4, 1 and 3, velocity
    2, 1 and 3, displacement 0 (its part one line passed over), 1 and 3. Volume 3: three like
    sections of 3 dampings and 4 periods."""
    v1 = [dict(name="AAAA", dt="0.25", acc=["7"]), dict(name="BBBB", dt="0.5", acc=["8", "-1"]),
          dict(name="CCCC", dt="0.25", acc=["9", "-9", "0.75"])]
    v2 = [dict(name="AAAA", dt="0.02", acc=["1", "2", "3", "4"], vel=["5", "6"], dsp=[]),
          dict(name="BBBB", dt="0.02", acc=["1"], vel=["2"], dsp=["3"]),
          dict(name="CCCC", dt="0.02", acc=["1", "1E3", "2"], vel=["0.5"] * 3, dsp=["-1"] * 3)]
    section = dict(damp=["0.02", "0.05", "0.1"], period=["0.1", "0.2", "0.5", "1.0"],
                   sa=[["1E2", "2E2", "3E2", "4E2"]] * 3, sv=[["1E1", "2E1", "3E1", "4E1"]] * 3,
                   sd=[["1.5", "2.5", "3.5", "4.5"]] * 3, fourier=["9E-1", "8E-1", "7E-1", "6E-1"])
    (folder / "small.v1a").write_text(motion_file(1, v1))
    (folder / "small.v2a").write_text(motion_file(2, v2))
    (folder / "small.v3a").write_text(
        spectra_file([dict(section, name=name) for name in ("N1E ", "N2E ", "UP  ")]))
    (folder / "flist.txt").write_text("small.v1a\nsmall.v2a\nsmall.v3a\n")
