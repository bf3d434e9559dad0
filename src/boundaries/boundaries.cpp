// Allocation and release of the boundary model: the segment length arrays,
// the flat per-entry arrays, the typed segment records and the ragged
// per-segment tables. The mesh reader calls the allocators in the order of
// its two passes; the flow-boundary set-up releases the temporaries.
#include "boundaries/boundaries.hpp"

#include <string>
#include <vector>

#include "global/global.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

namespace boundaries {

namespace {

// Fillers for entries that have no value yet. A SegmentTable also returns its filler for a
// declared column without storage, so code that reads these tables can meet this value and must
// not take it for a node number.
constexpr int missing = global::missing_int;
constexpr double missing_real = global::missing_real;

// The fallback stop of a walk over the flow segments: the mesh reader has
// refused such a code already.
[[noreturn]] void invalid_type_stop(int code) {
    // The message goes to the screen before the throw, so the offending code is visible even
    // though the stop itself carries just an exit status.
    io::units::write_line(io::units::screen_unit, "ERROR: The boundary type " + std::to_string(code) +
                                                      " was found in the file but is not valid.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// Row lengths: the last stored column of each flow segment's row in a
// table of the given family (below the first column for other segments).
std::vector<int> rows_of_family(bool (*uses)(FlowFamily)) {
    // Zero is below the first stored column, 1, so a segment of another family, or a row beyond
    // nbou, gets no storage. With codes 3, 4, 0 and lengths 5, 7, 9, the external family gives {5,
    // 0, 0} and the internal one {0, 7, 0}.
    std::vector<int> last(static_cast<std::size_t>(sizes::MNBOU), 0);
    for (int k = 1; k <= nbou; ++k)
        if (uses(flow_family(ibtype_orig(k)))) last[static_cast<std::size_t>(k - 1)] = nvell(k);
    return last;
}

bool external_family(FlowFamily f) { return f == FlowFamily::ExternalBarrier; }
// Segments with pipes count as internal too, because they carry the same connected nodes, heights
// and two coefficients. Without the second test, codes 5 and 25 would have no rows in barinhtr,
// barincfsbr, barincfspr and ibconnr.
bool internal_family(FlowFamily f) {
    return f == FlowFamily::InternalBarrier || f == FlowFamily::InternalBarrierWithPipes;
}
bool pipe_family(FlowFamily f) { return f == FlowFamily::InternalBarrierWithPipes; }

}  // namespace

// The record lists, the temporaries' rows and the allocation switch all follow this mapping, so a
// new code has to be added here first. The barrier codes must also stay in step with
// is_external_barrier, is_internal_barrier and has_pipes in the header, which list them
// separately.
FlowFamily flow_family(int ibtype) {
    switch (ibtype) {
        case 0: case 1: case 2: case 10: case 11: case 12: case 20: case 21: case 22: case 30: case 52:
        // River codes are stored as simple segments; their extra row in bcrnbvv comes from
        // is_river_code, not from a family of their own.
        case 102: case 112: case 122: case 152:
            return FlowFamily::Simple;
        case 3: case 13: case 23:
            return FlowFamily::ExternalBarrier;
        case 4: case 24:
            return FlowFamily::InternalBarrier;
        case 5: case 25:
            return FlowFamily::InternalBarrierWithPipes;
        default:
            return FlowFamily::Invalid;
    }
}

bool is_river_code(int ibtype) { return ibtype == 102 || ibtype == 112 || ibtype == 122 || ibtype == 152; }

void allocateelevationboundarylengths() {
    hyloma::allocate(nvdll, "nvdll", sizes::MNOPE, missing);
    hyloma::allocate(ibtypee, "ibtypee", sizes::MNOPE, missing);
}

void allocatehylomaelevationboundaryarrays() {
    // The declared width is MNETA for each row, but no element has storage until
    // allocateboundaryarrays knows the segment lengths. Until then a read gives the filler and a
    // write through at() aborts.
    nbdv.declare(sizes::MNOPE, 1, sizes::MNETA, missing);
    hyloma::allocate(nbd, "nbd", sizes::MNETA, missing);
}

void allocatefluxboundarylengths() {
    hyloma::allocate(nvell, "nvell", sizes::MNBOU, missing);
    // The choice of family in this file reads ibtype_orig, not ibtype, so these codes must be
    // filled in before allocateboundaryarrays and the temporaries' allocator run.
    hyloma::allocate(ibtype_orig, "ibtype_orig", sizes::MNBOU, missing);
    hyloma::allocate(ibtype, "ibtype", sizes::MNBOU, missing);
}

void allocatehylomafluxboundaryarrays() {
    // The flat arrays have one entry per flow-boundary entry over all segments, not per segment.
    // Two kinds of start value are used: node numbers, codes, barrier and pipe data and bndlen2o3
    // start at the missing mark, the remaining arrays at zero.
    const int n = sizes::MNVEL;
    hyloma::allocate(me2gw, "me2gw", n, 0);
    hyloma::allocate(csii, "csii", n, 0.0);
    hyloma::allocate(siii, "siii", n, 0.0);
    hyloma::allocate(nbv, "nbv", n, missing);
    hyloma::allocate(lbcodei, "lbcodei", n, missing);
    hyloma::allocate(barlanht, "barlanht", n, missing_real);
    hyloma::allocate(barlancfsp, "barlancfsp", n, missing_real);
    hyloma::allocate(barinht, "barinht", n, missing_real);
    hyloma::allocate(barincfsb, "barincfsb", n, missing_real);
    hyloma::allocate(barincfsp, "barincfsp", n, missing_real);
    hyloma::allocate(pipeht, "pipeht", n, missing_real);
    hyloma::allocate(pipecoef, "pipecoef", n, missing_real);
    hyloma::allocate(pipediam, "pipediam", n, missing_real);
    hyloma::allocate(ibconn, "ibconn", n, missing);
    nbvv.declare(sizes::MNBOU, 0, n, missing);
    hyloma::allocate(bndlen2o3, "bndlen2o3", n, missing_real);
    hyloma::allocate(ntran1, "ntran1", n, 0);
    hyloma::allocate(ntran2, "ntran2", n, 0);
    hyloma::allocate(btran3, "btran3", n, 0.0);
    hyloma::allocate(btran4, "btran4", n, 0.0);
    hyloma::allocate(btran5, "btran5", n, 0.0);
    hyloma::allocate(btran6, "btran6", n, 0.0);
    hyloma::allocate(btran7, "btran7", n, 0.0);
    hyloma::allocate(btran8, "btran8", n, 0.0);
    hyloma::allocate(nelezng, "nelezng", n, 0);
    hyloma::allocate(zngif1, "zngif1", n, 0.0);
    hyloma::allocate(zngif2, "zngif2", n, 0.0);
    hyloma::allocate(zngif3, "zngif3", n, 0.0);
    // Column 0 may be read but never gets storage, since the rows are later stored from column 1;
    // it reads as the filler.
    bcrnbvv.declare(sizes::MNBOU, 0, n, missing);
    hyloma::allocate(bcrnvell, "bcrnvell", sizes::MNBOU, missing);
}

// Needs nope, nbou, the segment lengths, ibtype_orig and the four family counts to be final,
// because they fix every size below. A second call ends the run, since a record list can be
// created just once.
void allocateboundaryarrays() {
    // Elevation segments.
    elevationboundaries.create(sizes::MNOPE);
    // Elevation segment k is always record k, unlike the flow segments, whose record number
    // depends on how many of the same family came before.
    for (int k = 1; k <= nope; ++k) {
        Simpleboundary_t& s = elevationboundaries(k);
        hyloma::allocate(s.nodes, "nodes", nvdll(k), missing);
        hyloma::allocate(s.nodes_zero_based, "nodes_zero_based", nvdll(k), missing);
    }

    // The four flow lists, and each segment's record at its family's
    //    cursor, in file order.
    simplefluxboundaries.create(numsimplefluxboundaries);
    externalfluxboundaries.create(numexternalfluxboundaries);
    internalfluxboundaries.create(numinternalfluxboundaries);
    internalfluxboundarieswithpipes.create(numinternalfluxboundarieswithpipes);
    // The cursors start at 1 because record lists are one-based, and each ends at its family's
    // count plus 1. Codes 0, 3, 2, 4 become simple 1, external 1, simple 2 and internal 1, leaving
    // the cursors at 3, 2, 2 and 1. They are module variables, so another walk over the records
    // has to set them back to 1.
    sfcount = efcount = ifcount = ifwpcount = 1;
    for (int k = 1; k <= nbou; ++k) {
        const int n = nvell(k);
        switch (flow_family(ibtype_orig(k))) {
            case FlowFamily::Simple: {
                // The cursor is used first and then advanced. If the family count were smaller
                // than the number of such segments, the list's index check would stop the run
                // here.
                Simpleboundary_t& r = simplefluxboundaries(sfcount++);
                hyloma::allocate(r.nodes, "nodes", n, missing);
                hyloma::allocate(r.nodes_zero_based, "nodes_zero_based", n, missing);
                break;
            }
            case FlowFamily::ExternalBarrier: {
                // Two values per node besides the node itself, height and supercritical
                // coefficient, which matches the record's value_count of 2.
                Externalfluxboundary_t& r = externalfluxboundaries(efcount++);
                hyloma::allocate(r.nodes, "nodes", n, missing);
                hyloma::allocate(r.barrier_height, "barrier_height", n, missing_real);
                hyloma::allocate(r.supercritical_coefficient, "supercritical_coefficient", n, missing_real);
                hyloma::allocate(r.nodes_zero_based, "nodes_zero_based", n, missing);
                break;
            }
            case FlowFamily::InternalBarrier: {
                // Four values per node: connected node, height and the two coefficients. The
                // zero-based arrays are extra copies of the numbering and are not part of
                // value_count.
                Internalfluxboundary_t& r = internalfluxboundaries(ifcount++);
                hyloma::allocate(r.nodes, "nodes", n, missing);
                hyloma::allocate(r.connected_nodes, "connected_nodes", n, missing);
                hyloma::allocate(r.barrier_height, "barrier_height", n, missing_real);
                hyloma::allocate(r.subcritical_coefficient, "subcritical_coefficient", n, missing_real);
                hyloma::allocate(r.supercritical_coefficient, "supercritical_coefficient", n, missing_real);
                hyloma::allocate(r.nodes_zero_based, "nodes_zero_based", n, missing);
                hyloma::allocate(r.connected_nodes_zero_based, "connected_nodes_zero_based", n, missing);
                break;
            }
            case FlowFamily::InternalBarrierWithPipes: {
                // The four values of a plain internal barrier plus height, coefficient and
                // diameter of the pipe make the value_count of 7.
                Internalfluxboundarywithpipes_t& r = internalfluxboundarieswithpipes(ifwpcount++);
                hyloma::allocate(r.nodes, "nodes", n, missing);
                hyloma::allocate(r.connected_nodes, "connected_nodes", n, missing);
                hyloma::allocate(r.barrier_height, "barrier_height", n, missing_real);
                hyloma::allocate(r.subcritical_coefficient, "subcritical_coefficient", n, missing_real);
                hyloma::allocate(r.supercritical_coefficient, "supercritical_coefficient", n, missing_real);
                hyloma::allocate(r.pipe_height, "pipe_height", n, missing_real);
                hyloma::allocate(r.pipe_coefficient, "pipe_coefficient", n, missing_real);
                hyloma::allocate(r.pipe_diameter, "pipe_diameter", n, missing_real);
                hyloma::allocate(r.nodes_zero_based, "nodes_zero_based", n, missing);
                hyloma::allocate(r.connected_nodes_zero_based, "connected_nodes_zero_based", n, missing);
                break;
            }
            case FlowFamily::Invalid:
                // No break is needed, as this call does not return.
                invalid_type_stop(ibtype_orig(k));
        }
    }

    // Rows of the per-segment tables, now that every segment's length is
    //    known: an elevation segment's nodes; a flow segment's nodes with
    //    the neighbour columns and a possible closing node; a river's nodes.
    if (nbdv.allocated()) {
        // Rows from nope + 1 to MNOPE keep 0 and so stay empty. The allocated() test matters
        // because store_rows ends the run on a table that was not declared.
        std::vector<int> last(static_cast<std::size_t>(sizes::MNOPE), 0);
        for (int k = 1; k <= nope; ++k) last[static_cast<std::size_t>(k - 1)] = nvdll(k);
        nbdv.store_rows(1, last);
    }
    if (nbvv.allocated()) {
        // These rows start at column 0, so the mark of an empty row is -1; a 0 here would store
        // one column.
        std::vector<int> last(static_cast<std::size_t>(sizes::MNBOU), -1);
        // A segment of 5 nodes stores columns 0 to 7, eight elements. Stored columns are looked up
        // before the declared bounds are checked, so they stay readable even where they pass
        // MNVEL.
        for (int k = 1; k <= nbou; ++k) last[static_cast<std::size_t>(k - 1)] = nvell(k) + 2;
        nbvv.store_rows(0, last);
    }
    if (bcrnbvv.allocated()) {
        std::vector<int> last(static_cast<std::size_t>(sizes::MNBOU), 0);
        // Rows are packed by river, not by segment: r advances just for river codes. Codes 0, 102,
        // 3, 122 with lengths 4, 6, 5, 3 give {6, 3, 0, 0}, so row 2 belongs to segment 4.
        std::size_t r = 0;
        for (int k = 1; k <= nbou; ++k)
            if (is_river_code(ibtype_orig(k))) last[r++] = nvell(k);
        bcrnbvv.store_rows(1, last);
    }
}

// Reads nvell and ibtype_orig, so both must be complete. Rows are sized once and cannot grow if a
// length changes afterwards.
void allocatefluxboundaryarraytemporaries() {
    const int rows = sizes::MNBOU;
    const int cols = sizes::MNVEL;
    const std::vector<int> external = rows_of_family(external_family);
    const std::vector<int> internal = rows_of_family(internal_family);
    const std::vector<int> pipes = rows_of_family(pipe_family);
    // Generic in table and filler because ibconnr holds integers and the others reals. The
    // declared range spans all segments and MNVEL columns, so a read for a segment of another
    // family gives the filler instead of aborting.
    const auto make = [&](auto& table, const std::vector<int>& last, auto filler) {
        table.declare(rows, 1, cols, filler);
        table.store_rows(1, last);
    };
    make(barlanhtr, external, missing_real);
    make(barlancfspr, external, missing_real);
    make(barinhtr, internal, missing_real);
    make(barincfsbr, internal, missing_real);
    make(barincfspr, internal, missing_real);
    make(pipehtr, pipes, missing_real);
    make(pipecoefr, pipes, missing_real);
    make(pipediamr, pipes, missing_real);
    // Follows the internal rows, pipes included, since both kinds of barrier pair a node with one
    // on the other side.
    make(ibconnr, internal, missing);
}

// The values must have been copied to the flat arrays before this, as any later read of these
// tables aborts. Releasing a table that is not declared ends the run, so this needs exactly one
// earlier allocation.
void freefluxboundaryarraytemporaries() {
    barlanhtr.release();
    barlancfspr.release();
    barinhtr.release();
    barincfsbr.release();
    barincfspr.release();
    pipehtr.release();
    pipecoefr.release();
    pipediamr.release();
    ibconnr.release();
}

// Declares nbvv and bcrnbvv just as allocatehylomafluxboundaryarrays does, and a second
// declaration ends the run, so one run can use one of the two, not both. The start values here are
// zero, so an unset entry cannot be told from a real zero.
void allocatefluxboundaryarrays() {
    const int n = sizes::MNVEL;
    const int b = sizes::MNBOU;
    hyloma::allocate(nbv, "nbv", n, 0);
    hyloma::allocate(lbcodei, "lbcodei", n, 0);
    hyloma::allocate(bndlen2o3, "bndlen2o3", n, 0.0);
    hyloma::allocate(me2gw, "me2gw", n, 0);
    hyloma::allocate(csii, "csii", n, 0.0);
    hyloma::allocate(siii, "siii", n, 0.0);
    hyloma::allocate(barlanht, "barlanht", n, 0.0);
    hyloma::allocate(barlancfsp, "barlancfsp", n, 0.0);
    hyloma::allocate(barinht, "barinht", n, 0.0);
    hyloma::allocate(barincfsb, "barincfsb", n, 0.0);
    hyloma::allocate(barincfsp, "barincfsp", n, 0.0);
    hyloma::allocate(pipeht, "pipeht", n, 0.0);
    hyloma::allocate(pipecoef, "pipecoef", n, 0.0);
    hyloma::allocate(pipediam, "pipediam", n, 0.0);
    hyloma::allocate(ibconn, "ibconn", n, 0);
    // Still without rows: reads give 0, and a write needs store_rows first.
    nbvv.declare(b, 0, n, 0);
    hyloma::allocate(nvell, "nvell", b, 0);
    hyloma::allocate(ibtype, "ibtype", b, 0);
    hyloma::allocate(ibtype_orig, "ibtype_orig", b, 0);
    hyloma::allocate(ntran1, "ntran1", n, 0);
    hyloma::allocate(ntran2, "ntran2", n, 0);
    hyloma::allocate(btran3, "btran3", n, 0.0);
    hyloma::allocate(btran4, "btran4", n, 0.0);
    hyloma::allocate(btran5, "btran5", n, 0.0);
    hyloma::allocate(btran6, "btran6", n, 0.0);
    hyloma::allocate(btran7, "btran7", n, 0.0);
    hyloma::allocate(btran8, "btran8", n, 0.0);
    hyloma::allocate(nelezng, "nelezng", n, 0);
    hyloma::allocate(zngif1, "zngif1", n, 0.0);
    hyloma::allocate(zngif2, "zngif2", n, 0.0);
    hyloma::allocate(zngif3, "zngif3", n, 0.0);
    bcrnbvv.declare(b, 0, n, 0);
    hyloma::allocate(bcrnvell, "bcrnvell", b, 0);
}

// Combines the two elevation allocators above, so both MNOPE and MNETA must be known at the call,
// and it cannot be mixed with allocatehylomaelevationboundaryarrays, which declares nbdv as well.
void allocateelevationboundaryarrays() {
    nbdv.declare(sizes::MNOPE, 1, sizes::MNETA, 0);
    hyloma::allocate(nvdll, "nvdll", sizes::MNOPE, 0);
    hyloma::allocate(nbd, "nbd", sizes::MNETA, 0);
    hyloma::allocate(ibtypee, "ibtypee", sizes::MNOPE, 0);
}

}  // namespace boundaries
