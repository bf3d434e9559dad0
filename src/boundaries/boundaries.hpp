// Module boundaries: the boundary model of the mesh. It holds the elevation
// (open) boundary segments and the flow (normal-flux) boundary segments as the
// mesh file lists them, the typed records into which the mesh reader deals
// the flow segments by family, the per-segment tables built from those
// records, and the flat per-entry arrays that the flow-boundary set-up fills
// and the solver reads every time step.
//
// The mesh reader (mesh::read14) allocates everything here in three steps:
// the segment length and flat arrays as soon as its first pass has read each
// header count, the typed records and the rows of the per-segment tables once
// the first pass is complete, and the per-segment barrier temporaries right
// after them. mesh::populateHYLOMANativeArrays fills the per-segment tables
// from the records; the flow-boundary set-up rearranges them, fills the flat
// arrays and releases the temporaries. Everything else lives until the
// program ends.
//
// Per-segment tables are ragged (SegmentTable): one row per segment, stored
// only as long as that segment, while reads over the whole declared column
// range stay valid and give the filler outside the stored columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/arrays.hpp"
#include "runtime/controls.hpp"

namespace boundaries {

// --- Storage types ---------------------------------------------------------

// A table indexed (segment, column) whose rows have their own lengths.
// declare() fixes the rows 1..nrows and the columns lo..hi that readers may
// ask for; store_rows() then gives each row storage for the columns it
// needs. A read of a declared element that has no storage gives the filler;
// a write needs storage. Any other index is a programming error and aborts
// with the table's name, the index and the bounds, in every build.
template <class T>
class SegmentTable {
public:
    explicit SegmentTable(std::string_view name) : name_(name) {}
    SegmentTable(const SegmentTable&) = delete;
    SegmentTable& operator=(const SegmentTable&) = delete;
    ~SegmentTable() {
        if (declared_) hyloma::detail::forget_array(this);
    }

    const std::string& name() const { return name_; }
    bool allocated() const { return declared_; }
    bool rows_stored() const { return values_.allocated(); }
    int rows() const { return nrows_; }
    int lbound(int dim) const { return dim == 1 ? 1 : lo_; }
    int ubound(int dim) const { return dim == 1 ? nrows_ : hi_; }
    T filler() const { return filler_; }

    // Rows 1..nrows, columns lo..hi, no storage yet. A second declaration
    // ends the run with the allocation message.
    void declare(int nrows, int lo, int hi, const T& filler) {
        if (declared_) hyloma::detail::already_allocated(name_);
        declared_ = true;
        hyloma::detail::register_holder(name_, this, &release_owner);
        nrows_ = nrows > 0 ? nrows : 0;
        lo_ = lo;
        hi_ = hi;
        filler_ = filler;
        first_ = lo;
        start_.assign(static_cast<std::size_t>(nrows_) + 1, 0);
    }

    // Row k gets storage for columns first..last[k - 1] (none when last is
    // below first), every element the filler. Once per table.
    void store_rows(int first, std::span<const int> last) {
        if (!declared_) hyloma::detail::unallocated_access(name_);
        if (values_.allocated()) hyloma::detail::already_allocated(name_);
        first_ = first;
        std::int64_t total = 0;
        for (int k = 1; k <= nrows_; ++k) {
            const std::size_t r = static_cast<std::size_t>(k - 1);
            const int end = r < last.size() ? last[r] : first - 1;
            if (end >= first) total += std::int64_t{end} - first + 1;
            start_[r + 1] = static_cast<std::size_t>(total);
        }
        if (total > std::int64_t{INT32_MAX}) hyloma::detail::out_of_memory();
        hyloma::allocate(values_, name_, 0, static_cast<int>(total) - 1, filler_);
    }

    bool stored(int k, int j) const {
        if (k < 1 || k > nrows_ || j < first_) return false;
        return static_cast<std::size_t>(j - first_) < row_length(k);
    }
    // Last stored column of row k (first stored column - 1 for an empty row).
    int last_stored(int k) const {
        check_row(k);
        return first_ + static_cast<int>(row_length(k)) - 1;
    }

    T operator()(int k, int j) const {
        check_row(k);
        if (stored(k, j)) return values_.data()[start_[static_cast<std::size_t>(k - 1)] + (j - first_)];
        if (j < lo_ || j > hi_) hyloma::detail::index_error(name_, 2, j, lo_, hi_);
        return filler_;
    }
    T& at(int k, int j) {
        check_row(k);
        if (!stored(k, j)) hyloma::detail::index_error(name_, 2, j, first_, last_stored(k));
        return values_.data()[start_[static_cast<std::size_t>(k - 1)] + (j - first_)];
    }

    // Releasing a table that is not allocated ends the run with the release
    // message.
    void release() {
        if (!declared_) hyloma::detail::not_allocated(name_);
        if (values_.allocated()) hyloma::deallocate(values_);
        hyloma::detail::forget_array(this);
        declared_ = false;
        nrows_ = 0;
        start_.clear();
        start_.shrink_to_fit();
    }

private:
    static void release_owner(void* owner) { static_cast<SegmentTable*>(owner)->release(); }
    std::size_t row_length(int k) const {
        return start_[static_cast<std::size_t>(k)] - start_[static_cast<std::size_t>(k - 1)];
    }
    void check_row(int k) const {
        if (!declared_) hyloma::detail::unallocated_access(name_);
        if (k < 1 || k > nrows_) hyloma::detail::index_error(name_, 1, k, 1, nrows_);
    }

    std::string name_;
    bool declared_ = false;
    int nrows_ = 0;
    int lo_ = 1;
    int hi_ = 0;
    int first_ = 1;
    T filler_{};
    // Row k occupies values_[start_[k - 1], start_[k]).
    std::vector<std::size_t> start_;
    hyloma::Array1<T> values_;
};

// A one-based list of segment records.
template <class R>
class RecordList {
public:
    explicit RecordList(std::string_view name) : name_(name) {}
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    ~RecordList() {
        if (allocated_) hyloma::detail::forget_array(this);
    }

    bool allocated() const { return allocated_; }
    int size() const { return static_cast<int>(records_.size()); }

    // n fresh records; a second creation ends the run with the allocation
    // message.
    void create(int n) {
        if (allocated_) hyloma::detail::already_allocated(name_);
        allocated_ = true;
        hyloma::detail::register_holder(name_, this, &release_owner);
        records_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    void release() {
        if (!allocated_) hyloma::detail::not_allocated(name_);
        allocated_ = false;
        hyloma::detail::forget_array(this);
        std::vector<R>().swap(records_);
    }

    R& operator()(int r) {
        check(r);
        return records_[static_cast<std::size_t>(r - 1)];
    }
    const R& operator()(int r) const {
        check(r);
        return records_[static_cast<std::size_t>(r - 1)];
    }

private:
    static void release_owner(void* owner) { static_cast<RecordList*>(owner)->release(); }
    void check(int r) const {
        if (r < 1 || r > size()) hyloma::detail::index_error(name_, 1, r, 1, size());
    }

    std::string name_;
    bool allocated_ = false;
    std::vector<R> records_;
};

// --- Typed segment records -------------------------------------------------

// One elevation segment or one simple flow segment.
struct Simpleboundary_t {
    int segment = 0;
    int value_count = 0;
    hyloma::Array1<int> nodes;
    hyloma::Array1<int> nodes_zero_based;
};

// One external barrier segment (3, 13, 23).
struct Externalfluxboundary_t {
    int segment = 0;
    int value_count = 2;
    hyloma::Array1<int> nodes;
    hyloma::Array1<double> barrier_height;
    hyloma::Array1<double> supercritical_coefficient;
    hyloma::Array1<int> nodes_zero_based;
};

// One internal barrier segment (4, 24).
struct Internalfluxboundary_t {
    int segment = 0;
    int value_count = 4;
    hyloma::Array1<int> nodes;
    hyloma::Array1<int> connected_nodes;
    hyloma::Array1<double> barrier_height;
    hyloma::Array1<double> subcritical_coefficient;
    hyloma::Array1<double> supercritical_coefficient;
    hyloma::Array1<int> nodes_zero_based;
    hyloma::Array1<int> connected_nodes_zero_based;
};

// One internal barrier segment with cross-barrier pipes (5, 25).
struct Internalfluxboundarywithpipes_t {
    int segment = 0;
    int value_count = 7;
    hyloma::Array1<int> nodes;
    hyloma::Array1<int> connected_nodes;
    hyloma::Array1<double> barrier_height;
    hyloma::Array1<double> subcritical_coefficient;
    hyloma::Array1<double> supercritical_coefficient;
    hyloma::Array1<double> pipe_height;
    hyloma::Array1<double> pipe_coefficient;
    hyloma::Array1<double> pipe_diameter;
    hyloma::Array1<int> nodes_zero_based;
    hyloma::Array1<int> connected_nodes_zero_based;
};

// The family of a flow boundary type code: it decides the record that holds
// a segment and the values its node lines carry.
enum class FlowFamily { Simple, ExternalBarrier, InternalBarrier, InternalBarrierWithPipes, Invalid };
// The family of a code the mesh file may carry; Invalid for every other code
// (32, 40 and 41 included).
FlowFamily flow_family(int ibtype);
// River inflow codes 102, 112, 122, 152.
bool is_river_code(int ibtype);

// The barrier flow boundary types: external barriers 3, 13, 23; internal
// barriers 4, 24, and with cross-barrier pipes 5, 25.
inline bool is_external_barrier(int t) { return t == 3 || t == 13 || t == 23; }
inline bool is_internal_barrier(int t) { return t == 4 || t == 5 || t == 24 || t == 25; }
inline bool has_pipes(int t) { return t == 5 || t == 25; }

// --- Scalars -----------------------------------------------------------------

inline int nope = 0;
inline int neta = 0;
inline int nbou = 0;
inline int NVEL = 0;
inline int nvelme = 0;
inline int numsimplefluxboundaries = 0;
inline int numexternalfluxboundaries = 0;
inline int numinternalfluxboundaries = 0;
inline int numinternalfluxboundarieswithpipes = 0;
inline int sfcount = 0;
inline int efcount = 0;
inline int ifcount = 0;
inline int ifwpcount = 0;
inline int nfluxf = 0;
inline int nfluxb = 0;
inline int nfluxib = 0;
inline int nfluxibp = 0;
inline int nfluxrbc = 0;
inline int nfluxgbc = 0;
inline bool bndbcriver = false;
inline int bcriversec = 0;
inline int totalbcrivernodes = 0;
// Limiting inner angle in degrees and its cosine (set by the run control
// reader before the flow-boundary set-up).
inline double ANGINN = 0.0;
inline double costset = 0.0;
// Working scalars of the flow-boundary set-up.
inline int JGW = 0;
inline int JME = 0;
inline int nvelext = 0;
inline int npipe = 0;
inline int nbvi = 0;
inline int nbvj = 0;

// The codes with a specified normal flux.
inline constexpr std::array<int, 5> specifiedfluxboundarytypes = {2, 12, 22, 32, 52};

// --- Per-segment arrays --------------------------------------------------------

inline hyloma::Array1<int> nvdll;        // (MNOPE)
inline hyloma::Array1<int> ibtypee;      // (MNOPE)
inline SegmentTable<int> nbdv{"nbdv"};   // (MNOPE, MNETA)
inline hyloma::Array1<int> nbd;          // (MNETA)
inline hyloma::Array1<int> nvell;        // (MNBOU)
inline hyloma::Array1<int> ibtype_orig;  // (MNBOU)
inline hyloma::Array1<int> ibtype;       // (MNBOU)
// (MNBOU, 0:MNVEL); row k stores columns 0..NVELL(k) + 2, room for the
// neighbour columns and a closing node that the flow-boundary set-up adds.
inline SegmentTable<int> nbvv{"nbvv"};
inline hyloma::Array1<int> bcrnvell;         // (MNBOU)
inline SegmentTable<int> bcrnbvv{"bcrnbvv"};  // (MNBOU, 0:MNVEL); row r stores columns 1..BCRNVELL(r)

// --- Flat per-entry arrays (MNVEL) ---------------------------------------------

inline hyloma::Array1<int> me2gw;
inline hyloma::Array1<double> csii;
inline hyloma::Array1<double> siii;
inline hyloma::Array1<int> nbv;
inline hyloma::Array1<int> lbcodei;
inline hyloma::Array1<double> barlanht;
inline hyloma::Array1<double> barlancfsp;
inline hyloma::Array1<double> barinht;
inline hyloma::Array1<double> barincfsb;
inline hyloma::Array1<double> barincfsp;
inline hyloma::Array1<double> pipeht;
inline hyloma::Array1<double> pipecoef;
inline hyloma::Array1<double> pipediam;
inline hyloma::Array1<int> ibconn;
inline hyloma::Array1<double> bndlen2o3;
inline hyloma::Array1<int> ntran1;
inline hyloma::Array1<int> ntran2;
inline hyloma::Array1<double> btran3;
inline hyloma::Array1<double> btran4;
inline hyloma::Array1<double> btran5;
inline hyloma::Array1<double> btran6;
inline hyloma::Array1<double> btran7;
inline hyloma::Array1<double> btran8;
inline hyloma::Array1<int> nelezng;
inline hyloma::Array1<double> zngif1;
inline hyloma::Array1<double> zngif2;
inline hyloma::Array1<double> zngif3;

// --- Per-segment temporaries (MNBOU, MNVEL) --------------------------------------
// Row k stores columns 1..NVELL(k) only for the segments of the family that
// uses the table; every other element reads as the filler.

inline SegmentTable<double> barlanhtr{"barlanhtr"};
inline SegmentTable<double> barlancfspr{"barlancfspr"};
inline SegmentTable<double> barinhtr{"barinhtr"};
inline SegmentTable<double> barincfsbr{"barincfsbr"};
inline SegmentTable<double> barincfspr{"barincfspr"};
inline SegmentTable<double> pipehtr{"pipehtr"};
inline SegmentTable<double> pipecoefr{"pipecoefr"};
inline SegmentTable<double> pipediamr{"pipediamr"};
inline SegmentTable<int> ibconnr{"ibconnr"};

// --- Typed lists -----------------------------------------------------------------

inline RecordList<Simpleboundary_t> elevationboundaries{"elevationboundaries"};
inline RecordList<Simpleboundary_t> simplefluxboundaries{"simplefluxboundaries"};
inline RecordList<Externalfluxboundary_t> externalfluxboundaries{"externalfluxboundaries"};
inline RecordList<Internalfluxboundary_t> internalfluxboundaries{"internalfluxboundaries"};
inline RecordList<Internalfluxboundarywithpipes_t> internalfluxboundarieswithpipes{
    "internalfluxboundarieswithpipes"};

// --- Allocation ----------------------------------------------------------------

// nvdll, ibtypee (MNOPE), filler -99999.
void allocateelevationboundarylengths();
// nbdv (MNOPE, MNETA) declared without rows, nbd (MNETA), filler -99999.
void allocatehylomaelevationboundaryarrays();
// nvell, ibtype_orig, ibtype (MNBOU), filler -99999.
void allocatefluxboundarylengths();
// The flat arrays (MNVEL) and the tables nbvv, bcrnbvv declared without
// rows, with bcrnvell.
void allocatehylomafluxboundaryarrays();
// After the mesh reader's first pass: the five typed lists with each
// record's per-node arrays, and the rows of nbdv, nbvv and bcrnbvv from the
// segment lengths.
void allocateboundaryarrays();
// The nine per-segment temporaries, with rows for the segments that use them.
void allocatefluxboundaryarraytemporaries();
void freefluxboundaryarraytemporaries();
// Alternatives to the allocators above, without fillers; nothing calls them.
void allocatefluxboundaryarrays();
void allocateelevationboundaryarrays();

// Every control value above, for the tests' snapshots (runtime/controls.hpp);
// a value that joins this module joins this list.
inline hyloma::ControlGroup controls{"boundaries", nope, neta, nbou, NVEL, nvelme, numsimplefluxboundaries,
    numexternalfluxboundaries, numinternalfluxboundaries, numinternalfluxboundarieswithpipes, sfcount, efcount, ifcount,
    ifwpcount, nfluxf, nfluxb, nfluxib, nfluxibp, nfluxrbc, nfluxgbc, bndbcriver, bcriversec, totalbcrivernodes, ANGINN,
    costset, JGW, JME, nvelext, npipe, nbvi, nbvj};

}  // namespace boundaries

