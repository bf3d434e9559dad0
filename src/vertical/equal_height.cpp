// Readings at equal height; see equal_height.hpp.
#include "vertical/equal_height.hpp"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "fem/patch.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "runtime/arrays.hpp"

namespace vertical {

namespace {

// One column of readings per node, (MNEI - 1) NFEN long, and the heights of
// a node's levels; with what they were formed from: the levels, and each
// node's old surface, still-water depth and neighbour row.
hyloma::Array2<Reading> readings;
hyloma::Array1<double> heights;
struct Formed {
    bool any = false;
    hyloma::Array1<unsigned char> node;  // 1 when the node's set is formed
    hyloma::Array1<double> sigma;
    hyloma::Array1<double> eta1;
    hyloma::Array1<double> dp;
    hyloma::Array2<int> neighbours;
};
Formed formed;

std::span<const double> levels() {
    return {global_3dvs::sigma.data(), static_cast<std::size_t>(global_3dvs::NFEN)};
}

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

void keep_storage() {
    // Readings taken afresh hold no node's set.
    const Reading* const before = readings.data();
    keep(readings, "equal_height_readings", std::max(column_length(), 1), mesh::NP);
    if (readings.data() != before) formed.any = false;
    keep(heights, "equal_height_level_heights", global_3dvs::NFEN);
}

// Whether node i's readings were formed for the present levels, old
// surfaces, still-water depths and neighbours.
bool still_hold(int i) {
    if (!formed.any || formed.eta1.size(1) != mesh::NP || formed.node(i) == 0 || formed.sigma.size(1) != global_3dvs::NFEN ||
        formed.neighbours.size(2) != mesh::neitab.size(2))
        return false;
    for (int k = 1; k <= global_3dvs::NFEN; ++k)
        if (formed.sigma(k) != global_3dvs::sigma(k)) return false;
    for (int slot = 1; slot <= mesh::neitab.size(2); ++slot) {
        const int m = mesh::neitab(i, slot);
        if (formed.neighbours(i, slot) != m) return false;
        if (slot <= mesh::nneigh(i) && (formed.eta1(m) != global::eta1(m) || formed.dp(m) != mesh::DP(m)))
            return false;
    }
    return true;
}

}  // namespace

void form_node_readings(int i, double H, std::span<Reading> out) {
    keep_storage();
    const int nfen = global_3dvs::NFEN;
    const std::span<const double> sigma = levels();
    double* const z = heights.data();
    const double dp_i = mesh::DP(i);
    for (int k = 0; k < nfen; ++k) z[k] = fem::level_height(sigma[static_cast<std::size_t>(k)], H, dp_i);
    Reading* r = out.data();
    for (int slot = 2; slot <= mesh::nneigh(i); ++slot, r += nfen) {
        // The neighbour's column, taken once for all the levels.
        const int m = mesh::neitab(i, slot);
        const double dp = mesh::DP(m);
        const double depth = fem::total_depth(global::eta1(m), dp);
        for (int k = 0; k < nfen; ++k) r[k] = reading_in_sigma(sigma, fem::sigma_at_height(z[k], dp, depth), k + 1);
    }
}

void begin_old_readings() {
    keep_storage();
    const int nfen = global_3dvs::NFEN, mnei = mesh::neitab.size(2);
    keep(formed.node, "equal_height_formed_nodes", mesh::NP);
    keep(formed.sigma, "equal_height_formed_sigma", nfen);
    keep(formed.eta1, "equal_height_formed_eta1", mesh::NP);
    keep(formed.dp, "equal_height_formed_dp", mesh::NP);
    keep(formed.neighbours, "equal_height_formed_neighbours", mesh::NP, mnei);
    formed.node.fill(0);
    for (int k = 1; k <= nfen; ++k) formed.sigma(k) = global_3dvs::sigma(k);
    for (int n = 1; n <= mesh::NP; ++n) {
        formed.eta1(n) = global::eta1(n);
        formed.dp(n) = mesh::DP(n);
    }
    for (int slot = 1; slot <= mnei; ++slot)
        for (int n = 1; n <= mesh::NP; ++n) formed.neighbours(n, slot) = mesh::neitab(n, slot);
    formed.any = true;
}

std::span<const Reading> form_old_readings(int i) {
    const auto count = static_cast<std::size_t>(std::max(mesh::nneigh(i) - 1, 0) * global_3dvs::NFEN);
    const std::span<Reading> set{&readings(1, i), count};
    form_node_readings(i, fem::total_depth(global::eta1(i), mesh::DP(i)), set);
    formed.node(i) = 1;
    return set;
}

std::span<const Reading> old_readings(int i) {
    if (!still_hold(i)) return {};
    const auto count = static_cast<std::size_t>(std::max(mesh::nneigh(i) - 1, 0) * global_3dvs::NFEN);
    return {&readings(1, i), count};
}

}  // namespace vertical
