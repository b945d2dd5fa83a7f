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
