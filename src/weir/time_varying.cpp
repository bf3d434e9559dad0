// The three crest laws of time-varying weirs, their ground floor and their
// reports.
#include "weir/time_varying.hpp"

#include <algorithm>
#include <cmath>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "weir/weir.hpp"
#include "weir/weir_file.hpp"

namespace time_varying_weir_boundary {

namespace {

constexpr int log_unit = 16;

void to_screen(const std::string& text) {
    if (sizes::MyPROC != 0 || global::NSCREEN == 0) return;
    io::units::write_line(global::screenunit, text);
    io::units::flush(global::screenunit);
}

void to_log(const std::string& text) {
    io::units::write_line(log_unit, text);
    io::units::flush(log_unit);
}

// Ground elevation of node n (depths are positive downward).
double ground(int n) { return -mesh::DP(n); }

// The ground under entry I: the higher (floor) or the lower (target code)
// of the two faces of an internal barrier, the node's own otherwise.
double ground_of(int I, bool higher) {
    const double a = ground(boundaries::nbv(I));
    if (!boundaries::is_internal_barrier(boundaries::lbcodei(I))) return a;
    const double b = ground(boundaries::ibconn(I));
    return higher ? std::max(a, b) : std::min(a, b);
}

double mesh_crest(int I) {
    return boundaries::is_internal_barrier(boundaries::lbcodei(I)) ? boundaries::barinht(I) : boundaries::barlanht(I);
}

double current_crest(int I) {
    return boundaries::is_internal_barrier(boundaries::lbcodei(I)) ? weir::barinht2(I) : weir::barlanht2(I);
}

// The began and concluded reports of laws 1 and 2.
void report_linear(int I, double t, const char* label) {
    static const io::Format f(
        "('INFO: ',A,' TIME VARYING BOUNDARY ',A,                      ' CHANGING AT TIME = ',E15.8,' AT NODE = ',"
        "                      I7)");
    const int A = boundaries::nbv(I);
    for (const auto& [when, what] : {std::pair{bar_deg_start(I), "BEGAN"}, std::pair{bar_deg_end(I), "CONCLUDED"}}) {
        if (t != when) continue;
        global::scratchmessage = io::format(f, label, what, t, A);
        to_screen(global::scratchmessage);
        to_log(global::scratchmessage);
    }
}

void report_segment(int I, double t, int L, bool begins) {
    static const io::Format f("(A,I4,' AT NODE = ',I9,' AT TIME = ',E15.8)");
    const char* text =
        begins ? "INFO: SCHEDULE STYLE BOUNDARY BEGAN SEGMENT " : "INFO: SCHEDULE STYLE BOUNDARY CONDLUDED SEGMENT ";
    global::scratchmessage = io::format(f, text, L, boundaries::nbv(I), t);
    to_log(global::scratchmessage);
    to_screen(global::scratchmessage);
}

// The target of a schedule point, by its code.
double schedule_target(int I, const Schedulepoint_t& p) {
    switch (static_cast<int>(std::trunc(p.zf))) {
        case target_mesh_crest: return mesh_crest(I);
        case target_lower_by_delta: return current_crest(I) - p.delta;
        case target_raise_by_delta: return current_crest(I) + p.delta;
        case target_ground: return ground_of(I, false);
        default: return p.zf;
    }
}

// Law 2: armed until the water at a wet node of the barrier rises above
// the trigger level, then a linear change over the failure duration.
void COMPUTE_BARRIER_HEIGHT_ETAMAX(int I, double t, double hprev, double& hcur) {
    using global::eta2;
    using global::nnodecode;
    if (bar_failure_start(I) == -1.0) {
        const int A = boundaries::nbv(I);
        bool triggered = eta2(A) > bar_eta_max(I) && nnodecode(A) == 1;
        if (boundaries::is_internal_barrier(boundaries::lbcodei(I))) {
            const int B = boundaries::ibconn(I);
            triggered = triggered || (eta2(B) > bar_eta_max(I) && nnodecode(B) == 1);
        }
        if (!triggered) return;
        bar_deg_start(I) = t;
        bar_deg_end(I) = t + bar_failure_duration(I);
        bar_failure_start(I) = 1.0;
    }
    COMPUTE_BARRIER_HEIGHT_LINEAR(I, t, hprev, hcur);
}

// Law 3: the entry walks its schedule. A segment begins at the first step
// whose local time reaches its start and ends at the first step that
// reaches its end, each once, so segment times need not fall on steps.
void COMPUTE_BARRIER_HEIGHT_SCHEDULE(int I, double t, double hprev, double& hcur) {
    Schedulecursor_t& c = bar_schedule[static_cast<std::size_t>(I)];
    if (t < c.ts) return;
    Schedule_t& s = schedule[static_cast<std::size_t>(c.index - 1)];
    if (*c.npoints < 1) {
        // Nothing to follow: the crest stays as it is.
        if (!s.reported_empty) {
            s.reported_empty = true;
            global::ScopedSource source("COMPUTE_BARRIER_HEIGHT");
            global::allmessage(global::WARNING, "The schedule '" + *c.name +
                                                    "' has no segments; the barrier crests it drives stay unchanged.");
        }
        bar_deg(I) = 0;
        return;
    }
    const int L = c.L;
    const Schedulepoint_t& p = c.points[L - 1];
    const double tau = t - c.offset - c.ts;
    if (!c.in_segment && tau >= p.start) {
        c.in_segment = true;
        c.start_height = hprev;
        report_segment(I, t, L, true);
        bar_deg_start(I) = p.start + c.offset + c.ts;
        bar_deg_end(I) = c.ts + (c.offset + p.end);
        barht_final(I) = schedule_target(I, p);
        // A segment shorter than the step that begins it goes no further
        // than its target.
        COMPUTE_BARRIER_HEIGHT_LINEAR(I, std::min(t, bar_deg_end(I)), hprev, hcur, true, c.start_height);
    } else if (c.in_segment && tau >= p.end) {
        report_segment(I, t, L, false);
        // The end reached: the crest takes the target.
        COMPUTE_BARRIER_HEIGHT_LINEAR(I, bar_deg_end(I), hprev, hcur, true, c.start_height);
        c.in_segment = false;
        c.L = L + 1;
        if (c.L > *c.npoints) {
            if (c.loop == 1 && c.repetitions < c.nloops) {
                c.L = 1;
                c.repetitions += 1;
                c.offset = t - c.ts;
            } else if (c.loop == -1) {
                c.L = 1;
                c.offset = t - c.ts;
            } else {
                bar_deg(I) = 0;
            }
        }
    } else if (c.in_segment) {
        COMPUTE_BARRIER_HEIGHT_LINEAR(I, t, hprev, hcur, true, c.start_height);
    }
}

}  // namespace

void ALLOCATE_TIMEVARYINGWEIRS() {
    const int n = boundaries::NVEL;
    hyloma::allocate(bar_deg, "bar_deg", n, 0);
    hyloma::allocate(bar_varytype, "bar_varytype", n, 0);
    hyloma::allocate(bar_deg_start, "bar_deg_start", n, 0.0);
    hyloma::allocate(bar_deg_end, "bar_deg_end", n, 0.0);
    hyloma::allocate(barht_final, "barht_final", n, 0.0);
    hyloma::allocate(bar_eta_max, "bar_eta_max", n, 0.0);
    hyloma::allocate(bar_failure_start, "bar_failure_start", n, -1.0);
    hyloma::allocate(bar_failure_duration, "bar_failure_duration", n, -1.0);
    bar_schedule.assign(static_cast<std::size_t>(n) + 1, Schedulecursor_t{});
}

void WEIR_SETUP(double hotstart_time) {
    using namespace boundaries;
    if (nfluxib != 1 && nfluxibp != 1 && nfluxb != 1) return;
    weir::ALLOCATE_WEIRS();
    // The per-entry state of the crest laws exists in every barrier run,
    // idle (bar_deg 0) until the weir file marks entries.
    ALLOCATE_TIMEVARYINGWEIRS();
    if (weir::found_tvw_nml) PARSE_TIME_VARYING_WEIR_INFO(hotstart_time);
}

void COMPUTE_BARRIER_HEIGHT(int I, double t, double hprev, double& hcur) {
    hcur = hprev;
    switch (bar_varytype(I)) {
        case 1:
            COMPUTE_BARRIER_HEIGHT_LINEAR(I, t, hprev, hcur);
            report_linear(I, t, "LINEAR");
            break;
        case 2:
            COMPUTE_BARRIER_HEIGHT_ETAMAX(I, t, hprev, hcur);
            report_linear(I, t, "ETA_MAX");
            break;
        case 3:
            COMPUTE_BARRIER_HEIGHT_SCHEDULE(I, t, hprev, hcur);
            break;
        default: {
            global::ScopedSource source("COMPUTE_BARRIER_HEIGHT");
            global::allmessage(global::ERROR, "Invalid Barrier Variation");
            hyloma_mod::HYLOMA_Terminate();
        }
    }
}

void COMPUTE_BARRIER_HEIGHT_LINEAR(int I, double t, double hprev, double& hcur, bool has_h0, double h0) {
    hcur = hprev;
    const int law = bar_varytype(I);
    const bool schedule_law = law == 3;
    if (!schedule_law && (t < bar_deg_start(I) || t > bar_deg_end(I))) return;
    if (!has_h0) {
        const int type = boundaries::lbcodei(I);
        if (boundaries::is_external_barrier(type)) {
            h0 = boundaries::barlanht(I);
        } else if (boundaries::is_internal_barrier(type)) {
            h0 = boundaries::barinht(I);
        } else {
            global::ScopedSource source("COMPUTE_BARRIER_HEIGHT_LINEAR");
            global::allmessage(global::WARNING, "INVALID BOUNDARY CONDITION SPECIFIED");
            return;
        }
    }
    const double zf = barht_final(I), ts = bar_deg_start(I), te = bar_deg_end(I);
    const double h = t == te ? zf : h0 - (1.0 - (te - t) / (te - ts)) * (h0 - zf);
    hcur = h;

    const double floor = ground_of(I, true);
    if (h >= floor) return;
    if (schedule_law) {
        hcur = floor;
        return;
    }
    if (zf >= floor) {
        hcur = zf;
    } else {
        static const io::Format f(
            "('WARNING: BARRIER CANNOT DECREASE TO ',                 'A VALUE BELOW PREVAILING GROUND.',/,"
            "                 '      BARRIER SET TO MINIMUM VALUE AT ',                 ' TIME = ',E15.8,' NODE = ',"
            "I7)");
        global::scratchmessage = io::format(f, t, boundaries::nbv(I));
        to_screen(global::scratchmessage);
        to_log(global::scratchmessage);
        hcur = floor;
    }
    bar_deg(I) = 0;
}

}  // namespace time_varying_weir_boundary
