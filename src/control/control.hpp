// Module control: a second, stand-alone reader of the run control file
// "fort.15", with variables of its own and an echo that writes the file back.
//
// readcontrolfile walks the fixed line sequence of the file (no namelist
// group, no 3D section, no other file) and keeps every value exactly as
// written: no unit conversion, no derived value, no check beyond the three
// it needs to know the layout (NWS, NRAMP, NOLIBF), no log echo, nothing of
// the shared model state allocated. echocontrolfile writes one echo line for
// each line read, each line's values followed by a comment naming them.
// When a line cannot be read, the line's number goes to the screen with the
// echo of the lines read so far, and the program stops.
//
// Nothing in a run calls this module; read_input configures the run. Tools
// and tests use it to look at a control file as written. The mesh must have
// been read before the reader reaches the elevation-boundary constituents
// (boundaries::neta) and the flow-boundary set-up must have run before the
// flux constituents (boundaries::nfluxf, NVEL, lbcodei). SLAM0 and SFEA0 are
// read straight into mesh::slam0 and mesh::sfea0 (degrees as written), the
// gridded wind sizes straight into the wind module.
//
// Not to be confused with global/control.hpp, which holds module global's
// run control settings as read_input sets them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace control {

// Number of the file line being read: 1 when reading starts, one more after
// each line read. It numbers the lines in the error messages and limits the
// echo.
inline int linenum = 0;
// Number of the next echo line.
inline int echoline = 0;

// --- Texts (80 characters, blank padded) ---------------------------------------

inline constexpr std::size_t text_length = 80;
inline std::string RUNDES, RUNID;
inline std::string title, institution, source, history, references, comments, host, convention, contact, base_date;

// --- Integers ------------------------------------------------------------------

inline int NFOVER = 0, NABOUT = 0, NSCREEN = 0, IHOT = 0, ICS = 0, IM = 0, IDEN = 0;
inline int NOLIBF = 0, NOLIFA = 0, NOLICA = 0, NOLICAT = 0, NWP = 0, NCOR = 0, NTIP = 0;
// NWS as decoded: the wave radiation stress part NRS and the ice part NCICE
// are taken off the value read.
inline int NWS = 0, NRS = 0, NCICE = 0;
inline int NRAMP = 0, NODEDRYMIN = 0, NODEWETMIN = 0, NTIF = 0, NBFR = 0, NFFR = 0, NFREQ = 0;
inline int NHAINC = 0, NHASE = 0, NHASV = 0, NHAGE = 0, NHAGV = 0, NHSTAR = 0, NHSINC = 0;
inline int ITITER = 0, ISLDIA = 0, ITMAX = 0;
inline int IREFYR = 0, IREFMO = 0, IREFDAY = 0, IREFHR = 0, IREFMIN = 0, StormNumber = 0;
// Output lines: format code, spool interval and station count of the station
// groups E, V, C, M and of the full-domain groups GE, GV, GC, GW.
inline int NOUTE = 0, NSPOOLE = 0, NSTAE = 0;
inline int NOUTV = 0, NSPOOLV = 0, NSTAV = 0;
inline int NOUTC = 0, NSPOOLC = 0, NSTAC = 0;
inline int NOUTM = 0, NSPOOLM = 0, NSTAM = 0;
inline int NOUTGE = 0, NSPOOLGE = 0, NOUTGV = 0, NSPOOLGV = 0;
inline int NOUTGC = 0, NSPOOLGC = 0, NOUTGW = 0, NSPOOLGW = 0;

// --- Reals -----------------------------------------------------------------------

inline double G = 0.0, TAU0 = 0.0, TAU0FULLDOMAINMIN = 0.0, TAU0FULLDOMAINMAX = 0.0;
inline double DTDP = 0.0, STATIM = 0.0, REFTIM = 0.0;
// The meteorological, wave and ice line.
inline double REFSEC = 0.0, BLAdj = 0.0, PureVortex = 0.0, PureBackground = 0.0;
inline double WTIMINC = 0.0, RSTIMINC = 0.0, CICE_TIMINC = 0.0;
inline double RNDAY = 0.0;
// The ramp line: as many of these as NRAMP asks for, in this order.
inline double DRAMP = 0.0, DRAMPExtFlux = 0.0, FluxSettlingTime = 0.0, DRAMPIntFlux = 0.0, DRAMPElev = 0.0;
inline double DRAMPTip = 0.0, DRAMPMete = 0.0, DRAMPWRad = 0.0, DUnRampMete = 0.0;
inline double A00 = 0.0, B00 = 0.0, C00 = 0.0, H0 = 0.0, VELMIN = 0.0;
inline double TAU = 0.0, CF = 0.0, HBREAK = 0.0, FTHETA = 0.0, FGAMMA = 0.0;
inline double ESLM = 0.0, ESLC = 0.0, CORI = 0.0, ANGINN = 0.0;
inline double TOUTSE = 0.0, TOUTFE = 0.0, TOUTSV = 0.0, TOUTFV = 0.0;
inline double TOUTSC = 0.0, TOUTFC = 0.0, TOUTSM = 0.0, TOUTFM = 0.0;
inline double TOUTSGE = 0.0, TOUTFGE = 0.0, TOUTSGV = 0.0, TOUTFGV = 0.0;
inline double TOUTSGC = 0.0, TOUTFGC = 0.0, TOUTSGW = 0.0, TOUTFGW = 0.0;
inline double THAS = 0.0, THAF = 0.0, FMV = 0.0, CONVCR = 0.0;

// --- Arrays, allocated by the reader right after their count line ---------------
// A negative count gives an empty array. EMO and EFA are (constituent,
// elevation-boundary node), QNAM and QNPH (constituent, flow-boundary entry).

inline hyloma::Array1<std::string> attrname;
inline hyloma::Array1<std::string> TIPOTAG;
inline hyloma::Array1<double> TPK, AMIGT, ETRF, FFT, FACET;
inline hyloma::Array1<std::string> BOUNTAG, nbfr_alpha;
inline hyloma::Array1<double> AMIG, FF, FACE;
inline hyloma::Array2<double> EMO, EFA;
inline hyloma::Array1<std::string> FBOUNTAG, nffr_alpha;
inline hyloma::Array1<double> FAMIG, FFF, FFACE;
inline hyloma::Array2<double> QNAM, QNPH;
inline hyloma::Array1<std::string> NAMEFR;
inline hyloma::Array1<double> HAFREQ, HAFF, HAFACE;
// Station coordinates as written, for the elevation, velocity, concentration
// and meteorological stations.
inline hyloma::Array1<double> XEL, YEL, XEV, YEV, XEC, YEC, XEM, YEM;

// --- The metadata switch -------------------------------------------------------------

// NOUTE, NOUTV, NOUTC, NOUTM, NOUTGE, NOUTGV, NOUTGC, NOUTGW, NHSTAR.
inline std::array<int, 9> outputspecifiers{};
// The output codes of the forms that carry metadata.
inline constexpr std::array<int, 9> metadatarequired = {3, 5, 7, 367, 368, 567, 568, 667, 668};
// Some output specifier is one of metadatarequired: the ten metadata lines
// follow the solver line.
inline bool readmetadata = false;

// Reads the control file name (trailing blanks ignored) on unit 15 and closes
// it; echoes what it read to the screen when echo is true. A line that cannot
// be read, the end of the file, or an NWS, NRAMP or NOLIBF that gives no
// layout stops the program (status 2 for the read faults, 1 for the checks).
void readcontrolfile(std::string_view filename, bool echo);

// Writes the echo header to the screen and one echo line for each line read
// to the unit.
void echocontrolfile(int unit);

// Reads one station list of count lines (x y each) from unit 15 into x and
// y, which are unallocated on entry when count is not 0; a negative count
// gives empty arrays and reads nothing. The names are the arrays' names.
void readstations(int count, hyloma::Array1<double>& x, hyloma::Array1<double>& y, std::string_view xname = "x",
                  std::string_view yname = "y");

// Writes one station list to the unit, one line per station; stops early when
// the echo reaches the number of lines read.
void echostations(int count, const hyloma::Array1<double>& x, const hyloma::Array1<double>& y, int unit);

// Reads RSTIMINC (when NRS > 0) and CICE_TIMINC (when NCICE > 0) from the
// words of the meteorological line that follow the used words of its kind;
// used grows by one for each interval read.
void parsewaveandicetimeincrements(std::string_view line, int& used);

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"control", linenum, echoline, RUNDES, RUNID, title, institution, source, history,
    references, comments, host, convention, contact, base_date, NFOVER, NABOUT, NSCREEN, IHOT, ICS, IM, IDEN, NOLIBF,
    NOLIFA, NOLICA, NOLICAT, NWP, NCOR, NTIP, NWS, NRS, NCICE, NRAMP, NODEDRYMIN, NODEWETMIN, NTIF, NBFR, NFFR, NFREQ,
    NHAINC, NHASE, NHASV, NHAGE, NHAGV, NHSTAR, NHSINC, ITITER, ISLDIA, ITMAX, IREFYR, IREFMO, IREFDAY, IREFHR,
    IREFMIN, StormNumber, NOUTE, NSPOOLE, NSTAE, NOUTV, NSPOOLV, NSTAV, NOUTC, NSPOOLC, NSTAC, NOUTM, NSPOOLM, NSTAM,
    NOUTGE, NSPOOLGE, NOUTGV, NSPOOLGV, NOUTGC, NSPOOLGC, NOUTGW, NSPOOLGW, G, TAU0, TAU0FULLDOMAINMIN,
    TAU0FULLDOMAINMAX, DTDP, STATIM, REFTIM, REFSEC, BLAdj, PureVortex, PureBackground, WTIMINC, RSTIMINC, CICE_TIMINC,
    RNDAY, DRAMP, DRAMPExtFlux, FluxSettlingTime, DRAMPIntFlux, DRAMPElev, DRAMPTip, DRAMPMete, DRAMPWRad, DUnRampMete,
    A00, B00, C00, H0, VELMIN, TAU, CF, HBREAK, FTHETA, FGAMMA, ESLM, ESLC, CORI, ANGINN, TOUTSE, TOUTFE, TOUTSV,
    TOUTFV, TOUTSC, TOUTFC, TOUTSM, TOUTFM, TOUTSGE, TOUTFGE, TOUTSGV, TOUTFGV, TOUTSGC, TOUTFGC, TOUTSGW, TOUTFGW,
    THAS, THAF, FMV, CONVCR, outputspecifiers, readmetadata};

}  // namespace control
