// Wetting and drying of a depth-integrated run, once per step after the
// continuity solve. The passes run in a fixed order: drying of shallow
// nodes, wetting of dry nodes from their wet neighbours (with the barrier
// count), the rescue of nodes beside barrier flow, element drying, the
// active-element totals with the landlocked nodes, then the new codes and
// the count of changes. Node k of an element is its k-th node in nm. The
// water of the lift that keeps a drying node at 0.8 h0 is taken back last
// from the wet nodes around it, so that drying adds no water to the mesh.
//
// The barrier count reads global::nibnodecode, which the barrier fluxes of
// the step set; a subdomain run imposes the recorded codes of its boundary
// nodes. While a changing bed moves through its transition, elements that
// stand deep enough are wetted whole.
//
// A node wetted in a depth-integrated run sets the friction coefficient
// of the flow that wets it; in a run with vertical levels it sets the
// bottom stress bsx1, bsy1 that the next continuity step reads, from the
// bed velocity of the wet node by the run's bottom condition (ISlip): the
// viscous stress of the lowest layer (no slip), the linear slip KP q1, the
// log-law quadratic slip, and for ISlip 3 the drag tk q1 that the vertical
// solution uses.
#include "wetdry/wetdry.hpp"

#include <algorithm>
#include <cmath>
#include <complex>

#include "boundaries/boundaries.hpp"
#include "fem/element.hpp"
#include "global/global.hpp"
#include "global/records.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"

namespace wetdry {

namespace {

// The water column DP + eta2 at node n, by which the passes judge a node
// wet or dry whatever the finite amplitude switch says.
double water_column(int n) { return fem::water_column(global::eta2(n), mesh::DP(n)); }

// The drag coefficient of node n: FRIC, or from Manning's n (floored at the
// lower limit and stored into FRIC).
double drag_coefficient(int n) {
    using namespace nodalattributes;
    if (!loadmanningsn) return FRIC(n);
    const double Hf = fem::total_depth(global::eta2(n), mesh::DP(n));
    double Cd = global::g * (manningsn(n) * manningsn(n)) / std::pow(Hf, 1.0 / 3.0);
    if (Cd < bfcdllimit) Cd = bfcdllimit;
    FRIC(n) = Cd;
    return Cd;
}

// The depth factor of the quadratic and hybrid friction laws at depth H.
double friction_factor(double H) {
    using namespace nodalattributes;
    return ifnlbf + ifhybf * std::pow(1.0 + std::pow(nodalattributes::hbreak / H, ftheta), fgamma / ftheta);
}

// The von Karman constant of the log-law bed.
constexpr double von_karman = 0.41;

// The total depth ifnlfa eta2 + DP of the friction laws at node n.
double friction_depth(int n) { return fem::total_depth(global::eta2(n), mesh::DP(n)); }

// The bed roughness length of node n, of total depth Hf, in a run with
// vertical levels.
double roughness_length(int n, double Hf) {
    return nodalattributes::bottom_roughness_length(n, Hf, global::g, global_3dvs::Z0B);
}

// The kinematic bottom stress bsx + i bsy at node n of a run with vertical
// levels, from its two lowest levels q1, q2, its total depth Hf and bed
// roughness z0, by the bottom condition:
//   no slip (0): ev(1) (q2 - q1) / (sigma2 - sigma1) / (Hf / 2), the
//     viscous stress of the lowest layer, its sigma gradient turned into
//     a vertical one;
//   linear slip (1): KP q1;
//   quadratic slip (2): |q1| max(0.0025, min(1, Cd)) q1 with the log-law
//     coefficient Cd = (0.41 / ln((z1 + z0) / z0))^2 at the height z1 of
//     the lowest layer's middle;
//   3: tk q1, the drag the vertical solution applies.
std::complex<double> bed_stress(int n, double Hf, double z0) {
    using namespace global_3dvs;
    const std::complex<double> q1 = q(n, 1);
    const std::complex<double> q2 = q(n, 2);
    const double layer = sigma(2) - sigma(1);
    switch (ISlip) {
    case 0:
        return evtot(1) * (q2 - q1) / layer / (Hf * 0.5);
    case 1:
        return KP * q1;
    case 2: {
        const double z1 = std::fabs(layer * 0.5 * Hf);
        const double root = von_karman / std::log((z1 + z0) / z0);
        const double c = std::abs(q1) * std::max(0.0025, std::min(1.0, root * root));
        return c * q1;
    }
    default:
        return global::tk(n) * q1;
    }
}

void store_bed_stress(int n, std::complex<double> B) {
    global::bsx1(n) = B.real();
    global::bsy1(n) = B.imag();
}

// Whether any node receives barrier flow this step: only barrier runs set
// the node flags.
bool barrier_flow() { return boundaries::nfluxib == 1 || boundaries::nfluxibp == 1; }

// Wetting of the one dry node of an element from its higher wet
// neighbour, in a depth-integrated run.
void wet_from_neighbour(int e) {
    using namespace global;
    const int k[3] = {mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3)};
    if (nodecode(k[0]) + nodecode(k[1]) + nodecode(k[2]) != 2) return;
    int di = 0;
    while (nodecode(k[di]) != 0) ++di;
    const int after = k[(di + 1) % 3];
    const int other = k[(di + 2) % 3];
    if (water_column(after) < hoff || water_column(other) < hoff) return;

    // The supplying node: the higher wet node, the one after the dry
    // node in element order on a tie.
    const int d = k[di];
    const int s = eta2(other) > eta2(after) ? other : after;

    // Distance, head and depth at the supplying node.
    const double dx = mesh::X(d) - mesh::X(s);
    const double dy = mesh::Y(d) - mesh::Y(s);
    const double DIST = std::sqrt(dx * dx + dy * dy);
    const double DELETA = std::max(0.0, eta2(s) - eta2(d));
    const double H = water_column(s);

    // With vertical levels: the mean velocity of a log-law profile that the
    // head drives; the dry node takes the bed stress of the supplying one.
    if (C3D) {
        const double z0 = roughness_length(s, friction_depth(s));
        const double VEL =
            ((z0 + H) * std::log((z0 + H) / z0) - H) * std::sqrt(g * H * DELETA / DIST) / (von_karman * H);
        if (VEL > velmin) {
            nnodecode(d) = 1;
            const std::complex<double> B = bed_stress(s, friction_depth(s), z0);
            store_bed_stress(s, B);
            store_bed_stress(d, B);
        }
        return;
    }

    // The velocity the head drives against the friction of a flow at
    // velmin; the friction of the supplying node follows the flow.
    if (!C2DDI) return;
    const double Cd = drag_coefficient(s);
    const double F = friction_factor(H);
    const double TKW = Cd * (nodalattributes::iflinbf + F * velmin / H);
    const double VEL = g * (DELETA / DIST) / std::max(1.0e-4, TKW);
    if (VEL > velmin) {
        nnodecode(d) = 1;
        tk(s) = Cd * (nodalattributes::iflinbf + F * VEL / H);
        tkm(1, s) = tk(s);
        tkm(2, s) = tk(s);
    }
}

// The wetting that goes with a changing bed: every element with a dry node
// whose three nodes stand at least hoff deep has its dry nodes wetted, with
// the friction of a flow at velmin.
void wet_during_bathymetry_change() {
    using namespace global;
    if (!C2DDI && !C3D) return;
    for (int e = 1; e <= mesh::NE; ++e) {
        const int k[3] = {mesh::nm(e, 1), mesh::nm(e, 2), mesh::nm(e, 3)};
        if (nodecode(k[0]) + nodecode(k[1]) + nodecode(k[2]) > 2) continue;
        if (nnodecode(k[0]) + nnodecode(k[1]) + nnodecode(k[2]) > 2) continue;
        if (water_column(k[0]) < hoff || water_column(k[1]) < hoff || water_column(k[2]) < hoff) continue;
        for (int p = 0; p < 3; ++p) {
            const int n = k[p];
            if (nnodecode(n) == 1) continue;
            nnodecode(n) = 1;
            // With vertical levels the node's own bed stress, stored at it
            // and at the node before it in the element.
            if (C3D) {
                const double Hf = friction_depth(n);
                const std::complex<double> B = bed_stress(n, Hf, roughness_length(n, Hf));
                store_bed_stress(n, B);
                store_bed_stress(k[(p + 2) % 3], B);
                continue;
            }
            const double H = water_column(n);
            tk(n) = drag_coefficient(n) * (nodalattributes::iflinbf + friction_factor(H) * velmin / H);
            tkm(1, n) = tk(n);
            tkm(2, n) = tk(n);
        }
    }
}

// Whether element e stands too shallow on its higher side: one node
// strictly lowest and either of the two others shallower than hoff.
bool too_shallow(int e) {
    const int k1 = mesh::nm(e, 1), k2 = mesh::nm(e, 2), k3 = mesh::nm(e, 3);
    const double e1 = global::eta2(k1), e2 = global::eta2(k2), e3 = global::eta2(k3);
    const double h1 = water_column(k1), h2 = water_column(k2), h3 = water_column(k3);
    if (e1 >= e2 && e2 > e3) return h1 < hoff || h2 < hoff;
    if (e2 >= e3 && e3 > e1) return h2 < hoff || h3 < hoff;
    if (e3 >= e1 && e1 > e2) return h3 < hoff || h1 < hoff;
    if (e1 >= e3 && e3 > e2) return h1 < hoff || h3 < hoff;
    if (e2 >= e1 && e1 > e3) return h2 < hoff || h1 < hoff;
    if (e3 >= e2 && e2 > e1) return h3 < hoff || h2 < hoff;
    return false;
}

// Whether the surface of node m is imposed by the records of a subdomain
// run: such a node has been lowered already in the run that wrote them.
bool surface_from_records(int m) {
    using namespace subdomain;
    if (!subdomainOn) return false;
    if (enforcebn == 1)
        for (int k = 1; k <= ncbn; ++k)
            if (cbn(k) == m) return true;
    if (enforcebn == 2)
        for (int k = 1; k <= nobn; ++k)
            if (obn(k) == m) return true;
    return false;
}

// The area, a third of each element, that node n shares with its
// neighbour in entry p of its row of neitab: the elements on either side of
// the edge between them, entries p - 1 (towards the next neighbour) and
// p - 2 (from the one before, the last for the first) of its row of
// neitabele.
double shared_area(int n, int p) {
    const int before = p == 2 ? mesh::nneigh(n) - 1 : p - 2;
    double area = 0.0;
    for (const int k : {before, p - 1}) {
        const int e = mesh::neitabele(n, k);
        if (e != 0) area += mesh::areas(e) / 6.0;
    }
    return area;
}

// The volume of the lift of node n by rise (m) taken back from the wet
// nodes that share an element with it, in proportion to the area they
// share with n: node m gives part shared_area of the volume and is lowered
// by that over node_area(m), the area over which the volume of the mesh
// counts its surface (a third of every element around it), but never below
// hoff (a node with less water above hoff gives what it holds). The lift
// adds node_area(n) rise. The shares read only the elements around n and
// the codes of its neighbours, and a node whose surface a subdomain run
// takes from its records (lowered already in the run that wrote them) keeps
// its recorded surface, so that a subdomain run takes the lifts inside it
// as the whole run does. The change of the step, etas, which the next
// continuity step carries on, takes the lift and the lowering too, so that
// it stays the change of the surface over the step (as a hot start, which
// rebuilds it from the two surfaces, finds it).
void take_lift_from_neighbours(int n, double rise) {
    using namespace global;
    double shared = 0.0;
    for (int p = 2; p <= mesh::nneigh(n); ++p)
        if (nodecode(mesh::neitab(n, p)) == 1) shared += shared_area(n, p);
    if (shared <= 0.0) return;
    const double part = node_area(n) * rise / shared;
    for (int p = 2; p <= mesh::nneigh(n); ++p) {
        const int m = mesh::neitab(n, p);
        if (nodecode(m) != 1 || surface_from_records(m)) continue;
        const double lowering =
            std::min(part * shared_area(n, p) / node_area(m), std::max(0.0, water_column(m) - hoff));
        eta2(m) -= lowering;
        etas(m) -= lowering;
    }
}

}  // namespace

void initializewettinganddrying() {
    using namespace global;
    hyloma::allocate(nibcnt, "nibcnt", sizes::MNP, 0);
    hyloma::allocate(noffold, "noffold", sizes::MNE, 1);
    hyloma::allocate(lifted, "lifted", sizes::MNP, 0);
    hyloma::allocate(lift, "lift", sizes::MNP, 0.0);
    // A third of the area of every element around each node.
    hyloma::allocate(node_area, "node_area", sizes::MNP, 0.0);
    for (int e = 1; e <= mesh::NE; ++e)
        for (int k = 1; k <= 3; ++k) node_area(mesh::nm(e, k)) += mesh::areas(e) / 6.0;
    nnodecode.fill(1);
    nodecode.fill(1);
    habsmin = 0.8 * h0;
    hoff = 1.2 * h0;
}

void computewettinganddrying(int) {
    using namespace global;
    if (NOLIFA != 2) return;
    const int NP = mesh::NP;
    const int NE = mesh::NE;
    using mesh::nm;

    // Barrier counts from zero; every element starts switched on.
    for (int n = 1; n <= NP; ++n) nibcnt(n) = 0;
    for (int e = 1; e <= NE; ++e) {
        noffold(e) = noff(e);
        noff(e) = 1;
    }

    // Nodes whose water has fallen to h0 dry; below 0.8 h0 the surface
    // is lifted so that the depth stays at that level (the water of the lift
    // is taken back once the new state is known).
    lift_count = 0;
    for (int n = 1; n <= NP; ++n) {
        if (nodecode(n) == 1 && water_column(n) <= h0) {
            if (water_column(n) < habsmin) {
                lifted(++lift_count) = n;
                lift(lift_count) = habsmin - water_column(n);
                eta2(n) = habsmin - mesh::DP(n);
                etas(n) += lift(lift_count);
            }
            nnodecode(n) = 0;
            nodecode(n) = 0;
            ++ncchange;
        }
    }

    // Wetting from wet neighbours, reading the codes as the drying pass left
    // them, and the barrier count of every node.
    const bool barriers = barrier_flow();
    for (int e = 1; e <= NE; ++e) {
        wet_from_neighbour(e);
        if (barriers) {
            const int S = nibnodecode(nm(e, 1)) + nibnodecode(nm(e, 2)) + nibnodecode(nm(e, 3));
            for (int k = 1; k <= 3; ++k) nibcnt(nm(e, k)) += S;
        }
    }

    // While the bed changes, elements deep enough are wetted whole.
    if (NDDT != 0 && TimeLoc <= btime_end + dtdp) wet_during_bathymetry_change();

    // A subdomain's boundary nodes take their recorded codes.
    if (subdomain::subdomainOn) subdomain::impose_wet_dry();

    // Nodes at or beside barrier flow are wet.
    for (int n = 1; n <= NP; ++n)
        if (nibcnt(n) > 0 && nnodecode(n) == 0) nnodecode(n) = 1;

    // Elements too shallow on their higher side are switched off, unless
    // all three nodes take part in barrier flow.
    if (noffactive) {
        for (int e = 1; e <= NE; ++e) {
            if (nibcnt(nm(e, 1)) > 0 && nibcnt(nm(e, 2)) > 0 && nibcnt(nm(e, 3)) > 0) continue;
            if (too_shallow(e)) noff(e) = 0;
        }
    }

    // Active elements and wet area per node; a wet node without an
    // active element is landlocked and dries.
    for (int n = 1; n <= NP; ++n) {
        mesh::mju(n) = 0;
        mesh::totalarea(n) = 0.0;
    }
    for (int e = 1; e <= NE; ++e) {
        const int A = nnodecode(nm(e, 1)) * nnodecode(nm(e, 2)) * nnodecode(nm(e, 3)) * noff(e);
        if (A == 0) continue;
        for (int k = 1; k <= 3; ++k) {
            const int n = nm(e, k);
            mesh::mju(n) += A;
            mesh::totalarea(n) += A * mesh::areas(e) * 0.5;
        }
    }
    for (int n = 1; n <= NP; ++n) {
        if (nnodecode(n) == 1 && mesh::mju(n) == 0) nnodecode(n) = 0;
        if (mesh::mju(n) == 0) mesh::mju(n) = 1;
    }

    // The recorded codes again, over the landlocked test.
    if (subdomain::subdomainOn) subdomain::impose_wet_dry();

    // The new codes, and every change of a node or an element.
    for (int n = 1; n <= NP; ++n) {
        if (nnodecode(n) != nodecode(n)) {
            nodecode(n) = nnodecode(n);
            ++ncchange;
        }
    }
    for (int e = 1; e <= NE; ++e)
        if (noff(e) != noffold(e)) ++ncchange;

    // The lifts would add water to the mesh: their volume comes from the
    // nodes around them that stay wet, after every test of the call has
    // read the surfaces as they were.
    for (int k = 1; k <= lift_count; ++k) take_lift_from_neighbours(lifted(k), lift(k));
}

}  // namespace wetdry
