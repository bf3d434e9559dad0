// The left-hand side of the continuity equation, per element e with
// factor F and nodes i, j (L = ilump):
//   COEF(i, i) += F (Kii + wd),  COEF(i, j) += F (Kij + wo)   consistent form,
//   coefd(i) += F wd                                           lumped form,
// the mass (1/DT^2 + tau0/(2 DT)) M and the surface-gradient stiffness
// g A00 DP K of the new level, with
//   w = (avg tau0 0.5 + 1/DT) (A2 0.5) / DT / 12,  wd = (2 + 2L) w,
//   wo = (1 - L) w,  Kij = (bi bj + ci cj) s,  s = avg DP g A00 / (2 A2).
// The lumped form has no stiffness: its surface gradient is explicit.
// The elevation-specified rows keep the diagonal ep (the root mean square
// of the assembled diagonal) alone, their columns moving to obccoef, and a
// zero diagonal becomes ep.
//
// The element slots are found once at start-up; the matrix (fixed-width
// rows COEF, or the lumped diagonal coefd) is rebuilt whenever the wet/dry
// state has changed, and a negative diagonal is reported and ends the run.
// initgwce calls measure_elements once; gwce_new calls build_matrix when
// ncchange is positive, before it assembles the load.
#include <cmath>
#include <span>
#include <string>

#include "fem/element.hpp"
#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "io/format.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "boundaries/boundaries.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"

namespace gwce {

namespace {

// The ordered node pairs of the six off-diagonal slots of an element.
constexpr int pair_i[6] = {1, 1, 2, 2, 3, 3};
constexpr int pair_j[6] = {2, 3, 1, 3, 1, 2};

constexpr int log_unit = 16;
constexpr int debug_unit = 899;

// The largest position p in 2..neimax of row ni of the neighbour table that
// holds nj; 0 when the row does not hold it.
int slot_of(int ni, int nj) {
    const int last = std::min(mesh::neimax, sizes::MNEI);
    for (int p = last; p >= 2; --p)
        if (mesh::neitab(ni, p) == nj) return p;
    return 0;
}

// Tau0 follows the friction of the step when it varies in time; it changes
// only with the matrix, so the matrix and the load read the same tau0.
void update_time_varying_tau0() {
    using namespace global;
    if (!nodalattributes::fulldomaintimevaryingtau0 && !nodalattributes::highrestimevaryingtau0) return;
    if (C2DDI) {
        for (int i = 1; i <= mesh::NP; ++i)
            tk(i) = std::max(std::fabs(tkm(1, i)) + std::fabs(tkm(3, i)), std::fabs(tkm(2, i)) + std::fabs(tkm(3, i)));
    }
    nodalattributes::calculatetimevaryingtau0(tk, mesh::nneigh, mesh::neitab, mesh::NP);
}

// The mass and stiffness of every element into COEF, or the mass into
// coefd.
void assemble_elements() {
    using namespace global;
    const int L = ilump;
    const auto& tau = nodalattributes::tau0var;
    for (int e = 1; e <= mesh::NE; ++e) {
        const fem::Element el = fem::element(e);
        const int n1 = el.n[0], n2 = el.n[1], n3 = el.n[2];
        const double F = fem::element_factor(el.n, e);
        const double A2 = el.A2;
        const double t[3] = {tau(n1), tau(n2), tau(n3)};
        const double w = (fem::average(t) * 0.5 + 1.0 / dt) * (A2 * 0.5) / dt / 12.0;
        const double wd = (2 + 2 * L) * w;
        if (L != 0) {
            coefd(n1) += F * wd;
            coefd(n2) += F * wd;
            coefd(n3) += F * wd;
            continue;
        }
        const double wo = (1 - L) * w;
        const double dp[3] = {mesh::DP(n1), mesh::DP(n2), mesh::DP(n3)};
        const double s = fem::average(dp) * g * a00 / (2.0 * A2);
        for (int i = 0; i < 3; ++i) {
            const double bi = el.b[i], ci = el.c[i];
            COEF(el.n[i], 1) += F * ((bi * bi + ci * ci) * s + wd);
        }
        for (int k = 0; k < 6; ++k) {
            const int p = elem_slot(k + 1, e);
            if (p == 0) continue;
            const int i = pair_i[k] - 1, j = pair_j[k] - 1;
            const double Kij = (el.b[i] * el.b[j] + el.c[i] * el.c[j]) * s;
            COEF(el.n[i], p) += F * (Kij + wo);
        }
    }
}

// Elevation-specified rows: the diagonal ep alone, and the couplings of the
// neighbours to the boundary node moved into obccoef. All boundary rows are
// cleared before the columns move, so two neighbouring boundary nodes keep
// a zero coupling in obccoef.
void set_boundary_rows() {
    using namespace global;
    const int neta = boundaries::neta;
    if (ilump != 0) {
        for (int K = 1; K <= neta; ++K) coefd(boundaries::nbd(K)) = ep;
        return;
    }
    for (int K = 1; K <= neta; ++K) {
        const int n = boundaries::nbd(K);
        COEF(n, 1) = ep;
        for (int m = 2; m <= mesh::nneigh(n); ++m) COEF(n, m) = 0.0;
    }
    obccoef.fill(0.0);
    for (int K = 1; K <= neta; ++K) {
        const int n = boundaries::nbd(K);
        for (int m = 2; m <= mesh::nneigh(n); ++m) {
            const int q = mesh::neitab(n, m);
            for (int p = 2; p <= mesh::nneigh(q); ++p) {
                if (mesh::neitab(q, p) != n) continue;
                obccoef(K, m - 1) = COEF(q, p);
                COEF(q, p) = 0.0;
            }
        }
    }
}

double& diagonal(int i) { return global::ilump != 0 ? global::coefd(i) : global::COEF(i, 1); }

// The error block of a node whose diagonal is negative, on the screen and
// in the log.
void report_negative_diagonal(int i, double d) {
    static const io::Format block(
        "(/,1X,'!!!!!!!!  ERROR  !!!!!!!',              /,1X,'THE DIAGONAL TERM IN THE EQUATION FOR NODE ',I10,    "
        "            '= ',E15.6,' AND IS <= 0',/)");
    const std::string lines = io::format(block, i, d);
    if (global::NSCREEN != 0 && sizes::MyPROC == 0) io::units::write_line(global::screenunit, lines);
    io::units::write_line(log_unit, lines);
}

// The elements around every node with a negative diagonal, with twice their
// areas, in "debug.txt" of the working directory.
void write_debug_file() {
    static const io::Format area("(F15.7)");
    io::units::open(debug_unit, "debug.txt", io::units::Status::Replace, io::units::Action::Write);
    for (int i = 1; i <= mesh::NP; ++i) {
        if (!(diagonal(i) < 0.0)) continue;
        for (int j = 2; j <= node_elements(i); ++j) {
            const int e = mesh::neitabele(i, j);
            if (e == 0) continue;
            io::units::write_line(debug_unit, "Node " + std::to_string(i) + " element " + std::to_string(j) +
                                                  " area=" + io::format(area, mesh::areas(e)));
        }
    }
    io::units::close(debug_unit);
}

// The consistent matrix handed to the solver to keep scaled until the next
// rebuild; the report level that prints the matrix of each solve, and a
// matrix the solver's scaling would change, keep to the plain solve.
void keep_for_solver() {
    using namespace global;
    if (ilump != 0 || ISLDIA >= 5 || iparm[8] != -2 || iparm[9] != 0) return;
    const std::size_t table = static_cast<std::size_t>(sizes::MNP) * static_cast<std::size_t>(sizes::MNEI);
    itpackv::keep_scaled_matrix(scaled_matrix, mesh::NP, sizes::MNP, sizes::MNEI,
                                std::span<std::int32_t>(mesh::neitab.data(), table),
                                std::span<const double>(COEF.data(), table));
}

}  // namespace

void measure_elements() {
    using mesh::nm;
    const int ne = mesh::NE;
    hyloma::allocate(elem_slot, "elem_slot", 6, ne, 0);
    hyloma::allocate(node_elements, "node_elements", sizes::MNP, 0);
    for (int e = 1; e <= ne; ++e) {
        const int n[4] = {0, nm(e, 1), nm(e, 2), nm(e, 3)};
        if (global::ilump == 0)
            for (int k = 0; k < 6; ++k) elem_slot(k + 1, e) = slot_of(n[pair_i[k]], n[pair_j[k]]);
        for (int i = 1; i <= 3; ++i) ++node_elements(n[i]);
    }
}

void build_matrix() {
    using namespace global;
    const int np = mesh::NP;
    ncchange = 0;
    scaled_matrix.ready = false;
    if (ilump != 0) {
        coefd.fill(0.0);
    } else {
        COEF.fill(0.0);
    }
    update_time_varying_tau0();
    measure_load_factors();
    assemble_elements();
    add_front_mass_to_matrix();

    // The root mean square of the assembled diagonal, boundary and dry
    // nodes included.
    double sum = 0.0;
    for (int i = 1; i <= np; ++i) sum += diagonal(i) * diagonal(i);
    ep = std::sqrt(sum / np);
    // With no active element at all (a mesh dry all over) the rows of the
    // elevation-specified nodes still need a diagonal to return their
    // imposed change.
    if (ep == 0.0) ep = 1.0;

    set_boundary_rows();

    // A zero diagonal (a node with no active element) becomes ep; a
    // negative one is reported and, once every node has been looked at,
    // ends the run.
    bool failed = false;
    for (int i = 1; i <= np; ++i) {
        double& d = diagonal(i);
        if (d == 0.0) {
            d = ep;
        } else if (d < 0.0) {
            report_negative_diagonal(i, d);
            failed = true;
        }
    }
    if (failed) {
        if (ilump == 0) write_debug_file();
        gwceTerminate();
    }
    keep_for_solver();
}

}  // namespace gwce
