// The lock exchange: a closed channel 8 km long and 10 m deep holds water
// of salinity 35 left of a gate at mid-channel and 30 right of it, at rest.
// Let go, the dense water runs right along the bed and the light water left
// along the surface, each front at about half the speed of the long
// internal wave, 0.5 sqrt(g' H) = 0.31 m/s with g' = 0.0383 m/s2 of the
// linear equation of state; after an hour each stands some 1.1 km from the
// gate, and the salt of the channel is kept.
//
// A front is its nose: the farthest point where the water at the bed (right
// of the gate) or at the surface (left of it) has changed by a tenth of the
// contrast. On 100 m cells the head of the current is spread over a few
// cells by the advection, so the mid-value 32.5 crosses the bed some 100 m
// behind the nose. The fronts fall short of the 1.1 km (0.90 km at the
// bed, 1.02 km at the surface after the hour) because the advection spreads
// the head and the interface over a few cells and metres.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"
#include "runs/text_output.hpp"

namespace {

using basin_case::Basin;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr int nfen = 21;

// The values of every point in the last data set of a text output file.
std::vector<std::vector<double>> last_data_set(const std::string& text, int np) {
    std::vector<std::vector<double>> set;
    for (int n = 1; n <= np; ++n) {
        set.push_back(text_output::last_data_set_line(text, np, n));
        if (set.back().empty()) return {};
    }
    return set;
}

// The baroclinic 3D section: salinity alone (IDEN 2), the log-law bed,
// nfen uniform levels, a constant eddy viscosity, the whole-domain density
// file "fort.44" every `every` steps, no boundary records (the channel is
// closed), equation of state 1, and the diffusivities of salinity.
std::string section(int every, double nu, double lateral, double vertical) {
    std::ostringstream s;
    s << "2 ! IDEN\n"
      << "2 0.0 ! ISLIP KP\n"
      << "1.0e-10 1.0e-10 ! Z0S Z0B\n"
      << "0.5 0.5 0.5 ! ALP1 ALP2 ALP3\n"
      << "1 " << nfen << " ! IGC NFEN\n"
      << "1 1.0e-6 " << nu << " ! IEVC EVMIN EVCON\n"
      << "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n"
      << "1 0.0 1000.0 " << every << " ! I3DGD\n"
      << "0 0.0 0.0 0 ! I3DGV\n"
      << "0 0.0 0.0 0 ! I3DGT\n"
      << "2 0 0 ! RES_BC_FLAG BCFLAG_LNM BCFLAG_TEMP\n"
      << "-1.0 ! SPONGEDIST\n"
      << "1 ! Eqnstate\n"
      << lateral << " " << vertical << " ! NLSD NVSD\n"
      << lateral << " " << vertical << " ! NLTD NVTD\n"
      << "0.5 ! ALP4\n";
    return s.str();
}

// The lumped area of every node: a third of each triangle it is a corner of.
std::vector<double> node_areas(const Basin& b) {
    std::vector<double> area(static_cast<std::size_t>(b.nx * b.ny), 0.0);
    const double cell = (b.length / (b.nx - 1)) * (b.width / (b.ny - 1));
    for (int i = 0; i + 1 < b.nx; ++i)
        for (int j = 0; j + 1 < b.ny; ++j) {
            const int p = b.node(i, j), q = b.node(i + 1, j), r = b.node(i + 1, j + 1), s = b.node(i, j + 1);
            const std::vector<int> corners =
                (i + j) % 2 == 0 ? std::vector<int>{p, q, r, p, r, s} : std::vector<int>{p, q, s, q, r, s};
            for (int n : corners) area[static_cast<std::size_t>(n - 1)] += cell / 6.0;
        }
    return area;
}

TEST(LockExchange, FrontsRunAtHalfTheInternalWaveSpeedDenseWaterAlongTheBedAndSaltIsKept) {
    // 100 m cells along the channel, two cells across, 21 levels, ten
    // second steps for an hour, a bed without friction.
    const Basin channel{81, 3, 8000.0, 400.0, [](double, double) { return 10.0; }, false};
    const int np = channel.nx * channel.ny;
    const double H = 10.0, gate = 4000.0;
    control_case::Rows r = linear_channel::rows();
    r.im = "21";
    r.iden = "2";
    r.dtdp = "10.0";
    r.rnday = std::to_string(3600.0 / 86400.0);
    r.dramp = "0.0";
    r.tau0 = "0.005";
    // Advection carries the salt: the fronts are made by it.
    r.nolifa = "1";
    r.nolica = "1";
    r.nolicat = "1";
    const std::string off = "0 0.0 0.0 0\n", none = "0\n";
    r.outputs = off + none + off + none + "1 0.0 1000.0 360 ! NOUTGE\n" + off;
    r.tides = basin_case::tide_rows(channel, 0.0, 0.0);

    // The salinity of every node and level, 32.5 on the gate itself.
    std::ostringstream fort11;
    fort11 << "lock exchange\nsalinity\n" << nfen << " 0\n";
    std::vector<double> start(static_cast<std::size_t>(np));
    for (int i = 0; i < channel.nx; ++i)
        for (int j = 0; j < channel.ny; ++j) {
            const double x = channel.x(i);
            const double s = x < gate ? 35.0 : (x > gate ? 30.0 : 32.5);
            start[static_cast<std::size_t>(channel.node(i, j) - 1)] = s;
            for (int k = 1; k <= nfen; ++k) fort11 << channel.node(i, j) << " " << k << " " << s << "\n";
        }

    TempDir dir;
    write_file(dir / "fort.14", basin_case::mesh_text(channel));
    write_file(dir / "fort.15", control_case::control_file(r, section(360, 1.0e-4, 1.0, 1.0e-5)));
    write_file(dir / "fort.11", fort11.str());
    const auto run = testing_support::run_program(dir.path(), {});
    const std::string log = read_file(dir / "fort.16");
    ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;

    // Salinity of node n at level k (1 the bed) after the hour; the
    // density file gives sigma-t and salinity at each level.
    const auto density = last_data_set(read_file(dir / "fort.44"), np);
    ASSERT_EQ(density.size(), static_cast<std::size_t>(np)) << read_file(dir / "fort.44").substr(0, 2000);
    ASSERT_EQ(density[0].size(), static_cast<std::size_t>(2 * nfen));
    auto salinity = [&](int n, int k) { return density[static_cast<std::size_t>(n - 1)][2 * (k - 1) + 1]; };
    const auto eta = last_data_set(read_file(dir / "fort.63"), np);
    ASSERT_EQ(eta.size(), static_cast<std::size_t>(np));

    // Each front where the salinity along the middle row, searched outward
    // from the gate, first falls to within a tenth of the contrast of the
    // water ahead: 30.5 at the bed right of the gate, 34.5 at the surface
    // left of it.
    auto crossing = [&](int k, int from, int step, double level) {
        for (int i = from; i + step >= 0 && i + step < channel.nx; i += step) {
            const double a = salinity(channel.node(i, 1), k) - level;
            const double b = salinity(channel.node(i + step, 1), k) - level;
            if (a * b <= 0.0 && a != b) return channel.x(i) + step * (channel.x(1) - channel.x(0)) * a / (a - b);
        }
        return gate;
    };
    const int middle = (channel.nx - 1) / 2;
    const double bed_front = crossing(1, middle, 1, 30.5) - gate;
    const double surface_front = gate - crossing(nfen, middle, -1, 34.5);
    std::ostringstream profile;
    for (int i = 0; i < channel.nx; ++i)
        profile << channel.x(i) << ": " << salinity(channel.node(i, 1), 1) << " "
                << salinity(channel.node(i, 1), nfen) << "\n";
    EXPECT_NEAR(bed_front, 1100.0, 220.0) << profile.str();
    EXPECT_NEAR(surface_front, 1100.0, 220.0) << profile.str();
    // Ahead of each front the water has not moved yet.
    EXPECT_NEAR(salinity(channel.node(middle + 15, 1), 1), 30.0, 0.05) << profile.str();
    EXPECT_NEAR(salinity(channel.node(middle - 15, 1), nfen), 35.0, 0.05) << profile.str();

    // Dense under light, behind both fronts: the bed is salter than the
    // surface at the gate and half way to each front.
    for (int i : {middle - 5, middle, middle + 5})
        EXPECT_GT(salinity(channel.node(i, 1), 1) - salinity(channel.node(i, 1), nfen), 2.0)
            << channel.x(i) << "\n" << profile.str();

    // The salt of the channel: each node's area times the depth integral
    // over the uniform levels.
    const std::vector<double> area = node_areas(channel);
    double before = 0.0, after = 0.0;
    for (int n = 1; n <= np; ++n) {
        const double a = area[static_cast<std::size_t>(n - 1)];
        before += a * H * start[static_cast<std::size_t>(n - 1)];
        double column = 0.0;
        for (int k = 1; k <= nfen; ++k) {
            const double w = (k == 1 || k == nfen) ? 0.5 : 1.0;
            column += w * salinity(n, k) / (nfen - 1);
        }
        after += a * (H + eta[static_cast<std::size_t>(n - 1)][0]) * column;
    }
    EXPECT_LT(std::fabs(after - before) / before, 1.0e-3) << after << " " << before;
}

}  // namespace
