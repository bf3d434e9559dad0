// The wind laws of the nodal attributes inside the storm drivers: a column
// of nodes with a canopy coefficient of 0 has no wind, a column with a land
// roughness of 0.5 m in every direction has the wind of the same run
// without attributes reduced by the ratio of the land and open-water wind
// profiles, for the symmetric storm (NWS 8) and the generalized vortex
// blended into a gridded background (NWS 30).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"

namespace {

const basin_case::Basin basin = storm_case::storm_basin();
const int canopy_column = 10;     // 79.5 W, west of the track
const int roughness_column = 30;  // 78.5 W, east of it
constexpr double z0 = 0.5;        // m

std::vector<std::pair<std::string, std::string>> forcing(const std::string& nws) {
    if (nws == "8") return {{"fort.22", storm_case::holland_track()}};
    auto f = storm_case::blend_background();
    f.emplace_back("NWS_20_fort.22", storm_case::equal_radii_track(true));
    return f;
}

// The attribute file: roughness 0 (no reduction) and canopy 1 by default,
// no lowering of the land roughness by the water depth.
std::string attributes() {
    const int np = basin.nx * basin.ny;
    std::string f = "storm basin attributes\n" + std::to_string(np) + "\n3\n";
    f += "surface_directional_effective_roughness_length\nm\n12\n0 0 0 0 0 0 0 0 0 0 0 0\n";
    f += "surface_canopy_coefficient\n-\n1\n1\n";
    f += "overland_reduction_factor\n1/m\n1\n0\n";
    f += "surface_directional_effective_roughness_length\n" + std::to_string(basin.ny) + "\n";
    for (int j = 0; j < basin.ny; ++j) {
        f += std::to_string(basin.node(roughness_column, j));
        for (int s = 0; s < 12; ++s) f += " 0.5";
        f += "\n";
    }
    f += "surface_canopy_coefficient\n" + std::to_string(basin.ny) + "\n";
    for (int j = 0; j < basin.ny; ++j) f += std::to_string(basin.node(canopy_column, j)) + " 0\n";
    f += "overland_reduction_factor\n0\n";
    return f;
}

std::string control(const std::string& nws, bool with_attributes) {
    control_case::Rows r = storm_case::storm_rows(nws);
    r.rnday = "0.5";
    if (nws == "30")
        r.met = "2005 8 28 0 1 0.9 1 10800.0 3.0 6.0     ! YYYY MM DD HH StormNumber BLAdj geofactor WTIMINC PV PB\n";
    r.outputs = storm_case::hourly_met_outputs();
    if (with_attributes) r.nwp = "3";
    std::string f = control_case::control_file(r);
    if (with_attributes) {
        const std::size_t at = f.find('\n', f.find("! NWP")) + 1;
        f.insert(at, "surface_directional_effective_roughness_length\nsurface_canopy_coefficient\noverland_reduction_factor\n");
    }
    return f;
}

// The wind of every hourly record, (u, v) at every node.
std::vector<double> wind(const std::string& nws, bool with_attributes) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "fort.14", basin_case::mesh_text(basin));
    testing_support::write_file(dir / "fort.15", control(nws, with_attributes));
    if (with_attributes) testing_support::write_file(dir / "fort.13", attributes());
    for (const auto& [name, text] : forcing(nws)) testing_support::write_file(dir / name, text);
    const auto r = testing_support::run_program(dir.path(), {});
    const std::string log = testing_support::read_file(dir / "fort.16");
    EXPECT_EQ(r.status, 0) << nws << log.substr(log.size() > 3000 ? log.size() - 3000 : 0) << r.err;
    return storm_case::node_values(testing_support::read_file(dir / "fort.74"));
}

// The reduction of a wind of speed W over land of roughness z0: the ratio
// of the two wind profiles at 10 m, the open-water roughness from the
// Garratt drag of W.
double reduction(double W) {
    const double Cd = std::min((0.75 + 0.067 * W) * 0.001, 0.0035);
    const double z0m = 0.018 * Cd * W * W / 9.81;
    return std::min(1.0, std::pow(z0 / z0m, 0.0706) * std::log(10.0 / z0) / std::log(10.0 / z0m));
}

TEST(MetAttributesRun, CanopyAndDirectionalReductionInTheStormDrivers) {
    const int np = basin.nx * basin.ny;
    for (const std::string nws : {"8", "30"}) {
        const std::vector<double> plain = wind(nws, false);
        const std::vector<double> reduced = wind(nws, true);
        ASSERT_EQ(plain.size(), reduced.size()) << nws;
        const std::size_t records = plain.size() / (2 * static_cast<std::size_t>(np));
        ASSERT_EQ(records, 12u) << nws;
        double strongest = 0.0;
        for (std::size_t k = 0; k < records; ++k)
            for (int j = 0; j < basin.ny; ++j) {
                const auto at = [&](int column) {
                    return 2 * (k * np + static_cast<std::size_t>(basin.node(column, j) - 1));
                };
                const std::size_t c = at(canopy_column), z = at(roughness_column);
                EXPECT_EQ(reduced[c], 0.0) << nws << " record " << k << " row " << j;
                EXPECT_EQ(reduced[c + 1], 0.0) << nws << " record " << k << " row " << j;
                const double W = std::hypot(plain[z], plain[z + 1]);
                strongest = std::max(strongest, W);
                const double Wr = std::hypot(reduced[z], reduced[z + 1]);
                // The ramp (a hyperbolic tangent over 2.4 hours) is 1 to
                // six digits from 9 hours on. A blend mixes the reductions
                // of the vortex and the background wind, so there the speed
                // is only seen lowered.
                if (nws == "8" && k >= 8 && W > 1.0) {
                    EXPECT_NEAR(Wr, reduction(W) * W, 1e-5 * W) << nws << " record " << k << " row " << j;
                } else if (W > 1.0) {
                    EXPECT_LT(Wr, 0.8 * W) << nws << " record " << k << " row " << j;
                    EXPECT_GT(Wr, 0.2 * W) << nws << " record " << k << " row " << j;
                }
                if (nws == "8" && W > 1.0)
                    EXPECT_NEAR(std::atan2(reduced[z + 1], reduced[z]), std::atan2(plain[z + 1], plain[z]), 1e-6);
            }
        // The storm reached the reduced column.
        EXPECT_GT(strongest, 25.0) << nws;
    }
}

}  // namespace
