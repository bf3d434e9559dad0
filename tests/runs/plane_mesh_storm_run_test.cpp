// Storms on a mesh in plane coordinates (ICS 1): the storm basin written in
// metres, projected about its centre, takes the same storm as the basin in
// degrees. The symmetric, asymmetric and generalized vortices (NWS 8, 19,
// 20) and their blends into a gridded background (NWS 29, 30), with the
// Powell drag law, give the wind and pressure of the spherical mesh at every
// node and the water it raises; the track crosses a column of nodes, so
// nodes pass through the storm's centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"
#include "runs/storm_case.hpp"

namespace {

constexpr double R = 6378206.4;
constexpr double deg2rad = 0.017453292519943295;
constexpr double lon0 = -79.0, lat0 = 28.45;

// The storm basin in metres, projected about (79 W, 28.45 N).
basin_case::Basin plane_basin() {
    basin_case::Basin b = storm_case::storm_basin();
    const double c = std::cos(lat0 * deg2rad);
    b.x0 = R * (b.x0 - lon0) * deg2rad * c;
    b.length = R * b.length * deg2rad * c;
    b.y0 = R * b.y0 * deg2rad;
    b.width = R * b.width * deg2rad;
    return b;
}

std::vector<std::pair<std::string, std::string>> forcing(const std::string& nws) {
    if (nws == "8") return {{"fort.22", storm_case::holland_track()}};
    if (nws == "19" || nws == "20") return {{"fort.22", storm_case::equal_radii_track(nws == "20")}};
    auto f = storm_case::blend_background();
    f.emplace_back(nws == "30" ? "NWS_20_fort.22" : "NWS_19_fort.22", storm_case::equal_radii_track(nws == "30"));
    return f;
}

// Twelve hours, the water, pressure and wind of every hour written, the
// Powell drag law; the blends take the vortex alone within 3 RMW of the
// centre and the background alone from 6 RMW on.
control_case::Rows rows(const std::string& nws, const std::string& ics) {
    control_case::Rows r = storm_case::storm_rows(nws);
    r.ics = ics;
    r.rnday = "0.5";
    if (nws == "20") r.met = "2005 8 28 0 1 0.9 1                     ! YYYY MM DD HH StormNumber BLAdj geofactor\n";
    if (nws == "29") r.met = "2005 8 28 0 1 0.9 10800.0 3.0 6.0     ! YYYY MM DD HH StormNumber BLAdj WTIMINC PV PB\n";
    if (nws == "30")
        r.met = "2005 8 28 0 1 0.9 1 10800.0 3.0 6.0     ! YYYY MM DD HH StormNumber BLAdj geofactor WTIMINC PV PB\n";
    const std::string off = "0 0.0 0.0 0                     ! output off\n";
    const std::string none = "0                     ! no stations\n";
    r.outputs = off + none + off + none + off + none + "1 0.0 0.5 60          ! NOUTGE\n" + off +
                "1 0.0 0.5 60          ! NOUTGW\n";
    r.end_rows += "&metControl DragLawString='Powell' /\n";
    return r;
}

struct StormRun {
    int status = -1;
    std::string log;
    std::vector<double> water, pressure, wind;
};

StormRun run(const std::string& nws, bool plane) {
    testing_support::TempDir dir;
    testing_support::write_file(dir / "fort.14",
                                basin_case::mesh_text(plane ? plane_basin() : storm_case::storm_basin()));
    testing_support::write_file(dir / "fort.15", control_case::control_file(rows(nws, plane ? "1" : "2")));
    for (const auto& [name, text] : forcing(nws)) testing_support::write_file(dir / name, text);
    const auto r = testing_support::run_program(dir.path(), {});
    StormRun out;
    out.status = r.status;
    const std::string log = testing_support::read_file(dir / "fort.16");
    out.log = log.substr(log.size() > 3000 ? log.size() - 3000 : 0) + r.err;
    if (r.status != 0) return out;
    out.water = storm_case::node_values(testing_support::read_file(dir / "fort.63"));
    out.pressure = storm_case::node_values(testing_support::read_file(dir / "fort.73"));
    out.wind = storm_case::node_values(testing_support::read_file(dir / "fort.74"));
    return out;
}

double largest(const std::vector<double>& v) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

// Each value of the plane run within a fraction of the spherical run's
// largest value.
void expect_close(const std::vector<double>& plane, const std::vector<double>& sphere, double fraction,
                  const std::string& what) {
    ASSERT_EQ(plane.size(), sphere.size()) << what;
    const double tol = fraction * largest(sphere);
    for (std::size_t k = 0; k < sphere.size(); ++k) ASSERT_NEAR(plane[k], sphere[k], tol) << what << " value " << k;
}

TEST(PlaneMeshStormRun, TheStormOfTheSphericalMeshAtEveryNode) {
    for (const std::string nws : {"8", "19", "20", "29", "30"}) {
        const StormRun sphere = run(nws, false);
        const StormRun plane = run(nws, true);
        ASSERT_EQ(sphere.status, 0) << nws << sphere.log;
        ASSERT_EQ(plane.status, 0) << nws << plane.log;
        // A hurricane's wind over the basin.
        EXPECT_GT(largest(sphere.wind), 30.0) << nws;
        // The met fields to well within 1 per cent; the water, which the
        // spherical mesh's derivative factors change slightly, within 3.
        expect_close(plane.wind, sphere.wind, 1e-6, "NWS " + nws + " wind");
        expect_close(plane.pressure, sphere.pressure, 1e-6, "NWS " + nws + " pressure");
        expect_close(plane.water, sphere.water, 0.03, "NWS " + nws + " water");
        if (nws == "8") {
            // At 12 hours the centre stands on the node at 79 W, 28.5 N: no
            // wind there and the central pressure, on either mesh.
            const basin_case::Basin b = storm_case::storm_basin();
            const std::size_t np = static_cast<std::size_t>(b.nx * b.ny);
            const std::size_t centre = static_cast<std::size_t>(b.node(20, 10) - 1);
            ASSERT_EQ(sphere.pressure.size(), 12 * np);
            for (const StormRun* r : {&sphere, &plane}) {
                EXPECT_EQ(r->wind[2 * (11 * np + centre)], 0.0);
                EXPECT_EQ(r->wind[2 * (11 * np + centre) + 1], 0.0);
                EXPECT_NEAR(r->pressure[11 * np + centre], 95000.0 / (1000.0 * 9.81), 1e-7);  // the ramp is 1 to 1e-8
            }
        }
    }
}

}  // namespace
