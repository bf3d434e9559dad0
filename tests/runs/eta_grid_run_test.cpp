// Runs driven by the E-grid wind input (NWS 11) over a closed basin 1 by
// 0.4 degrees, 10 m deep, west of the grid's centre meridian, where the
// grid rows rise to the north-east: a steady grid-relative wind and a
// pressure rising to the east. Once the seiches have died away the water
// stands still with its surface slope balancing the wind stress and the
// pressure gradient; and a run continued from a hot start file, with the
// files of the continued run beginning at the hot-start time, follows the
// run in one go.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "support/eta_files.hpp"
#include "wind/eta_grid.hpp"

namespace {

using basin_case::Basin;
using namespace testing_support;

constexpr double g = 9.81;
constexpr double depth = 10.0;
constexpr double lon_west = -116.0, lat_south = 40.0;

Basin eta_basin() {
    Basin b;
    b.nx = 21;
    b.ny = 9;
    b.x0 = lon_west;
    b.y0 = lat_south;
    b.length = 1.0;
    b.width = 0.4;
    b.depth = [](double, double) { return depth; };
    b.open = false;
    return b;
}

// Longitude of grid point k.
std::vector<double> grid_longitudes() {
    std::vector<double> lon(eta_points + 1);
    for (int k = 1; k <= eta_points; ++k) {
        double x, y;
        int kk;
        wind::e29calc((k - 1) % 181 + 1, (k - 1) / 181 + 1, x, y, kk);
        lon[k] = x;
    }
    return lon;
}

// The pressure of dataset s (hundredths of a pascal): 1010 hPa plus 5 hPa
// per degree east of the basin's west end, plus 20 Pa per dataset.
double pressure(double lon, int s) { return 10100000.0 + 50000.0 * (lon - lon_west) + 2000.0 * s; }

// Datasets from to to of one file: the wind along the grid rows u and
// across them 3 m/s, the pressure above.
std::string datasets(const std::vector<double>& lon, int from, int to, double (*u)(int)) {
    std::string text;
    for (int s = from; s <= to; ++s)
        text += eta_dataset([&](int) { return u(s); }, [](int) { return 3.0; },
                            [&](int k) { return pressure(lon[k], s); });
    return text;
}

control_case::Rows eta_rows(double days, int steps) {
    control_case::Rows r = basin_case::quiet_rows();
    r.ics = "2";
    r.nws = "11";
    r.nolifa = "1";
    r.nolica = "0";
    r.nolicat = "0";
    r.nolibf = "0";
    r.friction = "0.0005";
    r.g = "9.81";
    r.dtdp = "120.0";
    r.rnday = std::to_string(days);
    r.dramp = "0.25";
    r.centre = "-115.5 40.2";
    r.cori = "0.0000938";
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + off + none + "1 0.0 " + std::to_string(days) + " " +
                std::to_string(steps) + "          ! NOUTGE TOUTSGE TOUTFGE NSPOOLGE\n" + off + off;
    return r;
}

// The last record of fort.63: the elevation of nodes 1 to np.
std::vector<double> last_record(const std::string& text, int np) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<double> v(static_cast<std::size_t>(np) + 1, 0.0);
    for (std::size_t l = lines.size() - static_cast<std::size_t>(np); l < lines.size(); ++l) {
        std::istringstream fields(lines[l]);
        int node = 0;
        double value = 0.0;
        fields >> node >> value;
        if (node >= 1 && node <= np) v[static_cast<std::size_t>(node)] = value;
    }
    return v;
}

// A steady wind of 8 m/s along the rows and 3 across, turned by the angle
// of the rows in the basin: east of 7 m/s and north of over 4, so a wrong
// turn shows in the north-south slope at once. At rest, g grad(eta) =
// tau / H - g grad(P): the water leans against the wind and away from the
// high pressure (inverse barometer).
TEST(EtaGridRun, StillWaterBalancesWindStressAndPressureGradient) {
    const Basin b = eta_basin();
    const int np = b.nx * b.ny;
    const auto lon = grid_longitudes();
    TempDir dir;
    write_file(dir / "fort.14", basin_case::mesh_text(b));
    write_file(dir / "fort.15", control_case::control_file(eta_rows(1.5, 1080)));
    write_file(dir / "fort.201", datasets(lon, 1, 8, [](int) { return 8.0; }));
    write_file(dir / "fort.202", datasets(lon, 9, 16, [](int) { return 8.0; }));
    const auto run = run_program(dir.path(), {});
    const std::string log = read_file(dir / "fort.16");
    ASSERT_EQ(run.status, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << run.err;
    EXPECT_NE(log.find("INFO: nws11get: Computing ETA29 met field interp factors.\n"), std::string::npos);

    // The wind at the basin's centre, east and north, and its stress.
    int k1, k2, k3;
    double c1, c2, c3, beta = 0.0;
    wind::e29search(1, -115.5, 40.2, k1, k2, k3, c1, c2, c3, beta);
    ASSERT_GT(beta, 0.1);
    const double we = 8.0 * std::cos(beta) - 3.0 * std::sin(beta);
    const double wn = 3.0 * std::cos(beta) + 8.0 * std::sin(beta);
    const double W = std::hypot(we, wn);
    const double Cd = std::min(0.001 * (0.75 + 0.067 * W), 0.0035);
    const double tx = 0.001293 * Cd * W * we, ty = 0.001293 * Cd * W * wn;

    // Slopes over the basin: the mean of the east column less the west,
    // and of the north row less the south, per metre of the projection.
    const std::vector<double> eta = last_record(read_file(dir / "fort.63"), np);
    const double R = 6378206.4, rad = 0.017453292519943295;
    const double dx = R * 1.0 * rad * std::cos(40.2 * rad), dy = R * 0.4 * rad;
    double east = 0.0, west = 0.0, north = 0.0, south = 0.0;
    for (int j = 0; j < b.ny; ++j) {
        east += eta[static_cast<std::size_t>(b.node(b.nx - 1, j))] / b.ny;
        west += eta[static_cast<std::size_t>(b.node(0, j))] / b.ny;
    }
    for (int i = 0; i < b.nx; ++i) {
        north += eta[static_cast<std::size_t>(b.node(i, b.ny - 1))] / b.nx;
        south += eta[static_cast<std::size_t>(b.node(i, 0))] / b.nx;
    }
    const double pressure_slope = 50000.0 / (1000.0 * g * 100.0) / dx;  // m of water per metre east
    const double expected_x = tx / (g * depth) - pressure_slope;
    const double expected_y = ty / (g * depth);
    EXPECT_NEAR((east - west) / dx, expected_x, 0.01 * std::abs(expected_x))
        << "wind " << tx / (g * depth) << " pressure " << pressure_slope;
    EXPECT_NEAR((north - south) / dy, expected_y, 0.01 * expected_y);
}

// Stopped by its hot start file at 12 hours, on the time of the fourth
// dataset, and continued with "fort.200" ending in that dataset and
// "fort.201" holding the ones after: the water of every later step is that
// of the run in one go.
TEST(EtaGridRun, ContinuedFromAHotStartAsTheRunInOneGo) {
    const Basin b = eta_basin();
    const auto lon = grid_longitudes();
    control_case::Rows rows = eta_rows(1.0, 720);
    const int k = 360;
    const int P = b.node(b.nx - 1, b.ny - 1);
    auto u = [](int s) { return 6.0 + 0.5 * s; };
    const std::string hot = "  ! NHSTAR NHSINC\n";
    const std::size_t at = rows.end_rows.find("0 0                     ! NHSTAR NHSINC\n");
    const std::string before = rows.end_rows.substr(0, at);
    const std::string after = rows.end_rows.substr(rows.end_rows.find('\n', at) + 1);

    TempDir straight_dir, first_dir, second_dir;
    const std::vector<std::pair<std::string, std::string>> from_start = {
        {"fort.201", datasets(lon, 1, 8, u)}, {"fort.202", datasets(lon, 9, 16, u)}};
    const auto straight = basin_case::run_probe(straight_dir, b, control_case::control_file(rows), P, from_start);
    rows.end_rows = before + "67 " + std::to_string(k) + hot + after;
    const auto first = basin_case::run_probe(first_dir, b, control_case::control_file(rows), P, from_start);
    ASSERT_EQ(first.status, 0) << first.log;
    std::filesystem::copy_file(first_dir / "fort.67", second_dir / "fort.67");
    rows.ihot = "67";
    rows.end_rows = before + "0 0" + hot + after;
    const auto continued = basin_case::run_probe(
        second_dir, b, control_case::control_file(rows), P,
        {{"fort.200", datasets(lon, -3, 4, u)}, {"fort.201", datasets(lon, 5, 12, u)},
         {"fort.202", datasets(lon, 13, 20, u)}});

    ASSERT_EQ(straight.status, 0) << straight.log;
    ASSERT_EQ(continued.status, 0) << continued.log;
    ASSERT_EQ(straight.steps.size(), 721u);
    ASSERT_EQ(continued.steps.size(), 361u);
    for (std::size_t j = 0; j < continued.steps.size(); ++j) {
        const auto& s = straight.steps[k + j];
        const auto& c = continued.steps[j];
        ASSERT_EQ(c.it, s.it);
        for (const auto& [x, y] : {std::pair{c.eta, s.eta}, std::pair{c.u, s.u}, std::pair{c.v, s.v}})
            ASSERT_NEAR(x, y, 1e-9 * std::max(1e-6, std::fabs(y))) << "step " << s.it;
    }
    // The wind kept rising while the continued run ran, and the water with
    // it in the north-east corner.
    EXPECT_GT(straight.steps.back().eta - straight.steps[k].eta, 0.005);
}

}  // namespace
