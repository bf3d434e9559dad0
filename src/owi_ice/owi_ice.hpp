// Module owi_ice: sea-ice concentration (percent, 0 to 100) from gridded
// snapshot files in the layout of the gridded wind files
// (owiwind/grid_file.hpp), interpolated to the mesh nodes; the input of
// NCICE = 12, which the ice drag law of the met drivers reads.
//
// There are one or two grids: the basin grid "fort.225" and, optionally, a
// region grid "fort.227" whose values take precedence inside it while the
// basin snapshots lie within the region file's dates. The control file
// "fort.25" of the global input directory gives
//
//     line 1  the number of grids, 1 or 2
//     line 2  blank snapshots (> 0: the first that many give no ice) or
//             snapshots skipped at start-up (< 0)
//
// The module fills one ice time level per call of ncice1_get. The cold and
// hot starts and the time step keep the two levels global::cice1 and
// global::cice2 and their times (owi_ice/ice_levels.cpp): a new level is read
// whenever the model time passes the newer one, and global::ciceout is
// interpolated between them at every step.
//
// A negative value in a file marks a missing grid value: a node's corner
// that is missing takes the mean of the corners present.
#pragma once

#include <cstdint>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"
#include "owiwind/grid_file.hpp"

namespace global {
// The times (seconds of model time) of the two ice levels global::cice1 and
// global::cice2; the cold and hot starts and the time step keep them.
inline double cice_time1 = 0.0, cice_time2 = 0.0;
}  // namespace global

namespace owi_ice {

// The number of grids (1 basin, 2 basin and region), the blank snapshots
// that open the record, the snapshots skipped at start-up, and the calls of
// ncice1_get so far.
inline int numsets = 0;
inline int numblanksnaps = 0;
inline int numskipsnaps = 0;
inline int cntsnaps = 0;

// Each grid as it was last mapped, its values (column, row), the cell of
// every node (node, 2: column and row of the south-west corner, 0 outside)
// and its weights (node, 4: south-west, south-east, north-east, north-west).
inline owiwind::GridLine basin_grid, region_grid;
inline hyloma::Array2<double> ciceb, cicer;
inline hyloma::Array2<int> swpointsb, swpointsr;
inline hyloma::Array2<double> wb, wr;
// Snapshots read of each grid, whether its mapping is to be rebuilt, and the
// date (YYYYMMDDHH) and minute of its last snapshot.
inline int isnapb = 0, isnapr = 0;
inline bool updateb = true, updater = true;
inline std::int32_t iCYMDHB = 0, iMinB = 0, iCYMDHR = 0, iMinR = 0;
// The start and end dates of the region file's header; the region serves
// only between them.
inline std::int64_t region_start = 0, region_end = 0;
// Whether the region took part in the current snapshot.
inline bool regionexists = false;

// Reads "fort.25", opens the grid files and reads their headers, allocates
// the node mappings and consumes the snapshots to be skipped (through
// ncice1_get into CICE). NP is the number of nodes.
void ncice1_init(hyloma::Array1<double>& CICE, int NP);
// The next snapshot at nodes 1..NP into CICE (percent).
void ncice1_get(hyloma::Array1<double>& CICE, int NP);
// The node mapping of the basin or the region grid from its grid line.
void ncice1_interp_basin(int NP);
void ncice1_interp_region(int NP);

// The two ice levels of the run (owi_ice/ice_levels.cpp): the cold start
// reads the first two snapshots at STATIM 86400 and one interval later; the
// time step moves them forward while the model time is past the newer one
// and interpolates global::ciceout at that time; the hot start reads them
// from the start again and replays the steps of the writing run, then
// interpolates at the hot-start time.
void coldStartIce();
void iceOfTheStep(double time);
void hotStartIce(double time);

// Every control value above, for the tests' snapshots (runtime/controls.hpp).
inline hyloma::ControlGroup controls{"owi_ice", numsets, numblanksnaps, numskipsnaps, cntsnaps, basin_grid,
                                     region_grid, isnapb, isnapr, updateb, updater, iCYMDHB, iMinB, iCYMDHR, iMinR,
                                     region_start, region_end, regionexists, global::cice_time1,
                                     global::cice_time2};

}  // namespace owi_ice
