// The partitioning-tool accessors of module boundaries.
#include "boundaries/prep.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "boundaries/boundaries.hpp"
#include "global/messages.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/units.hpp"

namespace boundaries {

namespace {

bool is_one_of(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool is_specified_flux(int code) {
    return std::find(specifiedfluxboundarytypes.begin(), specifiedfluxboundarytypes.end(), code) !=
           specifiedfluxboundarytypes.end();
}
// An internal barrier without pipes (the tool refuses culverts).
bool is_plain_internal_barrier(int code) { return code == 4 || code == 24; }

// The tool cannot divide a culvert: the run stops before anything is handed
// over.
void refuse_culverts() {
    for (int k = 1; k <= nbou; ++k) {
        if (ibtype(k) == 5 || ibtype(k) == 25) {
            io::units::write_line(io::units::screen_unit, "error: ibtype 5 and 25 not supported by hylprep.");
            io::units::flush(io::units::screen_unit);
            throw hyloma::ProgramStop{hyloma::exit_fatal};
        }
    }
}

// The per-segment barrier tables are released by the flow-boundary set-up;
// after it there is nothing left to hand over.
void require_segment_tables() {
    if (ibconnr.allocated() && barlanhtr.allocated()) return;
    global::ScopedSource source("getboundariesforprep");
    global::allmessage(global::ERROR,
                       "The per-segment barrier tables are no longer held: the boundaries can be handed to the "
                       "partitioning tool only before the flow boundaries are set up.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

template <class T>
void copy_list(const hyloma::Array1<T>& source, hyloma::Array1<T>& target, int count) {
    if (!source.allocated() || !target.allocated()) return;
    const int first = std::max({target.lbound(), source.lbound(), 1});
    const int last = std::min({target.ubound(), source.ubound(), count});
    for (int i = first; i <= last; ++i) target(i) = source(i);
}

// Copies rows 1..rows of a per-segment table into the caller's table over
// the columns both declare.
template <class T>
void copy_table(const SegmentTable<T>& source, hyloma::Array2<T>& target, int rows) {
    if (!source.allocated() || !target.allocated()) return;
    const int k_last = std::min({target.ubound(1), source.ubound(1), rows});
    const int j_first = std::max(target.lbound(2), source.lbound(2));
    const int j_last = std::min(target.ubound(2), source.ubound(2));
    for (int k = std::max(target.lbound(1), 1); k <= k_last; ++k)
        for (int j = j_first; j <= j_last; ++j) target(k, j) = source(k, j);
}

// Columns 1..count of row k of a per-segment table into the caller's row k,
// as far as the caller's table reaches.
template <class T>
void copy_row(const SegmentTable<T>& source, hyloma::Array2<T>& target, int k, int count) {
    if (!target.allocated() || k < target.lbound(1) || k > target.ubound(1)) return;
    const int last = std::min(count, target.ubound(2));
    for (int j = std::max(1, target.lbound(2)); j <= last; ++j) target(k, j) = source(k, j);
}

// Row k of the caller's table set to value over columns first..last, as far
// as it reaches.
template <class T>
void fill_row(hyloma::Array2<T>& target, int k, int first, int last, T value) {
    if (!target.allocated() || k < target.lbound(1) || k > target.ubound(1)) return;
    first = std::max(first, target.lbound(2));
    last = std::min(last, target.ubound(2));
    for (int j = first; j <= last; ++j) target(k, j) = value;
}

// Appends value to a running list when it has room.
void append(hyloma::Array1<int>& list, int& count, int value) {
    ++count;
    if (list.allocated() && count >= list.lbound() && count <= list.ubound()) list(count) = value;
}

}  // namespace

void getboundarysizesforprep(int& nbou_out, int& nvel_out, int& neta_out, int& nope_out, int& nvelib_out,
                             int& nvelsf_out) {
    refuse_culverts();
    nbou_out = nbou;
    nvel_out = NVEL;
    neta_out = neta;
    nope_out = nope;
    nvelib_out = 0;
    nvelsf_out = 0;
    for (int k = 1; k <= nbou; ++k) {
        if (is_plain_internal_barrier(ibtype(k))) nvelib_out += nvell(k);
        if (is_specified_flux(ibtype(k))) nvelsf_out += nvell(k);
    }
}

void getboundariesforprep(hyloma::Array1<int>& nvdll_out, hyloma::Array1<int>& nvell_out,
                          hyloma::Array1<int>& ibtypee_out, hyloma::Array2<int>& nbdv_out,
                          hyloma::Array1<int>& lbcodei_out, hyloma::Array1<int>& ibtype_out,
                          hyloma::Array2<int>& nbvv_out, hyloma::Array2<int>& ibconn_out,
                          hyloma::Array2<double>& barrier_height, hyloma::Array2<double>& first_coefficient,
                          hyloma::Array2<double>& second_coefficient, hyloma::Array1<int>& barrier_nodes,
                          hyloma::Array1<int>& barrier_back_faces, int& nfluxnodes, hyloma::Array1<int>& fluxnodes) {
    refuse_culverts();
    require_segment_tables();

    // 1. The segment lengths, types and node tables as stored.
    if (nope != 0) {
        copy_list(nvdll, nvdll_out, nope);
        copy_table(nbdv, nbdv_out, nope);
    }
    if (nbou != 0) {
        copy_list(nvell, nvell_out, nbou);
        copy_table(nbvv, nbvv_out, nbou);
    }
    copy_list(ibtypee, ibtypee_out, ibtypee.ubound());
    copy_list(lbcodei, lbcodei_out, lbcodei.ubound());
    copy_list(ibtype, ibtype_out, ibtype.ubound());
    copy_table(ibconnr, ibconn_out, nbou);

    // 2. Segment by segment: the back faces of segments that have none, the
    // barrier values, the internal-barrier lists and the specified-flux
    // nodes.
    const int room = nfluxnodes;
    if (fluxnodes.allocated()) hyloma::deallocate(fluxnodes);
    hyloma::allocate(fluxnodes, "fluxnodes", room, 0);
    nfluxnodes = 0;
    int barrier_count = 0;
    int back_face_count = 0;
    static const io::Format unsupported("(a,i0,a)");
    for (int k = 1; k <= nbou; ++k) {
        const int code = ibtype(k);
        const int n = nvell(k);
        if (is_one_of(code, {0, 1, 10, 11, 20, 21, 30, 40, 41})) {
            fill_row(ibconn_out, k, 1, n, 0);
        } else if (is_external_barrier(code)) {
            fill_row(ibconn_out, k, ibconn_out.lbound(2), ibconn_out.ubound(2), 0);
            copy_row(barlanhtr, barrier_height, k, n);
            copy_row(barlancfspr, first_coefficient, k, n);
        } else if (is_plain_internal_barrier(code)) {
            copy_row(barinhtr, barrier_height, k, n);
            copy_row(barincfsbr, first_coefficient, k, n);
            copy_row(barincfspr, second_coefficient, k, n);
            for (int j = 1; j <= n; ++j) {
                append(barrier_nodes, barrier_count, nbvv(k, j));
                append(barrier_back_faces, back_face_count, ibconnr(k, j));
            }
        } else if (is_specified_flux(code)) {
            // The module's own back faces of a flux segment are 0; rows of
            // segments without a barrier hold no storage and read as the
            // missing value, so only stored entries are set.
            for (int j = 1; j <= n; ++j)
                if (ibconnr.stored(k, j)) ibconnr.at(k, j) = 0;
            bndbcriver = false;
            for (int j = 1; j <= n && nfluxnodes < room; ++j) fluxnodes(++nfluxnodes) = nbvv(k, j);
        } else {
            io::units::write_line(io::units::screen_unit,
                                  io::format(unsupported, "ERROR: ibtype ", code, " not supported by hylprep."));
        }
    }
    io::units::flush(io::units::screen_unit);
}

}  // namespace boundaries
