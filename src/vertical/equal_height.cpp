// Readings at equal height; see equal_height.hpp.
#include "vertical/equal_height.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "fem/lanes.hpp"
#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "runtime/arrays.hpp"

namespace vertical {

namespace {

// A store of readings: one column per node, (MNEI - 1) NFEN long, with
// what they were formed from: the levels, and each node's surface (the old
// one, eta1, for the old readings) and still-water depth side by side, and
// its neighbour row in one piece, as a node's check reads them.
struct Column {
    double eta1 = 0.0;
    double dp = 0.0;
};
struct Formed {
    bool any = false;
    hyloma::Array1<unsigned char> node;  // 1 when the node's set is formed
    hyloma::Array1<double> sigma;
    hyloma::Array1<Column> columns;
    hyloma::Array2<int, hyloma::Order::second_fastest> neighbours;
};
struct Store {
    hyloma::Array2<Reading> readings;
    Formed formed;
};
// Two stores: the old readings of the step, and the readings of the new
// columns that the velocity filter forms at the end of the step. The next
// step's old columns are those new columns, so at its start the two stores
// change places instead of the old readings being formed again.
Store stores[2];
int old_store = 0;
Store& old_readings_store() { return stores[old_store]; }
Store& new_readings_store() { return stores[1 - old_store]; }

// The heights of a node's levels, at which its neighbours are read.
HeightReadings node_heights("equal_height_level_heights", "equal_height_sigmas");

// The sigmas of a column are formed several levels at a time, each lane one
// level; the level arrays are padded to a whole number of lanes.
constexpr int lanes = fem::lanes<fem::Wide>;
int padded(int nfen) { return (nfen + lanes - 1) / lanes * lanes; }
fem::Wide load(const double* p) { return fem::load_lanes<fem::Wide>(p); }
void store(double* p, fem::Wide v) { fem::store_lanes(p, v); }

int column_length() { return (mesh::neitab.size(2) - 1) * global_3dvs::NFEN; }

template <class A, class... Extents>
void keep(A& a, const char* name, Extents... n) {
    if (a.allocated()) {
        bool same = true;
        int dim = 1;
        ((same = same && a.size(dim++) == n), ...);
        if (same) return;
        hyloma::deallocate(a);
    }
    hyloma::allocate(a, name, n..., typename std::remove_cvref_t<decltype(*a.data())>{});
}

const char* const store_names[2] = {"equal_height_readings", "equal_height_readings_2"};

// The readings of store s (taken afresh, they hold no node's set).
void keep_readings(int s) {
    Store& store = stores[s];
    const Reading* const before = store.readings.data();
    keep(store.readings, store_names[s], std::max(column_length(), 1), mesh::NP);
    if (store.readings.data() != before) store.formed.any = false;
}

void keep_storage() { keep_readings(old_store); }

// Records in store s the present levels, still-water depths and neighbour
// rows, and the surface its readings are formed for; no node's set formed
// yet.
void record(int s, const hyloma::Array1<double>& surface) {
    Formed& f = stores[s].formed;
    const int nfen = global_3dvs::NFEN, mnei = mesh::neitab.size(2);
    const bool first = s == 0;
    keep(f.node, first ? "equal_height_formed_nodes" : "equal_height_formed_nodes_2", mesh::NP);
    keep(f.sigma, first ? "equal_height_formed_sigma" : "equal_height_formed_sigma_2", nfen);
    keep(f.columns, first ? "equal_height_formed_columns" : "equal_height_formed_columns_2", mesh::NP);
    keep(f.neighbours, first ? "equal_height_formed_neighbours" : "equal_height_formed_neighbours_2", mesh::NP, mnei);
    f.node.fill(0);
    for (int k = 1; k <= nfen; ++k) f.sigma(k) = global_3dvs::sigma(k);
    for (int n = 1; n <= mesh::NP; ++n) f.columns(n) = {surface(n), mesh::DP(n)};
    for (int n = 1; n <= mesh::NP; ++n)
        for (int slot = 1; slot <= mnei; ++slot) f.neighbours(n, slot) = mesh::neitab(n, slot);
    f.any = true;
}

// Whether the n levels a and b are the same, four at a time (a level that
// is not a number is never the same).
bool same_levels(const double* a, const double* b, int n) {
    using Differ = decltype(fem::Quad{} != fem::Quad{});
    Differ differ{};
    int k = 0;
    for (; k + 4 <= n; k += 4) differ |= fem::load_lanes<fem::Quad>(a + k) != fem::load_lanes<fem::Quad>(b + k);
    bool same = (differ[0] | differ[1] | differ[2] | differ[3]) == 0;
    for (; k < n; ++k) same = same && a[k] == b[k];
    return same;
}

// Whether store s was recorded for the present levels, still-water depths,
// neighbour rows and old surface, at every node.
bool recorded_for_present_old_columns(int s) {
    const Store& store = stores[s];
    const Formed& f = store.formed;
    const Reading* const old = old_readings_store().readings.data();
    if (!f.any || old == nullptr || store.readings.size(1) != old_readings_store().readings.size(1) ||
        store.readings.size(2) != mesh::NP || f.columns.size(1) != mesh::NP ||
        f.sigma.size(1) != global_3dvs::NFEN || f.neighbours.size(2) != mesh::neitab.size(2))
        return false;
    if (!same_levels(f.sigma.data(), global_3dvs::sigma.data(), global_3dvs::NFEN)) return false;
    for (int n = 1; n <= mesh::NP; ++n)
        if (f.columns(n).eta1 != global::eta1(n) || f.columns(n).dp != mesh::DP(n)) return false;
    for (int slot = 1; slot <= mesh::neitab.size(2); ++slot)
        for (int n = 1; n <= mesh::NP; ++n)
            if (f.neighbours(n, slot) != mesh::neitab(n, slot)) return false;
    return true;
}

// Whether the old store was recorded, for node i, for the present levels,
// old surfaces, still-water depths and neighbours of the node and its
// neighbours.
bool recorded_for_node(int i) {
    const Formed& formed = old_readings_store().formed;
    const int nfen = global_3dvs::NFEN, mnei = mesh::neitab.size(2);
    if (!formed.any || formed.columns.size(1) != mesh::NP || formed.sigma.size(1) != nfen ||
        formed.neighbours.size(2) != mnei)
        return false;
    if (!same_levels(formed.sigma.data(), global_3dvs::sigma.data(), nfen)) return false;
    const int* const recorded_row = &formed.neighbours(i, 1);
    const int nn = mesh::nneigh(i);
    for (int slot = 1; slot <= mnei; ++slot) {
        const int m = mesh::neitab(i, slot);
        if (recorded_row[slot - 1] != m) return false;
        if (slot <= nn) {
            const Column& c = formed.columns(m);
            if (c.eta1 != global::eta1(m) || c.dp != mesh::DP(m)) return false;
        }
    }
    return true;
}

// Whether node i's readings were formed for what the store was recorded
// for, and that still holds.
bool still_hold(int i) { return recorded_for_node(i) && old_readings_store().formed.node(i) != 0; }

}  // namespace

void HeightReadings::begin() {
    nfen_ = global_3dvs::NFEN;
    sigma_ = global_3dvs::sigma.data();
    keep(heights_, heights_name_, padded(nfen_));
    keep(sigmas_, sigmas_name_, padded(nfen_));
    levels_rise_ = true;
    for (int k = 2; k <= nfen_; ++k)
        if (!(global_3dvs::sigma(k) > global_3dvs::sigma(k - 1))) levels_rise_ = false;
}

void HeightReadings::set_column(double H, double dp) {
    // fem::level_height, several levels at a time.
    double* const z = heights_.data();
    int k = 0;
    for (; k + lanes <= nfen_; k += lanes) store(z + k, (load(sigma_ + k) + 1.0) * H / 2.0 - dp);
    for (; k < nfen_; ++k) z[k] = fem::level_height(sigma_[k], H, dp);
    heights_rise_ = levels_rise_ && H >= 0.0 && std::isfinite(H);
}

void HeightReadings::read(double dp_m, double depth_m, Reading* r) {
    read(dp_m, depth_m, r, [](int, const Reading&) {});
}

void form_node_readings(int i, double H, std::span<Reading> out) {
    keep_storage();
    node_heights.begin();
    node_heights.set_column(H, mesh::DP(i));
    const int nfen = global_3dvs::NFEN;
    Reading* r = out.data();
    for (int slot = 2; slot <= mesh::nneigh(i); ++slot, r += nfen) {
        const int m = mesh::neitab(i, slot);
        const double dp = mesh::DP(m);
        node_heights.read(dp, fem::total_depth(global::eta1(m), dp), r);
    }
}

void begin_old_readings() {
    keep_storage();
    // The filter's readings of the last step were formed for the columns
    // that are old now: taken as they stand when nothing has changed since.
    if (recorded_for_present_old_columns(1 - old_store)) {
        old_store = 1 - old_store;
        new_readings_store().formed.any = false;
        return;
    }
    record(old_store, global::eta1);
}

std::span<const Reading> form_old_readings(int i) {
    Store& store = old_readings_store();
    const auto count = static_cast<std::size_t>(std::max(mesh::nneigh(i) - 1, 0) * global_3dvs::NFEN);
    const std::span<Reading> set{&store.readings(1, i), count};
    if (store.formed.node(i) != 0) return set;
    form_node_readings(i, fem::total_depth(global::eta1(i), mesh::DP(i)), set);
    store.formed.node(i) = 1;
    return set;
}

std::span<const Reading> old_readings(int i) {
    if (!still_hold(i)) return {};
    const auto count = static_cast<std::size_t>(std::max(mesh::nneigh(i) - 1, 0) * global_3dvs::NFEN);
    return {&old_readings_store().readings(1, i), count};
}

std::span<const Reading> old_readings_at_hand(int i) {
    // Recorded for other columns: the store starts afresh, once.
    if (!recorded_for_node(i)) begin_old_readings();
    return form_old_readings(i);
}

void begin_new_readings() {
    keep_storage();
    keep_readings(1 - old_store);
    record(1 - old_store, global::eta2);
}

std::span<Reading> new_readings(int i) {
    const auto count = static_cast<std::size_t>(std::max(mesh::nneigh(i) - 1, 0) * global_3dvs::NFEN);
    return {&new_readings_store().readings(1, i), count};
}

void new_readings_formed(int i) { new_readings_store().formed.node(i) = 1; }

}  // namespace vertical
