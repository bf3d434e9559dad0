// The weir and pipe flow formulas of the barrier entries and the loops of
// the time step that apply them.
#include "weir/weir_flux.hpp"

#include <cmath>
#include <numbers>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "weir/time_varying.hpp"
#include "weir/weir.hpp"

namespace weir_flux {

namespace {

// No weir flow below this head over the crest (m).
constexpr double min_weir_head = 0.04;
// No weir flow between faces whose levels differ by less than this (m).
constexpr double min_weir_difference = 0.01;
// No pipe flow below this head, nor between heads closer than this (m).
constexpr double min_pipe_head = 0.04;

// Free-flow discharge per unit width over a weir of head f and coefficient
// c: f c sqrt(g f).
double free_weir_flow(double f, double c) { return f * c * std::sqrt(global::g * f); }

// Submerged discharge per unit width: downstream head hd times c times the
// velocity of the level difference d, sqrt(2 g d).
double submerged_weir_flow(double hd, double c, double d) { return hd * c * std::sqrt(2.0 * global::g * d); }

// The crest of the current step of entry I: a time-varying weir moves it
// from the previous step's height first, and the weir output records its
// change from the mesh crest.
void update_crest(int I, double t, bool varying_kind, const hyloma::Array1<double>& previous,
                  hyloma::Array1<double>& current, const hyloma::Array1<double>& mesh_crest) {
    if (!varying_kind) return;
    if (time_varying_weir_boundary::bar_deg(I) != 0)
        time_varying_weir_boundary::COMPUTE_BARRIER_HEIGHT(I, t, previous(I), current(I));
    if (global::tvw.allocated()) global::tvw(boundaries::nbv(I)) = current(I) - mesh_crest(I);
}

// Wet nodes along the face of internal entry I at position J of a segment
// of N pairs: the neighbouring entries on the same face, counted at the
// entries' own nodes (nA) and at the nodes facing them (nB). A single pair
// has no neighbour on its face: its own pair stands for it.
void wet_neighbours(int I, int J, int N, int& nA, int& nB) {
    using boundaries::ibconn;
    using boundaries::nbv;
    const auto& wet = global::nodecode;
    auto add = [&](int e) {
        nA += wet(nbv(e));
        nB += wet(ibconn(e));
    };
    nA = nB = 0;
    if (N == 1) {
        add(I);
    } else if (J == 1 || J == N + 1) {
        add(I + 1);
    } else if (J == N || J == 2 * N) {
        add(I - 1);
    } else {
        add(I - 1);
        add(I + 1);
    }
}

}  // namespace

void COMPUTE_EXTERNAL_BOUNDARY_FLUX(int I, double t, double& Q) {
    update_crest(I, t, weir::ext_tvw != 0, weir::barlanht1, weir::barlanht2, boundaries::barlanht);
    const int A = boundaries::nbv(I);
    const double H = 2.0 * (global::eta2(A) - weir::barlanht2(I)) / 3.0;
    Q = H > min_weir_head ? -free_weir_flow(H, boundaries::barlancfsp(I) * global::rampintflux) : 0.0;
}

void COMPUTE_INTERNAL_BOUNDARY_FLUX(int I, int J, int K, double t, double& Q) {
    using namespace global;
    const int A = boundaries::nbv(I);
    const int B = boundaries::ibconn(I);
    int nA = 0, nB = 0;
    wet_neighbours(I, J, boundaries::nvell(K), nA, nB);
    update_crest(I, t, weir::int_tvw != 0, weir::barinht1, weir::barinht2, boundaries::barinht);
    Q = 0.0;

    const double C = weir::barinht2(I);
    const double hA = eta2(A) - C, hB = eta2(B) - C;
    if ((hA < 0.0 && hB < 0.0) || std::fabs(hA - hB) < min_weir_difference) return;
    const double R = rampintflux;
    if (hA > hB && hA > min_weir_head) {
        // Water leaves the domain at A.
        if (nodecode(A) == 0 || nA == 0) return;
        const double f = 2.0 * hA / 3.0;
        if (hB > f)
            Q = -submerged_weir_flow(hB, R * boundaries::barincfsb(I), hA - hB);
        else
            Q = -free_weir_flow(f, boundaries::barincfsp(I) * R);
    } else if (hB > hA && hB > min_weir_head) {
        // A receives water from B.
        if (nodecode(B) == 0 || nB == 0) return;
        const double f = 2.0 * hB / 3.0;
        if (hA > f)
            Q = submerged_weir_flow(hA, R * boundaries::barincfsb(I), hB - hA);
        else
            Q = free_weir_flow(f, boundaries::barincfsp(I) * R);
        nibnodecode(A) = 1;
    }
}

// The pipe flux is a discharge (pipe area times velocity) that the caller
// adds to a flux per unit width without dividing by any width: meshes
// whose pipe coefficients were calibrated against it depend on that.
void COMPUTE_CROSS_BARRIER_PIPE_FLUX(int I, double, double& Q) {
    using namespace global;
    const int A = boundaries::nbv(I);
    const int B = boundaries::ibconn(I);
    const double P = boundaries::pipeht(I);
    const double D = boundaries::pipediam(I);
    const double a = 0.25 * std::numbers::pi * D * D;
    const double c = boundaries::pipecoef(I);
    const double R = rampintflux;
    const double H1 = eta2(A) - P, H2 = eta2(B) - P;
    if ((H1 < 0.0 && H2 < 0.0) || std::fabs(H1 - H2) < min_pipe_head) {
        Q = 0.0;
        return;
    }
    if (H1 > H2 && H1 > min_pipe_head) {
        // A upstream: water leaves the domain at A.
        if (nodecode(A) == 0)
            Q = 0.0;
        else if (H2 <= 0.0)
            Q = -R * a * std::sqrt(2.0 * g * H1 / (1.0 + c));
        else
            Q = -R * a * std::sqrt(2.0 * g * (H1 - H2) / c);
    } else if (H2 > H1 && H2 > min_pipe_head) {
        // B upstream: A receives water.
        if (nodecode(B) == 0) {
            Q = 0.0;
        } else {
            if (H1 <= 0.0)
                Q = R * a * std::sqrt(2.0 * g * H2 / (1.0 + c));
            else
                Q = R * a * std::sqrt(2.0 * g * (H2 - H1) / c);
            nibnodecode(A) = 1;
        }
    }
}

void set_barrier_fluxes() {
    using boundaries::lbcodei;
    const int nvel = boundaries::NVEL;
    const double t = global::TimeLoc;
    auto& qn2 = global::qn2;

    if (boundaries::nfluxb == 1)
        for (int I = 1; I <= nvel; ++I)
            if (boundaries::is_external_barrier(lbcodei(I))) COMPUTE_EXTERNAL_BOUNDARY_FLUX(I, t, qn2(I));

    if (boundaries::nfluxib == 1) {
        global::nibnodecode.fill(0);
        // A barrier segment lists both faces of its pairs, one after the
        // other; every other segment holds one entry per node.
        int I = 0;
        for (int K = 1; K <= boundaries::nbou; ++K) {
            const int N = boundaries::nvell(K);
            if (N >= 1 && I + 1 <= nvel && boundaries::is_internal_barrier(lbcodei(I + 1))) {
                for (int J = 1; J <= 2 * N; ++J) {
                    ++I;
                    COMPUTE_INTERNAL_BOUNDARY_FLUX(I, J, K, t, qn2(I));
                }
            } else {
                I += N;
            }
        }
    }

    if (boundaries::nfluxibp == 1)
        for (int I = 1; I <= nvel; ++I)
            if (boundaries::has_pipes(lbcodei(I))) {
                double Q = 0.0;
                COMPUTE_CROSS_BARRIER_PIPE_FLUX(I, t, Q);
                qn2(I) += Q;
            }
}

void move_barrier_crests() {
    const int nvel = boundaries::NVEL;
    if (boundaries::nfluxib == 1)
        for (int I = 1; I <= nvel; ++I) weir::barinht1(I) = weir::barinht2(I);
    if (boundaries::nfluxb == 1)
        for (int I = 1; I <= nvel; ++I) weir::barlanht1(I) = weir::barlanht2(I);
}

}  // namespace weir_flux
