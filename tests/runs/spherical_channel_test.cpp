// A tidal channel in longitude and latitude (ICS = 2) against the same
// channel in plane coordinates of its true lengths. The channel runs east
// from 60 degrees north while the projection's reference latitude is the
// equator, so the projection stretches every east-west length by
// cos 0 / cos 60 = 2; the spherical factor of the x-derivatives takes the
// stretch out again, and the tide at the closed end follows the plane run's
// step by step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "runs/basin_case.hpp"
#include "runs/linear_channel.hpp"

namespace {

using namespace basin_case;

constexpr double pi = 3.141592653589793;
constexpr double deg = pi / 180.0;
constexpr double earth_radius = 6378206.4;
constexpr double m2 = 1.405189e-4;

// The basin's mesh with each node moved from plane metres to degrees: x
// over the basin's length to lon0 .. lon0 + dlon, y over its width to
// lat0 .. lat0 + dlat.
std::string spherical_mesh(const Basin& b, double lon0, double lat0, double dlon, double dlat) {
    std::istringstream in(mesh_text(b));
    std::string out, line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n >= 2 && n < 2 + b.nx * b.ny) {
            int node = 0;
            double x = 0.0, y = 0.0, depth = 0.0;
            std::sscanf(line.c_str(), "%d %lf %lf %lf", &node, &x, &y, &depth);
            char text[160];
            std::snprintf(text, sizeof text, "%d %.17g %.17g %.17g", node, lon0 + x / b.length * dlon,
                          lat0 + y / b.width * dlat, depth);
            line = text;
        }
        out += line + "\n";
    }
    return out;
}

TEST(SphericalChannel, ClosedEndTideFollowsThePlaneRunOfTheTrueLengths) {
    // 50 km by 2 km, 10 m deep, forced by an M2 tide of 0.5 m at x = 0.
    const double length = 50000.0, width = 2000.0, lat0 = 60.0;
    const Basin channel{21, 3, length, width, [](double, double) { return 10.0; }};
    control_case::Rows r = linear_channel::rows();
    r.dramp = "0.25";
    r.rnday = "0.75";
    r.tides = tide_rows(channel, m2, 0.5);
    const int closed_end = channel.node(20, 1);

    testing_support::TempDir plane_dir;
    const ProbeRun plane = run_probe(plane_dir, channel, control_case::control_file(r), closed_end);
    ASSERT_EQ(plane.status, 0) << plane.log.substr(plane.log.size() > 3000 ? plane.log.size() - 3000 : 0);

    // The same lengths on the sphere: east-west along the southern side,
    // north-south along the meridian.
    r.ics = "2";
    r.centre = "10.0 0.0";
    const double dlon = length / (earth_radius * std::cos(lat0 * deg)) / deg;
    const double dlat = width / earth_radius / deg;
    testing_support::TempDir sphere_dir;
    const ProbeRun sphere = run_probe(sphere_dir, channel, control_case::control_file(r), closed_end,
                                      {{"fort.14", spherical_mesh(channel, 10.0, lat0, dlon, dlat)}});
    ASSERT_EQ(sphere.status, 0) << sphere.log.substr(sphere.log.size() > 3000 ? sphere.log.size() - 3000 : 0);

    // The elevation at the closed end agrees within 0.5% of its largest
    // value at every step (the runs differ by 0.2%); a channel of twice the
    // length would be near resonance.
    ASSERT_EQ(sphere.steps.size(), plane.steps.size());
    double range = 0.0, largest_difference = 0.0;
    for (std::size_t i = 0; i < plane.steps.size(); ++i) {
        range = std::max(range, std::fabs(plane.steps[i].eta));
        largest_difference = std::max(largest_difference, std::fabs(sphere.steps[i].eta - plane.steps[i].eta));
    }
    EXPECT_GT(range, 0.6);
    EXPECT_LT(largest_difference, 0.005 * range) << largest_difference << " of " << range;
}

}  // namespace
