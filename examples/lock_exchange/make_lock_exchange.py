#!/usr/bin/env python3
"""Writes the lock exchange: the mesh "fort.14", the run control file
"fort.15" and the initial salinity "fort.11", next to this script (or in
the folder given with --dir).

A closed channel 8 km long, 400 m wide and 10 m deep, in plane
coordinates (metres), holds water of salinity 35 left of a gate at
mid-channel and 30 right of it, at rest, without tide, wind, Coriolis or
bottom friction. The run is three-dimensional and baroclinic: salinity
alone (temperature plays no part), the linear equation of state, uniform
sigma levels and a constant eddy viscosity. Let go, the dense water runs
right along the bed and the light water left along the surface.

Standard library only; the output is the same on every run and machine.
Usage: python3 make_lock_exchange.py [--cell 100] [--dt 10] [--hours 1] ...
(python3 make_lock_exchange.py --help lists every setting)
"""

import argparse
import os

LENGTH = 8000.0  # m
WIDTH = 400.0  # m
DEPTH = 10.0  # m
GATE = 4000.0  # m from the left end
LEFT_SALINITY = 35.0
RIGHT_SALINITY = 30.0
ACROSS = 3  # nodes across the channel


def options():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--dir", default=os.path.dirname(os.path.abspath(__file__)))
    p.add_argument("--cell", type=float, default=100.0, help="cell length along the channel, m")
    p.add_argument("--width", type=float, default=WIDTH, help="width of the channel, m")
    p.add_argument("--dt", type=float, default=10.0, help="time step, s")
    p.add_argument("--hours", type=float, default=1.0, help="length of the run, h")
    p.add_argument("--levels", type=int, default=21, help="sigma levels")
    p.add_argument("--every", type=float, default=600.0, help="output interval, s")
    p.add_argument("--viscosity", type=float, default=1.0e-4, help="vertical eddy viscosity, m2/s")
    p.add_argument("--diffusivity", type=float, default=1.0e-5, help="vertical salt diffusivity, m2/s")
    p.add_argument("--islip", type=int, default=2, help="bed condition: 0 no slip, 1 linear slip, 2 log-law")
    p.add_argument("--kp", type=float, default=0.0, help="linear slip coefficient (islip 1), m/s")
    p.add_argument("--z0b", type=float, default=1.0e-10, help="bed roughness length, m")
    p.add_argument("--gate-between", action="store_true",
                   help="put the gate between two nodes instead of on a node of salinity 32.5")
    o = p.parse_args()
    o.gate_on_node = not o.gate_between
    return o


def cells(o):
    """The number of cells along the channel: even when a node stands on the
    gate, odd when the gate lies between two nodes."""
    n = max(2, int(round(LENGTH / o.cell)))
    if (n % 2 == 1) == o.gate_on_node:
        n += 1
    return n


def node_index(o, i, j):
    return i * ACROSS + j + 1


def salinity(o, x):
    if abs(x - GATE) < 1.0e-6 * LENGTH:
        return 0.5 * (LEFT_SALINITY + RIGHT_SALINITY)
    return LEFT_SALINITY if x < GATE else RIGHT_SALINITY


def positions(o):
    """The x of every column of nodes, uniform cells."""
    n = cells(o)
    return [LENGTH * i / n for i in range(n + 1)]


def mesh_text(o):
    xs = positions(o)
    nx = len(xs)
    lines = ["lock exchange channel"]
    elements = []
    for i in range(nx - 1):
        for j in range(ACROSS - 1):
            p, q = node_index(o, i, j), node_index(o, i + 1, j)
            r, s = node_index(o, i + 1, j + 1), node_index(o, i, j + 1)
            # The diagonal alternates, so the mesh has no preferred direction.
            elements += [(p, q, r), (p, r, s)] if (i + j) % 2 == 0 else [(p, q, s), (q, r, s)]
    lines.append(f"{len(elements)} {nx * ACROSS}")
    for i, x in enumerate(xs):
        for j in range(ACROSS):
            y = o.width * j / (ACROSS - 1)
            lines.append(f"{node_index(o, i, j)} {x:.6f} {y:.6f} {DEPTH:.6f}")
    for e, (a, b, c) in enumerate(elements, start=1):
        lines.append(f"{e} 3 {a} {b} {c}")
    # No open and no land boundary: the channel's sides are closed by the
    # natural condition of the continuity equation.
    lines += ["0 ! NOPE", "0 ! NETA", "0 ! NBOU", "0 ! NVEL"]
    return "\n".join(lines) + "\n"


def control_text(o):
    steps = int(round(o.hours * 3600.0 / o.dt))
    every = max(1, int(round(o.every / o.dt)))
    rows = [
        "lock exchange", "lock01",
        "1 ! NFOVER", "0 ! NABOUT", "0 ! NSCREEN", "0 ! IHOT", "1 ! ICS",
        "21 ! IM: 3D, baroclinic", "2 ! IDEN: salinity alone",
        "0 ! NOLIBF", "1 ! NOLIFA", "1 ! NOLICA", "1 ! NOLICAT",
        "0 ! NWP", "0 ! NCOR", "0 ! NTIP", "0 ! NWS", "1 ! NRAMP", "9.81 ! G", "0.005 ! TAU0",
        f"{o.dt} ! DTDP", "0.0 ! STATIM", "0.0 ! REFTIM", f"{steps * o.dt / 86400.0:.10f} ! RNDAY",
        "0.0 ! DRAMP", "0.35 0.30 0.35 ! A00 B00 C00", "0.1 ! H0", "0.0 0.0 ! SLAM0 SFEA0",
        "0.0 ! TAU: no bottom friction", "0.0 ! ESLM", "0.0 ! CORI",
        "0 ! NTIF", "0 ! NBFR", "110.0 ! ANGINN",
        "0 0.0 0.0 0 ! NOUTE", "0 ! NSTAE", "0 0.0 0.0 0 ! NOUTV", "0 ! NSTAV",
        f"1 0.0 {o.hours / 24.0 + 1.0:.6f} {every} ! NOUTGE", f"1 0.0 {o.hours / 24.0 + 1.0:.6f} {every} ! NOUTGV",
        "0 ! NFREQ", "0.0 0.0 0 0.0 ! THAS THAF NHAINC FMV", "0 0 0 0 ! NHASE NHASV NHAGE NHAGV",
        "0 0 ! NHSTAR NHSINC", "1 0 1.0e-12 100 ! ITITER ISLDIA CONVCR ITMAX",
        "2 ! IDEN", f"{o.islip} {o.kp} ! ISLIP KP", f"1.0e-10 {o.z0b} ! Z0S Z0B",
        "0.5 0.5 0.5 ! ALP1 ALP2 ALP3", f"1 {o.levels} ! IGC NFEN: uniform levels",
        f"1 1.0e-6 {o.viscosity} ! IEVC EVMIN EVCON",
        "0 0.0 0.0 0 ! I3DSD", "0 ! NSTA3DD", "0 0.0 0.0 0 ! I3DSV", "0 ! NSTA3DV",
        "0 0.0 0.0 0 ! I3DST", "0 ! NSTA3DT",
        f"1 0.0 {o.hours / 24.0 + 1.0:.6f} {every} ! I3DGD", f"1 0.0 {o.hours / 24.0 + 1.0:.6f} {every} ! I3DGV",
        "0 0.0 0.0 0 ! I3DGT",
        "2 0 0 ! RES_BC_FLAG BCFLAG_LNM BCFLAG_TEMP", "-1.0 ! SPONGEDIST", "1 ! Eqnstate",
        f"1.0 {o.diffusivity} ! NLSD NVSD", f"1.0 {o.diffusivity} ! NLTD NVTD", "0.5 ! ALP4",
    ]
    return "\n".join(rows) + "\n"


def salinity_text(o):
    lines = ["lock exchange", "salinity", f"{o.levels} 0"]
    for i, x in enumerate(positions(o)):
        s = salinity(o, x)
        for j in range(ACROSS):
            n = node_index(o, i, j)
            lines += [f"{n} {k} {s:g}" for k in range(1, o.levels + 1)]
    return "\n".join(lines) + "\n"


def main():
    o = options()
    os.makedirs(o.dir, exist_ok=True)
    for name, text in (("fort.14", mesh_text(o)), ("fort.15", control_text(o)), ("fort.11", salinity_text(o))):
        with open(os.path.join(o.dir, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
