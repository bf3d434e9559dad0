// The input files of a baroclinic 3D run: the initial density field
// "fort.11" (3D form) and the boundary and surface forcing "fort.35" to
// "fort.39", each on the unit of its number.
//
// "fort.11": two title lines; NVN (it must equal NFEN) and a second integer;
// then NP x NFEN lines of node number, level number and the value(s) of
// that node and level, by |IDEN|: 1 sigma-t, 2 salinity, 3 temperature, 4
// temperature then salinity. The node and level numbers place the values.
//
// The forcing files hold record sets that follow each other at a constant
// interval; a reader holds the older and the newer set and the caller moves
// them on. Node numbers in their records are read and not used: values
// belong to nodes by their position in the set.
//   "fort.35" level-of-no-motion elevation correction: a title line, then
//       NETA lines of node number and correction (m), in the order of nbd.
//   "fort.36" / "fort.37" boundary salinity / temperature: a title line,
//       then NETA reads of node number and NFEN values, bottom to surface.
//   "fort.38" surface heat flux, no title line, by BCFLAG_TEMP: 1 NP lines
//       of node number and flux; 2 one read of NP groups of node number and
//       c1..c6, flux -c1 - c2 + c3 + c4 - c5 - c6; 3 one read of NP groups
//       of node number and c1..c4, flux -c1 + c2 + c3 + c4.
//   "fort.39" river salinity and temperature: a first line of interval
//       (seconds) and start (days); then per river node one read of, by
//       IDEN, 2 NFEN salinities, 3 NFEN temperatures, 4 NFEN pairs of
//       salinity and temperature; with any other IDEN no set is read.
//
// Every read is free-format: it starts on a new line, may continue over
// further lines and ignores the rest of its last line. A record set that
// ends early, a value that cannot be read or is not a finite number ends
// the run naming the file, the line and the set.
//
// The 3D cold start reads the first sets through these; the 3D hot start
// replays them and the 3D time step reads the later sets with the same
// readers. The files of units 35 to 39 stay open between calls.
#pragma once

#include "io/text_reader.hpp"
#include "runtime/arrays.hpp"

namespace baroclinic_3d {

inline constexpr int density_unit = 11;
inline constexpr int lnm_unit = 35;
inline constexpr int salinity_unit = 36;
inline constexpr int temperature_unit = 37;
inline constexpr int heat_flux_unit = 38;
inline constexpr int river_unit = 39;

// Opens "fort.<unit>" of the input directory for reading on its unit; a
// file that cannot be opened ends the run with a file error (exit 2).
io::TextReader& open_forcing_file(int unit);

// The whole initial density field of "fort.11" into sigt, sal or temp by
// |IDEN|, the file closed after. NVN other than NFEN gives the framed
// INVALID INPUT text on the screen and in the log and ends the run before
// any node line is read; a node outside 1..NP, a level outside 1..NFEN, or
// a node and level that no line names ends it with an ERROR.
void read_initial_density();

// The next record set of "fort.35" into lnm (NETA values).
void read_lnm_record_set(hyloma::Array1<double>& lnm);

// The next record set of "fort.36" (unit salinity_unit) or "fort.37"
// (temperature_unit) into values (NETA x NFEN).
void read_boundary_profile_set(int unit, hyloma::Array2<double>& values);

// The next record set of "fort.38" in the form of BCFLAG_TEMP into flux
// (NP values); any other form reads nothing.
void read_heat_flux_set(hyloma::Array1<double>& flux);

// The first line of "fort.39" into rivbctiminc and rivbcstatim; an interval
// that is not a positive number of seconds ends the run naming it.
void read_river_header();

// The next record set of "fort.39" into the rows 1..totalbcrivernodes of
// sal (IDEN 2), temp (IDEN 3) or both (IDEN 4); with any other IDEN
// nothing is read.
void read_river_record_set(hyloma::Array2<double>& sal, hyloma::Array2<double>& temp);

}  // namespace baroclinic_3d
