// Module wind: the meteorological forcing state that the met drivers and the
// input readers share, the wind drag laws, and the readers of the node-list
// files "fort.22".
//
// It holds the settings that the run control file and the namelists give it;
// two time levels of nodal wind (or stress) and pressure with their times; the
// background pressure; the storm-eye history read by the Powell drag law; the
// vortex arrays of the blended inputs; the drag-law selection; and the small
// bookkeeping some readers keep between calls. HYLOMA_Init calls
// initWindModule once in every run, after the run control file is read.
// The drag laws live in wind/drag.cpp, the node-list readers in
// wind/nodal_input.cpp, the cold-start set-up and the per-step forcing of
// the node-list inputs in wind/forcing.cpp, the dynamic water level
// correction in wind/water_level_correction.cpp.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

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

// Two time levels of nodal met values, mesh::NP entries each: level 1 the
// older snapshot at wtime1, level 2 the newer at wtime2 = wtime1 + wtiminc.
// The components are wind velocity (m/s at 10 m), or kinematic surface
// stress (m^2/s^2) for the stress inputs; the pressure is a water column in
// metres. The readers fill level 2; the pressures start at the background,
// the components hold nothing until the first snapshot is read.
inline hyloma::Array1<double> wvnx1, wvny1, wvnx2, wvny2, prn1, prn2;
inline double wtime1 = 0.0, wtime2 = 0.0;
// The background pressure 101300 Pa as metres of water: the pressure of
// nodes without met data and the reference of the pressure ramp.
inline double prbckgrnd_mh2o = 0.0;

// The parametric vortex laid over a gridded background (NWS +-29, +-30),
// allocated by the set-up drivers for those inputs only, and the storm centre
// (degrees) and radius of maximum winds (nautical miles) of the last vortex
// evaluation.
inline hyloma::Array1<double> vortexwvnx2, vortexwvny2, vortexprn2;
inline double vortexlat = 0.0, vortexlon = 0.0, vortexrmw = 0.0;

// The last three storm-eye positions (degrees), the newest last: entry k - 1
// holds position k. A writer moves positions 2 and 3 down one and stores the
// new one as position 3. foundeye is set once a writer has found an eye.
inline std::array<double, 3> eyelat{}, eyelon{};
inline bool foundeye = false;

// The wind drag law: a function of the wind speed (m/s) and the node giving
// the drag coefficient, chosen once at start-up from draglawstring.
using WindDragLaw = double (*)(double W, int node);
inline constexpr int garratt_drag = 99990;
inline constexpr int powell_drag = 99991;
inline constexpr int wave_coupled_drag = 99992;
inline int draglawtype = garratt_drag;

// Bookkeeping of the regular-grid reader (NWS 3): the year, date stamp
// (YYYYMMDDHH) and time in seconds since the start of its year of the last
// snapshot read, and the date stamp of the one before.
inline int iwyr = 0, iwtime = 0, iwtimep = 0;
inline double wtimed = 0.0;
// Bookkeeping of the E-grid reader (NWS 11): the file in use and the dataset
// within it (1 to 8).
inline int nwsegwi = 0, idsetflg = 0;

// Bookkeeping of the node-set reader: the sets read from the file so far,
// and whether a node number that does not match its record has been
// reported (once per run).
inline int nodal_sets_read = 0;
inline bool node_number_mismatch_reported = false;
// Whether a step that had to read more than one snapshot has been reported
// (once per run).
inline bool several_advances_reported = false;

// Start-up of the module: the two time levels, the background pressure and
// the choice of the drag law.
void initWindModule();
// The cold start of the meteorological input: zero stress and the
// background pressure in the new level, "fort.22" opened, and the first two
// snapshots in the met levels at STATIM 86400 and one wtiminc later.
void coldStartMeteorologicalForcing(int nws);
// The hot start of the meteorological input (wind/hot_start.cpp): the input
// positioned as the run before the restart had it after step global::iths,
// and the new level of stress, pressure and output wind at the hot-start
// time (seconds), ramped by ramp.
void hotStartMeteorologicalForcing(int nws, hyloma::Array1<double>& WSX2, hyloma::Array1<double>& WSY2,
                                   hyloma::Array1<double>& PR2, hyloma::Array1<double>& WVNXOUT,
                                   hyloma::Array1<double>& WVNYOUT, double time, double ramp);
// Whether the hot start has a case for the input type: a run resumed with
// any other type is refused at input.
bool hasHotStartCase(int nws);
// The new levels of surface stress wsx2, wsy2 and pressure pr2 (as metres
// of water) for the model time (seconds), ramped by rampmete, with the wind
// (or, for the stress inputs, the stress) for output. The met levels move
// forward while the model time is past the newer one.
void getMeteorologicalForcing(int nws, hyloma::Array1<double>& wsx2, hyloma::Array1<double>& wsy2,
                              hyloma::Array1<double>& pr2, hyloma::Array1<double>& wvnxout,
                              hyloma::Array1<double>& wvnyout, double time);
// The dynamic water level correction (wind/water_level_correction.hpp): its
// file opened and set up for a run whose first step ends at time (s), and
// the correction of a time in corrections, the file moved on as far as that
// time needs.
void initDynamicWaterLevelCorrection(double time);
void getDynamicWaterLevelCorrections(hyloma::Array1<double>& corrections, double time);
// Seconds from the start of 1 January of year to the given date and time;
// every year divisible by 4 is a leap year. A month above 12 ends the run.
void timeConv(int year, int month, int day, int hour, int minute, double second, double& result);
// The fatal exit of the meteorological and wave readers: exit status 1, or
// the status given (2 for a file that cannot be read).
[[noreturn]] void windTerminate(int status = 1);

// --- Wind drag laws (wind/drag.cpp) ---------------------------------------
// draglawtype from draglawstring (any letter case): "powell", "swell", and
// capped Garratt for everything else.
void checkWindDragType();
// f_computewinddrag from draglawtype.
void mapWindDragFunctionPointer();
// Garratt's law (0.75 + 0.067 W) 0.001, uncapped.
double garrattwinddrag(double W);
// Garratt's law limited to WindDragLimit.
double cappedGarrattWindDrag(double W, int node = 0);
// Powell's law by the sector of the node relative to the storm's heading;
// capped Garratt while no storm eye is known. Not limited.
double powellWindDrag(double W, int node);
// The drag coefficient over sea ice of concentration C (percent), by the ice
// law that draglawstring names exactly; limited to WindDragLimit.
double windIceDrag(double Cd, double C);
// The selected law, also stored in global::winddragout at the node.
double winddrag(double W, int node);
inline WindDragLaw f_computewinddrag = cappedGarrattWindDrag;
// The drag of node i's wind (U, V) by the selected law, after the
// directional wind reduction and the canopy where they are on: U, V and the
// speed W come back reduced, and the drag is stored in global::winddragout.
double reduced_wind_drag(int i, double& U, double& V, double& W, bool reduction, bool canopy);

// --- Node-list files "fort.22" (wind/nodal_input.cpp) ---------------------
// The unit on which "fort.22" is read.
inline constexpr int metunit = 22;
// Opens the node-list file of the input directory on unit 22 for the rest
// of the run. A missing file is reported and ends the run.
void open_node_list_file();
// The same for "fort.22" of the given directory (the gridded inputs read it
// from the global input directory).
void open_met_input(std::string_view directory);
// How a nodal set is read: the first two sets of a set-up driver with one
// free-form read over the whole set (the values may be spread over the lines
// in any way); every later set with one read per node, each starting on a
// new line.
enum class NodalSetRead { whole_set, per_node };
// Reads the next nodal set from unit 22: mesh::NP records of node number,
// x, y and pressure, stored by record position. The first record whose node
// number differs from its position is reported once.
void read_nodal_set(NodalSetRead mode, hyloma::Array1<double>& x, hyloma::Array1<double>& y,
                    hyloma::Array1<double>& p);
// Reads the next listed-node dataset (NWS +-4: knots and millibar) from
// unit 22 into level 2; unlisted nodes get no wind and the background
// pressure.
void nws4get();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
// The comment line and the number of files of the control files that list
// analysis or point files (HWind, GFDL).
inline std::string metComment;
inline int numfiles = 0;

inline hyloma::ControlGroup controls{"wind", metComment, numfiles, wtiminc, irefyr, irefmo, irefday, irefhr, irefmin, nwlat, nwlon, wlatmax,
    wlonmin, wlatinc, wloninc, stormnumber, bladj, geofactor, purevortex, purebackground, wreftim, windreftime,
    WindDragLimit, draglawstring, dynamicwaterlevelcorrectionfilename, dynamicwaterlevelcorrectionskipsnaps,
    dynamicwaterlevelcorrectionmultiplier, dynamicWaterLevelCorrectionRampStart, dynamicWaterLevelCorrectionRampEnd,
    dynamicWaterLevelCorrectionRampReferenceTime, prbckgrnd_mh2o, wtime1, wtime2, vortexlat, vortexlon, vortexrmw,
    eyelat, eyelon, foundeye, draglawtype, f_computewinddrag, iwyr, iwtime, iwtimep, wtimed, nwsegwi, idsetflg,
    nodal_sets_read, node_number_mismatch_reported, several_advances_reported};

}  // namespace wind
