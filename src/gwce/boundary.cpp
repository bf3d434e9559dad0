// The boundaries of the continuity equation.
//
// The elevation of level k+1 at an elevation-specified node K, written into
// eta2 after the level shift:
//   eta_b(K) = sum over constituents J of emo(J,K) ff(J) rampelev
//                cos((TimeH - NCYC per(J)) amig(J) + FACE(J) - efa(J,K)),
//   or (esbin1(K) + RAT (esbin2(K) - esbin1(K))) rampelev from "fort.19",
//   or the recorded value of a subdomain run (subdomain::enforceecb),
//   + geoidoffset (not with a recorded value)
//   + (101300 / (g 1000) - pr2) rampmete + dwlc + lnm_bc (the level of no
//   motion of a 3D baroclinic run),
// each addition only when its switch is on. The elevation-specified rows of
// the load then make the solve return the imposed change eta_b - eta(k).
//
// Along the flow boundaries the normal flux q enters the load as the exact
// integral of a linear flux against the linear test functions: for the
// edge of entries J-1, J with nodes a, b and w = bndlen2o3 / 4,
//   lv(a) += (2 q(J-1) + q(J)) w,  lv(b) += (q(J-1) + 2 q(J)) w,
// with q = (qn2 - qn0) / (2 DT) + tau0 qn1 for specified fluxes, and the
// radiation terms of codes 30 and 52 in the wave speed C = sqrt(g H).
//
// gwce_new calls the three in this order after its level shift. Unit 19 is
// opened by the cold start, which also reads its first two record sets.
#include <cmath>
#include <string>

#include "boundaries/boundaries.hpp"
#include "fem/element.hpp"
#include "global/global.hpp"
#include "global/records_3d.hpp"
#include "gwce/gwce.hpp"
#include "runtime/stop.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "subdomain/subdomain.hpp"

namespace gwce {

namespace {

constexpr int elevation_unit = 19;

}  // namespace

// The record sets of "fort.19" move on until the newer one is at or after
// the model time, so a step longer than the record interval never leaves
// the file behind.
void advance_elevation_records(double timeloc) {
    using namespace global;
    while (timeloc > etime2) {
        etime1 = etime2;
        etime2 = etime2 + etiminc;
        io::TextReader& in = io::units::reader(elevation_unit);
        for (int K = 1; K <= boundaries::neta; ++K) {
            esbin1(K) = esbin2(K);
            esbin2(K) = read_elevation_record(in, K);
        }
    }
}

double read_elevation_record(io::TextReader& in, int k) {
    double value = 0.0;
    io::read_values(in, value);
    if (!std::isfinite(value)) {
        global::allmessage(global::ERROR, "At line " + std::to_string(in.line_number()) + " of file " + in.name() +
                                              ": the elevation " + io::value_text(value) +
                                              " of elevation boundary node " + std::to_string(k) +
                                              " is not a finite number.");
        hyloma_mod::HYLOMA_Terminate();
    }
    return value;
}

void set_elevation_boundary_values(double timeloc, double timeh) {
    using namespace global;
    using boundaries::nbd;
    const int neta = boundaries::neta;

    // The base value: the periodic constituents or the aperiodic records.
    if (nbfr >= 1) {
        for (int J = 1; J <= nbfr; ++J) {
            // Whole periods, truncated toward zero; kept as a real so a long
            // time over a short period cannot overflow an integer.
            double ncyc = 0.0;
            if (per(J) != 0.0) ncyc = std::trunc(timeh / per(J));
            const double arg = (timeh - ncyc * per(J)) * amig(J) + FACE(J);
            for (int K = 1; K <= neta; ++K)
                eta2(nbd(K)) = eta2(nbd(K)) + emo(J, K) * ff(J) * rampelev * std::cos(arg - efa(J, K));
        }
    } else if (nbfr == 0 && boundaries::nope >= 1 && !subdomain::subdomainOn) {
        advance_elevation_records(timeloc);
        const double rat = (timeloc - etime1) / etiminc;
        for (int K = 1; K <= neta; ++K) eta2(nbd(K)) = (esbin1(K) + rat * (esbin2(K) - esbin1(K))) * rampelev;
    }

    // Recorded subdomain boundary values replace the forcing, without the
    // geoid offset; otherwise the geoid offset.
    if (subdomain::replaces_elevation_forcing()) {
        subdomain::enforceecb();
    } else if (nodalattributes::loadgeoidoffset) {
        for (int K = 1; K <= neta; ++K) eta2(nbd(K)) = eta2(nbd(K)) + nodalattributes::geoidoffset(nbd(K));
    }

    // The inverted barometer: the deviation from the reference pressure, in
    // metres of water.
    if (invertedbarometeronelevationboundary) {
        for (int K = 1; K <= neta; ++K)
            eta2(nbd(K)) = eta2(nbd(K)) + (101300.0 / (g * 1000.0) - pr2(nbd(K))) * rampmete;
    }

    // The dynamic water level correction.
    if (usingdynamicwaterlevelcorrection) {
        for (int K = 1; K <= neta; ++K)
            eta2(nbd(K)) = eta2(nbd(K)) + dynamicwaterlevelcorrection1(nbd(K));
    }

    // The level of no motion of a 3D baroclinic run, by boundary entry.
    if (RES_BC_FLAG != 0 && CBaroclinic && boundaries::nope >= 1 && BCFLAG_LNM >= 1) {
        for (int K = 1; K <= neta; ++K) eta2(nbd(K)) = eta2(nbd(K)) + lnm_bc(K);
    }
}

void add_flux_boundary_integrals(int it) {
    using namespace global;
    using boundaries::nbv;
    if (boundaries::nfluxf != 1 && boundaries::nfluxb != 1 && boundaries::nfluxib != 1 &&
        boundaries::nfluxrbc != 1)
        return;
    const int nvel = boundaries::NVEL;
    const auto& tau = nodalattributes::tau0var;

    // The normal-flux term of entry J.
    auto q = [&](int J) {
        const int n = nbv(J);
        const int c = boundaries::lbcodei(J);
        const double t = tau(n);
        if (c == 30) {
            const double C = std::sqrt(g * fem::total_depth(eta1(n), mesh::DP(n)));
            return -C * etas(n) / dt - t * qn1(J);
        }
        double value = (qn2(J) - qn0(J)) / dt2 + t * qn1(J);
        if (c == 52 && it > fluxsettlingit) {
            const double C = std::sqrt(g * fem::total_depth(eta1(n), mesh::DP(n)));
            value = value - C * (etas(n) / dt + t * (eta1(n) - elevdisc(J)));
        }
        return value;
    };

    if (nvel < 2) return;
    double q_previous = q(1);
    for (int J = 2; J <= nvel; ++J) {
        const int a = nbv(J - 1), b = nbv(J);
        const double q_this = q(J);
        const double w = nodecode(a) * nodecode(b) * boundaries::bndlen2o3(J - 1) * 0.25;
        gwce_lv(a) = gwce_lv(a) + (2.0 * q_previous + q_this) * w;
        gwce_lv(b) = gwce_lv(b) + (q_previous + 2.0 * q_this) * w;
        q_previous = q_this;
    }
}

void set_elevation_rows() {
    using namespace global;
    for (int K = 1; K <= boundaries::neta; ++K) {
        const int n = boundaries::nbd(K);
        etas(n) = eta2(n) - eta1(n);
        if (ilump != 0) {
            gwce_lv(n) = nodecode(n) * etas(n) * coefd(n);
            continue;
        }
        gwce_lv(n) = nodecode(n) * etas(n) * ep;
        for (int m = 2; m <= mesh::nneigh(n); ++m)
            gwce_lv(mesh::neitab(n, m)) = gwce_lv(mesh::neitab(n, m)) - obccoef(K, m - 1) * etas(n);
    }
}

}  // namespace gwce
