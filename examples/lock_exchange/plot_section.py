#!/usr/bin/env python3
"""Draws the salinity of the lock exchange along the channel against the
height, from the last data set of the density file "fort.44" (sigma-t and
salinity at every node and level) on the mesh "fort.14": an x-z section
down the middle of the channel, each cell between two columns of nodes and
two levels filled by the mean of its four corners, over the 2 km on
each side of the gate, from blue (30, the light
water) to red (35, the dense water), with a colour bar and the two fronts
marked. The heights follow the surface of "fort.63" when that file holds
the same time.

A front is its nose: the farthest point, searched outward from the gate,
where the water at the bed (right of the gate) or at the surface (left of
it) has changed by a tenth of the contrast.

Standard library only. Usage, in the run directory:
    python3 plot_section.py [fort.44 [fort.14 [section.svg]]]
"""

import math
import os
import sys

GATE = 4000.0  # m
REACH = 2000.0  # m drawn on each side of the gate
LIGHT, DENSE = 30.0, 35.0


def read_mesh(path):
    """Node positions and still-water depths."""
    with open(path) as f:
        f.readline()
        ne, np_ = (int(v) for v in f.readline().split()[:2])
        nodes = {}
        for _ in range(np_):
            parts = f.readline().split()
            nodes[int(parts[0])] = (float(parts[1]), float(parts[2]), float(parts[3]))
    return nodes


def last_data_set(path):
    """The time, the sigma of every level and the values of every node in
    the last data set of a full-domain file."""
    with open(path) as f:
        f.readline()
        np_ = int(f.readline().split()[1])
        time, sigma, values = None, [], {}
        while True:
            line = f.readline()
            if not line.strip():
                break
            parts = line.split()
            time, sigma, values = float(parts[0]), [float(v) for v in parts[2:]], {}
            for _ in range(np_):
                parts = f.readline().split()
                values[int(parts[0])] = [float(v) for v in parts[1:]]
    return time, sigma, values


def colour(s):
    t = min(1.0, max(0.0, (s - LIGHT) / (DENSE - LIGHT)))
    return (int(255 * t), int(80 + 60 * (1 - abs(2 * t - 1))), int(255 * (1 - t)))


def crossing(xs, values, level, start, step):
    """Where values first cross level, searched from index start in the
    direction step; None when they do not."""
    i = start
    while 0 <= i + step < len(xs):
        a, b = values[i] - level, values[i + step] - level
        if a * b <= 0.0 and a != b:
            return xs[i] + (xs[i + step] - xs[i]) * a / (a - b)
        i += step
    return None


def main():
    density = sys.argv[1] if len(sys.argv) > 1 else "fort.44"
    mesh = sys.argv[2] if len(sys.argv) > 2 else "fort.14"
    out = sys.argv[3] if len(sys.argv) > 3 else "section.svg"
    nodes = read_mesh(mesh)
    time, sigma_pairs, values = last_data_set(density)
    # The data-set line labels the two columns of each level with its sigma,
    # but the surface level only once: 2·NFEN − 1 labels.
    levels = (len(sigma_pairs) + 1) // 2
    sigma = sigma_pairs[::2]
    # The middle row of the channel: the nodes whose y is the median y.
    ys = sorted({round(p[1], 6) for p in nodes.values()})
    middle_y = ys[len(ys) // 2]
    row = sorted((p[0], n) for n, p in nodes.items()
                 if abs(p[1] - middle_y) < 1e-6 and abs(p[0] - GATE) <= REACH + 1e-6)
    xs = [x for x, _ in row]
    salinity = [[values[n][2 * k + 1] for k in range(levels)] for _, n in row]
    eta = {}
    elevation = os.path.join(os.path.dirname(os.path.abspath(density)), "fort.63")
    if os.path.exists(elevation):
        t63, _, e = last_data_set(elevation)
        if t63 is not None and abs(t63 - time) < 1e-6:
            eta = {n: v[0] for n, v in e.items()}

    def height(i, k):
        n = row[i][1]
        depth = nodes[n][2]
        return (sigma[k] + 1.0) * (depth + eta.get(n, 0.0)) / 2.0 - depth

    middle = min(range(len(xs)), key=lambda i: abs(xs[i] - GATE))
    bed_front = crossing(xs, [s[0] for s in salinity], LIGHT + 0.1 * (DENSE - LIGHT), middle, 1)
    surface_front = crossing(xs, [s[-1] for s in salinity], DENSE - 0.1 * (DENSE - LIGHT), middle, -1)

    depth = max(p[2] for p in nodes.values())
    x0, x1 = min(xs), max(xs)
    left, top, width, height_px = 70.0, 40.0, 800.0, 240.0

    def to_svg(x, z):
        return left + (x - x0) / (x1 - x0) * width, top + (-z) / depth * height_px

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif">'
             % (left + width + 120, top + height_px + 80)]
    parts.append('<text x="%.1f" y="24" font-size="16">Salinity along the channel after %.0f min</text>'
                 % (left, time / 60.0))
    for i in range(len(xs) - 1):
        for k in range(levels - 1):
            s = (salinity[i][k] + salinity[i][k + 1] + salinity[i + 1][k] + salinity[i + 1][k + 1]) / 4.0
            corners = [to_svg(xs[i], height(i, k)), to_svg(xs[i + 1], height(i + 1, k)),
                       to_svg(xs[i + 1], height(i + 1, k + 1)), to_svg(xs[i], height(i, k + 1))]
            pts = " ".join("%.1f,%.1f" % c for c in corners)
            parts.append('<polygon points="%s" fill="rgb(%d,%d,%d)" stroke="rgb(%d,%d,%d)" stroke-width="0.3"/>'
                         % ((pts,) + colour(s) + colour(s)))
    # Axes: distance along the channel (km) and height (m).
    bx, by = to_svg(x0, -depth)
    parts.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="none" stroke="black"/>'
                 % (left, top, width, height_px))
    for km in range(int(math.ceil(x0 / 1000.0)), int(x1 // 1000.0) + 1):
        x, _ = to_svg(km * 1000.0, 0.0)
        parts.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="black"/>' % (x, by, x, by + 5))
        parts.append('<text x="%.1f" y="%.1f" font-size="12" text-anchor="middle">%d</text>' % (x, by + 18, km))
    parts.append('<text x="%.1f" y="%.1f" font-size="13" text-anchor="middle">distance along the channel (km)</text>'
                 % (left + width / 2, by + 36))
    for z in range(0, int(depth) + 1, 2):
        _, y = to_svg(x0, -z)
        parts.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="black"/>' % (left - 5, y, left, y))
        parts.append('<text x="%.1f" y="%.1f" font-size="12" text-anchor="end">%d</text>' % (left - 8, y + 4, -z))
    parts.append('<text x="18" y="%.1f" font-size="13" text-anchor="middle" transform="rotate(-90 18 %.1f)">'
                 'height (m)</text>' % (top + height_px / 2, top + height_px / 2))
    # The gate and the two fronts.
    gx, _ = to_svg(GATE, 0.0)
    parts.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="white" stroke-dasharray="2,3"/>'
                 % (gx, top, gx, by))
    for front, label, anchor in ((surface_front, "surface front", "end"), (bed_front, "bed front", "start")):
        if front is None:
            continue
        fx, _ = to_svg(front, 0.0)
        parts.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="black" stroke-width="1.5" '
                     'stroke-dasharray="6,3"/>' % (fx, top - 4, fx, by))
        parts.append('<text x="%.1f" y="%.1f" font-size="12" text-anchor="%s">%s %.2f km from the gate</text>'
                     % (fx + (4 if anchor == "start" else -4), top + height_px + 52, anchor, label,
                        abs(front - GATE) / 1000.0))
    # The colour bar: dense at the top.
    bar_x = left + width + 30
    for k in range(50):
        s = DENSE - (DENSE - LIGHT) * k / 49.0
        parts.append('<rect x="%.1f" y="%.1f" width="20" height="%.1f" fill="rgb(%d,%d,%d)"/>'
                     % ((bar_x, top + k * height_px / 50.0, height_px / 50.0 + 1) + colour(s)))
    parts.append('<text x="%.1f" y="%.1f" font-size="12">%g</text>' % (bar_x + 26, top + 10, DENSE))
    parts.append('<text x="%.1f" y="%.1f" font-size="12">%g</text>' % (bar_x + 26, top + height_px, LIGHT))
    parts.append('<text x="%.1f" y="%.1f" font-size="12">salinity</text>' % (bar_x - 4, top - 8))
    parts.append("</svg>")
    with open(out, "w") as f:
        f.write("\n".join(parts) + "\n")
    fronts = ", ".join("%s %.2f km" % (name, abs(f - GATE) / 1000.0)
                       for name, f in (("bed front", bed_front), ("surface front", surface_front)) if f is not None)
    print("%s at %.0f s: %s from the gate; drawn in %s" % (density, time, fronts, out))


if __name__ == "__main__":
    main()
