#!/usr/bin/env python3
"""Writes the bundled tidal bay: the mesh "fort.14" and the run control file
"fort.15", next to this script.

The bay is 12 km long and 6 km wide at its mouth, narrowing to 3 km at its
head, in plane coordinates (metres). The mouth (x = 0) is open to the ocean
and forced by the M2 tide; the two shores and the head form one closed land
boundary. The depth falls from 20 m in the middle of the mouth to about
2.5 m along the shores at the head, with a deeper channel down the middle.
The run starts from rest and lasts two days of 10-second steps.

Standard library only; the output is the same on every run and machine.
Usage: python3 make_bay.py
"""

import math
import os

LENGTH = 12000.0  # m, mouth to head
MOUTH_WIDTH = 6000.0  # m
HEAD_WIDTH = 3000.0  # m
NX = 25  # nodes along the bay
NY = 13  # nodes across it
DEEPEST = 20.0  # m, middle of the mouth
SHALLOWEST = 2.0  # m, the least depth the profile approaches

M2_FREQUENCY = 0.000140518902509  # rad/s
M2_AMPLITUDE = 0.5  # m at the mouth


def node_index(i, j):
    """Node number of column i (along the bay) and row j (across it)."""
    return i * NY + j + 1


def position(i, j):
    s = i / (NX - 1)
    eta = 2.0 * j / (NY - 1) - 1.0  # -1 on one shore, +1 on the other
    half_width = 0.5 * (MOUTH_WIDTH + (HEAD_WIDTH - MOUTH_WIDTH) * s)
    return s * LENGTH, eta * half_width, s, eta


def depth(s, eta):
    return SHALLOWEST + (DEEPEST - SHALLOWEST) * (1.0 - 0.9 * s) * (1.0 - 0.7 * eta * eta)


def nodes():
    out = []
    for i in range(NX):
        for j in range(NY):
            x, y, s, eta = position(i, j)
            out.append((node_index(i, j), x, y, depth(s, eta)))
    return out


def elements():
    """Two counter-clockwise triangles per cell, the diagonal alternating so
    that the mesh has no preferred direction."""
    out = []
    for i in range(NX - 1):
        for j in range(NY - 1):
            a, b = node_index(i, j), node_index(i + 1, j)
            c, d = node_index(i + 1, j + 1), node_index(i, j + 1)
            if (i + j) % 2 == 0:
                out += [(a, b, c), (a, c, d)]
            else:
                out += [(a, b, d), (b, c, d)]
    return out


def open_boundary():
    """The mouth, walked with the water on the left: from the y > 0 shore to
    the y < 0 shore."""
    return [node_index(0, j) for j in reversed(range(NY))]


def land_boundary():
    """From the end of the mouth along the y < 0 shore, across the head and
    back along the y > 0 shore to the start of the mouth."""
    shore_a = [node_index(i, 0) for i in range(NX)]
    head = [node_index(NX - 1, j) for j in range(1, NY)]
    shore_b = [node_index(i, NY - 1) for i in reversed(range(NX - 1))]
    return shore_a + head + shore_b


def mesh_text():
    ns, es = nodes(), elements()
    lines = ["tidal bay 12 km x 6 km, %d nodes" % len(ns), "%d %d" % (len(es), len(ns))]
    lines += ["%d %.3f %.3f %.3f" % n for n in ns]
    lines += ["%d 3 %d %d %d" % ((k + 1,) + e) for k, e in enumerate(es)]
    mouth, land = open_boundary(), land_boundary()
    lines += ["1 ! NOPE", "%d ! NETA" % len(mouth), "%d ! NVDLL" % len(mouth)]
    lines += ["%d" % n for n in mouth]
    lines += ["1 ! NBOU", "%d ! NVEL" % len(land), "%d 0 ! NVELL IBTYPE" % len(land)]
    lines += ["%d" % n for n in land]
    return "\n".join(lines) + "\n"


# Recording stations: the middle of the mouth, of the bay and of the head.
STATIONS = [(500.0, 0.0, "mouth"), (6000.0, 0.0, "middle"), (11500.0, 0.0, "head")]


def control_text():
    mouth = open_boundary()
    stations = ["%d ! NSTAE" % len(STATIONS)] + ["%.1f %.1f ! %s" % s for s in STATIONS]
    velocity_stations = ["%d ! NSTAV" % len(STATIONS)] + ["%.1f %.1f ! %s" % s for s in STATIONS]
    lines = [
        "Tidal bay: M2 on the mouth, cold start from rest",
        "bay",
        "1 ! NFOVER: correct non-fatal input errors",
        "1 ! NABOUT: log information and above",
        "100 ! NSCREEN: screen report every 100 steps",
        "0 ! IHOT: cold start",
        "1 ! ICS: plane coordinates in metres",
        "0 ! IM: 2D depth-integrated",
        "1 ! NOLIBF: quadratic bottom friction",
        "1 ! NOLIFA: finite amplitude terms",
        "1 ! NOLICA: advective terms",
        "1 ! NOLICAT: time derivative of the advective terms",
        "0 ! NWP: no nodal attributes",
        "0 ! NCOR: constant Coriolis parameter",
        "0 ! NTIP: no tidal potential",
        "0 ! NWS: no meteorological forcing",
        "1 ! NRAMP: ramp on",
        "9.81 ! G",
        "0.005 ! TAU0",
        "10.0 ! DTDP, seconds",
        "0.0 ! STATIM, days",
        "0.0 ! REFTIM, days",
        "2.0 ! RNDAY, days",
        "0.5 ! DRAMP, days",
        "0.35 0.30 0.35 ! A00 B00 C00",
        "0.1 ! H0",
        "-70.0 42.0 ! SLAM0 SFEA0",
        "0.0025 ! CF",
        "5.0 ! ESLM",
        "0.0001 ! CORI",
        "0 ! NTIF",
        "1 ! NBFR",
        "M2",
        "%.15f 1.0 0.0 ! AMIG FF FACE" % M2_FREQUENCY,
        "M2",
    ]
    lines += ["%.3f 0.0 ! EMO EFA" % M2_AMPLITUDE for _ in mouth]
    lines += [
        "110.0 ! ANGINN",
        "1 0.5 2.0 90 ! NOUTE TOUTSE TOUTFE NSPOOLE",
    ]
    lines += stations
    lines += ["1 0.5 2.0 90 ! NOUTV TOUTSV TOUTFV NSPOOLV"]
    lines += velocity_stations
    lines += [
        "1 0.5 2.0 360 ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE",
        "1 0.5 2.0 360 ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV",
        "0 ! NFREQ",
        "0.5 2.0 10 0.0 ! THAS THAF NHAINC FMV",
        "0 0 0 0 ! NHASE NHASV NHAGE NHAGV",
        "0 0 ! NHSTAR NHSINC",
        "1 0 1.0e-10 25 ! ITITER ISLDIA CONVCR ITMAX",
    ]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in (("fort.14", mesh_text()), ("fort.15", control_text())):
        with open(os.path.join(here, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
