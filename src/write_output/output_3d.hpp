// The 3D output files of a three-dimensional run: density, velocity and
// turbulence at the 3D recording stations ("fort.41" to "fort.43") and at
// every node ("fort.44" to "fort.46"), and the surface heat flux at every
// node ("fort.47").
//
// The 3D cold start and the 3D hot start create or position each series
// through initOutput3D and write the two header lines of "fort.47" through
// initHeatFluxOutput3D; the vertical solution appends the data sets of each
// step through writeOutput3D.
#pragma once

#include <cstdint>

namespace write_output {

// Creates the file of unit (41 to 46) with its header, or positions an
// existing one after a hot start, by the output specifier and the start
// mode; records the planned number of data sets, the point count (the
// full-domain count is that of a decomposed run and equals it here), the
// interval in steps and the values per point and level in the header.
// record_counter is the series' record counter, read and written.
void initOutput3D(std::int32_t unit, std::int32_t specifier, std::int32_t data_sets, std::int32_t points,
                  std::int32_t full_domain_points, std::int32_t interval, std::int32_t values_per_level,
                  std::int32_t& record_counter);

// Creates "fort.47" in the output directory with its two header lines when
// the node density series is text, IDEN is 3 or 4 and the run has a surface
// heat flux (BCFLAG_TEMP not 0); does nothing otherwise, nor after a hot
// start that continues the node density file (I3DGD = 1): its heat flux
// file goes on as it stands.
void initHeatFluxOutput3D();

// At the end of 3D step `step` (model time `time`, seconds), after the new
// fields have become current and before the step's hot start file: counts
// the step in the window of each series, in the order 41 to 46, and appends
// a data set to every series whose count reaches its interval, the station
// series with their values interpolated first; "fort.47" goes with a text
// node density data set.
void writeOutput3D(double time, std::int32_t step);

}  // namespace write_output
