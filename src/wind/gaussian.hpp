// Gaussian grid input of module wind (NWS 10): global wind and pressure on
// a grid of 3072 longitudes by 1536 Gaussian latitudes, one text file per
// snapshot, interpolated bilinearly in longitude and colatitude to the
// mesh nodes.
//
// Columns start at longitude 0 and step 2 pi / 3072 eastward; rows run from
// the Gaussian latitude nearest the North Pole to the one nearest the South
// Pole; the longitude varies fastest in the files. A snapshot file gives,
// one line per grid point, the pressure (Pa), the east and the north wind
// (m/s). The files are "fort." and a three-digit number N = 200 + m h, h
// the met interval in whole hours, for the m-th snapshot (m from 1 after a
// cold start, from 0 after a hot start), in the global input directory.
//
// The met drivers call nws10init once, then nws10get for each snapshot
// into the level they fill; the drivers own the time levels.
#pragma once

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace wind {

// The grid: columns, rows, and the longitude spacing (radians).
inline constexpr int gaussian_columns = 3072;
inline constexpr int gaussian_rows = 1536;
inline constexpr double gaussian_dlon = 0.0020453077171808547;

// The snapshot by grid index (r - 1) 3072 + c: pressure (Pa), east and north
// wind (m/s).
inline hyloma::Array1<double> pg, ug, vg;
// Colatitudes of the rows (radians, increasing), longitudes of the columns,
// and the colatitudes of one hemisphere as the root search gives them.
inline hyloma::Array1<double> gclat, gclon, colrab;
// Per node: the grid indices of the four surrounding points (first digit
// the step in longitude, second the step in latitude from point 00) and
// their bilinear weights.
inline hyloma::Array1<int> n00, n10, n11, n01;
inline hyloma::Array1<double> d00, d10, d11, d01;
// The number of the next snapshot.
inline int nws10datasetcounter = 0;

// The grid, the per-node factors and the snapshot counter.
void nws10init();
// The colatitudes (radians) of the n Gaussian latitudes of one hemisphere,
// from the pole toward the equator, into colat(1..n): the roots of the
// Legendre polynomial of degree 2n.
void glats(int n, hyloma::Array1<double>& colat);
// p = P_n(cos x), the Legendre polynomial of degree n >= 2.
void poly(int n, double x, double& p);
// The per-node indices and weights.
void g2rini();
// The next snapshot file at the nodes: wind (m/s) and pressure as metres of
// water.
void nws10get(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN);

// The set-up drivers' cases. The cold start: level 1 no wind and the
// background pressure at t0, level 2 the first snapshot. The hot start:
// the files begin again at the hot-start time, its snapshot in level 1,
// the next in level 2.
void gaussianColdStart(double t0);
void gaussianHotStart(double time);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup gaussian_controls{"wind: Gaussian grid", nws10datasetcounter};

}  // namespace wind
