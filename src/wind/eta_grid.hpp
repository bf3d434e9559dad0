// The ETA 29 km E-grid input of module wind (NWS 11): wind and pressure on
// the rotated latitude-longitude E-grid of 181 x 271 points, read from the
// binary files "fort.201", "fort.202", ... of the working directory, eight
// datasets a file, one dataset per met interval (wtiminc, 10800 s).
//
// Each node is placed once in a triangle of three neighbouring grid points,
// with barycentric weights and the angle between the grid rows and
// geographic east at the node; every dataset is interpolated with those
// weights and its grid-relative wind turned to east and north. The met
// drivers step the file and dataset counters (nwsegwi, idsetflg) and call
// nws11get: both counters 0 computes the factors, anything else reads the
// next dataset into met level 2.
#pragma once

#include <memory>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "io/framed_records.hpp"

namespace wind {

inline bool is_eta_grid(int nws) { return nws == 11; }

namespace eta29 {

// The grid: columns i = 1..181, rows j = 1..271, point k = (j - 1) 181 + i.
inline constexpr int columns = 181;
inline constexpr int rows = 271;
inline constexpr int points = columns * rows;
// The datasets of one file.
inline constexpr int datasets_per_file = 8;

// Per node: the grid points of its triangle (n1 the one nearest the node),
// their weights, and the angle of the grid rows at the node (radians,
// counter-clockwise from east). A node in no triangle has zero weights.
inline hyloma::Array1<int> n1, n2, n3;
inline hyloma::Array1<double> d1, d2, d3, betau;
// Per grid point, the last dataset read: wind along and across the grid
// rows (m/s) and pressure.
inline hyloma::Array1<double> ue, ve, pe;
// Whether the arrays above are allocated, and whether a dataset has been
// read into the grid arrays yet.
inline bool icall = false;
inline bool have_data = false;
// The file being read, kept open between the calls that read its datasets.
inline std::shared_ptr<io::FramedRecordReader> file;

inline hyloma::ControlGroup controls{"wind: ETA 29 km grid", icall, have_data, file};

}  // namespace eta29

// With nwsegwi and idsetflg both 0: the interpolation factors of every
// node. Otherwise: the next dataset of file nwsegwi into level 2 (with file
// 0, datasets 1 to idsetflg read from its start, the last one kept); the
// file is closed after dataset 8.
void nws11get();
// The triangle of grid points k1, k2, k3 around the node at lon, lat
// (degrees) with its weights c1, c2, c3 and the angle beta of the grid rows
// (written only when a triangle is found). A node outside the grid, or in
// no triangle, gets k = 1 and zero weights.
void e29search(int node, double lon, double lat, int& k1, int& k2, int& k3, double& c1, double& c2, double& c3,
               double& beta);
// Longitude and latitude (degrees) and index of grid point (i, j).
void e29calc(int i, int j, double& lon, double& lat, int& k);
// The angle of the grid rows (radians) at a point of a triangle: the
// weighted angles at its three vertices.
void betaucalc(int i1, int j1, double w1, int i2, int j2, double w2, int i3, int j3, double w3, double& beta);

// The met drivers' cases of this input (wind/eta_grid.cpp). The cold start:
// the factors, then level 1 without wind at time and level 2 the first
// dataset of "fort.201" one interval later.
void etaColdStart(double time);
// The hot start: the file "fort.200" holds the data of the hot-start time
// as its eighth dataset, which becomes level 1 there; level 2 is the first
// dataset of "fort.201". Then the forcing of the hot-start step, ramped.
void etaHotStart(hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2, hyloma::Array1<double>& PR2,
                 hyloma::Array1<double>& WVNXOUT, hyloma::Array1<double>& WVNYOUT, double time, double ramp);
// The counters one dataset on (after the eighth, the first of the next
// file) and that dataset into level 2: the per-step advance.
void next_eta_dataset();

}  // namespace wind
