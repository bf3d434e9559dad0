// The continuity load term by term on two triangles, each term against its
// value worked out by hand from the weak form of the equation. Element e
// adds to the row of its node i
//   A [ grad(phi_i) . MV + grad(tau0) . Qbar / 3 ]
//   + (1/DT^2 - tau0bar/(2 DT)) (M ETAS)_i - g DPbar A grad(phi_i) . (C00 grad eta(k-1) + (A00 + B00) grad eta(k)),
// with A its area, phi_i the linear test function, M its mass matrix (A/6
// on the diagonal and A/12 off it; A/3 on the diagonal when lumped, without
// the C00 part) and bars the element means. Every case switches one term of
// the momentum forcing vector MV on, and its expected MV comes from the
// term's formula on the linear interpolants of the nodal values: a sheared
// and a rotating flow through the three advection forms, Coriolis,
// a varying tau0, the five lateral stress forms, finite amplitude, the
// surface pressure with the tidal potential and the water level correction,
// bottom friction, the baroclinic gradient and the surface stress. The
// gradients are found here by solving for the plane through the three
// nodal values.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/core_setup.hpp"

namespace {

using testing_support::MeshNode;

// Two triangles of unequal size and shape, counter-clockwise, on an uneven
// bed: nodes 2 and 3 are shared.
const std::vector<MeshNode> nodes = {{0.0, 0.0, 10.0}, {400.0, 50.0, 12.0}, {150.0, 300.0, 9.0}, {500.0, 380.0, 11.0}};
const std::vector<std::array<int, 3>> elements = {{1, 2, 3}, {2, 4, 3}};
constexpr double step = 5.0;
constexpr double a00 = 0.35, b00 = 0.30, c00 = 0.35;

struct Vec {
    double x = 0.0, y = 0.0;
};
using Field = std::function<double(double, double)>;

// A triangle of the fixture: its nodes, its area and the gradient of the
// plane through three nodal values.
struct Triangle {
    std::array<int, 3> n;
    double px[3], py[3];

    explicit Triangle(const std::array<int, 3>& labels) : n(labels) {
        for (int k = 0; k < 3; ++k) {
            px[k] = nodes[n[k] - 1].x;
            py[k] = nodes[n[k] - 1].y;
        }
    }
    double area() const {
        return 0.5 * std::fabs((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]));
    }
    // g . (p1 - p0) = f1 - f0 and g . (p2 - p0) = f2 - f0, by Cramer's rule.
    Vec gradient(const std::array<double, 3>& f) const {
        const double ax = px[1] - px[0], ay = py[1] - py[0], bx = px[2] - px[0], by = py[2] - py[0];
        const double det = ax * by - ay * bx;
        const double d1 = f[1] - f[0], d2 = f[2] - f[0];
        return {(d1 * by - ay * d2) / det, (ax * d2 - d1 * bx) / det};
    }
    // The gradient of the test function of the node in position k.
    Vec test_gradient(int k) const {
        std::array<double, 3> f{0.0, 0.0, 0.0};
        f[k] = 1.0;
        return gradient(f);
    }
    // The values of a nodal array at the three nodes.
    std::array<double, 3> at(const hyloma::Array1<double>& a) const { return {a(n[0]), a(n[1]), a(n[2])}; }
    static double mean(const std::array<double, 3>& f) { return (f[0] + f[1] + f[2]) / 3.0; }
};

std::array<double, 3> product(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[0] * b[0], a[1] * b[1], a[2] * b[2]};
}

// The total depth of the equations, H = ifnlfa eta + DP, at node n.
double depth(int n) { return global::ifnlfa * global::eta2(n) + mesh::DP(n); }

// Sets a nodal array from a field of the coordinates.
void set(hyloma::Array1<double>& a, const Field& f) {
    for (int i = 1; i <= mesh::NP; ++i) a(i) = f(mesh::X(i), mesh::Y(i));
}
// The velocity field and its flux on the still-water depth, q = DP u.
void set_flow(const Field& u, const Field& v) {
    using namespace global;
    set(uu1, u);
    set(vv1, v);
    for (int i = 1; i <= mesh::NP; ++i) {
        qx1(i) = mesh::DP(i) * uu1(i);
        qy1(i) = mesh::DP(i) * vv1(i);
    }
}

class ContinuityTerms : public testing_support::CoreState {
protected:
    void SetUp() override {
        CoreState::SetUp();
        ASSERT_EQ(io::units::open(33, (dir / "fort.33").string(), io::units::Status::Replace,
                                  io::units::Action::Write),
                  0);
        build(nodes, elements, step);
        ASSERT_FALSE(HasFatalFailure());
        using namespace global;
        sizes::MNETA = 1;
        alloc_main2();
        hyloma::allocate(tip1, "tip1", mesh::NP, 0.0);
        hyloma::allocate(dynamicwaterlevelcorrection1, "dynamicwaterlevelcorrection1", mesh::NP, 0.0);
        for (auto* a : {&etas, &gwce_lv, &wsx1, &wsy1, &pr1}) a->fill(0.0);
        ifnlfa = ifnlct = ifnlcat = 0;
        CME_New_NC = CME_LS_IBPV = CME_AreaInt_Corr = false;
        cgwce_new = true;
        gwce::a00 = a00;
        gwce::b00 = b00;
        gwce::c00 = c00;
        gwce::itmax = 200;
        gwce::convcr = 1.0e-14;
    }
    void TearDown() override {
        io::units::close(33);
        CoreState::TearDown();
    }

    // The load of one continuity step in the given matrix form.
    std::vector<double> load(int lump) {
        global::ilump = lump;
        gwce::initgwce();
        global::ncchange = 1;
        global::gwce_lv.fill(0.0);
        EXPECT_EQ(testing_support::stop_status([] { gwce::solvegwce(1, step, step); }), -1) << log();
        std::vector<double> lv(mesh::NP + 1, 0.0);
        for (int i = 1; i <= mesh::NP; ++i) lv[i] = global::gwce_lv(i);
        return lv;
    }

    // The load the weak form gives with the momentum forcing vector mv of
    // each element, from the state as it is before the step.
    static std::vector<double> expected_load(int lump, const std::function<Vec(const Triangle&)>& mv) {
        using namespace global;
        std::vector<double> lv(mesh::NP + 1, 0.0);
        for (std::size_t e = 0; e < elements.size(); ++e) {
            const Triangle t(elements[e]);
            if (noff(static_cast<int>(e) + 1) == 0) continue;
            const double A = t.area();
            const Vec MV = mv(t);
            const auto tau = t.at(nodalattributes::tau0var);
            const Vec gtau = t.gradient(tau);
            const Vec Q{Triangle::mean(t.at(qx1)), Triangle::mean(t.at(qy1))};
            const double mass = 1.0 / (step * step) - Triangle::mean(tau) / (2.0 * step);
            const Vec g1 = t.gradient(t.at(eta1)), g2 = t.gradient(t.at(eta2));
            const Vec gs{(lump == 0 ? c00 * g1.x : 0.0) + (a00 + b00) * g2.x,
                         (lump == 0 ? c00 * g1.y : 0.0) + (a00 + b00) * g2.y};
            const double gd = g * Triangle::mean(t.at(mesh::DP)) * A;
            const auto es = t.at(etas);
            for (int i = 0; i < 3; ++i) {
                const Vec gp = t.test_gradient(i);
                const double M_es = lump == 0 ? A / 6.0 * es[i] + A / 12.0 * (es[(i + 1) % 3] + es[(i + 2) % 3])
                                              : A / 3.0 * es[i];
                lv[t.n[i]] += A * (gp.x * MV.x + gp.y * MV.y + (gtau.x * Q.x + gtau.y * Q.y) / 3.0) + mass * M_es -
                              gd * (gp.x * gs.x + gp.y * gs.y);
            }
        }
        return lv;
    }

};

// The load of every node within a rounding error of the largest; the case
// must load some node at all.
void expect_load(const std::vector<double>& actual, const std::vector<double>& expected) {
    double scale = 0.0;
    for (int i = 1; i <= mesh::NP; ++i) scale = std::max(scale, std::fabs(expected[i]));
    ASSERT_GT(scale, 0.0);
    for (int i = 1; i <= mesh::NP; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-11 * scale) << "node " << i;
}

struct TermCase {
    std::string name;
    int lump;
    std::function<void()> set_up;
    std::function<Vec(const Triangle&)> mv;
};

// A flow of some of everything for the terms that are linear in the flux.
void general_flow() {
    using namespace global;
    for (int i = 1; i <= mesh::NP; ++i) {
        const double x = mesh::X(i), y = mesh::Y(i);
        qx1(i) = 0.8 + 0.002 * x - 0.001 * y;
        qy1(i) = -0.3 + 0.0015 * x + 0.0025 * y;
    }
}

// A run with vertical levels: the 3D results that the continuity load
// reads, all zero to begin with.
void set_vertical_levels() {
    using namespace global;
    C2DDI = false;
    C3D = true;
    hyloma::allocate(bsx1, "bsx1", mesh::NP, 0.0);
    hyloma::allocate(bsy1, "bsy1", mesh::NP, 0.0);
    hyloma::allocate(duu1, "duu1", mesh::NP, 0.0);
    hyloma::allocate(duv1, "duv1", mesh::NP, 0.0);
    hyloma::allocate(dvv1, "dvv1", mesh::NP, 0.0);
}

// A shear u = 0.2 + 0.001 y across a steady cross-flow v = 0.1, and a
// solid-body rotation at 0.001 rad/s about (250, 180).
const Field shear_u = [](double, double y) { return 0.2 + 0.001 * y; };
const Field shear_v = [](double, double) { return 0.1; };
constexpr double omega = 1.0e-3, xc = 250.0, yc = 180.0;
const Field rotation_u = [](double, double y) { return -omega * (y - yc); };
const Field rotation_v = [](double x, double) { return omega * (x - xc); };
// A previous change, for the time-derivative part of the advection and the
// Kolar-Gray stress.
const Field previous_change = [](double x, double y) { return 1.0e-3 + 2.0e-6 * x - 1.0e-6 * y; };

// The advection forms on the still-water depth, q = DP u.
Vec advection_nc(const Triangle& t) {
    using namespace global;
    const auto u = t.at(uu1), v = t.at(vv1);
    const Vec gu = t.gradient(u), gv = t.gradient(v);
    const double qx = Triangle::mean(t.at(qx1)), qy = Triangle::mean(t.at(qy1));
    const double es_rate = Triangle::mean(t.at(etas)) / step;
    return {-(gu.x * qx + gu.y * qy) + Triangle::mean(u) * es_rate,
            -(gv.x * qx + gv.y * qy) + Triangle::mean(v) * es_rate};
}
Vec advection_c1(const Triangle& t) {
    using namespace global;
    const auto u = t.at(uu1), v = t.at(vv1), qx = t.at(qx1), qy = t.at(qy1);
    return {-(t.gradient(product(u, qx)).x + t.gradient(product(u, qy)).y),
            -(t.gradient(product(v, qx)).x + t.gradient(product(v, qy)).y)};
}
Vec advection_c2(const Triangle& t) {
    using namespace global;
    const auto u = t.at(uu1), v = t.at(vv1);
    const Vec gu = t.gradient(u), gv = t.gradient(v);
    const double qx = Triangle::mean(t.at(qx1)), qy = Triangle::mean(t.at(qy1));
    const double div = t.gradient(t.at(qx1)).x + t.gradient(t.at(qy1)).y;
    return {-(Triangle::mean(u) * div + gu.x * qx + gu.y * qy), -(Triangle::mean(v) * div + gv.x * qx + gv.y * qy)};
}

// The nodal stress of a two-part form and its divergence on element t:
// nu A grad(X) summed over the elements around a node, over the wet area
// TA (flux forms) or times H / TA (velocity forms), the cross terms
// averaged in the symmetric forms.
Vec two_part_stress(const Triangle& t, bool velocity, bool symmetric) {
    using namespace global;
    const int np = mesh::NP;
    std::vector<double> xx(np + 1, 0.0), xy(np + 1, 0.0), yx(np + 1, 0.0), yy(np + 1, 0.0), TA(np + 1, 0.0);
    for (const auto& labels : elements) {
        const Triangle s(labels);
        const double A = s.area();
        double nu = Triangle::mean(s.at(nodalattributes::EVM));
        if (csmag_eh) {
            const Vec gu = s.gradient(s.at(uu1)), gv = s.gradient(s.at(vv1));
            nu *= A * std::hypot(gu.x - gv.y, gu.y + gv.x);
        }
        const Vec gX = s.gradient(velocity ? s.at(uu1) : s.at(qx1));
        const Vec gY = s.gradient(velocity ? s.at(vv1) : s.at(qy1));
        for (int n : s.n) {
            xx[n] += nu * A * gX.x;
            xy[n] += nu * A * gX.y;
            yx[n] += nu * A * gY.x;
            yy[n] += nu * A * gY.y;
            TA[n] += A;
        }
    }
    std::array<double, 3> sxx, sxy, syx, syy;
    for (int k = 0; k < 3; ++k) {
        const int n = t.n[k];
        const double scale = velocity ? depth(n) / TA[n] : 1.0 / TA[n];
        sxx[k] = xx[n] * scale;
        syy[k] = yy[n] * scale;
        sxy[k] = symmetric ? 0.5 * (xy[n] + yx[n]) * scale : xy[n] * scale;
        syx[k] = symmetric ? sxy[k] : yx[n] * scale;
    }
    return {t.gradient(sxx).x + t.gradient(sxy).y, t.gradient(syx).x + t.gradient(syy).y};
}

const std::vector<TermCase>& term_cases() {
    using namespace global;
    static const std::vector<TermCase> cases = {
        {"mass and surface gradient, consistent", 0,
         [] {
             nodalattributes::tau0var.fill(0.02);
             set(etas, previous_change);
             set(eta1, [](double x, double y) { return 0.1 + 2.0e-4 * x - 1.0e-4 * y; });
             set(eta2, [](double x, double y) { return 0.1 + 1.0e-4 * x + 3.0e-4 * y; });
         },
         [](const Triangle&) { return Vec{}; }},
        {"mass and surface gradient, lumped", 1,
         [] {
             nodalattributes::tau0var.fill(0.02);
             set(etas, previous_change);
             set(eta1, [](double x, double y) { return 0.1 + 2.0e-4 * x - 1.0e-4 * y; });
             set(eta2, [](double x, double y) { return 0.1 + 1.0e-4 * x + 3.0e-4 * y; });
         },
         [](const Triangle&) { return Vec{}; }},
        {"surface stress", 1,
         [] {
             NWS = 1;
             set(wsx1, [](double x, double y) { return 1.0e-4 + 1.0e-7 * x + 2.0e-7 * y; });
             set(wsy1, [](double x, double) { return -2.0e-4 + 3.0e-7 * x; });
         },
         [](const Triangle& t) { return Vec{Triangle::mean(t.at(wsx1)), Triangle::mean(t.at(wsy1))}; }},
        {"coriolis", 1,
         [] {
             general_flow();
             set(corif, [](double, double y) { return 1.0e-4 + 1.0e-8 * y; });
         },
         [](const Triangle& t) {
             const double f = Triangle::mean(t.at(corif));
             return Vec{f * Triangle::mean(t.at(qy1)), -f * Triangle::mean(t.at(qx1))};
         }},
        {"coriolis of an inactive element", 1,
         [] {
             general_flow();
             set(corif, [](double, double y) { return 1.0e-4 + 1.0e-8 * y; });
             noff(2) = 0;
         },
         [](const Triangle& t) {
             const double f = Triangle::mean(t.at(corif));
             return Vec{f * Triangle::mean(t.at(qy1)), -f * Triangle::mean(t.at(qx1))};
         }},
        {"finite amplitude", 1,
         [] {
             ifnlfa = 1;
             set(eta1, [](double x, double) { return 0.5 + 1.0e-3 * x; });
             set(eta2, [](double x, double y) { return 0.5 + 1.0e-3 * x + 2.0e-3 * y; });
         },
         [](const Triangle& t) {
             const auto e = t.at(eta2);
             const Vec gsq = t.gradient(product(e, e));
             return Vec{-g / 2.0 * gsq.x, -g / 2.0 * gsq.y};
         }},
        {"surface pressure, tidal potential and water level correction", 1,
         [] {
             NWS = 1;
             CTIP = true;
             usingdynamicwaterlevelcorrection = true;
             set(pr1, [](double x, double y) { return 10.0 + 2.0e-5 * x - 1.0e-5 * y; });
             set(tip1, [](double x, double y) { return 0.1 + 1.0e-5 * x + 3.0e-5 * y; });
             set(dynamicwaterlevelcorrection1, [](double x, double) { return 0.05 - 4.0e-5 * x; });
         },
         [](const Triangle& t) {
             std::array<double, 3> P, H;
             for (int k = 0; k < 3; ++k) {
                 const int n = t.n[k];
                 P[k] = pr1(n) - tip1(n) - dynamicwaterlevelcorrection1(n);
                 H[k] = depth(n);
             }
             const Vec gP = t.gradient(P);
             return Vec{-g * Triangle::mean(H) * gP.x, -g * Triangle::mean(H) * gP.y};
         }},
        {"bottom friction", 1,
         [] {
             general_flow();
             for (int n = 1; n <= mesh::NP; ++n) {
                 tkm(1, n) = 0.001 * n;
                 tkm(2, n) = 0.002 + 0.0005 * n;
                 tkm(3, n) = -0.0003 * n;
             }
         },
         [](const Triangle& t) {
             std::array<double, 3> bx, by;
             for (int k = 0; k < 3; ++k) {
                 const int n = t.n[k];
                 bx[k] = tkm(1, n) * qx1(n) + tkm(3, n) * qy1(n);
                 by[k] = tkm(2, n) * qy1(n) + tkm(3, n) * qx1(n);
             }
             return Vec{-Triangle::mean(bx), -Triangle::mean(by)};
         }},
        // With vertical levels the bottom stress is the one the vertical
        // solution left, whatever the friction tensor holds.
        {"bottom stress of the vertical levels", 1,
         [] {
             set_vertical_levels();
             general_flow();
             tkm.fill(0.004);
             set(bsx1, [](double x, double y) { return 2.0e-4 + 1.0e-7 * x - 3.0e-7 * y; });
             set(bsy1, [](double x, double y) { return -1.0e-4 + 4.0e-7 * x + 2.0e-7 * y; });
         },
         [](const Triangle& t) { return Vec{-Triangle::mean(t.at(bsx1)), -Triangle::mean(t.at(bsy1))}; }},
        {"momentum dispersion of the vertical profile", 1,
         [] {
             set_vertical_levels();
             ifnlct = 1;
             set(duu1, [](double x, double y) { return 0.02 + 3.0e-5 * x + 1.0e-5 * y; });
             set(duv1, [](double x, double y) { return -0.01 + 2.0e-5 * x - 4.0e-5 * y; });
             set(dvv1, [](double x, double y) { return 0.03 - 1.0e-5 * x + 5.0e-5 * y; });
         },
         [](const Triangle& t) {
             const Vec guu = t.gradient(t.at(duu1)), guv = t.gradient(t.at(duv1)), gvv = t.gradient(t.at(dvv1));
             return Vec{-(guu.x + guv.y), -(guv.x + gvv.y)};
         }},
        // Without the advective terms the dispersion of the profile is left
        // out too.
        {"momentum dispersion without advection", 1,
         [] {
             set_vertical_levels();
             ifnlct = 0;
             set(duu1, [](double x, double y) { return 0.02 + 3.0e-5 * x + 1.0e-5 * y; });
             set(dvv1, [](double x, double y) { return 0.03 - 1.0e-5 * x + 5.0e-5 * y; });
             set(etas, previous_change);
         },
         [](const Triangle&) { return Vec{}; }},
        {"lateral stress, Kolar-Gray", 1,
         [] {
             CGWCE_LS_KGQ = true;
             general_flow();
             set(etas, previous_change);
             set(nodalattributes::EVM, [](double x, double y) { return 5.0 + 0.01 * x + 0.02 * y; });
         },
         [](const Triangle& t) {
             const Vec gE = t.gradient(t.at(nodalattributes::EVM));
             const Vec gqx = t.gradient(t.at(qx1)), gqy = t.gradient(t.at(qy1)), ges = t.gradient(t.at(etas));
             const double Ebar = Triangle::mean(t.at(nodalattributes::EVM)) / step;
             return Vec{gqx.x * gE.x + gqy.x * gE.y - ges.x * Ebar, gqx.y * gE.x + gqy.y * gE.y - ges.y * Ebar};
         }},
    };
    return cases;
}

// The two-part lateral stress forms: the flow and the viscosity vary, so
// the nodal stress does too.
struct TwoPartCase {
    std::string name;
    bool* flag;
    bool velocity, symmetric, smagorinsky;
};

TEST_F(ContinuityTerms, EachTermOfTheLoadHasItsHandComputedValue) {
    for (const TermCase& c : term_cases()) {
        SCOPED_TRACE(c.name);
        c.set_up();
        const std::vector<double> expected = expected_load(c.lump, c.mv);
        const std::vector<double> actual = load(c.lump);
        expect_load(actual, expected);
        TearDown();
        SetUp();
    }
}

TEST_F(ContinuityTerms, TwoPartLateralStressFormsHaveTheirHandComputedValues) {
    using namespace global;
    const std::vector<TwoPartCase> cases = {
        {"flux", &CGWCE_LS_2PartQ, false, false, false},
        {"velocity", &CGWCE_LS_2PartV, true, false, false},
        {"symmetric flux", &CGWCE_LS_2PartSQ, false, true, false},
        {"symmetric velocity", &CGWCE_LS_2PartSV, true, true, false},
        {"flux, Smagorinsky", &CGWCE_LS_2PartQ, false, false, true},
    };
    for (const TwoPartCase& c : cases) {
        SCOPED_TRACE(c.name);
        *c.flag = true;
        csmag_eh = c.smagorinsky;
        set_flow([](double x, double y) { return 0.3 + 0.002 * x - 0.001 * y; },
                 [](double x, double y) { return -0.1 + 0.0015 * x + 0.0005 * y; });
        set(nodalattributes::EVM, [](double x, double y) { return 5.0 + 0.01 * x + 0.02 * y; });
        const std::vector<double> expected =
            expected_load(1, [&](const Triangle& t) { return two_part_stress(t, c.velocity, c.symmetric); });
        const std::vector<double> actual = load(1);
        expect_load(actual, expected);
        TearDown();
        SetUp();
    }
}

TEST_F(ContinuityTerms, VelocityFormsOfTheLateralStressScaleWithTheTotalDepthOfLevelK) {
    // With finite amplitude the nodal stress of the velocity forms is that
    // of the still water times (eta2 + DP) / DP at each node, eta2 the
    // level k that the step starts from, not the level before it.
    using namespace global;
    CGWCE_LS_2PartV = true;
    ilump = 1;
    gwce::initgwce();
    for (bool* flag : {&CGWCE_LS_2PartV, &CGWCE_LS_2PartSV}) {
        CGWCE_LS_2PartV = CGWCE_LS_2PartSV = false;
        *flag = true;
        SCOPED_TRACE(CGWCE_LS_2PartV ? "velocity" : "symmetric velocity");
        set_flow([](double x, double y) { return 0.3 + 0.002 * x - 0.001 * y; },
                 [](double x, double y) { return -0.1 + 0.0015 * x + 0.0005 * y; });
        set(nodalattributes::EVM, [](double x, double y) { return 5.0 + 0.01 * x + 0.02 * y; });
        set(eta1, [](double x, double y) { return 0.4 - 1.0e-3 * x + 2.0e-3 * y; });
        set(eta2, [](double x, double y) { return 1.2 + 2.0e-3 * x - 1.0e-3 * y; });
        ifnlfa = 0;
        gwce::compute_nodal_lateral_stress();
        std::vector<std::array<double, 4>> still;
        for (int i = 1; i <= mesh::NP; ++i) still.push_back({gwce::lsxx(i), gwce::lsxy(i), gwce::lsyx(i), gwce::lsyy(i)});
        ifnlfa = 1;
        gwce::compute_nodal_lateral_stress();
        for (int i = 1; i <= mesh::NP; ++i) {
            const double r = (eta2(i) + mesh::DP(i)) / mesh::DP(i);
            const double total[4] = {gwce::lsxx(i), gwce::lsxy(i), gwce::lsyx(i), gwce::lsyy(i)};
            for (int k = 0; k < 4; ++k) {
                EXPECT_NE(still[i - 1][k], 0.0);
                EXPECT_NEAR(total[k], r * still[i - 1][k], 1e-13 * std::fabs(still[i - 1][k])) << i << " " << k;
            }
        }
    }
}

TEST_F(ContinuityTerms, AdvectionFormsOfAShearAndARotationHaveTheirHandComputedValues) {
    using namespace global;
    struct Flow {
        std::string name;
        Field u, v;
    };
    struct Form {
        std::string name;
        bool* flag;
        Vec (*mv)(const Triangle&);
    };
    const std::vector<Flow> flows = {{"shear", shear_u, shear_v}, {"rotation", rotation_u, rotation_v}};
    const std::vector<Form> forms = {{"NC", &CGWCE_Advec_NC, advection_nc},
                                     {"C1", &CGWCE_Advec_C1, advection_c1},
                                     {"C2", &CGWCE_Advec_C2, advection_c2}};
    for (const Flow& flow : flows) {
        for (const Form& form : forms) {
            SCOPED_TRACE(flow.name + ", " + form.name);
            *form.flag = true;
            ifnlct = ifnlcat = 1;
            set_flow(flow.u, flow.v);
            set(etas, previous_change);
            const std::vector<double> expected = expected_load(1, form.mv);
            const std::vector<double> actual = load(1);
            expect_load(actual, expected);
            TearDown();
            SetUp();
        }
    }
}

TEST_F(ContinuityTerms, VaryingTau0AddsItsFluxAndItsGradient) {
    using namespace global;
    general_flow();
    set(nodalattributes::tau0var, [](double x, double y) { return 0.005 + 4.0e-5 * x + 6.0e-5 * y; });
    const std::vector<double> expected = expected_load(1, [](const Triangle& t) {
        const auto tau = t.at(nodalattributes::tau0var);
        return Vec{Triangle::mean(product(tau, t.at(qx1))), Triangle::mean(product(tau, t.at(qy1)))};
    });
    const std::vector<double> actual = load(1);
    for (int i = 1; i <= mesh::NP; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-11 * std::fabs(expected[i])) << i;
    // The gradient part, A grad(tau0) . Qbar / 3 from each element, is all
    // that is left of the sum over the nodes.
    double sum = 0.0, gradient_part = 0.0;
    for (int i = 1; i <= mesh::NP; ++i) sum += actual[i];
    for (const auto& labels : elements) {
        const Triangle t(labels);
        const Vec gt = t.gradient(t.at(nodalattributes::tau0var));
        gradient_part += t.area() * (gt.x * Triangle::mean(t.at(qx1)) + gt.y * Triangle::mean(t.at(qy1)));
    }
    EXPECT_NEAR(sum, gradient_part, 1e-11 * std::fabs(gradient_part));
}

TEST_F(ContinuityTerms, BaroclinicGradientActsOnTheTotalDepth) {
    using namespace global;
    CBaroclinic = true;
    // A level surface above the still level: H = 0.2 + DP, and no surface
    // gradient.
    ifnlfa = 1;
    eta1.fill(0.2);
    eta2.fill(0.2);
    set(vidbcpdxoh, [](double x, double y) { return 1.0e-5 + 1.0e-8 * x + 3.0e-8 * y; });
    set(vidbcpdyoh, [](double x, double y) { return -2.0e-5 + 2.0e-8 * x - 1.0e-8 * y; });
    const std::vector<double> expected = expected_load(1, [](const Triangle& t) {
        std::array<double, 3> bx, by;
        for (int k = 0; k < 3; ++k) {
            bx[k] = vidbcpdxoh(t.n[k]) * (0.2 + mesh::DP(t.n[k]));
            by[k] = vidbcpdyoh(t.n[k]) * (0.2 + mesh::DP(t.n[k]));
        }
        return Vec{-Triangle::mean(bx), -Triangle::mean(by)};
    });
    const std::vector<double> actual = load(1);
    for (int i = 1; i <= mesh::NP; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-11 * std::fabs(expected[i])) << i;
}

}  // namespace
