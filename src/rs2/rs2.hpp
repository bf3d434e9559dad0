// Module rs2: wave radiation stress from rectangular wave-model grids
// (NRS 2), the grids listed in "fort.23" of the global input directory, each
// with its own radiation stress file of one snapshot per record.
//
// At start-up every mesh node is located once in every grid: each grid cell
// (m, k), corners (m, k), (m+1, k), (m, k+1), (m+1, k+1), is split along its
// diagonal into triangle 1 (m, k), (m+1, k), (m+1, k+1) and triangle 2
// (m, k), (m+1, k+1), (m, k+1), and a node inside one of them (to a relative
// area tolerance of 1e-5) keeps the cell, the triangle and its three
// barycentric weights. The first cell that holds the node, in the order of
// the grid's search bin (rows k, then columns m), is the one kept; a corner
// at longitude exactly 0 marks a missing point, and a cell with one is never
// used. Each record then reads one snapshot of every grid, interpolates it
// linearly to the located nodes, turns it by the grid's azimuth a from the
// grid's axes to east/north,
//
//     Fx = u cos a - v sin a,   Fy = u sin a + v cos a,
//
// and keeps at each node the contribution of largest magnitude among
// overlapping grids (the lower-numbered grid on a tie). The values are a
// kinematic stress (m^2/s^2), as the wind stress. A grid may begin with
// blank records (its count nbs > 0) or pass over snapshots at start-up
// (nbs < 0); after its file ends it gives nothing.
//
// The wave driver (wind/radiation_stress) calls rs2init once at the cold or
// hot start and rs2get for every record it needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace rs2 {

// The unit of "fort.23" and the first of the grid files (230 + grid).
inline constexpr int listunit = 23;
inline constexpr int firstgridunit = 230;

inline int type = 0;
inline int ns = 0;
inline std::vector<std::string> simfiles, radfiles;
inline std::vector<int> nbs;
inline std::vector<double> x0s, y0s, azimuths;
inline std::vector<int> fullplanes, nis, njs;
inline std::vector<double> dxincs, dyincs;
inline std::vector<int> rfids, endoffile;
inline int cntsnaps = 0;
// Per node n and grid i, at 3 (n - 1 + NP (i - 1)): the triangle kind (0
// none, 1 below the diagonal, 2 above it), and the cell m and k; the three
// weights of the triangle's corners alike in rscnf.
inline std::vector<int> rsij;
inline std::vector<double> rscnf;
// One snapshot of the largest grid, u and v of point (i, j) at
// 2 ((i - 1) + nis (j - 1)) and the entry after it.
inline std::vector<double> snapshot;

// Reads "fort.23", locates the nodes in every grid, opens and checks every
// grid file and passes over the snapshots the negative blank counts ask
// for (each such record read into RSNX, RSNY). Every fault ends the run.
void rs2init(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP);
// Fills RSNX, RSNY with the next record of every grid.
void rs2get(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP);
void rs2init_type2(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP);
void rs2get_type2(hyloma::Array1<double>& RSNX, hyloma::Array1<double>& RSNY, int NP);

inline hyloma::ControlGroup controls{"rs2", type, ns, simfiles, radfiles, nbs, x0s, y0s, azimuths, fullplanes, nis, njs,
    dxincs, dyincs, rfids, endoffile, cntsnaps, rsij, rscnf, snapshot};

}  // namespace rs2
