#!/usr/bin/env python3
"""Writes the bundled estuary: the mesh "fort.14", the run control file
"fort.15" and the river hydrograph "fort.20", next to this script.

The estuary is the tidal bay of ../bay with a river entering across its
head: 12 km long, 6 km wide at the mouth and 3 km at the head, in plane
coordinates (metres). The mouth (x = 0) is open to the ocean and forced by
the M2 tide; the two shores are land; the head (x = 12 km) is a river
boundary (type 22) whose discharge per unit width comes hour by hour from
"fort.20": a base flow that rises to a flood on the first afternoon and
falls back. The run starts from rest and lasts one day of 20-second steps.

Standard library only; the output is the same on every run and machine.
Usage: python3 make_estuary.py
"""

import math
import os

LENGTH = 12000.0  # m, mouth to head
MOUTH_WIDTH = 6000.0  # m
HEAD_WIDTH = 3000.0  # m
NX = 25  # nodes along the estuary
NY = 13  # nodes across it
DEEPEST = 20.0  # m, middle of the mouth
SHALLOWEST = 2.0  # m, the least depth the profile approaches

M2_FREQUENCY = 0.000140518902509  # rad/s
M2_AMPLITUDE = 0.5  # m at the mouth

HOURS = 26  # record sets of the hydrograph, one an hour from the start
BASE_FLOW = 0.5  # m^2/s per metre of the head
FLOOD_FLOW = 2.0  # m^2/s at the peak
FLOOD_PEAK = 14.0  # hours after the start
FLOOD_WIDTH = 3.0  # hours


def node_index(i, j):
    """Node number of column i (along the estuary) and row j (across it)."""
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
    """Two counter-clockwise triangles per cell, the diagonal alternating."""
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
    """The mouth, walked with the water on the left."""
    return [node_index(0, j) for j in reversed(range(NY))]


def shore_a():
    return [node_index(i, 0) for i in range(NX)]


def river():
    """The head, from the y < 0 shore to the y > 0 shore."""
    return [node_index(NX - 1, j) for j in range(NY)]


def shore_b():
    return [node_index(i, NY - 1) for i in reversed(range(NX))]


def mesh_text():
    ns, es = nodes(), elements()
    lines = ["estuary 12 km x 6 km with a river, %d nodes" % len(ns), "%d %d" % (len(es), len(ns))]
    lines += ["%d %.3f %.3f %.3f" % n for n in ns]
    lines += ["%d 3 %d %d %d" % ((k + 1,) + e) for k, e in enumerate(es)]
    mouth = open_boundary()
    lines += ["1 ! NOPE", "%d ! NETA" % len(mouth), "%d ! NVDLL" % len(mouth)]
    lines += ["%d" % n for n in mouth]
    segments = [(shore_a(), 0), (river(), 22), (shore_b(), 0)]
    lines += ["%d ! NBOU" % len(segments), "%d ! NVEL" % sum(len(s) for s, _ in segments)]
    for nodes_of, kind in segments:
        lines += ["%d %d ! NVELL IBTYPE" % (len(nodes_of), kind)]
        lines += ["%d" % n for n in nodes_of]
    return "\n".join(lines) + "\n"


def flow(hour):
    return BASE_FLOW + (FLOOD_FLOW - BASE_FLOW) * math.exp(-(((hour - FLOOD_PEAK) / FLOOD_WIDTH) ** 2))


def hydrograph_text():
    lines = ["3600.0 ! seconds between record sets"]
    for hour in range(HOURS):
        lines += ["%.6f" % flow(hour) for _ in river()]
    return "\n".join(lines) + "\n"


STATIONS = [(500.0, 0.0, "mouth"), (6000.0, 0.0, "middle"), (11500.0, 0.0, "head")]


def control_text():
    mouth = open_boundary()
    stations = ["%d ! NSTAE" % len(STATIONS)] + ["%.1f %.1f ! %s" % s for s in STATIONS]
    velocity_stations = ["%d ! NSTAV" % len(STATIONS)] + ["%.1f %.1f ! %s" % s for s in STATIONS]
    lines = [
        "Estuary: M2 on the mouth, a river flood at the head, cold start from rest",
        "estuary",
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
        "20.0 ! DTDP, seconds",
        "0.0 ! STATIM, days",
        "0.0 ! REFTIM, days",
        "1.0 ! RNDAY, days",
        "0.25 ! DRAMP, days",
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
        "0 ! NFFR: the river flow from fort.20",
        "1 0.25 1.0 45 ! NOUTE TOUTSE TOUTFE NSPOOLE",
    ]
    lines += stations
    lines += ["1 0.25 1.0 45 ! NOUTV TOUTSV TOUTFV NSPOOLV"]
    lines += velocity_stations
    lines += [
        "1 0.25 1.0 180 ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE",
        "1 0.25 1.0 180 ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV",
        "0 ! NFREQ",
        "0.5 1.0 10 0.0 ! THAS THAF NHAINC FMV",
        "0 0 0 0 ! NHASE NHASV NHAGE NHAGV",
        "0 0 ! NHSTAR NHSINC",
        "1 0 1.0e-10 25 ! ITITER ISLDIA CONVCR ITMAX",
    ]
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in (("fort.14", mesh_text()), ("fort.15", control_text()), ("fort.20", hydrograph_text())):
        with open(os.path.join(here, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
