// The second half of a 3D step; see depth_means.hpp. The vertical momentum
// solution hands over once qkp1 is solved and smoothed; this half ends the
// step for vssol.
#include "momentum_3d/depth_means.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "fem/element.hpp"
#include "fem/lanes.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/format.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/salinity_temperature.hpp"
#include "momentum_3d/vertical_velocity.hpp"
#include "nodalattr/nodalattr.hpp"
#include "write_output/output_3d.hpp"

namespace {

using Complex = std::complex<double>;

// The unit of "fort.1", where vsdisp leaves its diagnostics.
constexpr int diagnostic_unit = 1;

// The advection switch of node i: with the advection-state attribute a node
// shallower than its value has no advection, and no dispersion terms.
void node_advection_switch(int i) {
    if (!nodalattributes::loadadvectionstate) return;
    global::ifnlct = mesh::DP(i) < nodalattributes::advectionstate(i) ? 0 : global::ifnlcte;
}

// A third of the thickness (sigma(k + 1) - sigma(k)) / 3 of each layer k of
// the present levels, at index k - 1: the weights of the profile integrals,
// formed once for every node.
std::vector<double> thirds;
void form_layer_thirds(std::vector<double>& to) {
    const auto& sigma = global_3dvs::sigma;
    const int n = global_3dvs::NFEN;
    to.resize(static_cast<std::size_t>(std::max(n - 1, 0)));
    for (int k = 1; k < n; ++k) to[static_cast<std::size_t>(k - 1)] = (sigma(k + 1) - sigma(k)) / 3.0;
}
void form_layer_thirds() { form_layer_thirds(thirds); }

void dispersion_terms(std::int32_t it, int node, double H, double U, double V, const double* thirds, double& duu,
                      double& duv, double& dvv);

// The depth means, fluxes, bottom stress and dispersion terms of every
// node, into the 2D arrays the GWCE of the next step reads.
void hand_depth_means_to_2d(std::int32_t it) {
    using namespace global_3dvs;
    form_layer_thirds();
    int dispersed = 0;
    for (int i = 1; i <= mesh::NP; ++i) {
        const double Hr2 = fem::total_depth(global::eta2(i), mesh::DP(i));
        const double H2 = std::max(global::h0, Hr2);
        const Complex mean = momentum_3d::depth_mean_velocity(i);
        uu(i) = mean.real();
        vv(i) = mean.imag();
        // The flux follows the water column itself, a drying one too.
        dafluxx(i) = uu(i) * Hr2;
        dafluxy(i) = vv(i) * Hr2;
        const Complex stress = momentum_3d::bottom_stress(i, H2);
        bsx(i) = stress.real();
        bsy(i) = stress.imag();
        duu(i) = 0.0;
        duv(i) = 0.0;
        dvv(i) = 0.0;
        node_advection_switch(i);
        if (global::ifnlct == 1) {
            dispersion_terms(it, i, Hr2, uu(i), vv(i), thirds.data(), duu(i), duv(i), dvv(i));
            dispersed = i;
        }
    }
    // gamma holds the profile of the last node dispersed, as when each
    // node's profile is copied there in turn.
    if (dispersed != 0) std::copy_n(&qkp1(dispersed, 1), NFEN, &global_3dvs::gamma(1));
}

template <class T>
void copy_whole_columns(hyloma::ColumnArray<T>& to, const hyloma::ColumnArray<T>& from, int np, int nfen) {
    if (np < 1 || nfen < 1) return;
    const auto whole = static_cast<std::ptrdiff_t>(np - 1) * nfen;
    if (&to(np, 1) - &to(1, 1) == whole && &from(np, 1) - &from(1, 1) == whole) {
        std::copy_n(&from(1, 1), static_cast<std::size_t>(np) * static_cast<std::size_t>(nfen), &to(1, 1));
        return;
    }
    for (int i = 1; i <= np; ++i) std::copy_n(&from(i, 1), nfen, &to(i, 1));
}

// The old level is gone: the new velocities become the current ones.
void shift_levels() {
    using namespace global_3dvs;
    momentum_3d::copy_columns(q, qkp1, mesh::NP, NFEN);
    momentum_3d::copy_columns(wz, wzkp1, mesh::NP, NFEN);
}

// The integrals over sigma of the products of the two parts of a
// piecewise-linear profile, exact for it. The squares of u and of v are
// integrated side by side, u in one lane and v in the other.
struct ProfileIntegrals {
    double uu = 0.0;
    double uv = 0.0;
    double vv = 0.0;
};
ProfileIntegrals profile_integrals(const Complex* p, int n, const double* thirds) {
    fem::Pair squares{0.0, 0.0};
    double uv = 0.0;
    for (int k = 1; k < n; ++k) {
        const double third = thirds[k - 1];
        const fem::Pair low{p[k - 1].real(), p[k - 1].imag()}, high{p[k].real(), p[k].imag()};
        squares += third * (low * low + low * high + high * high);
        const double u0 = low[0], u1 = high[0], v0 = low[1], v1 = high[1];
        uv += third * (u0 * v0 + u1 * v1 + (u0 * v1 + u1 * v0) / 2.0);
    }
    return {squares[0], uv, squares[1]};
}

// A negative partial integral: the heading on the screen, the heading, the
// profile and the value in "fort.1". The two cases keep their own texts.
enum class Partial { uu, vv };
void report_negative_partial(Partial which, std::int32_t it, int node, double value) {
    static const io::Format uu_screen(
        "(/'**** Serious Error Detected in SUBROUTINE VSDISP ***'/        '          the partial uu dispersion "
        "term < 0        '/        '        Diagnostic information written to unit 1    ')");
    static const io::Format uu_file(
        "(/'**** Serious Error Detected in SUBROUTINE VSDISP ***'/        '          the partial uu dispersion "
        "term < 0        ')");
    static const io::Format uu_value("('  Par uu = ',e14.6,' It will be set to 0.')");
    static const io::Format vv_screen(
        "(/'**** Serious Error Detected in SUBROUTINE VSSOL ****'/        '          the partial vv dispersion "
        "term < 0        '/        '       Diagnostic information written to unit 1    ')");
    static const io::Format vv_file(
        "(/'**** Serious Error Detected in SUBROUTINE VSSOL ****'/        '          the partial vv dispersion "
        "term < 0        ')");
    static const io::Format vv_value("('  Par vv = ',e14.6,' It will be set to 0.')");
    static const io::Format where("(/' Error occurred at node ',I6,' time step ',I8/)");
    static const io::Format heading("(8x,'sigMA',11x,'  u ',12x,'  v ')");
    static const io::Format level("(1x,3e16.8)");
    // Only the report can fail (a write): vsdisp is its source.
    const global::ScopedSource source("vsdisp");
    const bool uu = which == Partial::uu;
    const std::string place = io::format(where, node, it);

    io::units::write_line(global::screenunit, io::format(uu ? uu_screen : vv_screen));
    io::units::write_line(global::screenunit, place);
    io::units::flush(global::screenunit);

    io::units::write_line(diagnostic_unit, io::format(uu ? uu_file : vv_file));
    io::units::write_line(diagnostic_unit, place);
    io::units::write_line(diagnostic_unit, io::format(heading));
    const auto& gamma = global_3dvs::gamma;
    for (int k = 1; k <= global_3dvs::NFEN; ++k)
        io::units::write_line(diagnostic_unit,
                              io::format(level, global_3dvs::sigma(k), gamma(k).real(), gamma(k).imag()));
    io::units::write_line(diagnostic_unit, io::format(uu ? uu_value : vv_value, value));
    io::units::flush(diagnostic_unit);
}

}  // namespace

namespace momentum_3d {

Complex depth_mean_velocity(int i) {
    using namespace global_3dvs;
    double su = 0.0, sv = 0.0;
    for (int k = 1; k <= NFEN; ++k) {
        su += lvn(k) * qkp1(i, k).real();
        sv += lvn(k) * qkp1(i, k).imag();
    }
    return {0.5 * su, 0.5 * sv};
}

void copy_columns(hyloma::ColumnArray<double>& to, const hyloma::ColumnArray<double>& from, int np, int nfen) {
    copy_whole_columns(to, from, np, nfen);
}
void copy_columns(hyloma::ColumnArray<Complex>& to, const hyloma::ColumnArray<Complex>& from, int np, int nfen) {
    copy_whole_columns(to, from, np, nfen);
}

double division_half_depth(double H2) {
    const double half = H2 / 2.0;
    return half > 0.0 ? half : global::h0 / 2.0;
}

Complex bottom_stress(int i, double H2) {
    using namespace global_3dvs;
    if (ISlip != 0) return global::tk(i) * qkp1(i, 1);
    // The viscous flux at the bed. A column with neither a depth nor a
    // positive h0 has no height to take the derivative over, and no stress.
    const double half = division_half_depth(H2);
    if (half <= 0.0) return {};
    return ev(i, 1) * (qkp1(i, 2) - qkp1(i, 1)) / (sigma(2) - sigma(1)) / half;
}

}  // namespace momentum_3d

void vsdisp(std::int32_t it, int node, double H, double U, double V, double& duu, double& duv, double& dvv) {
    using global_3dvs::NFEN;
    // The node's profile in gamma, and the terms.
    std::copy_n(&global_3dvs::qkp1(node, 1), NFEN, &global_3dvs::gamma(1));
    std::vector<double> thirds;
    form_layer_thirds(thirds);
    dispersion_terms(it, node, H, U, V, thirds.data(), duu, duv, dvv);
}

namespace {

// vsdisp with the layer thirds at hand; gamma receives the node's profile
// only where a report shows it.
void dispersion_terms(std::int32_t it, int node, double H, double U, double V, const double* thirds, double& duu,
                      double& duv, double& dvv) {
    using global_3dvs::NFEN;
    // 1. The node's profile; at rest there is nothing to disperse.
    const Complex* q = &global_3dvs::qkp1(node, 1);
    if (std::all_of(q, q + NFEN, [](Complex v) { return v.real() == 0.0 && v.imag() == 0.0; })) {
        duu = duv = dvv = 0.0;
        return;
    }
    // 2. The integrals over sigma of the products of the profile.
    ProfileIntegrals s = profile_integrals(q, NFEN, thirds);
    // 3. A square cannot integrate to less than 0 on rising levels.
    if (s.uu < 0.0 || s.vv < 0.0) std::copy_n(q, NFEN, &global_3dvs::gamma(1));
    if (s.uu < 0.0) {
        report_negative_partial(Partial::uu, it, node, s.uu);
        s.uu = 0.0;
    }
    if (s.vv < 0.0) {
        report_negative_partial(Partial::vv, it, node, s.vv);
        s.vv = 0.0;
    }
    // 4. Depth integrals of the departures from the mean, dz = (H / 2) dsigma.
    duu = std::max(0.0, s.uu * H / 2.0 - H * U * U);
    duv = s.uv * H / 2.0 - H * U * V;
    dvv = std::max(0.0, s.vv * H / 2.0 - H * V * V);
}

}  // namespace

namespace momentum_3d {

void finish_vertical_solution(std::int32_t it, double TimeLoc) {
    // 1. Depth means, fluxes, bottom stress and dispersion for the 2D step.
    hand_depth_means_to_2d(it);
    // 2. The new vertical velocity from continuity.
    vertical_velocity_from_continuity();
    // 3. Boundary and river salinity and temperature at this time.
    if (global::CBaroclinic) boundary_scalars_at(TimeLoc);
    // 4. Salinity and temperature carried forward, the density after them.
    if (global_3dvs::c3d_btrans == 1) advance_salinity_and_temperature(TimeLoc);
    // 5. The new level becomes current, then the step's 3D output.
    shift_levels();
    write_output::writeOutput3D(TimeLoc, it);
}

}  // namespace momentum_3d
