#!/usr/bin/env python3
"""Draws the highest water of a run, "maxele.63", on its mesh "fort.14" as
an SVG picture: every triangle filled by the mean of its three nodes'
maxima, from blue (the lowest) through white (0 m) to red (the highest),
with a colour bar and the storm's track from "fort.22" when it is there.

Standard library only. Usage, in the run directory:
    python3 plot_maxele.py [maxele.63 [fort.14 [maxele.svg]]]
"""

import os
import sys


def read_mesh(path):
    with open(path) as f:
        f.readline()
        ne, np_ = (int(v) for v in f.readline().split()[:2])
        nodes = {}
        for _ in range(np_):
            parts = f.readline().split()
            nodes[int(parts[0])] = (float(parts[1]), float(parts[2]))
        elements = []
        for _ in range(ne):
            parts = f.readline().split()
            elements.append(tuple(int(p) for p in parts[2:5]))
    return nodes, elements


def read_maxima(path, np_):
    """The node values of the first data set (the maxima; the times of the
    maxima follow in a second set)."""
    with open(path) as f:
        lines = f.read().splitlines()
    values = {}
    for line in lines[3:3 + np_]:
        parts = line.split()
        values[int(parts[0])] = float(parts[1])
    return values


def read_track(path):
    points = []
    if not os.path.exists(path):
        return points
    with open(path) as f:
        for line in f:
            if len(line) < 46:
                continue
            lat = int(line[34:38]) / 10.0 * (-1 if line[38] == "S" else 1)
            lon = int(line[41:45]) / 10.0 * (-1 if line[45] == "W" else 1)
            points.append((lon, lat))
    return points


def colour(v, low, high):
    """Blue below 0, red above, white at 0."""
    if v >= 0:
        t = v / high if high > 0 else 0.0
        return (255, int(255 * (1 - t)), int(255 * (1 - t)))
    t = v / low if low < 0 else 0.0
    return (int(255 * (1 - t)), int(255 * (1 - t)), 255)


def main():
    maxele = sys.argv[1] if len(sys.argv) > 1 else "maxele.63"
    mesh = sys.argv[2] if len(sys.argv) > 2 else "fort.14"
    out = sys.argv[3] if len(sys.argv) > 3 else "maxele.svg"
    nodes, elements = read_mesh(mesh)
    values = read_maxima(maxele, len(nodes))
    wet = [v for v in values.values() if v > -99999.0]
    low, high = min(wet + [0.0]), max(wet + [0.0])
    xs = [p[0] for p in nodes.values()]
    ys = [p[1] for p in nodes.values()]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    width = 800.0
    scale = width / (x1 - x0)
    height = (y1 - y0) * scale

    def to_svg(x, y):
        return (x - x0) * scale + 20, (y1 - y) * scale + 20

    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">' % (width + 140, height + 60)]
    for a, b, c in elements:
        vs = [values.get(n, -99999.0) for n in (a, b, c)]
        if min(vs) <= -99999.0:
            fill = (200, 200, 200)
        else:
            fill = colour(sum(vs) / 3.0, low, high)
        pts = " ".join("%.1f,%.1f" % to_svg(*nodes[n]) for n in (a, b, c))
        parts.append('<polygon points="%s" fill="rgb(%d,%d,%d)" stroke="none"/>' % ((pts,) + fill))
    track = read_track(os.path.join(os.path.dirname(os.path.abspath(mesh)), "fort.22"))
    if track:
        pts = " ".join("%.1f,%.1f" % to_svg(*p) for p in track)
        parts.append('<polyline points="%s" fill="none" stroke="black" stroke-width="2"/>' % pts)
    # The colour bar: the highest at the top, the lowest at the bottom.
    for k in range(50):
        v = high - (high - low) * k / 49.0
        parts.append('<rect x="%.1f" y="%.1f" width="20" height="%.1f" fill="rgb(%d,%d,%d)"/>'
                     % ((width + 50, 20 + k * height / 50.0, height / 50.0 + 1) + colour(v, low, high)))
    parts.append('<text x="%.1f" y="%.1f" font-size="14">%.2f m</text>' % (width + 75, 32, high))
    parts.append('<text x="%.1f" y="%.1f" font-size="14">%.2f m</text>' % (width + 75, height + 20, low))
    parts.append('<text x="20" y="%.1f" font-size="14">highest water, %s</text>' % (height + 45, maxele))
    parts.append("</svg>")
    with open(out, "w") as f:
        f.write("\n".join(parts) + "\n")
    print("%s: highest %.3f m, lowest %.3f m; drawn in %s" % (maxele, high, low, out))


if __name__ == "__main__":
    main()
