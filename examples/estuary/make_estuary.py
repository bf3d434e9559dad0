#!/usr/bin/env python3
"""Writes the bundled estuary: the mesh "fort.14", the run control file
"fort.15" and the river hydrograph "fort.20", next to this script.

The estuary is the tidal bay of ../bay (its geometry, depths, tide and
stations come from ../bay/make_bay.py) with a river entering across its
head: the mouth (x = 0) is open to the ocean and forced by the M2 tide; the
two shores are land; the head (x = 12 km) is a river boundary (type 22)
whose discharge per unit width comes hour by hour from "fort.20": a base
flow that rises to a flood on the first afternoon and falls back. The run
starts from rest and lasts one day of 20-second steps.

Standard library only; the output is the same on every run and machine.
Usage: python3 make_estuary.py
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "bay"))
import make_bay as bay  # noqa: E402

HOURS = 26  # record sets of the hydrograph, one an hour from the start
BASE_FLOW = 0.5  # m^2/s per metre of the head
FLOOD_FLOW = 2.0  # m^2/s at the peak
FLOOD_PEAK = 14.0  # hours after the start
FLOOD_WIDTH = 3.0  # hours


def shore_a():
    return [bay.node_index(i, 0) for i in range(bay.NX)]


def river():
    """The head, from the y < 0 shore to the y > 0 shore."""
    return [bay.node_index(bay.NX - 1, j) for j in range(bay.NY)]


def shore_b():
    return [bay.node_index(i, bay.NY - 1) for i in reversed(range(bay.NX))]


def mesh_text():
    """The bay's mesh, with the land boundary split into the two shores and
    the river across the head."""
    ns, es = bay.nodes(), bay.elements()
    lines = ["estuary 12 km x 6 km with a river, %d nodes" % len(ns), "%d %d" % (len(es), len(ns))]
    lines += ["%d %.3f %.3f %.3f" % n for n in ns]
    lines += ["%d 3 %d %d %d" % ((k + 1,) + e) for k, e in enumerate(es)]
    mouth = bay.open_boundary()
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


# The bay's run control lines that the estuary changes, by their comment.
CHANGES = {
    "Tidal bay": "Estuary: M2 on the mouth, a river flood at the head, cold start from rest",
    "! DTDP": "20.0 ! DTDP, seconds",
    "! RNDAY": "1.0 ! RNDAY, days",
    "! DRAMP": "0.25 ! DRAMP, days",
    "! NOUTE ": "1 0.25 1.0 45 ! NOUTE TOUTSE TOUTFE NSPOOLE",
    "! NOUTV ": "1 0.25 1.0 45 ! NOUTV TOUTSV TOUTFV NSPOOLV",
    "! NOUTGE ": "1 0.25 1.0 180 ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE",
    "! NOUTGV ": "1 0.25 1.0 180 ! NOUTGV TOUTSGV TOUTFGV NSPOOLGV",
    "! THAS ": "0.5 1.0 10 0.0 ! THAS THAF NHAINC FMV",
}


def control_text():
    lines = []
    for k, line in enumerate(bay.control_text().splitlines()):
        if k == 1:
            line = "estuary"
        for key, changed in CHANGES.items():
            if key in line:
                line = changed
        lines.append(line)
        if line.endswith("! ANGINN"):
            lines.append("0 ! NFFR: the river flow from fort.20")
    return "\n".join(lines) + "\n"


def main():
    for name, text in (("fort.14", mesh_text()), ("fort.15", control_text()), ("fort.20", hydrograph_text())):
        with open(os.path.join(HERE, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
