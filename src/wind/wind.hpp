// Module wind: the meteorological forcing state. A stand-in until the
// meteorological forcing is built: it holds the settings the run control
// file and the namelists give it, the calendar conversion, the table of
// accepted input types and the start-up call; the forcing and the dynamic
// water level correction are stand-ins.
#pragma once

#include <array>
#include <string>

#include "hyloma/arrays.hpp"
#include "hyloma/controls.hpp"

namespace wind {

// Accepted meteorological input types (before the wave and ice parts of the
// selector are taken off).
inline constexpr std::array<int, 18> allowable_nws = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 15, 16, 19, 20, 29, 30};

// Settings from the meteorological line of the run control file.
inline double wtiminc = 0.0;
inline int irefyr = 0, irefmo = 0, irefday = 0, irefhr = 0, irefmin = 0;
inline int nwlat = 0, nwlon = 0;
inline double wlatmax = 0.0, wlonmin = 0.0, wlatinc = 0.0, wloninc = 0.0;
inline int stormnumber = 0;
inline double bladj = 0.0;
inline int geofactor = 1;
inline double purevortex = 0.0, purebackground = 0.0;
inline double wreftim = 0.0;
inline double windreftime = 0.0;

// Settings from the metControl namelist.
inline double WindDragLimit = 0.0035;
inline std::string draglawstring = "default";

// Dynamic water level correction settings.
inline std::string dynamicwaterlevelcorrectionfilename = "null";
inline int dynamicwaterlevelcorrectionskipsnaps = 0;
inline double dynamicwaterlevelcorrectionmultiplier = 1.0;
inline double dynamicWaterLevelCorrectionRampStart = 0.0;
inline double dynamicWaterLevelCorrectionRampEnd = 0.0;
inline std::string dynamicWaterLevelCorrectionRampReferenceTime = "hotstart";

// Two time levels of nodal wind and pressure, and the background pressure
// as a water column in metres.
inline hyloma::Array1<double> wvnx1, wvny1, wvnx2, wvny2, prn1, prn2;
inline double prbckgrnd_mh2o = 0.0;

void initWindModule();
// The new levels of surface stress wsx2, wsy2 and pressure pr2 (as metres
// of water) for the model time (seconds), with the wind velocity for output.
void getMeteorologicalForcing(int nws, hyloma::Array1<double>& wsx2, hyloma::Array1<double>& wsy2,
                              hyloma::Array1<double>& pr2, hyloma::Array1<double>& wvnxout,
                              hyloma::Array1<double>& wvnyout, double time);
void initDynamicWaterLevelCorrection(double time);
void getDynamicWaterLevelCorrections(hyloma::Array1<double>& corrections, double time);
// Seconds from the start of 1 January of year to the given date and time.
void timeConv(int year, int month, int day, int hour, int minute, double second, double& result);
[[noreturn]] void windTerminate();

// Every control value above, for the tests' snapshots (hyloma/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"wind", wtiminc, irefyr, irefmo, irefday, irefhr, irefmin, nwlat, nwlon, wlatmax,
    wlonmin, wlatinc, wloninc, stormnumber, bladj, geofactor, purevortex, purebackground, wreftim, windreftime,
    WindDragLimit, draglawstring, dynamicwaterlevelcorrectionfilename, dynamicwaterlevelcorrectionskipsnaps,
    dynamicwaterlevelcorrectionmultiplier, dynamicWaterLevelCorrectionRampStart, dynamicWaterLevelCorrectionRampEnd,
    dynamicWaterLevelCorrectionRampReferenceTime, prbckgrnd_mh2o};

}  // namespace wind

namespace owiwind {

inline int npowellsearchdomains = -1;

// Every control value above, for the tests' snapshots (hyloma/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"owiwind", npowellsearchdomains};

}  // namespace owiwind
