// The time-varying weir file and the schedule files it names.
//
// The weir set-up of a cold or hot start (WEIR_SETUP) calls
// PARSE_TIME_VARYING_WEIR_INFO once, in a mesh with barriers and when the
// run control file carries a tvwControl group. It reads the weir file of the
// input directory (the tvwControl key tvw_file), whose first line gives the
// number of weirs and whose further lines each hold the body of a
// TimeVaryingWeir namelist group; it reads every schedule file those lines
// name (from the global directory, each file once however many weirs use
// it), the lines of which hold bodies of Schedule groups; it checks every
// weir, finds the barrier entries it acts on by their exact coordinates with
// a k-d tree over the barrier nodes, and fills the per-entry state that the
// crest laws (weir/time_varying.hpp) follow during the run.
//
// Every data line becomes a complete group text ("&TimeVaryingWeir " + body
// + " /"), parsed by the namelist reader. The group texts of the weir file
// are kept in "namelist.scratch" of the local directory, which stays after
// the set-up; those of a schedule file pass through "namelist2.scratch",
// which is removed once that file is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KDTREE2/kdtree2.hpp"
#include "weir/time_varying.hpp"

namespace time_varying_weir_boundary {

// Null value of every numeric key of the weir and schedule lines.
inline constexpr double null_real = -99999.0;
inline constexpr std::int32_t null_int = -99999;
// Longest body of a weir line and of a schedule line: the group text of the
// body must fit 2000 and 500 characters.
inline constexpr std::size_t weir_body_length = 1981;
inline constexpr std::size_t schedule_body_length = 488;
inline constexpr std::size_t schedulefile_length = 200;

// The keys of one TimeVaryingWeir line, each at its null value until given.
struct TvwNml {
    double x1 = null_real, y1 = null_real, x2 = null_real, y2 = null_real;
    std::int32_t varytype = null_int;
    double zf = null_real, eta_max = null_real;
    double timestartday = null_real, timestarthour = null_real, timestartmin = null_real, timestartsec = null_real;
    double timeendday = null_real, timeendhour = null_real, timeendmin = null_real, timeendsec = null_real;
    double failuredurationday = null_real, failuredurationhour = null_real, failuredurationmin = null_real,
           failuredurationsec = null_real;
    std::string schedulefile = "NOFILE";
    std::int32_t hot = null_int, loop = null_int, nloops = null_int;
};

// The keys of the weir line being read.
inline TvwNml tvw_nml;

// The barrier entries the weirs are looked up among, alive only while the
// set-up runs: per column the x and y of the entry's node (projected for
// ICS = 2) and the entry index; and the tree over the first two rows.
inline std::vector<double> bar_locations;
inline std::unique_ptr<kdtree2_module::Kdtree2> barrier_searchtree;

// The whole set-up. hotstart_time is the model time (s) at which the hot
// start file of a hot start was written; a cold start passes 0.
void PARSE_TIME_VARYING_WEIR_INFO(double hotstart_time = 0.0);

// Resets every key of tvw_nml to its null value.
void NULLIFY_TVW_NML();

// Reads one schedule file of the global directory into schedule; a file
// that does not exist leaves it empty.
void PARSE_SCHEDULE(const std::string& name, Schedule_t& schedule, double hotstart_time = 0.0);

// The barrier entry whose node lies exactly at (x, y), coordinates as the
// weir file gives them (degrees for ICS = 2); stops the run when there is
// none or when two entries lie there.
void FIND_BOUNDARY_NODES(double x, double y, int& index);

// Fills the per-entry state of entry i1 (and of i2 when it is not 0) from
// the weir line in tvw_nml, by its law.
void ASSIGN_TVW_TIMING(int varytype, int i1, int i2 = 0);

// Whether IHOT starts the run from a hot start file.
bool is_hot_start(int ihot);

// The shift of a weir's times: on a hot start, a weir marked hot = 1 moves
// by the model time at which the hot start file was written, one with hot 0
// or not given stays; any other value stops the run. On a cold start hot is
// not read and the shift is 0.
double weir_hot_shift(int ihot, std::int32_t hot, double hotstart_time);

}  // namespace time_varying_weir_boundary
