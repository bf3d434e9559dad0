// Time-varying weir crests: a barrier crest that changes during a run by
// one of three laws. Law 1 changes it linearly to a final elevation
// between a start and an end time; law 2 does the same over a failure
// duration that begins when the water on either side first rises above a
// trigger level; law 3 follows a schedule of segments, each a linear change
// to a target given as an elevation or as a code, optionally repeated.
// Every changed crest is held at or above the ground at the barrier.
//
// The per-entry arrays have one element per flow boundary entry; the weir
// file reader creates and fills them. The barrier flux routines call
// COMPUTE_BARRIER_HEIGHT for every entry whose bar_deg is set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace time_varying_weir_boundary {

// Target codes of a schedule point (by the integer part of its zf).
inline constexpr int target_mesh_crest = -99993;
inline constexpr int target_lower_by_delta = -99992;
inline constexpr int target_raise_by_delta = -99991;
inline constexpr int target_ground = -99990;

// One segment of a schedule: local start and end times (s), target and the
// step of the codes that raise or lower the crest (m).
struct Schedulepoint_t {
    double start = 0.0;
    double end = 0.0;
    double zf = 0.0;
    double delta = 0.0;
};

struct Schedule_t {
    int npoints = 0;
    std::vector<Schedulepoint_t> points;
    // Set once the empty schedule has been reported.
    bool reported_empty = false;
};

// An entry's position in its schedule.
struct Schedulecursor_t {
    const std::string* name = nullptr;
    int index = 0;        // number of the schedule in schedule_list
    int L = 1;            // current point
    int loop = 0;         // 1: nloops more times, -1: forever, else once
    int nloops = 0;
    int repetitions = 0;  // repetitions done
    const int* npoints = nullptr;
    double offset = 0.0;        // s, local time 0 of the current repetition after ts
    double start_height = 0.0;  // m, crest when the current segment began
    double ts = 0.0;            // s, schedule start time
    const Schedulepoint_t* points = nullptr;
    // Whether the current point's segment has begun and not yet ended.
    bool in_segment = false;
};

inline hyloma::Array1<std::int32_t> bar_deg;
inline hyloma::Array1<std::int32_t> bar_varytype;
inline hyloma::Array1<double> bar_deg_start;
inline hyloma::Array1<double> bar_deg_end;
inline hyloma::Array1<double> barht_final;
inline hyloma::Array1<double> bar_eta_max;
inline hyloma::Array1<double> bar_failure_start;
inline hyloma::Array1<double> bar_failure_duration;
inline std::vector<Schedulecursor_t> bar_schedule;  // entries 1..NVEL (element 0 unused)

inline int nschedules = 0;
// s, the hot start shift of the weir line being assigned (0 at a cold start).
inline double hotadd = 0.0;
inline std::vector<std::string> schedule_list;
inline std::vector<Schedule_t> schedule;

// Creates the per-entry arrays at their initial values.
void ALLOCATE_TIMEVARYINGWEIRS();

// The weir set-up of a cold or hot start: in a mesh with barriers, the
// working crests, and the time-varying weirs of the weir file when the run
// control file carries a tvwControl group. Without barriers it does
// nothing. hotstart_time: the model time (s) at which the hot start file
// was written, 0 at a cold start.
void WEIR_SETUP(double hotstart_time = 0.0);

// Moves entry I's crest for the time t of the new level from its previous
// height hprev into hcur by the entry's law.
void COMPUTE_BARRIER_HEIGHT(int I, double t, double hprev, double& hcur);

// The linear change with the ground floor, from h0 (the mesh crest when
// has_h0 is false).
void COMPUTE_BARRIER_HEIGHT_LINEAR(int I, double t, double hprev, double& hcur, bool has_h0 = false,
                                   double h0 = 0.0);

inline hyloma::ControlGroup controls{"time_varying_weir_boundary", nschedules, hotadd};

}  // namespace time_varying_weir_boundary
