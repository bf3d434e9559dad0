// The dynamic water level correction: a per-node offset of the water level
// (metres) read from a text file of node datasets spaced evenly in time.
//
// The file holds a comment line, the time between datasets (s), the value
// of every node a dataset leaves out, then the datasets: lines of a node
// number and a value, each dataset ended by a line whose second character
// is "#" or by the end of the file. The correction at time t is
//
//     c(t) = m R(t) (D_old + (D_new - D_old) (t - t_old) / (t_new - t_old)),
//
// linear between the two datasets that bracket t, R the ramp from 0 at
// RampStart to 1 at RampEnd, m the multiplier. The skip count S positions
// the file: S > 0 passes over S datasets, S < 0 puts -S all-zero datasets
// in front of the first. After the last dataset the correction holds it.
//
// HYLOMA_Init sets it up after the cold or hot start and fills the new level
// dynamicwaterlevelcorrection2; every step then moves that level into
// dynamicwaterlevelcorrection1 and fills a new one. The continuity equation
// adds level 1 to the elevation boundaries and lets it enter the surface
// gradient forcing with the sign of the tidal potential, so a positive
// correction raises the surface. A run resumed from a hot start sets the
// file up in the same way: its first dataset belongs to the run's own first
// step, from which the ramp reference "hotstart" is measured too.
#pragma once

#include <string>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace wind {

// The unit on which the correction file is read.
inline constexpr int correctionunit = 21;

inline std::string dynamicWaterLevelCorrectionComment;
inline double dynamicWaterLevelCorrectionTimeIncrement = 0.0;
inline double dynamicWaterLevelCorrectionDefaultValue = 0.0;
// The older and the newer dataset in use and their model times (s).
inline hyloma::Array1<double> dynamicwaterlevelcorrectionsold_m, dynamicwaterlevelcorrectionsnew_m;
inline double dynamicwaterlevelcorrectiontimeold = 0.0, dynamicwaterlevelcorrectiontimenew = 0.0;
// Datasets read so far (one the end of the file closes included), the
// counter of the leading all-zero datasets, the line last read.
inline int dynamicwaterlevelcorrectiondatasetcounter = 0;
inline int dynamicwaterlevelcorrectionblanksnaps = 0;
inline int dynamicwaterlevelcorrectioncurrentline = 0;
inline bool dynamicwaterlevelcorrectionfileended = false;
// Once set, the newer dataset holds for the rest of the run.
inline bool dynamicwaterlevelcorrectionisconstant = false;

// Reads the next dataset into the newer array (the newer one becoming the
// older).
void readDynamicWaterLevelCorrectionDataSet();

inline hyloma::ControlGroup correction_controls{"water_level_correction", dynamicWaterLevelCorrectionComment,
    dynamicWaterLevelCorrectionTimeIncrement, dynamicWaterLevelCorrectionDefaultValue,
    dynamicwaterlevelcorrectiontimeold, dynamicwaterlevelcorrectiontimenew, dynamicwaterlevelcorrectiondatasetcounter,
    dynamicwaterlevelcorrectionblanksnaps, dynamicwaterlevelcorrectioncurrentline, dynamicwaterlevelcorrectionfileended,
    dynamicwaterlevelcorrectionisconstant};

}  // namespace wind
