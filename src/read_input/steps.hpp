// The stretches of read_input, in the order they run: the banner, the
// namelist groups, and the fixed lines of "fort.15" one block of rows at a
// time. Only read_input and its stretches include this header; each stretch
// reads unit 15 from where the previous one stopped.
#pragma once

#include "runtime/controls.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace io {
class TextReader;
}

namespace read_input_steps {

// The start-up banner, naming the program and its version, on a unit.
void write_banner(int unit);

// The nine namelist groups of "fort.15", each searched from the start of the
// file, logged and echoed; unit 15 is rewound after each.
void read_namelist_groups(io::TextReader& file);

// Rows 1 to 14: run identity, NFOVER, NABOUT, NSCREEN, IHOT, ICS, IM (and
// IDEN), NOLIBF, NOLIFA, NOLICA, NOLICAT and NWP with the nodal attribute
// names and file.
void read_identity_and_formulation(io::TextReader& in);

// Rows 15 to 17: NCOR, NTIP and the NWS line decoded into NCICE, NRS and NWS,
// with the ice and time-varying bathymetry checks and echoes.
void read_forcing_selection(io::TextReader& in);

// Rows 18 to 23: NRAMP, G, TAU0 (and its bounds), DTDP, STATIM, REFTIM.
void read_time_stepping(io::TextReader& in);

// Row 24: the meteorological, wave and ice line (none, one or two lines, by
// the decoded selectors), the echo of the forcing intervals and the checks
// of the bathymetry record intervals against the time step.
void read_forcing_intervals(io::TextReader& in);

// Rows 25 to 32: RNDAY and the number of steps, the DRAMP line with the ramp
// table, A00 B00 C00, the H0 line, SLAM0 SFEA0 with the mesh geometry and
// the k-d tree of element centres, "fort.11" and "fort.10", the bottom
// friction line, the mesh echo, the lateral viscosity line and CORI.
void read_run_length_and_physics(io::TextReader& in);

// Part of rows 25 to 32, after the mesh set-up: the depth-averaged density
// fields of a 2D baroclinic run from "fort.11" (by |IDEN|: sigma-t, salinity,
// temperature, or temperature and salinity) and the passive scalar of a 2D
// run from "fort.10", both in sizes::INPUTDIR, then the separator line.
void read_start_fields();

// Adds to features the name of each forcing or transport that the lines
// read so far ask for and this version cannot run: meteorological forcing,
// wave radiation stress, ice, time-varying bathymetry, the 2D passive
// scalar.
void list_unbuilt_forcing(std::vector<std::string>& features);

// The three selectors packed in the NWS line's value R: NCICE = |R| div 1000,
// the signed remainder W = sign(R) (|R| mod 1000), NRS = |W| div 100 and
// NWS = sign(W) (|W| mod 100). accepted is false when W is not an accepted
// type with a wave part of 0 to 4, or names a negative type that has no
// reader (-1, -3, -6, -10, -11); NCICE and remainder are set either way.
struct ForcingSelectors {
    int NCICE = 0;
    int remainder = 0;
    int NRS = 0;
    int NWS = 0;
    bool accepted = false;
};
ForcingSelectors decode_forcing_selectors(int raw);

// Rows 33 to 36: the tidal potential constituents (with their allocation
// groups and "fort.24"), the elevation boundary constituents with per-node
// amplitudes and phases, ANGINN and the flow-boundary set-up, the flux
// boundary constituents and the verification echo.
void read_tidal_forcing(io::TextReader& in);

// Rows 37 to 46: station and full-domain output settings, the recording
// stations from the control file or the station files, days to steps.
void read_output_controls(io::TextReader& in);

// Which station groups came from a station file ("elev_stat.151", ...)
// rather than from "fort.15": set by read_output_controls, read by the
// parameter summary at the end of input.
struct StationFileFlags {
    bool elevation = false;
    bool velocity = false;
    bool concentration = false;
    bool meteorological = false;
};
inline StationFileFlags station_files;

// The step number of a time in days on the clock of STATIM, before it is
// narrowed to an integer: (days - STATIM) * (86400 / DTDP), plus 0.5 when
// rounded, truncated toward zero. The caller checks that the result fits
// its integer.
double days_to_steps(double days, bool rounded = true);

// Rows 47 to 51: harmonic analysis constituents and window, the harmonic
// switches, the hot start output line, the solver line, and in a 3D run the
// 3D section.
void read_harmonics_hotstart_solver(io::TextReader& in);

// The end of input: nodal attribute initialisation, the remaining
// allocation groups, the parameter summary, the refusals, closing the run
// control file and releasing the search and reader scratch.
void finish_input();

// Every request of the input read so far whose subsystem this version does
// not have, one name each: the forcings of list_unbuilt_forcing, the
// harmonic analysis, the hot start and the hot start output, the 3D
// solution, the 2D baroclinic gradient, specified, radiation and barrier
// flow boundaries, the time-varying weirs, subdomain modelling, the dynamic
// water level correction.
std::vector<std::string> unbuilt_requests();


// Stops a run whose input asks for what this version cannot run: an ERROR
// for a NetCDF request (the system's own message) and one ERROR for each of
// unbuilt_requests, then HYLOMA_Terminate once. Returns when there is none.
void refuse_requests_not_built();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"read_input", station_files};

}  // namespace read_input_steps

// One output line of the 3D section: logs its format code under label (the
// kind of output, 80 characters), refuses an invalid code or, with output
// on, a spool interval below 1; converts the start and stop days (on the
// clock of STARTT) into the steps NTCYS and NTCYF, moving a start before
// STARTT to STARTT and a stop before the start to the start with a warning,
// and limiting NTCYF to the run; sets the data sets NDSETS and resets the
// line's spool and record counters to 0.
void checkAndFillIOParameters(std::int32_t NOUT, std::string_view label, double STARTT, std::int32_t NSPOOL,
                              double& TOUTS, double& TOUTF, std::int32_t& NTCYS, std::int32_t& NTCYF,
                              std::int32_t& NDSETS, std::int32_t& COUNTER, std::int32_t& RECORD);
