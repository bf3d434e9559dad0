#!/usr/bin/env python3
"""Writes the bundled storm-surge example: the mesh "fort.14", the run
control file "fort.15" and the storm track "fort.22", next to this script.

A closed basin 200 km long (west to east) and 100 km wide (south to north),
20 m deep everywhere, in longitude and latitude: 80 W to 78 W, 28.0 N to
28.9 N, nodes 0.025 degrees apart. A hurricane of 100 kt and 950 mb with a
radius of maximum winds of 20 nautical miles moves north along 79 W at one
degree in six hours (about 5 m/s), given as a best track every six hours
(NWS 8, the symmetric Holland vortex). Its centre enters the basin at about
9 hours and leaves it at about 14 hours. The run starts from rest at the
track's reference date and lasts 18 hours of 30-second steps; the highest
water at every node is written to "maxele.63", which plot_maxele.py draws.

Standard library only; the output is the same on every run and machine.
Usage: python3 make_storm.py
"""

import os

WEST, SOUTH = -80.0, 28.0  # degrees, the basin's south-west corner
LENGTH, WIDTH = 2.0, 0.9  # degrees of longitude and latitude
NX, NY = 81, 37  # nodes along and across the basin
DEPTH = 20.0  # m

# The track: date, latitude and longitude in tenths of a degree, maximum
# wind (kt), central pressure (mb), radius of the last closed isobar and of
# maximum winds (nautical miles).
TRACK = [
    ("2005082800", 265, 790, 100, 950, 150, 20),
    ("2005082806", 275, 790, 100, 950, 150, 20),
    ("2005082812", 285, 790, 100, 950, 150, 20),
    ("2005082818", 295, 790, 100, 950, 150, 20),
    ("2005082900", 305, 790, 100, 950, 150, 20),
]


def node_index(i, j):
    """Node number of column i (west to east) and row j (south to north)."""
    return i * NY + j + 1


def mesh_text():
    nodes = []
    for i in range(NX):
        for j in range(NY):
            lon = WEST + LENGTH * i / (NX - 1)
            lat = SOUTH + WIDTH * j / (NY - 1)
            nodes.append((node_index(i, j), lon, lat, DEPTH))
    elements = []
    for i in range(NX - 1):
        for j in range(NY - 1):
            a, b = node_index(i, j), node_index(i + 1, j)
            c, d = node_index(i + 1, j + 1), node_index(i, j + 1)
            if (i + j) % 2 == 0:
                elements += [(a, b, c), (a, c, d)]
            else:
                elements += [(a, b, d), (b, c, d)]
    # One closed land boundary round the basin, counter-clockwise.
    land = [node_index(i, 0) for i in range(NX)]
    land += [node_index(NX - 1, j) for j in range(1, NY)]
    land += [node_index(i, NY - 1) for i in reversed(range(NX - 1))]
    land += [node_index(0, j) for j in reversed(range(NY - 1))]
    lines = ["storm basin 200 km x 100 km, %d nodes" % len(nodes), "%d %d" % (len(elements), len(nodes))]
    lines += ["%d %.6f %.6f %.3f" % n for n in nodes]
    lines += ["%d 3 %d %d %d" % ((k + 1,) + e) for k, e in enumerate(elements)]
    lines += ["0 ! NOPE", "0 ! NETA", "1 ! NBOU", "%d ! NVEL" % len(land), "%d 0 ! NVELL IBTYPE" % len(land)]
    lines += ["%d" % n for n in land]
    return "\n".join(lines) + "\n"


def track_text():
    """One line per record in the fixed columns of the hindcast/forecast
    format; the columns this input does not read hold placeholders."""
    out = []
    for date, lat, lon, vmax, pc, rrp, rmw in TRACK:
        head = "AL, 09, %10s,   , BEST,   0,%4dN, %4dW, %3d, %4d" % (date, lat, lon, vmax, pc)
        line = (head + ", HU,  64, NEQ,   40,   40,   30,   30, 1012,  ").ljust(104)
        out.append(line + "%3d, %3d,   0,   0,    ,   0,    ,   0,   0,   STORM" % (rrp, rmw))
    return "\n".join(out) + "\n"


def control_text():
    off = "0 0.0 0.0 0 ! output off"
    lines = [
        "Storm surge: a symmetric Holland hurricane crosses a closed basin",
        "storm",
        "1 ! NFOVER: correct non-fatal input errors",
        "1 ! NABOUT: log information and above",
        "120 ! NSCREEN: screen report every hour",
        "0 ! IHOT: cold start",
        "2 ! ICS: longitude and latitude in degrees",
        "0 ! IM: 2D depth-integrated",
        "1 ! NOLIBF: quadratic bottom friction",
        "1 ! NOLIFA: finite amplitude terms",
        "0 ! NOLICA: no advective terms",
        "0 ! NOLICAT: no time derivative of the advective terms",
        "0 ! NWP: no nodal attributes",
        "0 ! NCOR: constant Coriolis parameter",
        "0 ! NTIP: no tidal potential",
        "8 ! NWS: symmetric Holland storm from the best track fort.22",
        "1 ! NRAMP: ramp on",
        "9.81 ! G",
        "0.005 ! TAU0",
        "30.0 ! DTDP, seconds",
        "0.0 ! STATIM, days",
        "0.0 ! REFTIM, days",
        "2005 8 28 0 1 0.9 ! reference date YYYY MM DD HH, storm number, boundary layer factor",
        "0.75 ! RNDAY, days",
        "0.1 ! DRAMP, days",
        "0.35 0.30 0.35 ! A00 B00 C00",
        "0.1 ! H0",
        "-79.0 28.45 ! SLAM0 SFEA0",
        "0.0025 ! CF",
        "5.0 ! ESLM",
        "0.0000694 ! CORI, at 28.45 N",
        "0 ! NTIF",
        "0 ! NBFR",
        "110.0 ! ANGINN",
        off,
        "0 ! NSTAE",
        off,
        "0 ! NSTAV",
        off,
        "0 ! NSTAM",
        "1 0.0 0.75 120 ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE: hourly, and maxele.63",
        off,
        "1 0.0 0.75 120 ! NOUTGW TOUTSGW TOUTFGW NSPOOLGW: hourly wind and pressure",
        "0 ! NFREQ",
        "0.0 0.0 0 0.0 ! THAS THAF NHAINC FMV",
        "0 0 0 0 ! NHASE NHASV NHAGE NHAGV",
        "0 0 ! NHSTAR NHSINC",
        "1 0 1.0e-10 25 ! ITITER ISLDIA CONVCR ITMAX",
    ]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in (("fort.14", mesh_text()), ("fort.15", control_text()), ("fort.22", track_text())):
        with open(os.path.join(here, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
