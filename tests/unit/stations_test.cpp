// Recording stations located in small meshes read from inline mesh files,
// with the k-d tree of element centres built as the run control reader builds
// it: interpolation weights that reproduce linear fields, the tree search
// against the pass over every element, stations on shared edges and nodes,
// stations outside the mesh with and without the nonfatal error override,
// longitude/latitude stations with their names and echo, the coordinate and
// name forms of a station line, and the lines that end the run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "KDTREE2/kdtree2.hpp"
#include "global/global.hpp"
#include "io/text_reader.hpp"
#include "mesh/mesh.hpp"
#include "read_input/stations.hpp"
#include "support/mesh_setup.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::MeshNode;
using Elements = std::vector<std::array<int, 3>>;

const double deg = 0.017453292519943295;
const std::string elevation_label = "ELEVATION RECORDING STATION   ";

// The arrays of one station group, sized for n stations.
struct Group {
    explicit Group(int n) {
        const int size = n > 0 ? n : 1;
        hyloma::allocate(names, "test_names", size, std::string(station_name_length, ' '));
        hyloma::allocate(elements, "test_elements", size, -1);
        for (hyloma::Array1<double>* a : {&x, &y, &lon, &lat, &w1, &w2, &w3})
            hyloma::allocate(*a, "test_station_values", size, -99999.0);
    }
    hyloma::Array1<std::string> names;
    hyloma::Array1<std::int32_t> elements;
    hyloma::Array1<double> x, y, lon, lat, w1, w2, w3;

    // The station's value of the nodal field f.
    template <class F>
    double interpolate(int i, F f) const {
        const int e = elements(i);
        double value = 0.0;
        const double w[3] = {w1(i), w2(i), w3(i)};
        for (int k = 0; k < 3; ++k) {
            const int node = mesh::nm(e, k + 1);
            value += w[k] * f(mesh::X(node), mesh::Y(node));
        }
        return value;
    }
};

class Stations : public testing_support::MeshSetup {
protected:
    void TearDown() override {
        kdtree2_module::kdtree2_destroy(global::tree);
        MeshSetup::TearDown();
    }

    // The mesh geometry and, as the run control reader builds them, the tree
    // of element centres and its result list.
    void mesh(const std::vector<MeshNode>& nodes, const Elements& elements, int ics = 1, double lon0 = 0.0,
              double lat0 = 0.0) {
        ASSERT_EQ(set_up(nodes, elements, ics, lon0, lat0), -1) << log();
        if (mesh::NE < global::srchdp) global::srchdp = mesh::NE;
        global::tree = kdtree2_module::kdtree2_create(mesh::bcxy.data(), 2, mesh::NE, std::nullopt, true, true);
        hyloma::allocate(global::kdresults, "kdresults", global::srchdp, kdtree2_module::Kdtree2_result{});
    }

    // Reads n stations from the lines into the group; the stop status, -1
    // when the reader returned. What it logged and showed is kept.
    int read_stations(Group& g, int n, const std::string& lines) {
        const std::size_t log_start = log().size();
        const std::size_t screen_start = screen().size();
        in_ = io::TextReader::from_text(lines, "stations.txt");
        const int status = testing_support::stop_status([&] {
            readStations(g.names, n, g.elements, g.x, g.y, g.lon, g.lat, g.w1, g.w2, g.w3, in_, elevation_label);
        });
        station_log_ = log().substr(log_start);
        station_screen_ = screen().substr(screen_start);
        return status;
    }

    io::TextReader in_;
    std::string station_log_;
    std::string station_screen_;
};

// An 11 x 11 cell grid 100 m apart, offset from the origin, with the interior
// nodes moved by up to 15 m and the cell diagonals alternating, so that the
// elements differ in shape and no element centres are equally far from
// typical points: 144 nodes and 242 elements, more than the tree examines.
constexpr int grid_side = 12;
constexpr double grid_x0 = 5000.0, grid_y0 = 2000.0, spacing = 100.0;

std::vector<MeshNode> skewed_grid_nodes() {
    std::vector<MeshNode> nodes;
    for (int j = 0; j < grid_side; ++j) {
        for (int i = 0; i < grid_side; ++i) {
            const bool interior = i > 0 && j > 0 && i < grid_side - 1 && j < grid_side - 1;
            const double dx = interior ? 15.0 * std::sin(1.7 * i + 2.3 * j) : 0.0;
            const double dy = interior ? 15.0 * std::cos(2.9 * i - 1.1 * j) : 0.0;
            nodes.push_back({grid_x0 + spacing * i + dx, grid_y0 + spacing * j + dy, 5.0});
        }
    }
    return nodes;
}

Elements skewed_grid_elements() {
    Elements elements;
    auto node = [](int i, int j) { return j * grid_side + i + 1; };
    for (int j = 0; j + 1 < grid_side; ++j) {
        for (int i = 0; i + 1 < grid_side; ++i) {
            const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
            if ((i + j) % 2 == 0) {
                elements.push_back({a, b, c});
                elements.push_back({a, c, d});
            } else {
                elements.push_back({a, b, d});
                elements.push_back({b, c, d});
            }
        }
    }
    return elements;
}

// The log echo of a station in plane coordinates.
std::string plane_echo(int station, int element, double x, double y) {
    char line[96];
    std::snprintf(line, sizeof line, "%11d%13d%16.2f%16.2f\n", station, element, x, y);
    return line;
}

std::string station_lines(const std::vector<std::array<double, 2>>& points) {
    std::string lines;
    char line[96];
    for (const auto& p : points) {
        std::snprintf(line, sizeof line, "%.17g %.17g\n", p[0], p[1]);
        lines += line;
    }
    return lines;
}

TEST_F(Stations, WeightsReproduceLinearFieldsAndAgreeWithTheFullSearch) {
    mesh(skewed_grid_nodes(), skewed_grid_elements());
    ASSERT_EQ(mesh::NE, 242);
    ASSERT_EQ(global::srchdp, 100);

    // Points spread over the mesh, some of them mesh nodes and edge midpoints.
    std::vector<std::array<double, 2>> points;
    for (int k = 0; k < 60; ++k)
        points.push_back({grid_x0 + 1100.0 * (0.01 + 0.98 * std::fmod(0.6180339887 * k, 1.0)),
                          grid_y0 + 1100.0 * (0.01 + 0.98 * std::fmod(0.4142135623 * k + 0.3, 1.0))});
    for (int n : {14, 77, 130}) points.push_back({mesh::X(n), mesh::Y(n)});
    points.push_back({(mesh::X(40) + mesh::X(41)) / 2, (mesh::Y(40) + mesh::Y(41)) / 2});
    const int n = static_cast<int>(points.size());

    Group g(n);
    ASSERT_EQ(read_stations(g, n, station_lines(points)), -1) << station_log_;

    const auto linear = [](double x, double y) { return 3.0 + 0.25 * x - 0.5 * y; };
    const auto other = [](double x, double y) { return -7.0 - 2.0 * x + 1.5 * y; };
    for (int i = 1; i <= n; ++i) {
        SCOPED_TRACE("station " + std::to_string(i));
        EXPECT_EQ(g.x(i), points[i - 1][0]);
        EXPECT_EQ(g.y(i), points[i - 1][1]);
        ASSERT_GE(g.elements(i), 1);
        EXPECT_NEAR(g.w1(i) + g.w2(i) + g.w3(i), 1.0, 1e-12);
        // The station lies in its element: no weight is negative.
        EXPECT_GT(std::min({g.w1(i), g.w2(i), g.w3(i)}), -1e-12);
        for (auto f : {+linear, +other}) {
            const double exact = f(g.x(i), g.y(i));
            EXPECT_NEAR(g.interpolate(i, f), exact, 1e-12 * std::abs(exact));
        }
        // Away from edges and nodes the pass over every element finds the
        // same one.
        if (i <= 60) {
            std::int32_t element = 0;
            CoordinateToElement(g.x(i), g.y(i), element, i, elevation_label);
            EXPECT_EQ(element, g.elements(i));
        }
    }
    EXPECT_EQ(station_screen_, "");
}

TEST_F(Stations, EchoLinePerStationInPlaneCoordinates) {
    // Two triangles of the unit square scaled to 1000 m: (0,0) (1000,0)
    // (1000,1000) and (0,0) (1000,1000) (0,1000).
    mesh({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, {{1, 2, 3}, {1, 3, 4}});
    Group g(2);
    ASSERT_EQ(read_stations(g, 2, "750.25 100.5 ! East\n100 812.3\n"), -1) << station_log_;
    EXPECT_EQ(station_log_, plane_echo(1, 1, 750.25, 100.5) + plane_echo(2, 2, 100, 812.3));
    EXPECT_EQ(g.names(1), "East" + std::string(46, ' '));
    EXPECT_EQ(g.names(2), std::string(50, ' '));
    // In the first element the weights are those of the nodes (0,0),
    // (1000,0), (1000,1000).
    EXPECT_NEAR(g.w1(1), 1.0 - 0.75025, 1e-14);
    EXPECT_NEAR(g.w2(1), 0.75025 - 0.1005, 1e-14);
    EXPECT_NEAR(g.w3(1), 0.1005, 1e-14);
}

TEST_F(Stations, StationOnASharedEdgeOrNodeGoesToTheNearerCentre) {
    // Triangle A B C = (0,0) (10,0) (0,10) and a second triangle B D C on the
    // edge B C. With D far out, the first triangle's centre is nearer to the
    // edge; with D close to the edge, the second's is.
    struct Case {
        const char* what;
        MeshNode D;
        bool swapped;  // B D C listed first
        double x, y;
        int element;
    };
    const Case cases[] = {
        {"edge midpoint, D far", {20, 20}, false, 5, 5, 1},
        {"edge midpoint, D far, order swapped", {20, 20}, true, 5, 5, 2},
        {"edge midpoint, D near", {6, 6}, false, 5, 5, 2},
        {"edge point, D near, order swapped", {6, 6}, true, 7, 3, 1},
        {"shared node B, D far", {20, 20}, false, 10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const Elements abc_bdc = {{1, 2, 3}, {2, 4, 3}};
        const Elements bdc_abc = {{2, 4, 3}, {1, 2, 3}};
        mesh({{0, 0}, {10, 0}, {0, 10}, c.D}, c.swapped ? bdc_abc : abc_bdc);
        Group g(1);
        char line[64];
        std::snprintf(line, sizeof line, "%g %g\n", c.x, c.y);
        ASSERT_EQ(read_stations(g, 1, line), -1) << station_log_;
        EXPECT_EQ(g.elements(1), c.element);
        EXPECT_NEAR(g.w1(1) + g.w2(1) + g.w3(1), 1.0, 1e-12);
        const auto f = [](double x, double y) { return 1.0 + 2.0 * x + 3.0 * y; };
        EXPECT_NEAR(g.interpolate(1, f), f(c.x, c.y), 1e-12);
    }
}

// Two triangles with centres (1,1) and (2,2); the station (-2,-3) lies 5 m
// from the first centre.
const std::vector<MeshNode> corner_nodes = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
const Elements corner_elements = {{1, 2, 4}, {2, 3, 4}};

const std::string outside_warning =
    "\n\n\n"
    " !!!!!!!!!!  WARNING - NONFATAL INPUT ERROR  !!!!!!!!!\n"
    "\n"
    " ELEVATION RECORDING STATION         1 DOES NOT LIE WITHIN ANY ELEMENT IN THE DEFINED\n"
    " COMPUTATIONAL DOMAIN.   PLEASE CHECK THE INPUT COORDINATES FOR THIS STATION\n";

TEST_F(Stations, OutsideTheMeshWithOverrideGoesToTheNearestCentre) {
    mesh(corner_nodes, corner_elements);
    global::NFOVER = 1;
    Group g(2);
    ASSERT_EQ(read_stations(g, 2, "-1 -2 ! Offshore\n2.5 2\n"), -1) << station_log_;

    const std::string continues =
        "\n"
        " PROGRAM WILL ESTIMATE NEAREST ELEMENT\n"
        " DISTANCE TO NEAREST ELEMENT IS    0.360555E+01\n"
        "\n"
        " !!!!!! EXECUTION WILL CONTINUE !!!!!!\n"
        "\n"
        "\n";
    EXPECT_EQ(station_screen_, outside_warning + continues);
    EXPECT_EQ(station_log_, outside_warning + continues + plane_echo(1, 1, -1, -2) + plane_echo(2, 2, 2.5, 2));

    // Weights of (-1,-2) in (0,0) (3,0) (0,3), outside 0..1; the run goes on
    // with the next station.
    EXPECT_EQ(g.elements(1), 1);
    EXPECT_NEAR(g.w1(1), 2.0, 1e-14);
    EXPECT_NEAR(g.w2(1), -1.0 / 3.0, 1e-14);
    EXPECT_NEAR(g.w3(1), -2.0 / 3.0, 1e-14);
    EXPECT_EQ(g.elements(2), 2);
}

TEST_F(Stations, OutsideTheMeshWithoutOverrideEndsTheRun) {
    for (int nfover : {0, 2}) {
        SCOPED_TRACE("NFOVER " + std::to_string(nfover));
        TearDown();
        SetUp();
        mesh(corner_nodes, corner_elements);
        global::NFOVER = nfover;
        Group g(2);
        EXPECT_EQ(read_stations(g, 2, "-2 -3\n1 1\n"), 1);
        const std::string terminated =
            "\n"
            " PROGRAM WILL NOT CORRECT ERROR SINCE NON-FATAL ERROR OVERIDE OPTION, NFOVER,\n"
            " HAS BEEN SELECTED EQUAL TO 0\n"
            " DISTANCE TO NEAREST ELEMENT IS    0.500000E+01\n"
            "\n"
            " !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n"
            "\n"
            "\n";
        const std::string last = "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n";
        EXPECT_EQ(station_screen_, outside_warning + terminated + last);
        EXPECT_EQ(station_log_, outside_warning + terminated + last);
        EXPECT_EQ(in_.line_number(), 1);
    }
}

TEST_F(Stations, FullSearchOutsideTheMeshReportsTheProximityIndex) {
    mesh(corner_nodes, corner_elements);
    global::NFOVER = 1;
    std::int32_t element = 0;
    const std::size_t start = log().size();
    ASSERT_EQ(testing_support::stop_status([&] { CoordinateToElement(-1, -2, element, 4, elevation_label); }), -1);
    // The partial areas of (-1,-2) add up to 27 in the first element and 45
    // in the second, both of doubled area 9.
    EXPECT_EQ(element, 1);
    EXPECT_EQ(log().substr(start),
              "\n\n\n"
              " !!!!!!!!!!  WARNING - NONFATAL INPUT ERROR  !!!!!!!!!\n"
              "\n"
              " ELEVATION RECORDING STATION         4 does not lie within any element in the defined\n"
              " computational domain.   PLEASE CHECK THE INPUT COORDINATES FOR THIS STATION\n"
              "\n"
              " PROGRAM WILL ESTIMATE NEAREST ELEMENT\n"
              " PROXIMITY INDEX FOR THIS STATION EQUALS    0.200000E+01\n"
              "\n"
              " !!!!!! EXECUTION WILL CONTINUE !!!!!!\n"
              "\n"
              "\n");

    global::NFOVER = 0;
    EXPECT_EQ(testing_support::stop_status([&] { CoordinateToElement(-2, -3, element, 4, elevation_label); }), 1);
    EXPECT_NE(log().find("PROXIMITY INDEX FOR THIS STATION EQUALS    0.333333E+01\n\n"
                         " !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!"),
              std::string::npos);
}

TEST_F(Stations, LongitudeLatitudeStationIsNamedProjectedAndEchoedInDegrees) {
    mesh({{-76, 35}, {-75, 35}, {-75, 36}, {-76, 36}}, {{1, 2, 3}, {1, 3, 4}}, 2, -75.5, 35.5);
    Group g(1);
    ASSERT_EQ(read_stations(g, 1, "-75.5 35.25 ! Pier\n"), -1) << station_log_;

    EXPECT_EQ(g.names(1), "Pier" + std::string(46, ' '));
    EXPECT_EQ(g.lon(1), -75.5 * deg);
    EXPECT_EQ(g.lat(1), 35.25 * deg);
    const double R = 6378206.4;
    EXPECT_EQ(g.x(1), R * (-75.5 * deg - -75.5 * deg) * std::cos(35.5 * deg));
    EXPECT_EQ(g.y(1), R * (35.25 * deg));
    EXPECT_EQ(g.elements(1), 1);

    char expected[128];
    std::snprintf(expected, sizeof expected, "        1          1   -75.50000000    35.25000000   %13.2f %13.2f\n",
                  g.x(1), g.y(1));
    EXPECT_EQ(station_log_, expected);
    // The weights of the projected point reproduce a field linear in the
    // plane coordinates.
    const auto f = [](double x, double y) { return 2.0e-6 * x - 1.0e-6 * y + 4.0; };
    EXPECT_NEAR(g.interpolate(1, f), f(g.x(1), g.y(1)), 1e-12);
}

TEST_F(Stations, CoordinateFormsAndNames) {
    mesh({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{1, 2, 3}, {1, 3, 4}});
    struct Case {
        const char* line;
        double x, y;
        const char* name;
    };
    const Case cases[] = {
        {"1.5d1 2.5E0", 15, 2.5, ""},
        {"+15, 2.5 ! Buoy", 15, 2.5, "Buoy"},
        {"15\t2.5\t! Tide gauge", 15, 2.5, "Tide gauge"},
        {"  10.000000001   2.5   !  Pier   Head  ! not part of the name", 10.000000001, 2.5, "Pier Head"},
        {"3 4 Harbour mouth", 3, 4, "Harbour mouth"},
        {"3.e0 .4D1", 3, 4, ""},
    };
    const int n = static_cast<int>(std::size(cases));
    std::string lines;
    for (const Case& c : cases) lines += std::string(c.line) + "\n";
    Group g(n);
    ASSERT_EQ(read_stations(g, n, lines), -1) << station_log_;
    for (int i = 1; i <= n; ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(c.line);
        EXPECT_EQ(g.x(i), c.x);
        EXPECT_EQ(g.y(i), c.y);
        std::string name = c.name;
        name.resize(station_name_length, ' ');
        EXPECT_EQ(g.names(i), name);
    }
}

TEST_F(Stations, CoordinateThatIsNotANumberEndsTheRun) {
    mesh({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{1, 2, 3}, {1, 3, 4}});
    struct Case {
        const char* second_line;
        const char* message;
    };
    const Case cases[] = {
        {"abc 5 ! Buoy", "the x coordinate 'abc' at line 2 of file stations.txt is not a number."},
        {"5 1.2.3", "the y coordinate '1.2.3' at line 2 of file stations.txt is not a number."},
        {"5,five", "the y coordinate 'five' at line 2 of file stations.txt is not a number."},
        {"NaN 5", "the x coordinate 'NaN' at line 2 of file stations.txt is not a number."},
        {"5", "line 2 of file stations.txt gives no y coordinate."},
        {"", "line 2 of file stations.txt gives no x coordinate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second_line);
        Group g(3);
        EXPECT_EQ(read_stations(g, 3, "4 2\n" + std::string(c.second_line) + "\n4 4\n"), 1);
        EXPECT_EQ(station_log_, plane_echo(1, 1, 4, 2) + "ERROR: readStations: ELEVATION RECORDING STATION 2: " +
                                    c.message + "\nINFO: HYLOMA_Terminate: HYLOMA Terminating.\n");
        EXPECT_EQ(g.elements(2), 0);
    }
}

TEST_F(Stations, MissingStationLineIsAReadError) {
    mesh({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{1, 2, 3}, {1, 3, 4}});
    Group g(3);
    testing::internal::CaptureStderr();
    const int status = read_stations(g, 3, "4 2\n2 4\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("stations.txt"), std::string::npos) << err;
    EXPECT_EQ(g.elements(2), 2);
    EXPECT_EQ(g.elements(3), 0);
}

TEST_F(Stations, NoStationsReadNoLine) {
    mesh({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{1, 2, 3}, {1, 3, 4}});
    for (int n : {0, -3}) {
        Group g(n);
        EXPECT_EQ(read_stations(g, n, "1 1\n"), -1);
        EXPECT_EQ(in_.line_number(), 0);
        EXPECT_EQ(station_log_, "");
        EXPECT_EQ(g.elements(1), -1);
    }
}

}  // namespace

// A station so far out that the search finds no element at all ends the run
// naming it, even with the override, instead of reading element 0.
TEST_F(Stations, StationBeyondTheSearchRangeEndsTheRun) {
    mesh(corner_nodes, corner_elements);
    global::NFOVER = 1;
    Group g(1);
    EXPECT_EQ(read_stations(g, 1, "99999999999999999999 0.0 ! mouth\n"), 1);
    EXPECT_NE(station_log_.find("lies too far from the mesh for any element to be found near it."),
              std::string::npos)
        << station_log_;
}
