// The mesh geometry set-up: the projection and its inverse, plane and
// spherical coordinates, the depth floor, element areas, centroids and search
// radii worked by hand, the table width, the precision warning, the refusal of
// clockwise, flat and far-off elements, and the wet-area bookkeeping of the
// start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/mesh_setup.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::MeshNode;

// Radians in one degree: the tests write angles in degrees, while the mesh arrays and the
// projection work in radians.
const double deg = 0.017453292519943295;

using testing_support::table_completed;
using testing_support::table_started;
using testing_support::terminating;

// Nodes 1 (0, 0), 2 (1, 0), 3 (1, 1), 4 (0, 1) in metres.
const std::vector<MeshNode> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Adds nothing to the shared fixture but the name of the group. In these tests set_up gives -1
// when the geometry is built to the end and 1 when the run is stopped.
class MeshGeometry : public testing_support::MeshSetup {};

TEST_F(MeshGeometry, OneTriangleMeasuredByHand) {
    ASSERT_EQ(set_up({{0, 0, 3.0}, {1, 0, 4.0}, {0, 1, 5.0}}, {{1, 2, 3}}), -1) << log();

    EXPECT_EQ(mesh::areas(1), 1.0);  // twice the area
    // The centroid is the mean of the corners: (0 + 1 + 0) / 3 in each direction.
    EXPECT_DOUBLE_EQ(mesh::bcxy(1, 1), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(mesh::bcxy(2, 1), 1.0 / 3.0);
    // The circumradius of a right triangle is half its hypotenuse.
    EXPECT_DOUBLE_EQ(mesh::Rmax(1), 1.5 * std::sqrt(2.0) / 2.0);
    // The radius is 1.5 times the circumradius 0.7071, that is 1.06066.
    EXPECT_NEAR(mesh::Rmax(1), 1.0607, 1e-4);

    // Plane coordinates kept as read, no spherical correction.
    EXPECT_EQ(mesh::X(2), 1.0);
    EXPECT_EQ(mesh::Y(3), 1.0);
    EXPECT_EQ(mesh::slam(2), 1.0);
    EXPECT_EQ(mesh::sfea(3), 1.0);
    EXPECT_EQ(mesh::sfac(1), 1.0);
    EXPECT_EQ(mesh::aid4, mesh::agrid);
    EXPECT_EQ(mesh::aid8, mesh::agrid);

    // One element at each node: a table three wide, every row full.
    EXPECT_EQ(sizes::MNEI, 3);
    // The two numbers are the smallest and largest count of entries in a node's row, the node
    // itself included. Each corner of a lone triangle has itself and two neighbours.
    const std::string expected = table_started + table_completed(3, 3);
    EXPECT_EQ(geometry_log(), expected);
    EXPECT_EQ(geometry_screen(), expected);
}

TEST_F(MeshGeometry, TableWidthIsTwoMoreThanTheMostElementsAtANode) {
    // Eight elements around the centre of a 3 x 3 grid.
    const std::vector<MeshNode> grid = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    ASSERT_EQ(set_up(grid, {{1, 2, 5}, {2, 3, 5}, {3, 6, 5}, {6, 9, 5}, {9, 8, 5}, {8, 7, 5}, {7, 4, 5}, {4, 1, 5}}),
              -1)
        << log();
    // A node on the rim with k elements has k + 1 neighbours and also lists itself, hence k + 2
    // columns. The centre has 8 elements, so the width is 10, though its closed ring fills only 9
    // of them.
    EXPECT_EQ(sizes::MNEI, 10);
    EXPECT_EQ(mesh::neitab.size(2), 10);
    // Each outer node lists itself and three neighbours, 4 in all; the centre lists itself and
    // eight, 9 in all.
    EXPECT_EQ(geometry_log(), table_started + table_completed(4, 9));
}

TEST_F(MeshGeometry, ProjectionAndItsInverseRoundTrip) {
    struct Point {
        double lon, lat, lon0, lat0;  // degrees
    };
    // The points lie on both sides of their centres and of the equator, with one near the 180
    // degree meridian and one a degree from the pole, where the cosine of the latitude is small.
    const Point points[] = {
        {0, 0, 0, 0}, {-74.5, 35.25, -75, 35}, {179.9, -60, 170, -55}, {-0.001, 0.002, 0, 0}, {12, 89, 0, 80},
    };
    for (const Point& p : points) {
        double x = 0, y = 0, lon = 0, lat = 0;
        mesh::cpp(x, y, p.lon * deg, p.lat * deg, p.lon0 * deg, p.lat0 * deg);
        // The distance north is measured from the equator, not from the centre's latitude, so lat0
        // has no part in it. 6378206.4 is the earth's radius in metres.
        EXPECT_DOUBLE_EQ(y, 6378206.4 * p.lat * deg);
        mesh::invcp(x, y, lon, lat, p.lon0 * deg, p.lat0 * deg);
        // 1e-12 radians is about 6 micrometres on the ground.
        EXPECT_NEAR(lon, p.lon * deg, 1e-12) << p.lon << " " << p.lat;
        EXPECT_NEAR(lat, p.lat * deg, 1e-12) << p.lon << " " << p.lat;
    }
}

TEST_F(MeshGeometry, SphericalMeshIsProjectedAboutTheCentre) {
    // Centre (-75, 0); a node one degree east of it and one a degree north.
    ASSERT_EQ(set_up({{-75, 0}, {-74, 0}, {-75, 1}}, {{1, 2, 3}}, 2, -75.0, 0.0), -1) << log();
    EXPECT_DOUBLE_EQ(mesh::slam0, -75 * deg);
    EXPECT_EQ(mesh::sfea0, 0.0);
    EXPECT_DOUBLE_EQ(mesh::slam(2), -74 * deg);
    // With the centre on the equator its cosine is 1, so one degree east is as long as one degree
    // north: 6378206.4 * 0.0174533 = 111320.7 m.
    EXPECT_NEAR(mesh::X(2), 111320.7, 0.05);
    EXPECT_NEAR(mesh::X(2), 6378206.4 * deg, 1e-6);
    EXPECT_EQ(mesh::Y(2), 0.0);
    EXPECT_NEAR(mesh::Y(3), 111320.7, 0.05);
    EXPECT_EQ(mesh::sfac(1), 1.0);
    EXPECT_EQ(mesh::sfac(2), 1.0);
    // The correction is the cosine of the centre's latitude over that of the node: 1 for the two
    // nodes on the equator, slightly more than 1 at one degree north.
    EXPECT_DOUBLE_EQ(mesh::sfac(3), 1.0 / std::cos(deg));
}

TEST_F(MeshGeometry, SphericalCorrectionFollowsTheLatitude) {
    ASSERT_EQ(set_up({{10, 40}, {10.5, 40}, {10, 40.5}}, {{1, 2, 3}}, 2, 10.0, 30.0), -1) << log();
    // Here the centre's latitude differs from the mesh's, so both cosines count: 0.8660 / 0.7660 =
    // 1.1305.
    EXPECT_DOUBLE_EQ(mesh::sfac(1), std::cos(30 * deg) / std::cos(40 * deg));
    // Half a degree east of the centre is 55660 m on the equator and about 48203 m after the
    // factor cos(30 degrees).
    EXPECT_DOUBLE_EQ(mesh::X(2), 6378206.4 * (10.5 * deg - 10 * deg) * std::cos(30 * deg));
    EXPECT_DOUBLE_EQ(mesh::Y(1), 6378206.4 * 40 * deg);
}

TEST_F(MeshGeometry, PlaneMeshGetsLongitudeAndLatitudeOnlyWhenTheForcingNeedsThem) {
    struct Case {
        int NTIP, NCOR;
        bool projected;
    };
    // Each setting is tried alone, since either one being nonzero is enough to call for the
    // conversion.
    for (const Case c : {Case{0, 0, false}, Case{1, 0, true}, Case{2, 0, true}, Case{0, 1, true}}) {
        SCOPED_TRACE("NTIP " + std::to_string(c.NTIP) + ", NCOR " + std::to_string(c.NCOR));
        // The cases share the same globals, so the state is reset first and the settings of the
        // case are made afterwards, before set_up uses them.
        reset();
        global::NTIP = c.NTIP;
        global::NCOR = c.NCOR;
        ASSERT_EQ(set_up({{1000, 2000}, {51000, 2000}, {1000, 80000}}, {{1, 2, 3}}, 1, 20.0, 45.0), -1) << log();
        // The plane coordinates stay as read in every case; only slam and sfea depend on the
        // forcing.
        EXPECT_EQ(mesh::X(3), 1000.0);
        EXPECT_EQ(mesh::Y(3), 80000.0);
        if (c.projected) {
            // The inverse projection about (20, 45): the 1000 m are divided by the radius times
            // cos(45 degrees), giving about 0.00022 radians east of the centre's longitude.
            EXPECT_DOUBLE_EQ(mesh::slam(3), 1000.0 / (6378206.4 * std::cos(45 * deg)) + 20 * deg);
            EXPECT_DOUBLE_EQ(mesh::sfea(3), 80000.0 / 6378206.4);
        } else {
            // Without such forcing slam and sfea hold the plane coordinates in metres, not angles.
            EXPECT_EQ(mesh::slam(3), 1000.0);
            EXPECT_EQ(mesh::sfea(3), 80000.0);
        }
    }
}

TEST_F(MeshGeometry, DepthsBelowTheMinimumAreRaisedUnlessTheMeshWetsAndDries) {
    for (int nolifa : {0, 1, 2}) {
        SCOPED_TRACE("NOLIFA " + std::to_string(nolifa));
        reset();
        global::NOLIFA = nolifa;
        // With the floor at 0.5 the depths -1.0 and 0.25 both become 0.5 and 5.0 stays. With
        // NOLIFA 2 even the negative depth, a node above the datum, must survive.
        global::h0 = 0.5;
        ASSERT_EQ(set_up({{0, 0, -1.0}, {1, 0, 0.25}, {0, 1, 5.0}}, {{1, 2, 3}}), -1) << log();
        const std::vector<double> depths = {mesh::DP(1), mesh::DP(2), mesh::DP(3)};
        if (nolifa < 2)
            EXPECT_EQ(depths, (std::vector<double>{0.5, 0.5, 5.0}));
        else
            EXPECT_EQ(depths, (std::vector<double>{-1.0, 0.25, 5.0}));
    }
}

TEST_F(MeshGeometry, LargeCoordinatesForTheirSpacingDrawThePrecisionWarning) {
    const std::string warning =
        "!!!!!!!!!!  WARNING  !!!!!!!!!IF THE GRID COORDINATES HAVE 32 BITS (APPROX 7 DIGITS) OF PRECISION A ROBUST "
        "MODEL SOLUTION CAN NOT BE GUARANTEED AT ELEMENT NO. 2MORE PRECISION MUST BE USED IN THE GRID.";
    // About seven digits resolve 0.1 m at 1e5, enough for edges of 0.5 m, but cannot tell such
    // nodes apart at 1e7. The 2 km element draws no warning at either place, so the message names
    // element 2 alone.
    for (double at : {1.0e7, 1.0e5}) {
        SCOPED_TRACE(at);
        reset();
        // Element 1 has edges of 2 km, element 2 of 0.5 m.
        ASSERT_EQ(set_up({{at, at}, {at + 0.5, at}, {at, at + 0.5}, {at - 2000, at - 2000}, {at, at - 2000},
                          {at - 2000, at}},
                         {{4, 5, 6}, {1, 2, 3}}),
                  -1)
            << log();
        // The log gets the warning twice, once with its prefix and once bare; the screen gets only
        // the prefixed one.
        const std::string warned = at > 1e6 ? "WARNING: initializeMesh: " + warning + "\n" + warning + "\n" : "";
        EXPECT_EQ(geometry_log(), table_started + table_completed(3, 3) + warned);
        EXPECT_EQ(geometry_screen(), table_started + table_completed(3, 3) +
                                         (at > 1e6 ? "WARNING: initializeMesh: " + warning + "\n" : ""));
    }
}

TEST_F(MeshGeometry, ElementsThatAreNotCounterClockwiseStopTheRun) {
    const std::string frame_end = " - CHECK INPUT !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n";
    struct Case {
        const char* name;
        std::vector<MeshNode> nodes;
        std::vector<std::array<int, 3>> elements;
        std::string log;
    };
    // The clockwise elements are refused after the neighbour table is complete, so their logs
    // include its closing message. The flat element already stops the building of the table, and
    // its log goes from the start message straight to the error.
    const Case cases[] = {
        {"clockwise second element",
         square,
         {{1, 2, 3}, {1, 4, 3}},
         table_started + table_completed(3, 4) +
             "ERROR: initializeMesh: !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!IN THE CONNECTIVITY TABLE, THE NODES "
             "AROUND ELEMENT 2 MUST BE SPECIFIED IN COUNTERCLOCKWISE ORDER" + frame_end},
        {"clockwise single triangle",
         {{0, 0}, {0, 1}, {1, 0}},
         {{1, 2, 3}},
         table_started + table_completed(3, 3) +
             "ERROR: initializeMesh: !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!IN THE CONNECTIVITY TABLE, THE NODES "
             "AROUND ELEMENT 1 MUST BE SPECIFIED IN COUNTERCLOCKWISE ORDER" + frame_end},
        // Node 2 lies between nodes 1 and 3.
        {"three nodes on one line",
         {{0, 0}, {1, 0}, {2, 0}, {1, 1}},
         {{1, 3, 4}, {1, 2, 3}},
         table_started +
             "ERROR: neighb: !!!!!!!!!!  WARNING - FATAL ERROR !!!!!!!!!IN THE CONNECTIVITY TABLE, THE NODES AROUND "
             "ELEMENT 2 LIE ON ONE LINE: THE ELEMENT HAS NO AREA" + frame_end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        EXPECT_EQ(set_up(c.nodes, c.elements), 1);
        EXPECT_EQ(geometry_log(), c.log + terminating);
    }
}

TEST_F(MeshGeometry, CoordinatesBeyondAnyMeshAreRefusedWithTheirLine) {
    // 1e200 is a valid double, but its square is not, so areas and radii could not be computed;
    // the square of the limit 1e150 still fits. The check comes before the neighbour table, as the
    // log has no start message.
    EXPECT_EQ(set_up({{0, 0}, {1e200, 0}, {0, 1}}, {{1, 2, 3}}), 1);
    EXPECT_EQ(geometry_log(),
              "ERROR: initializeMesh: The coordinates of node 2 (label 2, line 4 of the mesh file) give plane "
              "coordinates that are not numbers or exceed 1e150 m.\n" + terminating);
}

TEST_F(MeshGeometry, WetAreaCountsOnlyActiveElements) {
    // Element 1 (1, 2, 3) and element 2 (1, 3, 4), each of area 1/2.
    ASSERT_EQ(set_up(square, {{1, 2, 3}, {1, 3, 4}}), -1) << log();
    hyloma::allocate(global::nnodecode, "nnodecode", 4, 1);
    // Filled with a value that no case uses, so the check on nodecode shows that totalAreaCalc
    // copied nnodecode into it.
    hyloma::allocate(global::nodecode, "nodecode", 4, -99999);
    hyloma::allocate(global::noff, "noff", 2, 1);

    struct Case {
        const char* name;
        std::vector<int> nnodecode, noff;
        std::vector<int> mju;
        std::vector<double> totalarea;
    };
    // Nodes 1 and 3 belong to both elements, node 2 to the first only and node 4 to the second
    // only. All wet, node 1 counts 2 elements and 0.5 + 0.5 = 1.0 of area. With element 1 switched
    // off, node 2 is left without an active element: its count is held at one while its area is 0.
    const Case cases[] = {
        {"all wet", {1, 1, 1, 1}, {1, 1}, {2, 1, 2, 1}, {1.0, 0.5, 1.0, 0.5}},
        // Node 4 is dry, so element 2 is inactive: node 4 has no active
        // element, counts one, and has no wet area.
        {"node 4 dry", {1, 1, 1, 0}, {1, 1}, {1, 1, 1, 1}, {0.5, 0.5, 0.5, 0.0}},
        {"element 1 switched off", {1, 1, 1, 1}, {0, 1}, {1, 1, 1, 1}, {0.5, 0.0, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 1; i <= 4; ++i) global::nnodecode(i) = c.nnodecode[i - 1];
        for (int e = 1; e <= 2; ++e) global::noff(e) = c.noff[e - 1];
        mesh::totalAreaCalc();
        EXPECT_EQ(std::vector<int>(global::nodecode.begin(), global::nodecode.end()), c.nnodecode);
        EXPECT_EQ(std::vector<int>(mesh::mju.begin(), mesh::mju.end()), c.mju);
        // Unlike mju, this counts the elements at a node whether active or not, so it is the same
        // in all cases.
        EXPECT_EQ(std::vector<int>(mesh::nodele.begin(), mesh::nodele.end()), (std::vector<int>{2, 1, 2, 1}));
        EXPECT_EQ(std::vector<double>(mesh::totalarea.begin(), mesh::totalarea.end()), c.totalarea);
    }
}

TEST_F(MeshGeometry, CentroidsAndRadiiAreReleasedOnce) {
    ASSERT_EQ(set_up(square, {{1, 2, 3}, {1, 3, 4}}), -1) << log();
    mesh::freeMesh();
    EXPECT_FALSE(mesh::bcxy.allocated());
    EXPECT_FALSE(mesh::Rmax.allocated());
    EXPECT_TRUE(mesh::areas.allocated());
    // A second release stops the run with status 2, so freeMesh may be called only once for each
    // set-up.
    EXPECT_EQ(testing_support::stop_and_stderr([] { mesh::freeMesh(); }).first, 2);
}

}  // namespace
