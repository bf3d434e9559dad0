// Rows 15 to 17 and 24 of the run control file: the forcing of the run. The
// Coriolis and tidal potential selectors, the NWS line that packs the ice,
// wave radiation stress and meteorological selectors into one value, the
// check and echo of the time-varying bathymetry switch of the
// TimeBathyControl group, then, once the time step is known, the line of
// forcing record intervals whose layout the selectors decide and the checks
// of the bathymetry record intervals.
//
// read_input runs read_forcing_selection right after the nodal attribute
// lines, read_forcing_intervals right after REFTIM; the end of the input
// asks list_unbuilt_forcing which of these forcings this version cannot run.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/read_input.hpp"
#include "read_input/steps.hpp"
#include "wind/wind.hpp"

namespace {

// Unit of the log. The echoes below are written to it, while read_forcing_selector_value sends its
// account of a failed read to the error unit instead.
constexpr int log_unit = 16;

// Writes already formatted text to the log. A text may hold several lines, since the formats below
// break lines with a slash.
void write_log(const std::string& text) { io::units::write_line(log_unit, text); }

using EchoTable = std::map<int, io::Format>;

// Parses the format strings into io::Format objects keyed by selector value. emplace keeps the
// first entry when a key appears twice, so a repeated value in one of the tables below would be
// dropped without notice rather than replace the earlier text.
EchoTable make_table(std::initializer_list<std::pair<int, const char*>> entries) {
    EchoTable table;
    for (const auto& [value, text] : entries) table.emplace(value, io::Format(text));
    return table;
}

// Writes the echo of value from the table; a value without an entry writes
// nothing.
void echo_from(const EchoTable& table, int value) {
    // The value found is also the value printed, so a format in these tables needs exactly one
    // integer descriptor, such as the I3 after 'NWS = '. A missing key is tolerated here because
    // range checks are made elsewhere, not by the lookup.
    const auto it = table.find(value);
    if (it != table.end()) write_log(io::format(it->second, value));
}

// The echo of each meteorological input type, by its signed value. The
// types -1, -3, -6, -10 and -11 are refused before any echo.
const EchoTable& nws_echoes() {
    // Built on the first call and kept for the rest of the run, so the formats are parsed once.
    // The key keeps its sign because for most types the sign decides the text: 2 says that the
    // unit 22 file begins at STATIM, -2 that it begins at the hot start. Type 0 has no entry, as
    // read_forcing_selector writes its own text for it. The column width must hold the sign: I2 is
    // enough for 29, but -29 needs I3.
    static const EchoTable table = make_table({
        {1,
         "(/,5X,'NWS = ',I3,        "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',        "
         "/,9X,' THE COMPUTATION',        "
         "/,9X,'VALUES ARE READ AT HYLOMA GRID NODES FROM UNIT 22',        "
         "/,9X,' EVERY MODEL TIME STEP')"},
        {2,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ AT HYLOMA GRID NODES FROM UNIT 22',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-2,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ AT HYLOMA GRID NODES FROM UNIT 22',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {3,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS ONLY IS USED TO FORCE THE COMPUTATION.',    "
         "/,9X,'WIND SPEEDS AND DIRECTIONS ARE READ FROM A FLEET ',    "
         "/,9X,'NUMERIC FORMAT FILE AT UNIT 22 AND INTERPOLATED TO',    "
         "/,9X,'THE HYLOMA GRID. ',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',     'DRAG LAW.')"},
        {4,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ AT SELECTED',    "
         "/,9X,'HYLOMA GRID NODES FROM A PBL FILE AT UNIT 22.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',    'DRAG LAW.')"},
        {-4,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ AT SELECTED',    "
         "/,9X,'HYLOMA GRID NODES FROM A PBL FILE AT UNIT 22.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',    'DRAG LAW.')"},
        {5,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ AT HYLOMA ',    "
         "/,9X,'GRID NODES FROM UNIT 22',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',    'DRAG LAW.')"},
        {-5,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ AT HYLOMA ',    "
         "/,9X,'GRID NODES FROM UNIT 22',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',    'DRAG LAW.')"},
        {6,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM A ',    "
         "/,9X,'REGULARLY SPACED GRID FROM UNIT 22',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP AND IN SPACE TO BRING THE ',    "
         "/,9X,'MET DATA FROM A REGULAR GRID TO THE HYLOMA GRID.'    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',    'DRAG LAW.')"},
        {7,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'SURFACE STRESS AND PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ AT HYLOMA GRID NODES FROM UNIT 22',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STRESS DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-7,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'SURFACE STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ AT HYLOMA GRID NODES FROM UNIT 22',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STRESS DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {8,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'HURRICANE PARAMETERS AND THE HOLLAND WIND MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ AT FOR THE STORM FROM UNIT 22',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-8,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'HURRICANE PARAMETERS AND THE HOLLAND WIND MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ AT FOR THE STORM FROM UNIT 22',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {10,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ EVERY N',    "
         "/,9X,' HOURS FROM A DIFFERENT FILE AT UNITS 200, 200+N,',   ' 200+2N, ETC.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP AND IN SPACE TO BRING THE ',    "
         "/,9X,'MET DATA FROM A GAUSSIAN GRID TO THE HYLMOA GRID.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',    'DRAG LAW.')"},
        {11,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ EVERY 3 ',    "
         "/,9X,'HOURS FROM ETA-29 FILES AT UNITS 200, 201, 202, ETC.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP AND IN SPACE TO BRING THE ',    "
         "/,9X,'WIND DATA FROM THE 29 KM E GRID TO THE HYLMOA GRID.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',   'DRAG LAW.')"},
        {12,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'OWI DATA FILES (UNIT 221-224).',    "
         "/,9X,'META DATA IS READ FROM UNIT 220.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',         'DRAG LAW.')"},
        {-12,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'OWI DATA FILES (UNIT 221-224).',    "
         "/,9X,'META DATA IS READ FROM UNIT 220.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',         'DRAG LAW.')"},
        {15,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY VALUES ARE READ FROM RAW ',    "
         "/,9X,'HWIND FILES (UNIT 220). DATA WILL BE INTERPOLATED IN',    "
         "/,9X,'SPACE BY REPROJECTING THE HYLOMA MESH IN MERCATOR.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-15,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY VALUES ARE READ FROM RAW ',    "
         "/,9X,'HWIND FILES (UNIT 220). DATA WILL BE INTERPOLATED IN',    "
         "/,9X,'SPACE BY REPROJECTING THE HYLOMA MESH IN MERCATOR.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {16,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'GFDL MET DATA FILES (UNIT 220).',    "
         "/,9X,'META DATA IS READ FROM UNIT 22.',    "
         "/,9X,'INTERPOLATION IN SPACE IS DONE WITH A WEIGHTED ',    "
         "/,9x,'DISTANCE NEAREST NEIGHBOR METHOD.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',         'DRAG LAW.')"},
        {-16,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'WIND STRESS AND SURFACE PRESSURE ARE USED TO FORCE',    "
         "/,9X,' THE COMPUTATION',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'GFDL MET DATA FILES (UNIT 220).',    "
         "/,9X,'META DATA IS READ FROM UNIT 22.',    "
         "/,9X,'INTERPOLATION IN SPACE IS DONE WITH A WEIGHTED ',    "
         "/,9x,'DISTANCE NEAREST NEIGHBOR METHOD.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE WIND DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START.',    "
         "/,9X,'WIND SPEEDS ARE CONVERTED TO STRESS USING THE GARRET ',         'DRAG LAW.')"},
        {19,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'HURRICANE PARAMETERS AND THE ASYMMETRIC WIND MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM TEH ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-19,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'HURRICANE PARAMETERS AND THE ASYMMETRIC WIND MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM TEH ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {20,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'THE GENERALIZED ASYMMETRIC VORTEX MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM TEH ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-20,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'HTHE GENERALIZED ASYMMETRIC VORTEX MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM TEH ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {29,
         "(/,5X,'NWS = ',I2,    "
         "/,9X,'HURRICANE PARAMETERS AND THE ASYMMETRIC WIND MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM THE ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'OWI DATA FILES (UNIT 221-224).',    "
         "/,9X,'META DATA IS READ FROM UNIT 220.'    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-29,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'HURRICANE PARAMETERS AND THE ASYMMETRIC WIND MODEL',    "
         "/,9X,'  ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM THE ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'OWI DATA FILES (UNIT 221-224).',    "
         "/,9X,'META DATA IS READ FROM UNIT 220.'    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT THE TIME OF THE HOT START',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {30,
         "(/,5X,'NWS = ',I2,    "
         "/,9X,'HURRICANE PARAMETERS AND THE GENERALIZED ASYMMETRIC ',    "
         "/,9X,'HOLLAND MODEL (GAHM) ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM THE ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'OWI DATA FILES (UNIT 221-224).',    "
         "/,9X,'META DATA IS READ FROM UNIT 220.'    "
         "/,9X,'THE UNIT 22 FILE BEGINS AT TIME=STATIM.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
        {-30,
         "(/,5X,'NWS = ',I3,    "
         "/,9X,'HURRICANE PARAMETERS AND THE GENERALIZED ASYMMETRIC ',    "
         "/,9X,'HOLLAND MODEL (GAHM) ARE USED TO FORCE THE COMPUTATION',    "
         "/,9X,'VALUES ARE READ IN FOR THE STORM FROM UNIT 22',    "
         "/,9X,    'WHICH IS CREATED FROM THE ATCF FILE USING THE KELDOR PROGRAM',    "
         "/,9X,'WIND VELOCITY AND PRESSURE VALUES ARE READ FROM RAW ',    "
         "/,9X,'OWI DATA FILES (UNIT 221-224).',    "
         "/,9X,'META DATA IS READ FROM UNIT 220.'    "
         "/,9X,'THE OWI FILES BEGIN AT THE HOTSTART TIME.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE STORM DATA ',    "
         "/,9X,'WITH THE MODEL TIME STEP.')"},
    });
    // Returns a reference to the static table, so callers share one copy and may keep the
    // reference for as long as they like.
    return table;
}

// Echo texts of the wave radiation stress selector, keyed by the hundreds digit of the NWS line.
// There is no entry for 3, so echo_from stays silent for it; 4 has a text, which reaches the log
// before refuse_coupled_wave_stress reports the value.
const EchoTable& nrs_echoes() {
    static const EchoTable table = make_table({
        {0,
         "(/,5X,'NRS = ',I3,        "
         "/,9X,'WAVE RADIATION STRESS IS NOT USED TO FORCE THE ',        'COMPUTATION')"},
        {1,
         "(/,5X,'NRS = ',I3,    "
         "/,9X,'WAVE RADIATION STRESS IS USED TO FORCE THE COMPUTATION',    "
         "/,9X,'STRESSES ARE READ AT SELECTED HYLOMA GRID NODES FROM A',    "
         "/,9X,'PBL TYPE FILE AT UNIT 23.  INTERPOLATION IN TIME IS ',    "
         "/,9X,'DONE TO SYNC THE STRESS DATA WITH THE MODEL TIME STEP.',    "
         "/,9X,'FOR A COLD START, THE UNIT 23 FILE BEGINS AT THE TIME ',    "
         "/,9X,'OF THE COLD START.  FOR A HOT START, THE UNIT 23 FILE ',    "
         "/,9X,'BEGINS AT THE TIME OF THE HOT START.')"},
        {2,
         "(/,5X,'NRS = ',I3,    "
         "/,9X,'WAVE RADIATION STRESS IS USED TO FORCE THE COMPUTATION',    "
         "/,9X,'STRESSES ARE READ AT SELECTED HYLOMA GRID NODES FROM A',    "
         "/,9X,'UNIT 23 FILE GENERATED BY UTIL/MORLAV23. ',    "
         "/,9X,'NO DECOMPOSITION IS NEEDED FOR THIS UNIT 23 FILE EVEN',    "
         "/,9X,'IN A PARALLEL EXCECUTION.  INTERPOLATION IN TIME IS ',    "
         "/,9X,'DONE TO SYNC THE STRESS DATA WITH THE MODEL TIME STEP.',    "
         "/,9X,'FOR A COLD START, THE UNIT 23 FILE BEGINS AT THE TIME ',    "
         "/,9X,'OF THE COLD START.  FOR A HOT START, THE UNIT 23 FILE ',    "
         "/,9X,'BEGINS AT THE TIME OF THE HOT START.')"},
        {4,
         "(/,5X,'NRS = ',I2,    "
         "/,9X,'WAVE RADIATION STRESS IS USED TO FORCE THE COMPUTATION',    "
         "/,9X,'STRESSES ARE COMPUTED ON THE FLY BY STWAVE COMPUTE    ',    "
         "/,9X,'PROCS.')"},
    });
    return table;
}

// Echo texts of the bathymetry switch. The keys run from -2 to 2 without a gap, the same range
// that check_bathymetry_switch accepts, so a value that passes the check has a text. A size of 1
// means values at all nodes, 2 at selected nodes, and a negative sign moves the start of the unit
// 141 file from STATIM to the hot start.
const EchoTable& nddt_echoes() {
    static const EchoTable table = make_table({
        {0,
         "(/,5X,'NDDT = ',I2,"
         "/,9X,        'A TIME VARYING BATHYMETRY IS NOT USED DURING',        ' THE COMPUTATION')"},
        {1,
         "(/,5X,'NDDT = ',I2,        "
         "/,9X,'A TIME VARYING BATHYMETRY IS USED DURING',             ' THE COMPUTATION',    "
         "/,9X,'NEW BATHYMETRY VALUES ARE READ AT ALL',    "
         "/,9X,'HYLOMA GRID NODES FROM A UNIT 141.',    "
         "/,9X,'THE UNIT 141 FILE BEGINS AT TIME=STATIM+BTIMINC.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE BATHYMETRY ',    "
         "/,9X,'DATA WITH THE MODEL TIME STEP.')"},
        {-1,
         "(/,5X,'NDDT = ',I2,        "
         "/,9X,'A TIME VARYING BATHYMETRY IS USED DURING',             ' THE COMPUTATION',    "
         "/,9X,'NEW BATHYMETRY VALUES ARE READ AT ALL',    "
         "/,9X,'HYLOMA GRID NODES FROM A UNIT 141.',    "
         "/,9X,'THE UNIT 141 FILE BEGINS AT THE TIME OF THE HOT START',    "
         "/,9X,'PLUS BTIMINC.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE BATHYMETRY ',    "
         "/,9X,'DATA WITH THE MODEL TIME STEP.')"},
        {2,
         "(/,5X,'NDDT = ',I2,        "
         "/,9X,'A TIME VARYING BATHYMETRY IS USED DURING',             ' THE COMPUTATION',    "
         "/,9X,'NEW BATHYMETRY VALUES ARE READ AT SELECTED',    "
         "/,9X,'HYLOMA GRID NODES FROM A UNIT 141.',    "
         "/,9X,'THE UNIT 141 FILE BEGINS AT TIME=STATIM+BTIMINC.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE BATHYMETRY ',    "
         "/,9X,'DATA WITH THE MODEL TIME STEP.')"},
        {-2,
         "(/,5X,'NDDT = ',I2,        "
         "/,9X,'A TIME VARYING BATHYMETRY IS USED DURING',             ' THE COMPUTATION',    "
         "/,9X,'NEW BATHYMETRY VALUES ARE READ AT SELECTED',    "
         "/,9X,'HYLOMA GRID NODES FROM A UNIT 141.',    "
         "/,9X,'THE UNIT 141 FILE BEGINS AT THE TIME OF THE HOT START',    "
         "/,9X,'PLUS BTIMINC.',    "
         "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE BATHYMETRY ',    "
         "/,9X,'DATA WITH THE MODEL TIME STEP.')"},
    });
    return table;
}

// --- Rows 15 and 16 -----------------------------------------------------------

void read_coriolis_selector(io::TextReader& in) {
    // The value goes straight into the global, before it is checked, so the reports and the echo
    // below show what the file held.
    io::read_values(in, global::NCOR);
    // The label repeats the value as read and heads both reports of this function, which lets the
    // user see which input is meant.
    const std::string label = io::list_line("NCOR =", global::NCOR);
    if (global::NCOR != 0 && global::NCOR != 1) {
        hyloma::report_input_error(label, hyloma::not_allowable_message("NCOR"));
    }
    static const io::Format not_spherical("(/,1X,'Your selection of NCOR (a UNIT 15 input ',        'parameter) is "
                                          "inconsistent with your ',        /,1X,'selection of coordinate systems.  "
                                          "Spatially ',        'variable Coriolis should be used only with ',        "
                                          "/,1X,'Spherical coordinates')");
    // A value of 1 asks for Coriolis values computed from latitudes, which the mesh has only in
    // spherical coordinates. ICS must therefore be set before this row is read. A constant
    // parameter (NCOR = 0) goes with either coordinate system.
    if (mesh::ICS == 1 && global::NCOR == 1) hyloma::report_input_error(label, io::format(not_spherical));
    static const io::Format constant("(/,5X,'NCOR = ',I2,    /,9X,'A CONSTANT VALUE OF THE CORIOLIS PARAMETER WILL "
                                     "BE ',    /,9X,'USED THROUGHOUT THE DOMAIN')");
    static const io::Format variable("(/,5X,'NCOR = ',I2,    /,9X,'SPATIALLY VARYING CORIOLIS VALUES WILL BE "
                                     "COMPUTED ',    'FROM INPUT LATITUDES')");
    // Only 0 and 1 are meant to reach this line, so testing for 0 is enough to choose between the
    // two texts.
    write_log(io::format(global::NCOR == 0 ? constant : variable, global::NCOR));
}

// Reads and checks NTIP: 0 is no tidal potential, 1 is tidal potential, 2 adds the self attraction
// and load tide. As with NCOR, the value is stored first, then checked against its range and
// against the coordinate system, then echoed.
void read_tidal_potential_selector(io::TextReader& in) {
    io::read_values(in, global::NTIP);
    const std::string label = io::list_line("NTIP =", global::NTIP);
    if (global::NTIP < 0 || global::NTIP > 2) hyloma::report_input_error(label, hyloma::not_allowable_message("NTIP"));
    static const io::Format not_spherical("(/,1X,'Your selection of NTIP (a UNIT 15 input ',        'parameter) is "
                                          "inconsistent with your ',        /,1X,'selection of coordinate systems.  "
                                          "Tidal',        'potential forcing should be used only with ',        "
                                          "/,1X,'Spherical coordinates')");
    // The forcing is based on longitudes and latitudes, so both nonzero values are refused for ICS
    // = 1. NTIP = 0 skips this test, because it uses no coordinates.
    if (mesh::ICS == 1 && global::NTIP > 0) hyloma::report_input_error(label, io::format(not_spherical));
    static const io::Format unused("(/,5X,'NTIP = ',I2,/,9X,        'TIDAL POTENTIAL FORCING IS NOT USED IN THE "
                                   "COMPUTATION')");
    static const io::Format used("(/,5X,'NTIP = ',I2,    /,9X,'TIDAL POTENTIAL FORCING IS USED IN THE COMPUTATION ',"
                                 "   'BASED ON INPUT LONGITUDES/LATITUDES')");
    static const io::Format load_tide("(9X,'SELF ATTRACTION/LOAD TIDE FORCING IS ALSO USED ',        'IN THE "
                                      "COMPUTATION')");
    // With no tidal potential the function leaves here and does not touch CTIP, which keeps
    // whatever value it had before.
    if (global::NTIP == 0) {
        write_log(io::format(unused, global::NTIP));
        return;
    }
    // CTIP is the logical form of NTIP > 0. It is set after the checks, for 1 and 2 alike, so code
    // that needs to tell the load tide apart must look at NTIP itself.
    global::CTIP = true;
    write_log(io::format(used, global::NTIP));
    // A second line for NTIP = 2 only. Its format starts without a slash, so no blank line
    // separates it from the text just written.
    if (global::NTIP == 2) write_log(io::format(load_tide));
}

// --- Row 17 -------------------------------------------------------------------

// The NWS line, with its own report of a missing or unreadable value.
int read_forcing_selector_value(io::TextReader& in) {
    // The target of the read needs a defined value even when the read fails, and the status, not
    // the value, tells the two outcomes apart. A 0 in the file is a valid selector and returns as
    // such.
    int raw = 0;
    const io::ReadResult result = io::try_read_values(in, raw);
    if (result.status == io::read_ok) return raw;
    // The end of the file gets this extra message and then falls through to the general report
    // below, so it yields both texts. A value that cannot be read gets the general report alone.
    if (result.status == io::read_end_of_file) global::allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    // The log keeps the system's two lines; the error stream names the file,
    // the line and the value.
    io::units::write_line(io::units::error_unit, io::read_error_text(in.name(), result));
    // The text is flushed before the run is ended, so that it is not left in a buffer.
    io::units::flush(io::units::error_unit);
    global::allmessage(global::ERROR, "I/O error during file access.");
    // There is no value to return on this path. The function relies on this call not coming back,
    // and anything put in its place must end the run or throw as well.
    hyloma_mod::HYLOMA_Terminate();
}

// Wave radiation stress computed by a coupled wave model (NRS 3 and 4) needs
// a wave model this program does not have.
void refuse_coupled_wave_stress() {
    // The decoder accepts a hundreds digit of up to 4, so 3 and 4 arrive here as well-formed input
    // and are turned down for want of a wave model, not as bad values. An NRS of 0, 1 or 2 passes
    // on.
    if (global::NRS != 3 && global::NRS != 4) return;
    hyloma::report_input_error(io::list_line("NRS =", global::NRS),
                               "\n Your selection of NRS (a UNIT 15 input parameter) asks for wave radiation stress "
                               "from a\n coupled wave model: coupled wave radiation stress is not available in this "
                               "program");
}

// The two reports that name NCICE and NWS together.
void refuse_ice_with(const std::string& message) {
    // The NCICE line serves as the label and the NWS line opens the message, so both parts of the
    // packed value appear. By now NWS holds the bare type with its sign: for a line of -12107 the
    // report shows NCICE 12 and NWS -7.
    hyloma::report_input_error(io::list_line("NCICE =", global::NCICE),
                               io::list_line("NWS =", global::NWS) + "\n" + message);
}

void check_ice_selector() {
    // NCICE is the thousands part of the NWS line, and only 0 and 12 are accepted. A line of 1004
    // thus decodes to NCICE 1 and NWS 4 and is reported here, although its meteorological type is
    // a valid one.
    if (global::NCICE != 0 && global::NCICE != 12) {
        hyloma::report_input_error(io::list_line("NCICE =", global::NCICE), hyloma::not_allowable_message("NCICE"));
    }
    // Without ice there is nothing to match against the meteorological type, so the tests below
    // concern NCICE = 12 alone.
    if (global::NCICE != 12) return;
    // The sign of NWS says where the file begins in time and does not change which types can carry
    // ice, so the comparison uses the size.
    const int kind = std::abs(global::NWS);
    static const io::Format stress_kind("(/,1X,'Your selection of NCICE (a UNIT 15 input ',    'parameter) is not "
                                        "compatable',    /,1x,'with your NWS value. ',    "
                                        "'NCICE is not allowed for use with abs(NWS)=1,2, or 7.')");
    // This test and the next together name the types whose case in read_meteorological_line does
    // not take the ice interval: 0, 1, 2, 7, 29 and 30. Keep the two places in step. If a type
    // passed here but did not read the interval, cice_timinc would not come from the input.
    if (kind == 1 || kind == 2 || kind == 7) refuse_ice_with(io::format(stress_kind));
    // These types carry no ice concentration interval on their line, so the
    // ice records could not be timed.
    if (kind == 0 || kind == 29 || kind == 30) {
        // This refusal has its own wording because the reason differs: the line has no place for
        // the increment. An input line of 12000 ends here, as it asks for ice with no
        // meteorological type.
        refuse_ice_with("\n Your selection of NCICE (a UNIT 15 input parameter) is not compatible\n with your NWS "
                        "value: the meteorological line of abs(NWS)=0, 29 or 30 carries no ice\n concentration time "
                        "increment (CICE_TIMINC).");
    }
}

// Reports whether ice concentration adjusts the wind stress. It runs after check_ice_selector, so
// the nonzero value it expects is 12, which fits the I2 column.
void echo_ice_selector() {
    static const io::Format none("(/,5X,'NCICE = ',I2,        /,9X,'ICE CONCENTRATION FIELDS ARE NOT USED TO ',     "
                                 "   'ADJUST WIND STRESS COMPUTATIONS')");
    static const io::Format fields(
        "(/,5X,'NCICE = ',I2,    "
        "/,9X,'ICE CONCENTRATION FIELDS ARE USED TO ',        'ADJUST WIND STRESS COMPUTATIONS'    "
        "/,9X,'ICE CONCENTRATION FIELDS ARE READ FROM RAW ',    "
        "/,9X,'OWI DATA FILES (UNIT 225).',    "
        "/,9X,'INTERPOLATION IN TIME IS DONE TO SYNC THE ICE DATA ',    "
        "/,9X,'WITH THE MODEL TIME STEP.',    "
        "/,9X,'FOR A COLD START, THE UNIT 225 FILE BEGINS AT THE TIME ',    "
        "/,9X,'OF THE COLD START.  FOR A HOT START, THE UNIT 225 FILE ',    "
        "/,9X,'BEGINS AT THE TIME OF THE HOT START.')");
    // Both formats take the selector as their one value, so the choice of text and the value can
    // share a single call.
    write_log(io::format(global::NCICE == 0 ? none : fields, global::NCICE));
}

void check_bathymetry_switch() {
    // The sizes 0, 1 and 2 are valid with either sign. A value of 3 or -3 is the first to be
    // refused.
    if (std::abs(global::NDDT) > 2) {
        // The report is written in two steps: the head with the label, the message and a further
        // line with the value, then the closing part that ends it. The head must come first, and
        // the closing call is told to terminate the run.
        hyloma::write_input_error_head(io::list_line("NDDT =", global::NDDT), hyloma::not_allowable_message("NDDT"),
                                       io::list_line("NDDT = ", global::NDDT));
        hyloma::close_input_error(hyloma::FrameEnd::terminate);
    }
    echo_from(nddt_echoes(), global::NDDT);
}

// Reads the packed NWS line and spreads it over NCICE, NRS and NWS. The work goes in a fixed
// order: read, decode, refuse a bad value, store the parts, echo them, then check the
// combinations. The later checks read the globals and not the decoded struct, so the parts must be
// stored before those checks run.
void read_forcing_selector(io::TextReader& in) {
    global::NCICE = 0;
    const int raw = read_forcing_selector_value(in);
    // The decoder reports nothing itself and marks a bad value through its accepted flag, so the
    // message and the stop are left to this function.
    const read_input_steps::ForcingSelectors selectors = read_input_steps::decode_forcing_selectors(raw);
    global::NCICE = selectors.NCICE;
    // For the moment NWS holds the signed last three digits, with the wave stress digit still in
    // it. A line of -12104 gives -104 here, and the accepted path below replaces it with -4. On
    // refusal the larger form stays in the global.
    global::NWS = selectors.remainder;
    if (!selectors.accepted) {
        // A remainder below -99 needs a fourth column to be shown whole.
        static const io::Format refused("(\"NWS=\",I3,\" is not an allowable value.\")");
        static const io::Format refused_wide("(\"NWS=\",I4,\" is not an allowable value.\")");
        // The message shows the remainder, not the whole line, so a refused 12550 is reported as
        // 550. The text is put in the shared scratchmessage first and passed on from there,
        // overwriting whatever it held.
        global::scratchmessage = io::format(selectors.remainder < -99 ? refused_wide : refused, selectors.remainder);
        global::allmessage(global::ERROR, global::scratchmessage);
        hyloma_mod::HYLOMA_Terminate();
    }
    // The decoder fills NRS and NWS only for an accepted value, so these two lines must stay below
    // the refusal.
    global::NRS = selectors.NRS;
    global::NWS = selectors.NWS;

    static const io::Format no_wind("(/,5X,'NWS = ',I3,/,9X,        'WIND STRESS OR SURFACE PRESSURE ARE NOT USED TO "
                                    "FORCE',        ' THE COMPUTATION')");
    // Type 0 is not in the table, and going through echo_from would leave the log silent about it.
    // This branch says plainly that no wind or pressure is used.
    if (global::NWS == 0) write_log(io::format(no_wind, global::NWS));
    else echo_from(nws_echoes(), global::NWS);
    // The stress echo comes before the refusal, so for NRS = 4 the log shows the selector text
    // first and the report after it. NRS = 3 has no text and gives the report alone.
    echo_from(nrs_echoes(), global::NRS);
    refuse_coupled_wave_stress();

    // Needs the final NWS, without the stress digit: with -104 in place of -4 the comparisons by
    // type would match nothing.
    check_ice_selector();
    echo_ice_selector();
    // NDDT is not part of the NWS line. It is checked here so that its echo follows those of the
    // other forcing selectors in the log.
    check_bathymetry_switch();
}

// --- Row 24 -------------------------------------------------------------------

// A record interval that the forcing divides by must be positive.
void require_positive_interval(const char* name, double value) {
    // Zero and negative values fail this test, and so does a NaN, since a comparison with NaN is
    // false. Writing it as value <= 0.0 with a report would let a NaN through.
    if (value > 0.0) return;
    hyloma::report_input_error(io::list_line(std::string(name) + " =", value),
                               "\n Your selection of " + std::string(name) +
                                   " (a UNIT 15 input parameter) must be a positive number of seconds");
}

// Line of the storm-track kinds that convert a reference date.
void echo_storm_reference_time() {
    static const io::Format reference("(5X,'WIND REFERENCE TIME FOR SIMULATION = ',           I2,'/',I2,'/',I2,'  ',"
                                      "I2,'H',/)");
    // The date is printed as month, day, year and hour, while the input line gives the year first.
    // The order of the arguments follows the format, not the input.
    write_log(io::format(reference, wind::irefmo, wind::irefday, wind::irefyr, wind::irefhr));
    // Turns the date into windreftime. The track line has no minutes or seconds, so zeros are
    // passed for them. The four date values must already have been read, which is why the caller
    // comes here after its read.
    wind::timeConv(wind::irefyr, wind::irefmo, wind::irefday, wind::irefhr, 0, 0.0, wind::windreftime);
}

// Reads the line of record intervals. Its layout depends on NWS, NRS and NCICE, so the function
// first collects pointers to the variables in the order in which they stand on the line and then
// reads them in one go. The order of the calls in a case is therefore the file format: swapping
// two of them would put values into the wrong variables without an error.
void read_meteorological_line(io::TextReader& in) {
    // The list holds addresses of global variables, so the read at the end stores straight into
    // them and nothing has to be copied back.
    std::vector<io::ListTarget> line;
    // The wave radiation stress interval and, for the types that take it, the
    // ice concentration interval, where they stand on the line.
    auto stress_interval = [&] {
        // NRS of 0 adds nothing, and the value that follows on the line moves up one place. With
        // type 4, a line for NRS = 0 starts with the wind interval and may go on with the ice
        // interval directly.
        if (global::NRS >= 1) line.emplace_back(&global::rstiminc);
    };
    auto ice_interval = [&] {
        // After check_ice_selector a nonzero NCICE means 12, so this adds the interval exactly
        // when ice fields are in use.
        if (global::NCICE >= 1) line.emplace_back(&global::cice_timinc);
    };
    auto storm_track = [&] {
        // Six values shared by the storm-track types: year, month, day and hour of the reference
        // date, then the storm number and bladj. The cases below append their own values after
        // these.
        line.insert(line.end(), {&wind::irefyr, &wind::irefmo, &wind::irefday, &wind::irefhr, &wind::stormnumber,
                                 &wind::bladj});
    };
    auto regular_grid = [&] {
        // Seven values that describe a regular grid: the two dimensions, the starting latitude and
        // longitude, the two spacings, and the wind interval at the end. Types 3 and 6 get their
        // wtiminc from here and must not add it again.
        line.insert(line.end(), {&wind::nwlat, &wind::nwlon, &wind::wlatmax, &wind::wlonmin, &wind::wlatinc,
                                 &wind::wloninc, &wind::wtiminc});
    };

    // The cases name the signed types. Types 1, 3, 6, 10 and 11 appear with a positive sign alone,
    // because the decoder refuses their negative form.
    switch (global::NWS) {
    // These types need no wind interval: 0 has no wind, and 1 has a record for every model time
    // step. With NRS = 0 the list stays empty, so a plain 0 or 1 has no interval line in the file
    // at all, while 101 expects a line with the stress interval.
    case 0:
    case 1:
        stress_interval();
        break;
    // Wind interval first, then the stress interval. There is no place for an ice interval here,
    // and check_ice_selector refuses ice for these types.
    case 2: case -2: case 7: case -7:
        line.emplace_back(&wind::wtiminc);
        stress_interval();
        break;
    // The one type with two lines. The first, with the reference date down to seconds, is read at
    // once; the grid line after it is collected and read at the end like the others. The immediate
    // read has to stay ahead of the common one, or the two lines would be taken in the wrong
    // order.
    case 3: {
        io::read_values(in, wind::irefyr, wind::irefmo, wind::irefday, wind::irefhr, wind::irefmin, global::refsec);
        static const io::Format reference("(5X,'WIND REFERENCE TIME FOR SIMULATION = ',        I2,'/',I2,'/',I2,'  ',"
                                          "I2,':',I2,':',f7.4,/)");
        write_log(io::format(reference, wind::irefmo, wind::irefday, wind::irefyr, wind::irefhr, wind::irefmin,
                             global::refsec));
        // Unlike the storm-track conversion, this one has minutes and seconds from the input, and
        // its result goes into wreftim, not windreftime.
        wind::timeConv(wind::irefyr, wind::irefmo, wind::irefday, wind::irefhr, wind::irefmin, global::refsec,
                       wind::wreftim);
        regular_grid();
        stress_interval();
        ice_interval();
        break;
    }
    // The longest common layout: wind, stress, ice. An input line of 12104 (ice 12, stress 1, type
    // 4) expects three values in that order, and a plain 4 expects the wind interval alone.
    case 4: case -4: case 5: case -5: case 10: case 12: case -12: case 15: case -15: case 16: case -16:
        line.emplace_back(&wind::wtiminc);
        stress_interval();
        ice_interval();
        break;
    // The same grid line as type 3, but without a reference date line before it.
    case 6:
        regular_grid();
        stress_interval();
        ice_interval();
        break;
    // The storm-track types take no wind interval, so wtiminc is not on their line and
    // echo_forcing_intervals does not require it to be positive.
    case 8: case -8: case 19: case -19:
        storm_track();
        stress_interval();
        ice_interval();
        break;
    // The grid size and the interval are fixed for this file type and are not read. The interval
    // of 10800 seconds is the 3 hours named in its echo. If neither stress nor ice is in use, the
    // list stays empty and no line is read.
    case 11:
        wind::nwlat = 271;
        wind::nwlon = 181;
        wind::wtiminc = 10800.0;
        stress_interval();
        ice_interval();
        break;
    // As type 8, with geofactor between the six track values and the intervals.
    case 20: case -20:
        storm_track();
        line.emplace_back(&wind::geofactor);
        stress_interval();
        ice_interval();
        break;
    // The stress interval stands in the middle, before the two values of the blend. The line for
    // 29 has nine values: six for the track, the wind interval, then purevortex and
    // purebackground. With 129 the stress interval becomes the eighth and the line has ten.
    case 29: case -29:
        storm_track();
        line.emplace_back(&wind::wtiminc);
        stress_interval();
        line.insert(line.end(), {&wind::purevortex, &wind::purebackground});
        break;
    // As type 29, with geofactor ahead of the wind interval: ten values for a plain 30, eleven for
    // 130.
    case 30: case -30:
        storm_track();
        line.insert(line.end(), {&wind::geofactor, &wind::wtiminc});
        stress_interval();
        line.insert(line.end(), {&wind::purevortex, &wind::purebackground});
        break;
    // An accepted type without a case adds nothing to the list, so no line is read for it.
    default:
        break;
    }
    // The test for an empty list matters: a read here for type 0 or 1 without stress would take
    // the next line of the file, which belongs to another row, and shift the rest of the input.
    if (!line.empty()) io::read_list(in, line);
    // Must follow the read, since the date comes from it. Types 19, 20, 29 and 30 read the same
    // date fields but do not convert them here.
    if (global::NWS == 8 || global::NWS == -8) echo_storm_reference_time();
}

// Writes the intervals in use to the log, then refuses those that are not positive. The echo comes
// first on purpose of order: when a check fails, the value that failed is already in the log. The
// intervals must have been filled by read_meteorological_line before this.
void echo_forcing_intervals() {
    static const io::Format wind_interval("(5X,'WIND TIME INCREMENT (SEC) = ',F10.2,/)");
    static const io::Format stress_interval("(5X,'RADIATION STRESS TIME INCREMENT (SEC) = ',F10.2,/)");
    static const io::Format ice_interval("(5X,'ICE CONCENTRATION FIELD TIME INCREMENT (SEC) = ',         F10.2,/)");
    // Written for every nonzero type, including those that take no interval from the line. For
    // them the figure is simply what wtiminc holds at this point, such as the fixed 10800.00 of
    // type 11.
    if (global::NWS != 0) write_log(io::format(wind_interval, wind::wtiminc));
    if (global::NRS != 0) write_log(io::format(stress_interval, global::rstiminc));
    if (global::NCICE != 0) write_log(io::format(ice_interval, global::cice_timinc));
    const int kind = std::abs(global::NWS);
    // These types read WTIMINC from their line. Types 8, 19 and 20 have none and type 11 sets its
    // own, so they appear neither here nor in the test below.
    if (kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 7 || kind == 12 || kind == 29 ||
        kind == 30)
        require_positive_interval("WTIMINC", wind::wtiminc);
    if (kind == 10 || kind == 16) require_positive_interval("WTIMINC", wind::wtiminc);
    // Values 1 and 2 are the ones whose stresses come from a unit 23 file, and its records are
    // spaced by this interval.
    if (global::NRS == 1 || global::NRS == 2) require_positive_interval("RSTIMINC", global::rstiminc);
    if (global::NCICE == 12) require_positive_interval("CICE_TIMINC", global::cice_timinc);
}

// The bathymetry records must be at least a time step apart, and the
// transition from one to the next must last a whole number of steps, at
// least one and no more than the record interval.
void check_bathymetry_intervals() {
    // dtdp may be negative, and the comparisons and divisions below need a length, so the size is
    // taken once here. The time step must be known by now, and it must not be zero, since it is a
    // divisor further down.
    const double step = std::abs(global::dtdp);
    // Without time-varying bathymetry the two lengths get fixed values, whatever the input gave,
    // and the checks and the echo are skipped.
    if (global::NDDT == 0) {
        global::BTIMINC = 0.0;
        global::bchgtiminc = step;
        return;
    }
    // This is the one case that ends the run, as a record interval shorter than a step cannot be
    // mended by a reset. Equal lengths pass. From here on step <= BTIMINC holds, and the resets
    // below rely on it.
    if (step > global::BTIMINC) {
        write_log(io::list_line("BATHYMETRY FIELD RECORD TIME LENGTH ", global::BTIMINC,
                                "MUST BE GREATER THAN TIME STEP SIZE ", step));
        hyloma_mod::HYLOMA_Terminate();
    }
    // A transition may fill the whole interval but not run past the next record, so a longer one
    // is cut to BTIMINC and the run goes on.
    if (global::bchgtiminc > global::BTIMINC) {
        write_log(io::list_line("BATHYMETRY TRANSITION LENGTH MUST", " BE NO GREATER THAN BATHYMETRY FIELD RECORD",
                                " LENGTHS.  RESETTING."));
        global::bchgtiminc = global::BTIMINC;
    }
    // Raises a transition that is too short to one step. This cannot break the upper limit just
    // applied, because a step is no longer than BTIMINC.
    if (step > global::bchgtiminc) {
        write_log(io::list_line("BATHYMETRY TRANSITION LENGTH MUST",
                                " BE NO SMALLER THAN THE TIME STEP SIZE.  RESETTING."));
        global::bchgtiminc = step;
    }
    // The transition length counted in time steps. It is at least 1 here, thanks to the two limits
    // above.
    const double steps = global::bchgtiminc / step;
    // A fraction means that the transition would end between two steps. The comparison is exact,
    // so a quotient that is off a whole number through rounding alone takes this branch too.
    if (steps != std::trunc(steps)) {
        write_log(io::list_line("BATHYMETRY TRANSITION LENGTH MUST",
                                " BE AN INTEGER MULTIPLE OF THE TIME STEP SIZE.  RESETTING."));
        // Rounds to the nearest whole number of steps, with halves going up. For a step of 2 s and
        // a transition and record interval of 5 s, the count is 2.5, the sum with 0.5 truncates to
        // 3, and the length becomes 6 s.
        global::bchgtiminc = std::trunc(steps + 0.5) * step;
        // Rounding up can pass the record interval again, so whole steps are taken off until it
        // fits. In the example 6 s exceeds 5 s and is brought down to 4 s, where the loop stops.
        // The second condition ends the loop once the length falls below one step.
        while (global::bchgtiminc > global::BTIMINC && global::bchgtiminc >= step) {
            // Adding 0.5 before truncating recovers the whole step count even if the division
            // comes out a little low; without it, one pass could take off two steps.
            global::bchgtiminc = (std::trunc(global::bchgtiminc / step + 0.5) - 1.0) * step;
        }
    }
    static const io::Format intervals("(5X,'BATHYMETRY FIELD TIME INCREMENT (SEC) = ',         F10.2,/,       "
                                      "5X,'BATHYMETRY TRANSITIONING LENGTH (SEC) = ',         F10.2/)");
    // Comes last, so the log shows the lengths after the resets and not those of the input.
    write_log(io::format(intervals, global::BTIMINC, global::bchgtiminc));
}

// Looks the type up in the list kept by the wind module. The argument is the size of the type,
// without its sign, so the list has to hold types in that form.
bool is_accepted_type(int kind) {
    for (int t : wind::allowable_nws) {
        if (t == kind) return true;
    }
    return false;
}

}  // namespace

namespace read_input_steps {

// Splits the packed value by decimal places: thousands and above are NCICE, the hundreds digit is
// NRS, the last two digits are the type, and the sign belongs to the type. An input of -12104
// gives NCICE 12, remainder -104, NRS 1 and NWS -4. The function touches no globals, and the
// caller must look at accepted before using NRS and NWS.
ForcingSelectors decode_forcing_selectors(int raw) {
    ForcingSelectors s;
    // The value is widened before its size is taken, because the smallest 32-bit integer has no
    // positive counterpart in an int. Both parts cut from it below fit an int again.
    const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(raw));
    const int sign = raw < 0 ? -1 : 1;
    // NCICE is taken from the size and so carries no sign. It is not judged here: it is set for
    // refused values too, and check_ice_selector decides on it later.
    s.NCICE = static_cast<int>(magnitude / 1000);
    // The sign is put back so that the caller can print the remainder as the user would recognise
    // it.
    s.remainder = sign * static_cast<int>(magnitude % 1000);
    // Between 0 and 999, which makes the wave digit 0 to 9 and the type 0 to 99.
    const int W = std::abs(s.remainder);
    const int wave = W / 100;
    const int kind = W % 100;
    // Every table type is accepted with either sign, but these negative
    // types have no reader.
    const bool unread_negative =
        s.remainder < 0 && (kind == 1 || kind == 3 || kind == 6 || kind == 10 || kind == 11);
    // A value fails for one of three reasons: 550 for its wave digit of 5, 9 or any other type
    // that the wind module does not list, and -103 because type 3 has no reader for the negative
    // form. NRS 3 and 4 are let through here and are refused by the caller with a message of their
    // own.
    s.accepted = wave <= 4 && is_accepted_type(kind) && !unread_negative;
    if (s.accepted) {
        s.NRS = wave;
        // Type 0 loses its sign here: -100 gives NRS 1 and NWS 0, so later tests need not care
        // about a negative zero type.
        s.NWS = sign * kind;
    }
    return s;
}

// Reads the three rows in the order in which they stand in the file, so the calls cannot be
// rearranged. The coordinate system must be known beforehand, since the first two compare their
// selector with it.
void read_forcing_selection(io::TextReader& in) {
    read_coriolis_selector(in);
    read_tidal_potential_selector(in);
    read_forcing_selector(in);
}

// Needs the selectors stored by read_forcing_selection, because they decide which values are on
// the line. The line is read first, then echoed and checked; the bathymetry check comes last and
// uses the time step and not the line just read.
void read_forcing_intervals(io::TextReader& in) {
    read_meteorological_line(in);
    echo_forcing_intervals();
    check_bathymetry_intervals();
}

namespace {

// The meteorological input types this version reads: none, the node-list
// files, the regular grids, the symmetric Holland storm, the asymmetric and
// the generalized asymmetric Holland vortex, the gridded wind and pressure
// and the blends of those vortices into it (29, 30), the HWind analyses,
// the Gaussian grid, the GFDL point files and the E-grid files.
bool wind_input_built(int nws) {
    // A type counts as built for both signs, so the sign is dropped. The two tests below together
    // name the same types that have a case in read_meteorological_line. A new type has to be added
    // in both places, and to the echo table if the log is to mention it.
    const int kind = std::abs(nws);
    if (kind == 10 || kind == 11 || kind == 15 || kind == 16) return true;
    return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 7 ||
           kind == 8 || kind == 12 || kind == 19 || kind == 20 || kind == 29 || kind == 30;
}

}  // namespace

// Appends a description for each selector that cannot be run and leaves the entries already in the
// list alone. It does not stop the run itself; the caller decides what to do with the list, which
// gains nothing when both selectors are supported.
void list_unbuilt_forcing(std::vector<std::string>& features) {
    if (!wind_input_built(global::NWS)) {
        // The signed value is printed, so the text matches the type in the NWS echo.
        features.push_back("The meteorological forcing (NWS = " + std::to_string(global::NWS) + ")");
    }
    // Accepts no stress and the two kinds read from a unit 23 file. It repeats in the form of a
    // list what refuse_coupled_wave_stress reports while the NWS line is handled, so a new kind
    // must be allowed in both.
    if (global::NRS != 0 && global::NRS != 1 && global::NRS != 2) {
        features.push_back("The wave radiation stress forcing (NRS = " + std::to_string(global::NRS) + ")");
    }
}

}  // namespace read_input_steps
