// The mass of the nodes at the edge of the wet area.
//
// An element with a dry node, or switched off, adds nothing to the
// continuity equation, yet the surface of each of its wet nodes spans it
// all the same: the volume of the mesh is the sum over all elements of a
// third of the element area times the surface at each of its nodes. Were
// the mass of such a node taken over its active elements alone, every
// change the solve makes there would be counted over a smaller area than
// the one it raises, and a front running out over a dry bed would gain
// water with every step until it piled up and stopped the run. So each wet
// node of such an element gets the element's share of the mass as well,
// lumped on its diagonal (a third of the element area): on the left for the
// new change, (1/DT^2 + tau0/(2 DT)) A/3, and on the right for the previous
// one, (1/DT^2 - tau0/(2 DT)) A/3.
//
// The share is taken where the water of the wet nodes stands level with or
// above the surface of the dry ones, to within the 0.2 H0 by which a node
// that dried may sit below H0: water running out over dry ground. Where
// the water has drawn back below the dry nodes (an ebbing shore), the
// surface spanned between them lies mostly under the bed, and the node
// keeps the mass of its active elements, which the flow through them fills
// and drains. An element switched off with its three nodes wet always
// takes the share.
//
// build_matrix finds the elements and adds the shares to the diagonal at
// every rebuild, and the matrix is rebuilt whenever the elements at the
// front change, as the surfaces move, so that the matrix of a step follows
// from the state of the step alone (as a continued run finds it); the load
// of each step, and the corrector's, adds the previous change over them.
// Runs in which every element is active (all runs without wetting and
// drying) are untouched: the list of such elements is empty.
#include <algorithm>
#include <limits>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"

namespace gwce {

namespace {

// Whether the wet nodes of inactive element e (count of them wet) spread
// their water over it: three wet nodes, or the highest wet surface no lower
// than the highest dry one less 0.2 H0.
bool water_stands_over(const int n[3], int count) {
    using global::eta2;
    using global::nodecode;
    if (count == 3) return true;
    double wet = -std::numeric_limits<double>::infinity(), dry = wet;
    for (int k = 0; k < 3; ++k) {
        double& top = nodecode(n[k]) == 1 ? wet : dry;
        top = std::max(top, eta2(n[k]));
    }
    return wet >= dry - 0.2 * global::h0;
}

// Whether element e takes its share of the mass at its wet nodes.
bool at_front(int e) {
    using global::nodecode;
    const int n[3] = {mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3)};
    if (fem::element_factor(n, e) != 0) return false;
    const int count = nodecode(n[0]) + nodecode(n[1]) + nodecode(n[2]);
    return count > 0 && water_stands_over(n, count);
}

}  // namespace

void add_front_mass_to_matrix() {
    using namespace global;
    const auto& tau = nodalattributes::tau0var;
    front_count = 0;
    for (int e = 1; e <= mesh::NE; ++e) {
        front_flags(e) = at_front(e) ? 1 : 0;
        if (front_flags(e) == 0) continue;
        front_elements(++front_count) = e;
        const int n[3] = {mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3)};
        const double t[3] = {tau(n[0]), tau(n[1]), tau(n[2])};
        // The lumped mass of a node's share, as the element matrix has it.
        const double share = 4.0 * (fem::average(t) * 0.5 + 1.0 / dt) * (mesh::areas(e) * 0.5) / dt / 12.0;
        for (int k = 0; k < 3; ++k) {
            if (nodecode(n[k]) != 1) continue;
            double& d = ilump != 0 ? coefd(n[k]) : COEF(n[k], 1);
            d += share;
        }
    }
}

bool front_moved() {
    if (global::NOLIFA != 2) return false;
    for (int e = 1; e <= mesh::NE; ++e)
        if ((at_front(e) ? 1 : 0) != front_flags(e)) return true;
    return false;
}

void add_front_mass_to_load(const hyloma::Array1<double>& change) {
    using namespace global;
    for (int f = 1; f <= front_count; ++f) {
        const int e = front_elements(f);
        // The lumped mass factor of the previous change, as the element
        // load has it.
        const double m = 4.0 * element_load_factors(mass_factor + 1, e);
        for (int k = 1; k <= 3; ++k) {
            const int n = mesh::nm(e, k);
            if (nodecode(n) == 1) gwce_lv(n) += m * change(n);
        }
    }
}

}  // namespace gwce
