// The flow-boundary set-up: turns the boundary segments that the mesh reader
// stored into the flat per-entry arrays that the solver reads every time
// step, and documents every step of it in the log.
//
// The run control reader calls initializeBoundaries once, right after the
// limiting inner angle ANGINN has been read and its cosine stored in
// boundaries::costset; by then the mesh geometry (plane coordinates, spherical
// factor, element areas) and the neighbour tables exist. It lists the
// elevation-boundary nodes in nbd, then walks the flow segments node by node:
// one entry per boundary node and barrier face, with its code, inner angle,
// outward normal, two-thirds length, barrier and pipe values, the momentum
// entry of each distinct node, the reconciliation of internal barriers that
// touch external boundaries, and the crest checks against the bed. It ends by
// pointing every mesh node at its flow-boundary entry, writing the barrier
// tables and releasing the per-segment temporaries. From then on
// boundaries::NVEL counts entries.
#include "mesh/mesh.hpp"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/format.hpp"
#include "io/units.hpp"

namespace mesh {

namespace {

using namespace boundaries;

constexpr int log_unit = 16;
// This is the angle an entry keeps when none can be formed: the start of an open segment, its last
// node, which copies the start, or a node lying on its neighbour. It is only printed in the log
// table. The corner rule reads the cosine and the sign instead, so this number cannot trigger it.
constexpr double missing_angle = -9999999.0;
constexpr double degrees_per_radian = 57.29577951308232;
// Zero-gradient point: the distance factor, the start of the search and the
// tolerance of its relative area excess (single-precision values of 1e25 and
// 1e-5).
constexpr double zng_distance_factor = 1.001;
// The start value only has to exceed the relative area excess of real elements, so that the first
// element examined becomes the best one so far. Were no element to fall below it, the search would
// end with element 0.
constexpr double zng_search_start = 9.999999562023526e24;
constexpr double zng_tolerance = 9.999999747378752e-06;

const std::string terminating = "!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!";

// A record written straight to the log file, whatever the log threshold.
void record(std::string_view text) { io::units::write_line(log_unit, text); }

// The text is moved into the shared scratch message before it is logged, so each call overwrites
// the message of the call before. Unlike record, this path hands a level to the logger.
void log_at(int level, std::string text) {
    global::scratchmessage = std::move(text);
    global::logmessage(level, global::scratchmessage);
}

void warn(std::string text) {
    global::scratchmessage = std::move(text);
    global::allmessage(global::WARNING, global::scratchmessage);
}

// A fatal input fault: its text, the termination text, then the end of the
// run.
[[noreturn]] void fatal(std::string text) {
    // The log is flushed first so that the table rows written so far are handed on before the run
    // ends; they show how far the walk had come. The noreturn mark rests on terminate not coming
    // back, and callers such as check_crests have no code to go on after a fault.
    io::units::flush(log_unit);
    global::scratchmessage = std::move(text);
    global::allmessage(global::ERROR, global::scratchmessage);
    global::allmessage(global::ERROR, terminating);
    terminate();
}

std::string num(long long v) { return std::to_string(v); }

// --- Code sets -------------------------------------------------------------

// Entries of these codes are the external boundary that internal barriers
// may overlap.
bool is_external_kind(int t) {
    // The walk asks this of the segment's own code, not of the entry's code after the corner rule.
    // The answer would be the same, since 0, 2 and 3 become 10, 12 and 13, which are listed too.
    // The codes 1, 11 and 21 and the internal barriers are left out.
    switch (t) {
        case 0: case 2: case 3: case 10: case 12: case 13: case 20: case 22: case 23:
        case 30: case 32: case 40: case 41: case 52:
            return true;
        default:
            return false;
    }
}

// Codes whose entry carries the momentum condition of a node shared with a
// neighbouring segment.
bool is_priority_kind(int t) {
    // These are the listed codes other than no-normal-flow and internal barriers. The test is made
    // on the entry's code after the corner rule, which changes nothing here: 2 and 3 stay in the
    // set as 12 and 13, while 0 and 1 stay out of it as 10 and 11.
    switch (t) {
        case 2: case 3: case 12: case 13: case 22: case 23: case 30: case 32: case 40: case 41: case 52:
            return true;
        default:
            return false;
    }
}

using boundaries::has_pipes;
using boundaries::is_external_barrier;
using boundaries::is_internal_barrier;

// --- Log texts ----------------------------------------------------------------

// The description of a flow segment's code; none for a code not listed.
const io::Format* type_text(int code) {
    // Each text is a static of its own case, built when that code is first met and kept until the
    // program ends, so the returned pointer stays valid. The caller must test for null, which is
    // how a code without a text is passed over.
    switch (code) {
        case 0: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "           7X,'NO NORMAL FLOW AS AN ESSENTIAL B.C.',/,"
                "           7X,'AND FREE TANGENTIAL SLIP',/)");
            return &f;
        }
        case 1: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN INTERNAL BOUNDARY WITH:',/,"
                "           7X,'NO NORMAL FLOW AS AN ESSENTIAL B.C.',/,"
                "           7X,'AND FREE TANGENTIAL SLIP',/)");
            return &f;
        }
        case 2: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "           7X,'SPECIFIED NORMAL FLOW AS AN ESSENTIAL B.C.',/,"
                "           7X,'AND FREE TANGENTIAL SLIP',/)");
            return &f;
        }
        case 3: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "            7X,'A BARRIER WHICH ALLOWS FREE SURFACE',"
                "               ' SUPERCRITICAL OUTFLOW',/,"
                "            7X,'FROM THE DOMAIN ONCE THE BARRIER HAS BEEN',"
                "               ' OVERTOPPED',/,"
                "            7X,'AND FREE TANGENTIAL SLIP',/)");
            return &f;
        }
        case 4: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN INTERNAL BARRIER BOUNDARY:',/,"
                "            7X,'WITH CROSS BARRIER FLOW TREATED AS AN ESSENTIAL ',"
                "               ' NORMAL FLOW BOUNDARY CONDITION',/,"
                "            7X,'WHICH LEAVES/ENTERS THE DOMAIN ON ONE SIDE OF ',"
                "               ' THE BARRIER AND ENTERS/LEAVES THE DOMAIN ON THE',"
                "          /,7X,'CORRESPONDING OPPOSITE SIDE OF THE BARRIER ',/,"
                "            7X,'FLOW RATE AND DIRECTION ARE BASED ON BARRIER ',"
                "               ' HEIGHT, SURFACE WATER ELEVATION',/,"
                "            7X,'ON BOTH SIDES OF THE BARRIER, BARRIER COEFFICIEN',"
                "               'T AND THE APPROPRIATE BARRIER FLOW FORMULA',/,"
                "            7X,'FREE TANGENTIAL SLIP IS ALLOWED',/)");
            return &f;
        }
        case 5: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN INTERNAL BARRIER BOUNDARY:',/,"
                "            7X,'WITH ADDITIONAL CROSS BARRIER PIPES ',"
                "               'LOCATED UNDER THE CROWN ',/,"
                "            7X,'CROSS BARRIER FLOW IS TREATED AS AN ESSENTIAL',"
                "               ' NORMAL FLOW BOUNDARY CONDITION',/,"
                "            7X,'WHICH LEAVES/ENTERS THE DOMAIN ON ONE SIDE OF ',"
                "               ' THE BARRIER AND ENTERS/LEAVES THE DOMAIN ON THE',"
                "          /,7X,'CORRESPONDING OPPOSITE SIDE OF THE BARRIER ',/,"
                "            7X,'FLOW RATE AND DIRECTION ARE BASED ON BARRIER ',"
                "               ' HEIGHT, SURFACE WATER ELEVATION',/,"
                "            7X,'ON BOTH SIDES OF THE BARRIER, BARRIER COEFFICIEN',"
                "               'T AND THE APPROPRIATE BARRIER FLOW FORMULA',/,"
                "            7X,'IN ADDITION CROSS BARRIER PIPE FLOW RATE AND ',"
                "               ' DIRECTION ARE BASED ON PIPE CROWN HEIGHT, ',/,"
                "            7X,'SURFACE WATER ELEVATION ON BOTH SIDES OF THE B',"
                "               'ARRIER, PIPE FRICTION COEFFICIENT, PIPE DIAMETER',"
                "          /,7X,' AND THE APPROPRIATE PIPE FLOW FORMULA',/,"
                "            7X,'FREE TANGENTIAL SLIP IS ALLOWED',/)");
            return &f;
        }
        case 10: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "            7X,'NO NORMAL FLOW AS AN ESSENTIAL B.C.',/,"
                "            7X,'AND NO TANGENTIAL SLIP',/)");
            return &f;
        }
        case 11: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN INTERNAL BOUNDARY WITH:',/,"
                "            7X,'NO NORMAL FLOW AS AN ESSENTIAL B.C.',/,"
                "            7X,'AND NO TANGENTIAL SLIP',/)");
            return &f;
        }
        case 12: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "            7X,'SPECIFIED NORMAL FLOW AS AN ESSENTIAL B.C.',/,"
                "            7X,'AND NO TANGENTIAL SLIP',/)");
            return &f;
        }
        case 13: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "            7X,'A BARRIER WHICH ALLOWS FREE SURFACE',"
                "               ' SUPERCRITICAL OUTFLOW',/,"
                "            7X,'FROM THE DOMAIN ONCE THE BARRIER HAS BEEN',"
                "               ' OVERTOPPED',/,"
                "            7X,'AND NO TANGENTIAL SLIP',/)");
            return &f;
        }
        case 20: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "            7X,'NO NORMAL FLOW AS A NATURAL B.C.',/,"
                "            7X,'AND FREE TANGENTIAL SLIP',/)");
            return &f;
        }
        case 21: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN INTERNAL BOUNDARY WITH:',/,"
                "            7X,'NO NORMAL FLOW AS A NATURAL B.C.',/,"
                "            7X,'AND FREE TANGENTIAL SLIP',/)");
            return &f;
        }
        case 22: case 32: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS A EXTERNAL BOUNDARY WITH:',/,"
                "            7X,'SPECIFIED NORMAL FLOW AS A NATURAL B.C.',/,"
                "            7X,'AND FREE TANGENTIAL SLIP',/)");
            return &f;
        }
        case 23: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:',/,"
                "            7X,'A BARRIER WHICH ALLOWS FREE SURFACE',"
                "               ' SUPERCRITICAL OUTFLOW',/,"
                "            7X,'FROM THE DOMAIN ONCE THE BARRIER HAS BEEN',"
                "               ' OVERTOPPED',/,"
                "            7X,' IMPLEMENTED AS A NATURAL BOUNDARY CONDITION',"
                "            7X,'FREE TANGENTIAL SLIP IS ALSO ALLOWED',/)");
            return &f;
        }
        case 24: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN INTERNAL BARRIER BOUNDARY:',/,"
                "            7X,'WITH CROSS BARRIER FLOW TREATED AS A NATURAL ',"
                "               ' NORMAL FLOW BOUNDARY CONDITION',/,"
                "            7X,'WHICH LEAVES/ENTERS THE DOMAIN ON ONE SIDE OF ',"
                "               ' THE BARRIER AND ENTERS/LEAVES THE DOMAIN ON THE',"
                "          /,7X,'CORRESPONDING OPPOSITE SIDE OF THE BARRIER ',/,"
                "            7X,'FLOW RATE AND DIRECTION ARE BASED ON BARRIER ',"
                "               ' HEIGHT, SURFACE WATER ELEVATION',/,"
                "            7X,'ON BOTH SIDES OF THE BARRIER, BARRIER COEFFICIEN',"
                "               'T AND THE APPROPRIATE BARRIER FLOW FORMULA',/,"
                "            7X,'FREE TANGENTIAL SLIP IS ALLOWED',/)");
            return &f;
        }
        case 25: {
            static const io::Format f(
                "(5X,'THIS SEGMENT IS AN INTERNAL BARRIER BOUNDARY:',/,"
                "            7X,'WITH ADDITIONAL CROSS BARRIER PIPES ',"
                "               'LOCATED UNDER THE CROWN ',/,"
                "            7X,'CROSS BARRIER FLOW IS TREATED AS A NATURAL',"
                "               ' NORMAL FLOW BOUNDARY CONDITION',/,"
                "            7X,'WHICH LEAVES/ENTERS THE DOMAIN ON ONE SIDE OF ',"
                "               ' THE BARRIER AND ENTERS/LEAVES THE DOMAIN ON THE',"
                "          /,7X,'CORRESPONDING OPPOSITE SIDE OF THE BARRIER ',/,"
                "            7X,'FLOW RATE AND DIRECTION ARE BASED ON BARRIER ',"
                "               ' HEIGHT, SURFACE WATER ELEVATION',/,"
                "            7X,'ON BOTH SIDES OF THE BARRIER, BARRIER COEFFICIEN',"
                "               'T AND THE APPROPRIATE BARRIER FLOW FORMULA',/,"
                "            7X,'IN ADDITION CROSS BARRIER PIPE FLOW RATE AND ',"
                "               ' DIRECTION ARE BASED ON PIPE CROWN HEIGHT, ',/,"
                "            7X,'SURFACE WATER ELEVATION ON BOTH SIDES OF THE B',"
                "               'ARRIER, PIPE FRICTION COEFFICIENT, PIPE DIAMETER',"
                "          /,7X,'AND THE APPROPRIATE PIPE FLOW FORMULA',/,"
                "            7X,'FREE TANGENTIAL SLIP IS ALLOWED',/)");
            return &f;
        }
        case 30: {
            static const io::Format f(
                "(5X,'This segment is an outward radiating boundary:',/,"
                "            7X,'the GWCE is forced with normal flux.  A wave ',"
                "               'radiation condition',"
                "            7X,'is used to relate the time derivative of the ',"
                "               'normal flux to',/,"
                "            7X,'the time derivative of the elevation.  The ',"
                "               'momentum equations',/,"
                "            7X,'are used to compute the velocity field the same ',"
                "               'as for a nonboundary node.',/)");
            return &f;
        }
        case 40: {
            static const io::Format f(
                "(5X,'This segment is a zero normal velocity gradient ',"
                "               'boundary:',/,"
                "            7X,'the GWCE is forced with normal flux',/,"
                "            7X,'the momentum eqs are sacrificed in favor of ',"
                "               'setting the velocity at a',/,"
                "            7X,'boundary node equal to the value at a fictitious',"
                "               ' point inside the domain.',/,"
                "            7X,'The fictitious point lies on the inward directed',"
                "               ' normal to the boundary',/,"
                "            7X,'a distance equal to the distance from the ',"
                "               'boundary node to its farthest',/,"
                "            7X,'neighbor. This should ensure that the fictitious',"
                "               ' point does not',/,"
                "            7X,'fall into an element that contains the boundary ',"
                "               'node.',/,"
                "            7X,'The velocity at the fictitious point is ',"
                "               'determined by interpolation.',/)");
            return &f;
        }
        case 41: {
            static const io::Format f(
                "(5X,'This segment is a zero normal velocity gradient ',"
                "               'boundary:',/,"
                "            7X,'the GWCE is forced with normal flux',/,"
                "            7X,'the momentum eqs are sacrificed in favor of eqs ',"
                "               'that set the velocity',/,"
                "            7X,'gradient normal to the boundary equal to zero ',"
                "               'in the Galerkin sense.',/)");
            return &f;
        }
        case 52: {
            static const io::Format f(
                "(5X,'This segment uses a specified periodic normal ',"
                "          'flux as a natural b.c. combined with outward ',"
                "          7X,'radiating boundary. The GWCE is forced with the ,'"
                "          'total normal flux computed by adding the',/,"
                "          7X,'specified normal flux and the flux associated ',"
                "          'with the outward radiating wave.',/,"
                "          7X,'The latter is determined from ',"
                "          'flux=celerity*wave elevation',/,"
                "          7X,'The momentum equations are used to compute the',/,"
                "          7X,'velocity field the same as for a nonboundary ',"
                "          'node.',/)");
            return &f;
        }
        default:
            return nullptr;
    }
}

// --- Storage guards -------------------------------------------------------------

[[noreturn]] void too_many_entries() {
    // Three places share this stop: an entry beyond the flat arrays, a barrier row longer than the
    // work arrays of the reversal, and a closed segment whose extra columns have no storage in its
    // row.
    static const io::Format f(
        "('!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!',"
        "       'THE DIMENSION PARAMETER MNVEL IS LESS THAN ',"
        "       'THE TOTAL NUMBER OF FLOW BOUNDARY NODES',"
        "       'FROM ALL THE SPECIFIED FLOW SEGMENTS COMBINED')");
    fatal(io::format(f));
}

// The flat arrays share one length, MNVEL.
int entry_room() { return nbv.ubound(); }

// --- Elevation boundaries ---------------------------------------------------------

// NBD: the nodes of every elevation segment, segment after segment, echoed
// as they are listed.
void list_elevation_nodes() {
    static const io::Format f_segments(
        "('Total number of elevation boundary forcing segments :',"
        "          i0,'.')");
    static const io::Format f_nodes(
        "('Total number of elevation specified boundary nodes :',"
        "        i0,'.')");
    static const io::Format f_segment(
        "('Total number of nodes on elevation specified',"
        "              ' boundary segment ',2x,i0,2x,'=',1x,i0)");
    static const io::Format f_node("(7X,I7)");
    static const io::Format f_unit19(
        "('Time series elevation specified values ',"
        "          'will be read from unit 19.',"
        "          ' Interpolation in time is done to sync the ',"
        "          'elevation data with the model time step.')");

    // The two totals come from the mesh reader's counts, while the list itself is built from the
    // segment lengths. The running index i goes on across segments, so a node shared by two
    // segments is listed twice.
    log_at(global::ECHO, io::format(f_segments, nope));
    log_at(global::ECHO, io::format(f_nodes, neta));
    int i = 0;
    for (int k = 1; k <= nope; ++k) {
        log_at(global::ECHO, io::format(f_segment, k, nvdll(k)));
        for (int j = 1; j <= nvdll(k); ++j) {
            // The room is tested before the index moves, so a mesh file whose segments hold more
            // nodes than its stated total stops here and nothing is written past the end of nbd.
            if (i + 1 > nbd.ubound())
                fatal("The elevation boundary segments hold more than the " + num(nbd.ubound()) +
                      " nodes that the mesh file gives for them.");
            nbd(++i) = nbdv(k, j);
            record(io::format(f_node, nbdv(k, j)));
        }
    }
    // With elevation segments present but no periodic constituents, the elevations have to come
    // from a time series, and the log says so.
    if (nope > 0 && global::nbfr == 0) log_at(global::INFO, io::format(f_unit19));
}

// --- Flow boundaries ------------------------------------------------------------------

// Inner angle theta (degrees) at a node, with the cosine v and the sign s
// that the corner rule tests.
struct InnerAngle {
    // The defaults describe an entry without an angle. With s at zero the corner rule cannot hold,
    // because it asks for s above zero. The early returns of angle_of also set v to costset, which
    // fails the rule's strict comparison as well.
    double theta = missing_angle;
    double v = 0.0;
    double s = 0.0;
};

// The flags of a segment's code.
void set_flags(int t) {
    // Flags are only raised here, never lowered, so after the walk each one tells whether at least
    // one segment of its kind exists. They rely on initializeBoundaries clearing them first. Code
    // 32 raises two flags, since it counts both as a specified flux and as a radiation boundary,
    // while 52 raises only the specified-flux one. The time step later reads nfluxf and nfluxrbc
    // to choose its flux work.
    switch (t) {
        case 2: case 12: case 22: case 52:
            nfluxf = 1;
            break;
        case 3: case 13: case 23:
            nfluxb = 1;
            break;
        case 4: case 24:
            nfluxib = 1;
            break;
        case 5: case 25:
            nfluxib = 1;
            nfluxibp = 1;
            break;
        case 30:
            nfluxrbc = 1;
            break;
        case 32:
            nfluxrbc = 1;
            nfluxf = 1;
            break;
        case 40: case 41:
            nfluxgbc = 1;
            break;
        default:
            break;
    }
}

// The heading is written before the walk changes the row, so the length is the one the mesh reader
// stored. A simple internal segment that is closed later gets one entry more than this count. For
// types 4 and 24 the stored length counts pairs: 10 pairs are reported as 20 nodes.
void write_segment_heading(int k, int t) {
    static const io::Format f_pairs(
        "(///,5X,'TOTAL NUMBER OF PAIRS FOR FLOW BOUNDARY',"
        "           ' SEGMENT',2X,i0,2X,'=',2X,i0,"
        "           /,5X,'TOTAL NUMBER OF NODES FOR FLOW BOUNDARY',"
        "           ' SEGMENT',2X,i0,2X,'=',2X,i0)");
    static const io::Format f_nodes(
        "(///,5X,'TOTAL NUMBER OF NODES FOR FLOW BOUNDARY',"
        "           ' SEGMENT',2X,i0,2X,'=',2X,i0)");
    if (t == 4 || t == 24)
        record(io::format(f_pairs, k, nvell(k), k, 2 * nvell(k)));
    else
        record(io::format(f_nodes, k, nvell(k)));
    if (const io::Format* text = type_text(t)) record(io::format(*text));
}

void write_face_heading(int t, int pass) {
    static const io::Format f_front("(/,5X,'FRONT FACE OF INTERNAL BARRIER BOUNDARY',/)");
    static const io::Format f_front_pipes(
        "(/,5X,'FRONT FACE OF INTERNAL BARRIER BOUNDARY',"
        "                 ' WITH CROSS BARRIER PIPES',/)");
    static const io::Format f_back("(/,5X,'BACK FACE OF INTERNAL BARRIER BOUNDARY',/)");
    static const io::Format f_back_pipes(
        "(/,5X,'BACK FACE OF INTERNAL BARRIER BOUNDARY',"
        "                 ' WITH CROSS BARRIER PIPES',/)");
    // Segments with a single face need no face heading, so the pass number matters for internal
    // barriers alone: pass 1 is the front as stored, pass 2 the back after the row has been
    // reversed.
    if (!is_internal_barrier(t)) return;
    if (pass == 1)
        record(io::format(has_pipes(t) ? f_front_pipes : f_front));
    else
        record(io::format(has_pipes(t) ? f_back_pipes : f_back));
}

void write_table_heading() {
    static const io::Format f(
        "('    JGW    JME    ME2GW   NODE #  BNDRY CODE   INNER',"
        "      ' ANGLE',7X,'COS',13X,'SIN',9X,'0.667*BNDRY LEN',/)");
    record(io::format(f));
}

// The back face of an internal barrier runs along the paired nodes in the
// opposite direction: row k is reversed, and each node swapped with its
// partner, so every back node is paired with its front node.
void reverse_barrier_row(int k, int n) {
    // The work arrays must hold the whole row, because the reversal cannot be done in place:
    // position j is filled from position n + 1 - j, which an earlier turn of the loop may already
    // have overwritten. Everything is therefore copied out first and written back afterwards.
    if (n > ntran1.ubound()) too_many_entries();
    for (int j = 1; j <= n; ++j) {
        ntran1(j) = nbvv(k, j);
        ntran2(j) = ibconnr(k, j);
        btran3(j) = barinhtr(k, j);
        btran4(j) = barincfsbr(k, j);
        btran5(j) = barincfspr(k, j);
        // The pipe tables are touched only while npipe is 1, which segment sets for the types with
        // pipes before it starts the passes.
        if (npipe == 1) {
            btran6(j) = pipehtr(k, j);
            btran7(j) = pipecoefr(k, j);
            btran8(j) = pipediamr(k, j);
        }
    }
    // With front nodes 4, 5, 6 paired with back nodes 14, 15, 16, the row becomes 16, 15, 14 with
    // partners 6, 5, 4. Heights and coefficients are reversed in the same way, so each value stays
    // with its pair. The row keeps this back-face order after the walk has moved on.
    for (int j = 1; j <= n; ++j) {
        const int r = n + 1 - j;
        nbvv.at(k, j) = ntran2(r);
        ibconnr.at(k, j) = ntran1(r);
        barinhtr.at(k, j) = btran3(r);
        barincfsbr.at(k, j) = btran4(r);
        barincfspr.at(k, j) = btran5(r);
        if (npipe == 1) {
            pipehtr.at(k, j) = btran6(r);
            pipecoefr.at(k, j) = btran7(r);
            pipediamr.at(k, j) = btran8(r);
        }
    }
}

// Plane coordinates of node q for the angle at node c: X, Y on a plane mesh;
// on a spherical mesh the projection about c itself, so the angle is the one
// on the plane that touches the sphere at c.
void angle_coordinates(int q, int c, double& x, double& y) {
    // On a spherical mesh all three points of an angle must be projected about the same centre c,
    // so angle_of passes the middle node for each of them. Mixing centres would give vectors that
    // do not belong to one plane.
    if (ICS == 2) {
        cpp(x, y, slam(q), sfea(q), slam(c), sfea(c));
    } else {
        x = X(q);
        y = Y(q);
    }
}

// The walk over the flow segments, one entry at a time.
class FlowWalk {
public:
    // Nodes and entries are numbered from 1, so each list has one slot more than its count and
    // slot 0 stays unused. That leaves 0 free to mean "no entry" at the head and at the end of a
    // chain.
    FlowWalk()
        : first_external_(static_cast<std::size_t>(NP) + 1, 0),
          last_external_(static_cast<std::size_t>(NP) + 1, 0),
          next_external_(static_cast<std::size_t>(entry_room()) + 1, 0) {}

    // Takes one segment through all its steps. Segments must come in order, because entry numbers,
    // the momentum numbering and the overlap chains all build on the entries made before.
    void segment(int k) {
        const int t = ibtype(k);

        // 1. Heading, type text and flags.
        write_segment_heading(k, t);
        set_flags(t);

        // 2. Faces: two passes for an internal barrier, one otherwise.
        const int passes = is_internal_barrier(t) ? 2 : 1;
        // npipe is shared state that tells reverse_barrier_row whether to carry the pipe tables
        // along. It is set before the passes and cleared after them, so it does not leak into the
        // next segment.
        npipe = has_pipes(t) ? 1 : 0;
        for (int pass = 1; pass <= passes; ++pass) {
            // The length is read again for each pass into a local copy, because
            // set_neighbour_columns may lengthen it when it closes a segment.
            int n = nvell(k);
            // 3. The back face.
            if (pass == 2) reverse_barrier_row(k, n);
            // 4. Headings and the neighbour columns.
            write_face_heading(t, pass);
            write_table_heading();
            // An empty segment gets its headings but no entries. Going on would read the first and
            // last node of a row that has none.
            if (n < 1) continue;
            const bool closed_from_two = set_neighbour_columns(k, t, n);
            // 5. One entry per node.
            for (int m = 1; m <= n; ++m) entry(k, t, m, n, closed_from_two);
        }
        npipe = 0;
    }

private:
    // Columns 0 and n + 1 of row k: each node's previous and next node. A
    // simple internal segment that does not return to its first node is
    // closed by appending it. Returns whether the segment was closed from
    // two nodes.
    bool set_neighbour_columns(int k, int t, int& n) {
        bool closed_from_two = false;
        // Column 0 first repeats the first node. If the segment turns out to be open the value
        // stays, and angle_of takes the repeat as the sign that the first node has no predecessor.
        nbvv.at(k, 0) = nbvv(k, 1);
        // Nodes 5, 8, 9 of a type 1 segment become 5, 8, 9, 5: n grows from 3 to 4, column 0 then
        // gets 9 and column 5 gets 5. A segment of one node already equals its own end and is not
        // extended.
        if ((t == 1 || t == 11 || t == 21) && nbvv(k, n) != nbvv(k, 1)) {
            // Two columns beyond the old length are needed, one for the repeated first node and
            // one for the next-node column behind it, so the storage is tested at n + 2 before
            // either is written.
            if (!nbvv.stored(k, n + 2)) too_many_entries();
            nbvv.at(k, n + 1) = nbvv(k, 1);
            // Two nodes a, b closed to a, b, a give every entry the same node before and after it,
            // so the usual normal would have no length. The flag lets entry take the chord to the
            // node itself instead.
            closed_from_two = n == 2;
            ++n;
            // The new length is stored as well as returned through n, so that the table and the
            // loop over the entries agree on the closed segment.
            nvell(k) = n;
        }
        // In a closed segment the last node is the first one again, so the predecessor of the
        // first entry is the node before the last. The last entry gets itself as its next node in
        // both branches, which makes its boundary length zero.
        if (nbvv(k, n) == nbvv(k, 1)) {
            nbvv.at(k, 0) = nbvv(k, n - 1);
            nbvv.at(k, n + 1) = nbvv(k, n);
        } else {
            nbvv.at(k, n + 1) = nbvv(k, n);
        }
        return closed_from_two;
    }

    // Measures the angle on the left-hand side of the walk, turning counterclockwise from the next
    // node to the previous one. That is the domain's side, since the normal formed in entry points
    // to the right of the walk.
    InnerAngle angle_of(int k, int m, int n, int P, int C, int N) {
        InnerAngle a;
        // The first node of an open segment has no previous node. A cosine equal to costset keeps
        // the corner rule from applying, as the rule needs a strictly larger one.
        if (m == 1 && nbvv(k, 0) == nbvv(k, 1)) {
            a.v = costset;
            return a;
        }
        // The last node has no true next node in its row. In a closed segment it is the first node
        // again and so has the first entry's angle; in an open one it takes over the missing angle
        // of the start. A single node does not reach this line, as the test above has already
        // returned.
        if (m == n && m > 1) return first_angle_;
        double xp = 0.0, yp = 0.0, xc = 0.0, yc = 0.0, xn = 0.0, yn = 0.0;
        angle_coordinates(P, C, xp, yp);
        angle_coordinates(C, C, xc, yc);
        angle_coordinates(N, C, xn, yn);
        // Both vectors start at the middle node, a towards the previous node and b towards the
        // next one, so their dot product over their lengths is the cosine of the angle between
        // them.
        const double ax = xp - xc, ay = yp - yc;
        const double bx = xn - xc, by = yn - yc;
        const double la = std::sqrt(ax * ax + ay * ay);
        const double lb = std::sqrt(bx * bx + by * by);
        if (la == 0.0 || lb == 0.0) {
            // A node listed next to itself, or at the place of its
            // neighbour: no angle can be formed.
            warn("Flow boundary segment " + num(k) + ": node " + num(C) +
                 " lies at the same point as the node before or after it, so its entry gets no inner angle.");
            a.v = costset;
            return a;
        }
        a.v = (ax * bx + ay * by) / (la * lb);
        // Rounding can push the quotient slightly past 1 or -1 when the three nodes lie on a line,
        // and acos would then give no number. The value is clamped and the angle set directly.
        if (a.v > 1.0) {
            a.v = 1.0;
            a.theta = 0.0;
        } else if (a.v < -1.0) {
            a.v = -1.0;
            a.theta = 180.0;
        } else {
            a.theta = std::acos(a.v) * degrees_per_radian;
        }
        // The cosine alone cannot tell an angle from its complement to 360 degrees, so the cross
        // product decides. With the previous node at (0,1), the node at (0,0) and the next at
        // (1,0), s is 1 and theta is 90. With the two neighbours exchanged s is -1 and theta
        // becomes 270.
        a.s = ay * bx - ax * by;
        if (a.s < 0.0) a.theta = 360.0 - a.theta;
        return a;
    }

    // Fills every flat array at the new index JGW. The order matters: the angle comes before the
    // code, the normal before the fictitious point, the final code before the momentum choice, and
    // the barrier values before the crest check.
    void entry(int k, int t, int m, int n, bool closed_from_two) {
        static const io::Format f_corner(
            "(2X,i0,4X,'THE INNER ANGLE = ',F8.2,1X,"
            "                    'TANGENTIAL SLIP WILL BE ZEROED')");
        static const io::Format f_row(
            "(1X,I6,1X,I6,1X,I6,3X,I8,3X,I6,6X,E12.4,2X,E16.8,"
            "              1X,E16.8,2X,E16.8)");

        // The entry and its node; never past the arrays.
        if (JGW + 1 > entry_room()) too_many_entries();
        ++JGW;
        if (is_external_kind(t)) ++nvelext;
        // nbvi and nbvj are shared variables, not locals; zero_gradient_point reads nbvi later in
        // the same entry.
        nbvi = nbvv(k, m);
        nbvj = nbvv(k, m + 1);
        nbv(JGW) = nbvi;

        // Two thirds of the distance to the next node.
        {
            // The length belongs to the edge that starts at this node, so an edge of 300 gives
            // 200. The last node's next node is itself, and its entry gets 0; without that the
            // closing edge of a ring would be counted twice.
            const double dx = X(nbvj) - X(nbvi), dy = Y(nbvj) - Y(nbvi);
            bndlen2o3(JGW) = 2.0 * std::sqrt(dx * dx + dy * dy) / 3.0;
        }

        // Inner angle from the previous and the next node.
        const int P = nbvv(k, m - 1);
        const int C = nbvi;
        const int N = nbvv(k, m + 1);
        const InnerAngle a = angle_of(k, m, n, P, C, N);
        // Kept for the last node of the same pass, which returns it from angle_of. Each pass and
        // each segment overwrites it.
        if (m == 1) first_angle_ = a;

        // The code; a corner sharper than ANGINN loses its tangential
        //    slip in a two-dimensional run.
        lbcodei(JGW) = t;
        // A larger cosine means a smaller angle. With ANGINN at 90 the limit is 0, so a corner of
        // 60 degrees with cosine 0.5 turns code 0 into 10. A corner of 300 degrees has the same
        // cosine, but its s is negative, so it keeps its slip. Only the entry's code changes; t
        // stays the segment's type for the steps below.
        if (global::C2DDI && a.v > costset && a.s > 0.0 && t >= 0 && t <= 3) {
            lbcodei(JGW) = t + 10;
            record(io::format(f_corner, nbvi, a.theta));
        }

        // Outward normal from the previous and the next node.
        {
            // For a segment closed from two nodes the chord runs from the previous node to this
            // one, so the two nodes get opposite normals, one for each side of the line.
            const int Nn = closed_from_two ? C : N;
            const double dx = X(P) - X(Nn), dy = Y(P) - Y(Nn);
            const double L = std::sqrt(dx * dx + dy * dy);
            // Without a chord there is no direction, and dividing by L would spread invalid
            // numbers into the normal. A zero normal with a warning lets the run go on.
            if (L == 0.0) {
                csii(JGW) = 0.0;
                siii(JGW) = 0.0;
                if (n == 1)
                    warn("Flow boundary segment " + num(k) + " has a single node (node " + num(C) +
                         "): its entry gets a zero normal and no inner angle.");
                else
                    warn("Flow boundary segment " + num(k) + ": the nodes before and after node " + num(C) +
                         " lie at the same point, so its entry gets a zero normal.");
            } else {
                // The chord from the previous to the next node, turned a quarter to the right,
                // points out of a domain on the left of the walk. For the corner (0,1), (0,0),
                // (1,0) with sfac 1 both components are about -0.71, away from the first quadrant.
                // Only the first component carries sfac, so the pair is sure to have unit length
                // only where sfac is 1.
                csii(JGW) = (Y(Nn) - Y(P)) * sfac(C) / L;
                siii(JGW) = (X(P) - X(Nn)) / L;
            }
        }

        // The fictitious point of a zero-gradient node.
        if (t == 40) zero_gradient_point();

        // The momentum-equation entry of each distinct boundary node.
        if (m == 1) {
            // JME counts distinct nodes and me2gw names the entry that speaks for each. Take
            // segment 1, 2, 3 of code 0 followed by 3, 4, 1 of code 22. Entry 4 shares node 3 with
            // entry 3 and replaces it through its priority code; entry 6 comes back to node 1 and
            // replaces entry 1. Six entries thus leave four momentum rows, pointing at entries 6,
            // 2, 4 and 5.
            if (JGW == 1) {
                JME = 1;
                me2gw(1) = 1;
            } else if (nbv(JGW - 1) == nbv(JGW)) {
                // The segment starts where the last one ended, so no new row is counted. The
                // earlier entry keeps the row unless the new code has priority; two neighbours
                // that both have priority leave it with the later one.
                if (is_priority_kind(lbcodei(JGW))) me2gw(JME) = JGW;
            } else {
                ++JME;
                me2gw(JME) = JGW;
            }
        } else if (m < n) {
            ++JME;
            me2gw(JME) = JGW;
        }
        if (m == n) {
            // The last node needs a row of its own only if it neither closes its own segment nor
            // returns to the very first boundary node. Both of those already have one, and a
            // second row would count the node twice.
            if (nbv(JGW) != nbvv(k, 1) && nbv(JGW) != nbv(1)) {
                ++JME;
                me2gw(JME) = JGW;
            }
            // Coming back to the start of the whole boundary is the same case as a shared node
            // between neighbouring segments, except that the row to update is number 1 instead of
            // the current one.
            if (nbv(JGW) == nbv(1) && is_priority_kind(lbcodei(JGW))) me2gw(1) = JGW;
        }

        // Barrier and pipe values of the node.
        if (is_external_barrier(t)) {
            // From here on the values are found by entry number, so later code no longer needs the
            // segment tables, which are released at the end of the set-up.
            barlanht(JGW) = barlanhtr(k, m);
            barlancfsp(JGW) = barlancfspr(k, m);
        } else if (is_internal_barrier(t)) {
            // The partner is a mesh node number, not an entry number. On the second pass the row
            // has been reversed and exchanged, so the same lines give each back node its front
            // node.
            ibconn(JGW) = ibconnr(k, m);
            barinht(JGW) = barinhtr(k, m);
            barincfsb(JGW) = barincfsbr(k, m);
            barincfsp(JGW) = barincfspr(k, m);
            if (has_pipes(t)) {
                pipeht(JGW) = pipehtr(k, m);
                pipecoef(JGW) = pipecoefr(k, m);
                pipediam(JGW) = pipediamr(k, m);
            }
        }

        // The table row.
        record(io::format(f_row, JGW, JME, me2gw(JME), nbv(JGW), lbcodei(JGW), a.theta, csii(JGW), siii(JGW),
                          bndlen2o3(JGW)));

        // Crests below the bed, and barriers on external boundaries.
        check_crests(t);
        // The check looks back along the external entries already indexed at this node, so it sees
        // those of earlier segments only.
        if (is_internal_barrier(t)) reconcile_overlaps(t);

        if (is_external_kind(t)) index_external_entry();
    }

    void check_crests(int t) {
        static const io::Format f_external(
            "("
            "           '!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!! ',"
            "           'AT BOUNDARY NODE NO.',i0,' (GLOBAL NODE NO.',"
            "           i0, ' AND OF EXTERNAL BARRIER TYPE) ',"
            "           'THE EXTERNAL BARRIER HEIGHT = ',E12.5,"
            "           'IS EXCEEDED BY THE DEPTH SPECIFIED AT ',"
            "           'THE ASSOCIATED GLOBAL NODE = ',E12.5,"
            "           'USER MUST SPECIFY CONSISTENT BARRIER HEIGHTS',"
            "           ' AND DEPTHS')");
        static const io::Format f_internal(
            "("
            "           '!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!',"
            "           'AT BOUNDARY NODE NO.',i0,' (GLOBAL NODE NO. ',"
            "           i0,' AND OF INTERNAL BARRIER TYPE) ',"
            "           'THE INTERNAL BARRIER HEIGHT = ',E12.5,"
            "           'IS EXCEEDED BY THE DEPTH SPECIFIED AT ',"
            "           'THE ASSOCIATED GLOBAL NODE = ',E12.5,"
            "           'USER MUST SPECIFY CONSISTENT BARRIER HEIGHTS',"
            "           ' AND DEPTHS')");
        static const io::Format f_pipe(
            "("
            "           '!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!',"
            "           'AT BOUNDARY NODE NO.',i0,' (GLOBAL NODE NO. ',i0,"
            "           ' AND OF INTERNAL BARRIER TYPE) ',"
            "           'THE BARRIER PIPE HEIGHT = ',E12.5,"
            "           'IS EXCEEDED BY THE DEPTH SPECIFIED AT ',"
            "           'THE ASSOCIATED GLOBAL NODE = ',E12.5,"
            "           'USER MUST SPECIFY CONSISTENT PIPE HEIGHTS',"
            "           ' AND DEPTHS')");
        // DP is a depth, positive downwards, while crests are heights, so the sign is turned to
        // compare them. Ground 2 above the datum has DP = -2 and bed = 2: a crest of 1.5 stops the
        // run, and a crest of exactly 2 passes. The messages print DP itself, not the bed height.
        const int node = nbv(JGW);
        const double bed = -DP(node);
        if (is_external_barrier(t)) {
            if (bed > barlanht(JGW)) fatal(io::format(f_external, JGW, node, barlanht(JGW), DP(node)));
        } else if (is_internal_barrier(t)) {
            if (bed > barinht(JGW)) fatal(io::format(f_internal, JGW, node, barinht(JGW), DP(node)));
            // A pipe must clear the bed as well as the crest does. The test runs for each face
            // with that face's own node, so the higher bed of the two sides decides.
            if (has_pipes(t) && bed > pipeht(JGW)) fatal(io::format(f_pipe, JGW, node, pipeht(JGW), DP(node)));
        }
    }

    // A barrier node that lies on an earlier external entry: a no-normal-flow
    // entry takes the condition the barrier needs there, a flux or barrier
    // entry cannot share the node.
    void reconcile_overlaps(int t) {
        static const io::Format f_overlap(
            "("
            "               '!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!',"
            "               'BOUNDARY NODE NO. ',i0,' (GLOBAL NODE NO. ',"
            "               i0, 'AND OF INTERNAL BARRIER TYPE) ',"
            "               'OVERLAPS BOUNDARY NODE NO.',i0,' (GLOBAL NODE',"
            "               ' NO.',i0,' )',"
            "               'THIS IS AN ILLEGAL TYPE OVERLAP !! - INTERNAL ',"
            "               'BARRIER BOUNDARIES CAN ONLY OVERLAP WITH ',"
            "               'NO NORMAL FLOW EXTERNAL BOUNDARIES',"
            "               '(I.E. IBTYPE=0,10,20)')");
        static const io::Format f_on_slip(
            "(1X,'DUE TO LEGAL OVERLAPPING OF ',"
            "               'BOUNDARY NODE',i0,' (WHICH IS AN ESSENTIAL INTER'"
            "               ,'NAL BARRIER BOUNDARY NODE)', /,2X,"
            "               'AND BOUNDARY NODE',i0,' (WHICH IS AN ESSENTIAL ',"
            "               'EXTERNAL NO NORMAL FLOW WITH SLIP BOUNDARY',"
            "               ' NODE),',/,2X,"
            "               'THE BOUNDARY TYPE FOR BOUNDARY NODE ',i0,"
            "               ' IS BEING RESET TO IBTYPE=20',/,2X,"
            "               '(NATURAL NO NORMAL FLOW WITH SLIP BOUNDARY) ')");
        static const io::Format f_on_no_slip(
            "(1X,'DUE TO LEGAL OVERLAPPING OF ',"
            "               'BOUNDARY NODE ',i0,' (WHICH IS AN ESSENTIAL INTER'"
            "               ,'NAL BARRIER BOUNDARY NODE)', /,2X,"
            "               'AND BOUNDARY NODE',i0,' (WHICH IS AN ESSENTIAL ',"
            "               'EXTERNAL NO NORMAL FLOW WITH NO SLIP BOUNDARY',"
            "               ' NODE),',/,2X,"
            "               'THE BOUNDARY TYPE FOR BOUNDARY NODE ',i0,"
            "               ' IS BEING RESET TO IBTYPE=20',/,2X,"
            "               '(NATURAL NO NORMAL FLOW WITH SLIP BOUNDARY) ')");
        static const io::Format f_natural_on_no_slip(
            "(1X,'DUE TO LEGAL OVERLAPPING OF ',"
            "               'BOUNDARY NODE',i0,' (WHICH IS A NATURAL INTERNAL'"
            "               ,' BARRIER BOUNDARY NODE)', /,2X,"
            "              'AND BOUNDARY NODE',i0,' (WHICH IS AN ESSENTIAL ',"
            "              'EXTERNAL NO NORMAL FLOW WITH NO SLIP BOUNDARY',"
            "              ' NODE),',/,2X,"
            "              'THE BOUNDARY TYPE FOR BOUNDARY NODE',i0,"
            "                   ' IS BEING RESET TO IBTYPE=0',/,2X,"
            "               '(ESSENTIAL NO NORMAL FLOW WITH SLIP BOUNDARY) ')");
        // Types 4 and 5 impose the barrier flow as an essential condition, types 24 and 25 as a
        // natural one. The external entry at the same node is switched to the other kind where its
        // code requires it.
        const int node = nbv(JGW);
        const bool essential = t == 4 || t == 5;
        // Every external entry at the node is visited, since two segments may meet there. The test
        // uses the entry's present code, which may already have been changed by the corner rule or
        // by an earlier barrier. Codes not named below are left as they are.
        for (int j = first_external_[static_cast<std::size_t>(node)]; j != 0;
             j = next_external_[static_cast<std::size_t>(j)]) {
            const int c = lbcodei(j);
            if (c == 2 || c == 3 || c == 12 || c == 13) {
                fatal(io::format(f_overlap, JGW, node, j, nbv(j)));
            } else if (essential && c == 0) {
                // An earlier table row still shows the old code, so the record that follows is the
                // log's only trace of the change.
                lbcodei(j) = 20;
                record(io::format(f_on_slip, JGW, j, j));
            } else if (essential && c == 10) {
                lbcodei(j) = 20;
                record(io::format(f_on_no_slip, JGW, j, j));
            } else if (!essential && c == 10) {
                // Code 0 beside a natural barrier needs no change, which is why only the no-slip
                // code is reset in this branch.
                lbcodei(j) = 0;
                record(io::format(f_natural_on_no_slip, JGW, j, j));
            }
        }
    }

    // Entries of external kinds, chained per node in entry order, so that the
    // overlap check visits only the entries at its own node.
    void index_external_entry() {
        // With entries 4 and 9 at node 7, the head of node 7 is 4, the link of 4 is 9 and the tail
        // is 9. The link of 9 stays 0, which ends the loop in reconcile_overlaps. Keeping the tail
        // makes adding an entry one step, however long the chain.
        const auto node = static_cast<std::size_t>(nbv(JGW));
        if (last_external_[node] == 0)
            first_external_[node] = JGW;
        else
            next_external_[static_cast<std::size_t>(last_external_[node])] = JGW;
        last_external_[node] = JGW;
    }

    // The velocity of a zero normal gradient node is taken at a point inside
    // the domain, on the inward normal, a little farther than the node's
    // farthest neighbour; the element holding that point and the point's
    // interpolation weights are stored.
    void zero_gradient_point() {
        static const io::Format f_outside(
            "('!!!!!!!!!!  ERROR !!!!!!!!! ',"
            "                'Zero Normal Velocity Gradient Boundary Node ',"
            "                'Number ',i0,"
            "                'does not appear to have a fictitious node ',"
            "                'located within the domain. ',"
            "                'This should be checked.')");
        // This works on the entry at JGW and needs its normal, so entry calls it only after csii
        // and siii are set.
        const int i = nbvi;
        double farthest = 0.0;
        for (int q = 2; q <= nneigh(i); ++q) {
            const int nb = neitab(i, q);
            const double dx = X(nb) - X(i), dy = Y(nb) - Y(i);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > farthest) farthest = d;
        }
        // The small margin puts the point just beyond the farthest neighbour. Subtracting the
        // outward normal moves it inwards.
        const double w = zng_distance_factor * farthest;
        const double xp = X(i) - csii(JGW) * w;
        const double yp = Y(i) - siii(JGW) * w;

        double best = zng_search_start;
        int winner = 0;
        for (int e = 1; e <= NE; ++e) {
            const double x1 = X(nm(e, 1)), y1 = Y(nm(e, 1));
            const double x2 = X(nm(e, 2)), y2 = Y(nm(e, 2));
            const double x3 = X(nm(e, 3)), y3 = Y(nm(e, 3));
            // Each term is twice the area of the triangle formed by the point and one side, the
            // first facing corner 1. The absolute values are what separate inside from outside:
            // within the element the three add up to twice its area, outside they add up to more.
            const double A1 = std::abs((y2 - y3) * (xp - x3) + (x2 - x3) * (y3 - yp));
            const double A2 = std::abs((y3 - y1) * (xp - x1) - (x3 - x1) * (yp - y1));
            const double A3 = std::abs((yp - y1) * (x2 - x1) - (xp - x1) * (y2 - y1));
            // areas enters as twice the triangle's area. For corners (0,0), (1,0), (0,1) it is 1:
            // the point (0.25, 0.25) gives 0.5 + 0.25 + 0.25 and an excess of 0, while (1, 1)
            // gives 3 and an excess of 2. Dividing by the area makes one tolerance fit elements of
            // all sizes.
            const double r = std::abs(A1 + A2 + A3 - areas(e)) / areas(e);
            // The strict comparison keeps the first element on a tie, so a point on a shared side
            // goes to the element with the lower number.
            if (r < best) {
                best = r;
                winner = e;
            }
        }
        nelezng(JGW) = winner;
        // This is a warning, not a stop. The element with the smallest excess is kept, and weights
        // from a point outside it extrapolate instead of interpolating.
        if (best > zng_tolerance) warn(io::format(f_outside, nbvi));
        // Without an element there are no corners to read, so the weights are left untouched.
        if (winner == 0) return;
        const double x1 = X(nm(winner, 1)), y1 = Y(nm(winner, 1));
        const double x2 = X(nm(winner, 2)), y2 = Y(nm(winner, 2));
        const double x3 = X(nm(winner, 3)), y3 = Y(nm(winner, 3));
        const double A = areas(winner);
        // The same three terms without the absolute value, over the area, are the linear weights
        // of the corners. They add up to 1, and a point outside gets at least one negative weight.
        // In the example above they are 0.5, 0.25 and 0.25.
        zngif1(JGW) = ((y2 - y3) * (xp - x3) + (x2 - x3) * (y3 - yp)) / A;
        zngif2(JGW) = ((y3 - y1) * (xp - x1) - (x3 - x1) * (yp - y1)) / A;
        zngif3(JGW) = ((yp - y1) * (x2 - x1) - (xp - x1) * (y2 - y1)) / A;
    }

    // State that lives across entries: the angle of the first node for the current pass, and for
    // the whole walk the head and tail of each node's chain of external entries and the links
    // between them.
    InnerAngle first_angle_;
    std::vector<int> first_external_;
    std::vector<int> last_external_;
    std::vector<int> next_external_;
};

// Every mesh node learns whether it lies on a flow boundary and, if so,
// which entry carries its momentum condition and its normal.
void point_nodes_at_entries() {
    // Nodes away from the flow boundaries keep the index -1 and the direction (0, 1), so code that
    // reads the normal of an ordinary node still finds a unit vector.
    for (int i = 1; i <= NP; ++i) {
        lbarray_pointer(i) = -1;
        csi(i) = 0.0;
        sii(i) = 1.0;
    }
    // Going through the momentum rows instead of all entries gives a node shared by two segments
    // the code and normal of the entry chosen for it. This has to wait until the walk is over,
    // because a later segment can still replace the entry of an earlier row.
    for (int q = 1; q <= nvelme; ++q) {
        const int g = me2gw(q);
        const int node = nbv(g);
        lbarray_pointer(node) = g;
        csi(node) = csii(g);
        sii(node) = siii(g);
    }
}

void write_barrier_tables() {
    static const io::Format f_rule("(/,1X,79('_'))");
    static const io::Format f_external_title("(//,1X,'EXTERNAL BARRIER BOUNDARY INFORMATION ',/)");
    static const io::Format f_external_heading(
        "(//,9X,'NODE',10X,'BARRIER HEIGHT',"
        "                     6X,'SUPER-CRIT. EXTERNAL BAR. COEF.',/)");
    static const io::Format f_external_row("(5X,i0,6X,F14.5,15X,F12.3)");
    static const io::Format f_internal_title("(//,1X,'INTERNAL BARRIER BOUNDARY INFORMATION ',/)");
    static const io::Format f_internal_heading(
        "(//,9X,'NODE',6X,'CONNECTED NODE',6X,'BARRIER HEIGHT',"
        "                4X,'SUB-CRIT. INT. BAR. COEF.',"
        "                4X,'SUPER-CRIT. INT. BAR. COEF.',/)");
    static const io::Format f_internal_row("(5X,i0,7X,i0,6X,F14.5,12X,F12.3,17X,F12.3)");
    static const io::Format f_pipe_title(
        "(//,1X,'INTERNAL BARRIER BOUNDARY WITH CROSS BARRIER',"
        "   ' PIPE INFORMATION ',/)");
    static const io::Format f_pipe_heading(
        "(//,7X,'NODE',4X,'CONNECTED NODE',4X,'BARRIER HEIGHT',"
        "                4X,'SUB-CRIT INT BAR COEF',"
        "                4X,'SUPER-CRIT INT BAR COEF',"
        "                4X,'PIPEHT  ',"
        "                4X,'PIPECOEF',"
        "                4X,'PIPEDIAM',/)");
    static const io::Format f_pipe_row(
        "(3X,i0,5X,i0,4X,F14.5,8X,F12.3,12X,F12.3,"
        "              2X,F10.5,2X,F10.5,2X,F10.5)");

    // The tables are printed from the flat arrays, so they show the values the solver will use.
    // NVEL must already be the number of entries, or back faces and closing nodes would be missed.
    if (nfluxb == 1) {
        record(io::format(f_rule));
        record(io::format(f_external_title));
        record(io::format(f_external_heading));
        for (int i = 1; i <= NVEL; ++i)
            if (is_external_barrier(lbcodei(i))) record(io::format(f_external_row, nbv(i), barlanht(i), barlancfsp(i)));
    }
    // Types with pipes raise this flag too, but their rows go to the pipe table below, so this
    // heading can stand without rows. A pair appears twice, once from each face with the two nodes
    // exchanged.
    if (nfluxib == 1) {
        record(io::format(f_rule));
        record(io::format(f_internal_title));
        record(io::format(f_internal_heading));
        for (int i = 1; i <= NVEL; ++i)
            if (lbcodei(i) == 4 || lbcodei(i) == 24)
                record(io::format(f_internal_row, nbv(i), ibconn(i), barinht(i), barincfsb(i), barincfsp(i)));
    }
    if (nfluxibp == 1) {
        record(io::format(f_rule));
        record(io::format(f_pipe_title));
        record(io::format(f_pipe_heading));
        for (int i = 1; i <= NVEL; ++i)
            if (has_pipes(lbcodei(i)))
                record(io::format(f_pipe_row, nbv(i), ibconn(i), barinht(i), barincfsb(i), barincfsp(i), pipeht(i),
                                  pipecoef(i), pipediam(i)));
    }
}

}  // namespace

// The order is fixed: the walk fills the flat arrays, then the counts are taken over, then the
// nodes are pointed at their entries and the tables written, and only then are the segment tables
// released.
void initializeBoundaries() {
    global::ScopedSource source("initializeBoundaries");
    static const io::Format f_rule("(/,1X,79('_'))");
    static const io::Format f_title("(//,1X,'FLOW BOUNDARY INFORMATION ',/)");
    static const io::Format f_segments("(//,5X,'THE TOTAL NUMBER OF FLOW BOUNDARY SEGMENTS = ',i0)");
    static const io::Format f_nodes("(/,5X,'THE TOTAL NUMBER OF FLOW BOUNDARY NODES = ',i0)");

    // The elevation-boundary node list and its echo.
    list_elevation_nodes();

    // The flow-boundary heading; the counts start afresh.
    record(io::format(f_rule));
    record(io::format(f_title));
    record(io::format(f_segments, nbou));
    record(io::format(f_nodes, NVEL));
    // The walk depends on these zeros: its first entry is recognised by JGW being 1, and the flags
    // are only ever raised.
    JGW = 0;
    JME = 0;
    nvelext = 0;
    nfluxf = nfluxb = nfluxib = nfluxibp = nfluxrbc = nfluxgbc = 0;

    // One entry per node of every flow segment and barrier face.
    {
        // The block ends the life of the walk, and with it the chains, as soon as the last segment
        // is done.
        FlowWalk walk;
        for (int k = 1; k <= nbou; ++k) walk.segment(k);
    }

    // From here on NVEL counts entries.
    NVEL = JGW;
    // Until now NVEL held the count from the mesh file, which the heading above printed. The
    // number of momentum rows can be smaller than the number of entries, because shared nodes have
    // a single row.
    nvelme = JME;

    // Per-node pointers, the barrier tables; the temporaries go.
    point_nodes_at_entries();
    write_barrier_tables();
    io::units::flush(log_unit);
    // After this the handover to the partitioning tool is no longer possible: getboundariesforprep
    // finds the segment tables gone and stops with an error.
    freefluxboundaryarraytemporaries();
}

}  // namespace mesh
