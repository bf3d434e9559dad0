// The time-varying bathymetry. With dp1 the depth at the start of the
// current transition (time btime1), dp2 the latest record set and W =
// (TimeLoc - btime1) / bchgtiminc, each node during the transition takes
//
//   DP := dp1 + W (dp2 - dp1),   eta2 := eta2 - (DP_new - DP_old),
//
// so the water column stays; at the first step at or after the end of the
// transition (btime_end) the depth becomes dp2 exactly, once per record
// set. A new set is read when the model time passes btime2; the sets move
// on while it is past, so the file never falls behind. Every depth change
// makes the continuity equation rebuild its matrix, whose surface-gradient
// part holds the depth.
#include "bathymetry/bathymetry.hpp"

#include <cstdlib>
#include <string>

#include "global/input_files.hpp"
#include "global/global.hpp"
#include "global/records.hpp"
#include "global_io/nddt2get.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"

namespace bathymetry {

namespace {

constexpr int bathymetry_unit = 141;

bool sparse() { return std::abs(global::NDDT) == 2; }

// A full record set: NP lines of node number and depth, each depth stored
// at the node its line names.
void read_full_record_set() {
    io::TextReader& in = io::units::reader(bathymetry_unit);
    for (int line = 1; line <= mesh::NP; ++line) {
        std::int32_t node = 0;
        double depth = 0.0;
        io::read_values(in, node, depth);
        mesh::require_node_number(in, node);
        hyloma::require_record_value(in, depth, -global_io::largest_depth, global_io::largest_depth,
                                     [node] { return "depth of node " + std::to_string(node); });
        global::dp2(node) = depth;
    }
}

// The next record set into dp2; without wetting and drying no depth may
// be shallower than h0.
void read_record_set() {
    using namespace global;
    if (sparse())
        global_io::nddt2get(bathymetry_unit, dp2, missing_real);
    else
        read_full_record_set();
    if (NOLIFA == 0 || NOLIFA == 1)
        for (int n = 1; n <= mesh::NP; ++n)
            if (dp2(n) < h0) dp2(n) = h0;
}

// The depth of every node moved to its new value, the surface with it.
void move_bed(const hyloma::Array1<double>& target, double W, bool exact) {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        const double depth = exact ? target(n) : dp1(n) + W * (target(n) - dp1(n));
        eta2(n) = eta2(n) - (depth - mesh::DP(n));
        mesh::DP(n) = depth;
    }
    ++ncchange;
}

void report(const io::Format& layout, const char* text, const char* unit) {
    global::scratchmessage = io::format(layout, text, global::TimeLoc, unit);
    global::allmessage(global::INFO, global::scratchmessage);
}

// Both depth records at the mesh depth and the record times from
// first_time; the file opened and its first set read.
void open_records(double first_time, bool heading) {
    using namespace global;
    for (int n = 1; n <= mesh::NP; ++n) {
        dp1(n) = mesh::DP(n);
        dp2(n) = mesh::DP(n);
    }
    btime1 = first_time;
    btime2 = first_time + BTIMINC;
    btime_end = first_time + bchgtiminc;
    transition_complete = false;

    int status = 0;
    openFileForRead(bathymetry_unit, input_file_path("fort.141"), status);
    if (status > 0) hyloma_mod::HYLOMA_Terminate();
    static const io::Format title("(/,1X,'TIME VARYING BATHYMETRY INFORMATION ',        'READ FROM UNIT 141',/)");
    if (heading) coldstart_heading(title);
    read_record_set();
}

// New record sets, while the time t is past the one due.
void advance_records(double t, bool log) {
    using namespace global;
    static const io::Format updated("(A36,1X,E15.8,1X,A5)");
    while (t > btime2) {
        btime1 = btime2;
        btime_end = btime2 + bchgtiminc;
        btime2 = btime2 + BTIMINC;
        for (int n = 1; n <= mesh::NP; ++n) dp1(n) = dp2(n);
        read_record_set();
        transition_complete = false;
        if (log) report(updated, "BATHYMETRY RECORDS UPDATED AT TIME =", "(SEC)");
    }
}

}  // namespace

void start_time_varying_bathymetry() { open_records(86400.0 * global::STATIM, true); }

void restart_time_varying_bathymetry(double first_time) { open_records(first_time, false); }

void replay_time_varying_bathymetry(double t) { advance_records(t, false); }

void set_restart_depth(double t) {
    using namespace global;
    // The depth the time step left at time t; the restored surface
    // already stands on it.
    if (t < btime_end) {
        const double W = (t - btime1) / bchgtiminc;
        for (int n = 1; n <= mesh::NP; ++n) mesh::DP(n) = dp1(n) + W * (dp2(n) - dp1(n));
    } else {
        transition_complete = true;
        for (int n = 1; n <= mesh::NP; ++n) mesh::DP(n) = dp2(n);
    }
    ++ncchange;
}

void update_time_varying_bathymetry() {
    using namespace global;

    static const io::Format fixed("(A42,1X,E15.8,1X,A5)");

    advance_records(TimeLoc, true);

    // The transition, then its end at the set's own depths.
    if (TimeLoc < btime_end) {
        move_bed(dp2, (TimeLoc - btime1) / bchgtiminc, false);
    } else if (!transition_complete) {
        transition_complete = true;
        if (sparse())
            report(fixed, "Bathymetry values are now fixed at time =", "(sec).");
        else
            report(fixed, "BATHYMETRY VALUES ARE NOW FIXED AT TIME =", "(SEC)");
        move_bed(dp2, 1.0, true);
    }
}

}  // namespace bathymetry
