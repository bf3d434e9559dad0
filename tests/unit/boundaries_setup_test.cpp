// The flow-boundary set-up on small meshes read from inline mesh files and
// measured by the mesh geometry: the entries, codes, normals, lengths and
// momentum entries it builds, the corner rule, internal barriers with their
// faces, overlaps and crest checks, the per-node pointers, the log it writes
// (compared line for line), and the faults that end the run.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::write_file;

struct Node {
    double x, y, depth;
};

// A mesh file: nodes labelled 1..n in order, counter-clockwise elements, and
// the boundary part as it stands in the file.
std::string mesh_file(const std::vector<Node>& nodes, const std::vector<std::vector<int>>& elements,
                      const std::string& boundary_part) {
    std::ostringstream out;
    out.precision(17);
    out << "set-up test mesh\n" << elements.size() << " " << nodes.size() << "\n";
    for (std::size_t i = 0; i < nodes.size(); ++i)
        out << i + 1 << " " << nodes[i].x << " " << nodes[i].y << " " << nodes[i].depth << "\n";
    for (std::size_t e = 0; e < elements.size(); ++e)
        out << e + 1 << " 3 " << elements[e][0] << " " << elements[e][1] << " " << elements[e][2] << "\n";
    return out.str() + boundary_part;
}

struct Segment {
    int type;
    std::vector<std::string> lines;
};

// No elevation segments (unless given), then the flow segments; NVEL counts
// the node lines, internal barrier lines twice, unless given.
std::string boundary_part(const std::vector<Segment>& segments, int nvel = -1,
                          const std::string& elevation = "0\n0\n") {
    int lines = 0;
    std::string body;
    for (const Segment& s : segments) {
        const bool barrier = s.type == 4 || s.type == 24 || s.type == 5 || s.type == 25;
        lines += static_cast<int>(s.lines.size()) * (barrier ? 2 : 1);
        body += std::to_string(s.lines.size()) + " " + std::to_string(s.type) + "\n";
        for (const std::string& l : s.lines) body += l + "\n";
    }
    return elevation + std::to_string(segments.size()) + "\n" + std::to_string(nvel < 0 ? lines : nvel) + "\n" + body;
}

// The square A (0, 0), B (1000, 0), C (1000, 1000), D (0, 1000).
const std::vector<Node> square_nodes = {{0, 0, 5}, {1000, 0, 5}, {1000, 1000, 5}, {0, 1000, 5}};
const std::vector<std::vector<int>> square_elements = {{1, 2, 3}, {1, 3, 4}};

// A 3 x 3 grid 10 m apart, node n at column (n - 1) % 3 and row (n - 1) / 3;
// node 5 is the only interior node.
std::vector<Node> grid_nodes() {
    std::vector<Node> v;
    for (int n = 0; n < 9; ++n) v.push_back({10.0 * (n % 3), 10.0 * (n / 3), 5});
    return v;
}
const std::vector<std::vector<int>> grid_elements = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5},
                                                     {4, 5, 8}, {4, 8, 7}, {5, 6, 9}, {5, 9, 8}};

// Two blocks separated by a dam: the lower block 1-2-3 / 4-5-6 (y = 0 and
// 10), the upper block 7-8-9 / 10-11-12 (y = 11 and 21), x = 0, 10, 20. The
// front face of the barrier is the lower block's top row 6 5 4, paired with
// 9 8 7 of the upper block.
std::vector<Node> dam_nodes(double depth5 = 5.0) {
    std::vector<Node> v;
    for (double y : {0.0, 10.0, 11.0, 21.0})
        for (double x : {0.0, 10.0, 20.0}) v.push_back({x, y, 5});
    v[4].depth = depth5;
    return v;
}
const std::vector<std::vector<int>> dam_elements = {{1, 2, 5}, {1, 5, 4},  {2, 3, 6},   {2, 6, 5},
                                                    {7, 8, 11}, {7, 11, 10}, {8, 9, 12}, {8, 12, 11}};
const Segment dam_lower{0, {"4", "1", "2", "3", "6"}};
const Segment dam_upper{10, {"9", "12", "11", "10", "7"}};
const std::vector<std::string> dam_pairs = {"6 9 1.1 0.71 0.61", "5 8 1.2 0.72 0.62", "4 7 1.3 0.73 0.63"};

// One row of the entry table in the log.
struct Row {
    int jgw, jme, me2gw, node, code;
    double theta, cos, sin, len;
};

// The rows of the entry tables: the lines of exactly the row layout.
std::vector<Row> table_rows(const std::string& log) {
    const auto is_field = [](const std::string& line, std::size_t from, std::size_t width) {
        const std::string f = line.substr(from, width);
        return f.find_first_not_of(' ') != std::string::npos &&
               f.find_first_not_of(" -0123456789.E+") == std::string::npos;
    };
    // Start and width of each field; blanks between them.
    static const std::size_t start[9] = {1, 8, 15, 24, 35, 47, 61, 78, 96};
    static const std::size_t width[9] = {6, 6, 6, 8, 6, 12, 16, 16, 16};
    std::vector<Row> rows;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() != 112 || line[0] != ' ') continue;
        bool row = true;
        for (int f = 0; f < 9; ++f) row = row && is_field(line, start[f], width[f]);
        if (!row) continue;
        const auto field = [&](int f) { return line.substr(start[f], width[f]); };
        rows.push_back({std::stoi(field(0)), std::stoi(field(1)), std::stoi(field(2)), std::stoi(field(3)),
                        std::stoi(field(4)), std::stod(field(5)), std::stod(field(6)), std::stod(field(7)),
                        std::stod(field(8))});
    }
    return rows;
}

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& l : v) s += l + "\n";
    return s;
}

template <class T>
std::vector<T> first(const hyloma::Array1<T>& a, int n) {
    std::vector<T> v;
    for (int i = 1; i <= n; ++i) v.push_back(a(i));
    return v;
}

const std::string rule = " " + std::string(79, '_');
const std::string table_heading =
    "    JGW    JME    ME2GW   NODE #  BNDRY CODE   INNER ANGLE       COS             SIN         0.667*BNDRY LEN";

class BoundarySetup : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        sizes::meshfilename = (dir / "fort.14").string();
        sizes::meshtype = 1;
        mesh::ICS = 1;
        global::NOLIFA = 2;  // depths stay as read: beds above the datum matter here
        global::C2DDI = true;
        mark_state();
    }
    void TearDown() override {
        io::units::close(14);
        LogCapture::TearDown();
    }
    // Back to the state of the set-up, for the next case of a table.
    void reset() {
        io::units::close(14);
        back_to_mark();
    }
    // Reads the mesh and builds its geometry; the stop status, -1 when both
    // ran through. What they logged is set aside.
    int load(const std::string& text) {
        write_file(dir / "fort.14", text);
        const int status = testing_support::stop_status([] {
            mesh::readMesh();
            mesh::initializeMesh();
        });
        log_mark_ = log().size();
        screen_mark_ = screen().size();
        return status;
    }
    // The set-up with the limiting inner angle in degrees, as the run
    // control reader calls it; the stop status, -1 when it ran through.
    static int set_up(double anginn) {
        boundaries::ANGINN = anginn;
        boundaries::costset = std::cos(anginn * 0.017453292519943295);
        return testing_support::stop_status([] { mesh::initializeBoundaries(); });
    }
    std::string setup_log() { return log().substr(log_mark_); }
    std::string setup_screen() { return screen().substr(screen_mark_); }

    std::size_t log_mark_ = 0;
    std::size_t screen_mark_ = 0;
};

// --- A closed square ------------------------------------------------------------

TEST_F(BoundarySetup, ClosedSquareGivesFiveEntriesAndTheCornerRule) {
    struct Case {
        double anginn;
        bool two_dimensional;
        int code;
    } cases[] = {{130.0, true, 10}, {45.0, true, 0}, {130.0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ANGINN " << c.anginn << ", 2D " << c.two_dimensional);
        reset();
        global::C2DDI = c.two_dimensional;
        ASSERT_EQ(load(mesh_file(square_nodes, square_elements, boundary_part({{0, {"1", "2", "3", "4", "1"}}}))), -1)
            << log();
        ASSERT_EQ(set_up(c.anginn), -1) << setup_log();

        using namespace boundaries;
        EXPECT_EQ(NVEL, 5);
        EXPECT_EQ(nvelme, 4);
        EXPECT_EQ(first(nbv, 5), (std::vector<int>{1, 2, 3, 4, 1}));
        EXPECT_EQ(first(lbcodei, 5), std::vector<int>(5, c.code));
        EXPECT_EQ(first(me2gw, 4), (std::vector<int>{1, 2, 3, 4}));
        for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(bndlen2o3(i), 2.0 * 1000.0 / 3.0);
        EXPECT_EQ(bndlen2o3(5), 0.0);
        for (const Row& r : table_rows(setup_log())) EXPECT_NEAR(r.theta, 90.0, 1e-9);
        EXPECT_EQ(first(mesh::lbarray_pointer, 4), (std::vector<int>{1, 2, 3, 4}));
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(mesh::csi(i), csii(i));
            EXPECT_EQ(mesh::sii(i), siii(i));
        }
        const std::string notice = "THE INNER ANGLE =    90.00 TANGENTIAL SLIP WILL BE ZEROED";
        std::size_t notices = 0;
        for (std::size_t at = setup_log().find(notice); at != std::string::npos;
             at = setup_log().find(notice, at + 1))
            ++notices;
        EXPECT_EQ(notices, c.code == 10 ? 5u : 0u);
        EXPECT_FALSE(barlanhtr.allocated());  // the temporaries are released
    }
}

TEST_F(BoundarySetup, ClosedSquareLogMatchesLineForLine) {
    ASSERT_EQ(load(mesh_file(square_nodes, square_elements, boundary_part({{0, {"1", "2", "3", "4", "1"}}}))), -1)
        << log();
    ASSERT_EQ(set_up(130.0), -1);
    EXPECT_EQ(setup_log(),
              lines({
                  "ECHO: initializeBoundaries: Total number of elevation boundary forcing segments :0.",
                  "ECHO: initializeBoundaries: Total number of elevation specified boundary nodes :0.",
                  "",
                  rule,
                  "",
                  "",
                  " FLOW BOUNDARY INFORMATION ",
                  "",
                  "",
                  "",
                  "     THE TOTAL NUMBER OF FLOW BOUNDARY SEGMENTS = 1",
                  "",
                  "     THE TOTAL NUMBER OF FLOW BOUNDARY NODES = 5",
                  "",
                  "",
                  "",
                  "     TOTAL NUMBER OF NODES FOR FLOW BOUNDARY SEGMENT  1  =  5",
                  "     THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:",
                  "       NO NORMAL FLOW AS AN ESSENTIAL B.C.",
                  "       AND FREE TANGENTIAL SLIP",
                  "",
                  table_heading,
                  "",
                  "  1    THE INNER ANGLE =    90.00 TANGENTIAL SLIP WILL BE ZEROED",
                  "      1      1      1          1       10        0.9000E+02   -0.70710678E+00  -0.70710678E+00    "
                  "0.66666667E+03",
                  "  2    THE INNER ANGLE =    90.00 TANGENTIAL SLIP WILL BE ZEROED",
                  "      2      2      2          2       10        0.9000E+02    0.70710678E+00  -0.70710678E+00    "
                  "0.66666667E+03",
                  "  3    THE INNER ANGLE =    90.00 TANGENTIAL SLIP WILL BE ZEROED",
                  "      3      3      3          3       10        0.9000E+02    0.70710678E+00   0.70710678E+00    "
                  "0.66666667E+03",
                  "  4    THE INNER ANGLE =    90.00 TANGENTIAL SLIP WILL BE ZEROED",
                  "      4      4      4          4       10        0.9000E+02   -0.70710678E+00   0.70710678E+00    "
                  "0.66666667E+03",
                  "  1    THE INNER ANGLE =    90.00 TANGENTIAL SLIP WILL BE ZEROED",
                  "      5      4      4          1       10        0.9000E+02   -0.10000000E+01   0.00000000E+00    "
                  "0.00000000E+00",
              }));
    EXPECT_EQ(setup_screen(), "");
}

// --- Normals and angles on a domain with an island -------------------------------

// A 4 x 4 grid, 10 m apart, without its centre cell, some nodes moved so the
// angles are not all right angles: an outer boundary listed counter-clockwise
// and closed, and the island listed clockwise (the water on the left) as a
// code-1 segment that the set-up closes.
TEST_F(BoundarySetup, NormalsPointOutOfTheWaterAndAnglesSumAsPolygons) {
    std::vector<Node> nodes;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) nodes.push_back({10.0 * i, 10.0 * j, 5});
    nodes[3] = {32, -2, 5};
    nodes[12] = {-3, 31, 5};
    nodes[15] = {34, 33, 5};
    nodes[5] = {11, 9, 5};
    nodes[10] = {19, 21, 5};
    std::vector<std::vector<int>> elements;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1) continue;
            const int a = 4 * j + i + 1;
            elements.push_back({a, a + 1, a + 5});
            elements.push_back({a, a + 5, a + 4});
        }
    const Segment outer{0, {"1", "2", "3", "4", "8", "12", "16", "15", "14", "13", "9", "5", "1"}};
    const Segment island{1, {"6", "10", "11", "7"}};
    ASSERT_EQ(load(mesh_file(nodes, elements, boundary_part({outer, island}))), -1) << log();
    ASSERT_EQ(set_up(45.0), -1) << setup_log();

    using namespace boundaries;
    ASSERT_EQ(NVEL, 13 + 5);
    EXPECT_EQ(nvell(2), 5);
    // Water is inside some element; a point just off a boundary node along
    // its normal must be in none.
    const auto in_water = [&](double x, double y) {
        for (const auto& e : elements) {
            double s[3];
            for (int k = 0; k < 3; ++k) {
                const Node& p = nodes[e[k] - 1];
                const Node& q = nodes[e[(k + 1) % 3] - 1];
                s[k] = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
            }
            if (s[0] >= 0 && s[1] >= 0 && s[2] >= 0) return true;
        }
        return false;
    };
    for (int i = 1; i <= NVEL; ++i) EXPECT_NEAR(std::hypot(csii(i), siii(i)), 1.0, 1e-12) << "entry " << i;
    // Every node lies on a boundary and takes the normal of its momentum
    // entry, which points out of the water.
    for (int i = 1; i <= mesh::NP; ++i) {
        SCOPED_TRACE(testing::Message() << "node " << i);
        const int g = mesh::lbarray_pointer(i);
        ASSERT_GT(g, 0);
        EXPECT_EQ(nbv(g), i);
        EXPECT_EQ(mesh::csi(i), csii(g));
        EXPECT_EQ(mesh::sii(i), siii(g));
        const Node& n = nodes[static_cast<std::size_t>(i - 1)];
        EXPECT_TRUE(in_water(n.x - 0.5 * mesh::csi(i), n.y - 0.5 * mesh::sii(i)));
        EXPECT_FALSE(in_water(n.x + 0.5 * mesh::csi(i), n.y + 0.5 * mesh::sii(i)));
    }
    // Inner angles: the water's angle at each vertex, so (n - 2) x 180 round
    // the outer polygon and (n + 2) x 180 round the island (the closing
    // entries repeat the first).
    const std::vector<Row> rows = table_rows(setup_log());
    ASSERT_EQ(rows.size(), 18u);
    double outer_sum = 0.0, island_sum = 0.0;
    for (int i = 0; i < 12; ++i) outer_sum += rows[static_cast<std::size_t>(i)].theta;
    for (int i = 13; i < 17; ++i) island_sum += rows[static_cast<std::size_t>(i)].theta;
    // The log gives four digits of each angle.
    EXPECT_NEAR(outer_sum, 10 * 180.0, 0.6);
    EXPECT_NEAR(island_sum, 6 * 180.0, 0.2);
    EXPECT_GT(rows[13].theta, 180.0);
}

// On a spherical mesh the angle at a node is measured on the projection
// about that node: the triangle (0, 60), (1, 60), (0, 61) in degrees has
// angles 90, atan(2) and atan(cos 61 degrees), not those of one plane
// projection about the equator.
TEST_F(BoundarySetup, SphericalAnglesUseTheProjectionAboutEachNode) {
    mesh::ICS = 2;
    mesh::slam0 = 0.0;
    mesh::sfea0 = 0.0;
    ASSERT_EQ(load(mesh_file({{0, 60, 5}, {1, 60, 5}, {0, 61, 5}}, {{1, 2, 3}},
                             boundary_part({{0, {"1", "2", "3", "1"}}}))),
              -1)
        << log();
    ASSERT_EQ(set_up(50.0), -1);
    const std::vector<Row> rows = table_rows(setup_log());
    ASSERT_EQ(rows.size(), 4u);
    const double rad2deg = 57.29577951308232;
    EXPECT_NEAR(rows[0].theta, 90.0, 0.01);
    EXPECT_NEAR(rows[1].theta, std::atan(2.0) * rad2deg, 0.01);
    EXPECT_NEAR(rows[2].theta, std::atan(std::cos(61.0 / rad2deg)) * rad2deg, 0.01);
    // Only the corner of atan(cos 61 degrees) = 25.9 is sharper than ANGINN 50;
    // the one of atan(2) = 63.4 keeps its slip (one projection about the
    // equator would make it 45 and zero it).
    EXPECT_EQ(first(boundaries::lbcodei, 4), (std::vector<int>{0, 0, 10, 0}));
}

// --- Segments that are not closed, segments that meet -----------------------------

TEST_F(BoundarySetup, InternalSegmentsAreClosedByTheSetUp) {
    struct Case {
        std::vector<std::string> listed;
        std::vector<int> entries;
        int nvelme;
    } cases[] = {
        {{"5", "6", "9", "8"}, {5, 6, 9, 8, 5}, 4},
        {{"5", "6", "9", "8", "5"}, {5, 6, 9, 8, 5}, 4},
        {{"5", "6"}, {5, 6, 5}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listed.size() << " nodes listed");
        reset();
        ASSERT_EQ(load(mesh_file(grid_nodes(), grid_elements, boundary_part({{1, c.listed}}))), -1) << log();
        ASSERT_EQ(set_up(45.0), -1);
        using namespace boundaries;
        const int n = static_cast<int>(c.entries.size());
        EXPECT_EQ(NVEL, n);
        EXPECT_EQ(nvell(1), n);
        EXPECT_EQ(first(nbv, n), c.entries);
        EXPECT_EQ(nvelme, c.nvelme);
        EXPECT_EQ(nbvv(1, n), c.entries.front());
    }
    // The two-node segment 5 6 5: each normal from the previous node to the
    // node itself.
    using namespace boundaries;
    EXPECT_EQ((std::vector<double>{csii(1), siii(1), csii(2), siii(2), csii(3), siii(3)}),
              (std::vector<double>{0, 1, 0, -1, 0, 1}));
}

// Segment 1 ends at node 3, where segment 2 starts; segment 2 ends at node
// 1, the node of entry 1. A specified-flux segment takes over the momentum
// entry of both shared nodes; a natural no-flow one leaves them.
TEST_F(BoundarySetup, PriorityCodesTakeOverSharedNodes) {
    struct Case {
        int second;
        std::vector<int> me2gw;
    } cases[] = {{2, {10, 2, 4, 5, 6, 7, 8, 9}}, {20, {1, 2, 3, 5, 6, 7, 8, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "second segment code " << c.second);
        reset();
        ASSERT_EQ(load(mesh_file(grid_nodes(), grid_elements,
                                 boundary_part({{0, {"1", "2", "3"}}, {c.second, {"3", "6", "9", "8", "7", "4", "1"}}}))),
                  -1)
            << log();
        ASSERT_EQ(set_up(45.0), -1);
        using namespace boundaries;
        EXPECT_EQ(NVEL, 10);
        EXPECT_EQ(nvelme, 8);
        EXPECT_EQ(first(me2gw, 8), c.me2gw);
        EXPECT_EQ(mesh::lbarray_pointer(1), c.me2gw[0]);
        EXPECT_EQ(mesh::lbarray_pointer(3), c.me2gw[2]);
        EXPECT_EQ(nfluxf, c.second == 2 ? 1 : 0);
        // The interior node is on no boundary.
        EXPECT_EQ(mesh::lbarray_pointer(5), -1);
        EXPECT_EQ(mesh::csi(5), 0.0);
        EXPECT_EQ(mesh::sii(5), 1.0);
    }
}

// --- Internal barriers ---------------------------------------------------------------

TEST_F(BoundarySetup, BarrierFacesPairAndTheLogMatchesLineForLine) {
    ASSERT_EQ(load(mesh_file(dam_nodes(), dam_elements, boundary_part({dam_lower, dam_upper, {4, dam_pairs}}))), -1)
        << log();
    ASSERT_EQ(set_up(45.0), -1) << setup_log();

    using namespace boundaries;
    ASSERT_EQ(NVEL, 16);
    EXPECT_EQ(nvelme, 15);
    // Front face 6 5 4, back face 7 8 9, each paired with its partner.
    EXPECT_EQ(std::vector<int>(nbv.begin() + 10, nbv.begin() + 16), (std::vector<int>{6, 5, 4, 7, 8, 9}));
    EXPECT_EQ(std::vector<int>(ibconn.begin() + 10, ibconn.begin() + 16), (std::vector<int>{9, 8, 7, 4, 5, 6}));
    EXPECT_EQ(std::vector<double>(barinht.begin() + 10, barinht.begin() + 16),
              (std::vector<double>{1.1, 1.2, 1.3, 1.3, 1.2, 1.1}));
    EXPECT_EQ(std::vector<double>(barincfsb.begin() + 10, barincfsb.begin() + 16),
              (std::vector<double>{0.71, 0.72, 0.73, 0.73, 0.72, 0.71}));
    EXPECT_EQ(std::vector<double>(barincfsp.begin() + 10, barincfsp.begin() + 16),
              (std::vector<double>{0.61, 0.62, 0.63, 0.63, 0.62, 0.61}));
    // The four external entries under the barrier's ends become natural.
    EXPECT_EQ(first(lbcodei, 16), (std::vector<int>{20, 0, 0, 0, 20, 20, 10, 10, 10, 20, 4, 4, 4, 4, 4, 4}));
    EXPECT_EQ((std::vector<int>{nfluxf, nfluxb, nfluxib, nfluxibp, nfluxrbc, nfluxgbc}),
              (std::vector<int>{0, 0, 1, 0, 0, 0}));
    // The barrier row is left in back-face order.
    EXPECT_EQ((std::vector<int>{nbvv(3, 0), nbvv(3, 1), nbvv(3, 2), nbvv(3, 3), nbvv(3, 4)}),
              (std::vector<int>{7, 7, 8, 9, 9}));

    const std::vector<std::string> no_slip_text = {
        "     THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:", "       NO NORMAL FLOW AS AN ESSENTIAL B.C.",
        "       AND NO TANGENTIAL SLIP", ""};
    std::vector<std::string> expected = {
        "ECHO: initializeBoundaries: Total number of elevation boundary forcing segments :0.",
        "ECHO: initializeBoundaries: Total number of elevation specified boundary nodes :0.",
        "",
        rule,
        "",
        "",
        " FLOW BOUNDARY INFORMATION ",
        "",
        "",
        "",
        "     THE TOTAL NUMBER OF FLOW BOUNDARY SEGMENTS = 3",
        "",
        "     THE TOTAL NUMBER OF FLOW BOUNDARY NODES = 16",
        "",
        "",
        "",
        "     TOTAL NUMBER OF NODES FOR FLOW BOUNDARY SEGMENT  1  =  5",
        "     THIS SEGMENT IS AN EXTERNAL BOUNDARY WITH:",
        "       NO NORMAL FLOW AS AN ESSENTIAL B.C.",
        "       AND FREE TANGENTIAL SLIP",
        "",
        table_heading,
        "",
        "      1      1      1          4        0       -0.1000E+08   -0.10000000E+01   0.00000000E+00    0.66666667E+01",
        "      2      2      2          1        0        0.9000E+02   -0.70710678E+00  -0.70710678E+00    0.66666667E+01",
        "      3      3      3          2        0        0.1800E+03    0.00000000E+00  -0.10000000E+01    0.66666667E+01",
        "      4      4      4          3        0        0.9000E+02    0.70710678E+00  -0.70710678E+00    0.66666667E+01",
        "      5      5      5          6        0       -0.1000E+08    0.10000000E+01   0.00000000E+00    0.00000000E+00",
        "",
        "",
        "",
        "     TOTAL NUMBER OF NODES FOR FLOW BOUNDARY SEGMENT  2  =  5",
        no_slip_text[0],
        no_slip_text[1],
        no_slip_text[2],
        no_slip_text[3],
        table_heading,
        "",
        "      6      6      6          9       10       -0.1000E+08    0.10000000E+01   0.00000000E+00    0.66666667E+01",
        "      7      7      7         12       10        0.9000E+02    0.70710678E+00   0.70710678E+00    0.66666667E+01",
        "      8      8      8         11       10        0.1800E+03    0.00000000E+00   0.10000000E+01    0.66666667E+01",
        "      9      9      9         10       10        0.9000E+02   -0.70710678E+00   0.70710678E+00    0.66666667E+01",
        "     10     10     10          7       10       -0.1000E+08   -0.10000000E+01   0.00000000E+00    0.00000000E+00",
        "",
        "",
        "",
        "     TOTAL NUMBER OF PAIRS FOR FLOW BOUNDARY SEGMENT  3  =  3",
        "     TOTAL NUMBER OF NODES FOR FLOW BOUNDARY SEGMENT  3  =  6",
        "     THIS SEGMENT IS AN INTERNAL BARRIER BOUNDARY:",
        "       WITH CROSS BARRIER FLOW TREATED AS AN ESSENTIAL  NORMAL FLOW BOUNDARY CONDITION",
        "       WHICH LEAVES/ENTERS THE DOMAIN ON ONE SIDE OF  THE BARRIER AND ENTERS/LEAVES THE DOMAIN ON THE",
        "       CORRESPONDING OPPOSITE SIDE OF THE BARRIER ",
        "       FLOW RATE AND DIRECTION ARE BASED ON BARRIER  HEIGHT, SURFACE WATER ELEVATION",
        "       ON BOTH SIDES OF THE BARRIER, BARRIER COEFFICIENT AND THE APPROPRIATE BARRIER FLOW FORMULA",
        "       FREE TANGENTIAL SLIP IS ALLOWED",
        "",
        "",
        "     FRONT FACE OF INTERNAL BARRIER BOUNDARY",
        "",
        table_heading,
        "",
        "     11     11     11          6        4       -0.1000E+08    0.00000000E+00   0.10000000E+01    0.66666667E+01",
        " DUE TO LEGAL OVERLAPPING OF BOUNDARY NODE11 (WHICH IS AN ESSENTIAL INTERNAL BARRIER BOUNDARY NODE)",
        "  AND BOUNDARY NODE5 (WHICH IS AN ESSENTIAL EXTERNAL NO NORMAL FLOW WITH SLIP BOUNDARY NODE),",
        "  THE BOUNDARY TYPE FOR BOUNDARY NODE 5 IS BEING RESET TO IBTYPE=20",
        "  (NATURAL NO NORMAL FLOW WITH SLIP BOUNDARY) ",
        "     12     12     12          5        4        0.1800E+03    0.00000000E+00   0.10000000E+01    0.66666667E+01",
        "     13     12     12          4        4       -0.1000E+08    0.00000000E+00   0.10000000E+01    0.00000000E+00",
        " DUE TO LEGAL OVERLAPPING OF BOUNDARY NODE13 (WHICH IS AN ESSENTIAL INTERNAL BARRIER BOUNDARY NODE)",
        "  AND BOUNDARY NODE1 (WHICH IS AN ESSENTIAL EXTERNAL NO NORMAL FLOW WITH SLIP BOUNDARY NODE),",
        "  THE BOUNDARY TYPE FOR BOUNDARY NODE 1 IS BEING RESET TO IBTYPE=20",
        "  (NATURAL NO NORMAL FLOW WITH SLIP BOUNDARY) ",
        "",
        "     BACK FACE OF INTERNAL BARRIER BOUNDARY",
        "",
        table_heading,
        "",
        "     14     13     14          7        4       -0.1000E+08    0.00000000E+00  -0.10000000E+01    0.66666667E+01",
        " DUE TO LEGAL OVERLAPPING OF BOUNDARY NODE 14 (WHICH IS AN ESSENTIAL INTERNAL BARRIER BOUNDARY NODE)",
        "  AND BOUNDARY NODE10 (WHICH IS AN ESSENTIAL EXTERNAL NO NORMAL FLOW WITH NO SLIP BOUNDARY NODE),",
        "  THE BOUNDARY TYPE FOR BOUNDARY NODE 10 IS BEING RESET TO IBTYPE=20",
        "  (NATURAL NO NORMAL FLOW WITH SLIP BOUNDARY) ",
        "     15     14     15          8        4        0.1800E+03    0.00000000E+00  -0.10000000E+01    0.66666667E+01",
        "     16     15     16          9        4       -0.1000E+08    0.00000000E+00  -0.10000000E+01    0.00000000E+00",
        " DUE TO LEGAL OVERLAPPING OF BOUNDARY NODE 16 (WHICH IS AN ESSENTIAL INTERNAL BARRIER BOUNDARY NODE)",
        "  AND BOUNDARY NODE6 (WHICH IS AN ESSENTIAL EXTERNAL NO NORMAL FLOW WITH NO SLIP BOUNDARY NODE),",
        "  THE BOUNDARY TYPE FOR BOUNDARY NODE 6 IS BEING RESET TO IBTYPE=20",
        "  (NATURAL NO NORMAL FLOW WITH SLIP BOUNDARY) ",
        "",
        rule,
        "",
        "",
        " INTERNAL BARRIER BOUNDARY INFORMATION ",
        "",
        "",
        "",
        "         NODE      CONNECTED NODE      BARRIER HEIGHT    SUB-CRIT. INT. BAR. COEF.    SUPER-CRIT. INT. BAR. "
        "COEF.",
        "",
        "     6       9             1.10000                   0.710                        0.610",
        "     5       8             1.20000                   0.720                        0.620",
        "     4       7             1.30000                   0.730                        0.630",
        "     7       4             1.30000                   0.730                        0.630",
        "     8       5             1.20000                   0.720                        0.620",
        "     9       6             1.10000                   0.710                        0.610",
    };
    EXPECT_EQ(setup_log(), lines(expected));
}

// The codes of the external entries under the barrier's ends (the lower
// segment's first and last, the upper segment's first and last) after the
// set-up. A code-1 segment listed first shifts the entries but must not hide
// the external ones from the overlap check.
TEST_F(BoundarySetup, BarriersOnExternalBoundariesResetTheirCodes) {
    struct Case {
        int lower, upper, barrier;
        bool internal_segment_first;
        std::vector<int> codes;
        std::vector<std::string> notices;
    } cases[] = {
        {0, 10, 4, false, {20, 20, 20, 20}, {"NODE11 (", "NODE13 (", "NODE 14 (", "NODE 16 ("}},
        {0, 10, 24, false, {0, 0, 0, 0}, {"NODE10 IS BEING RESET TO IBTYPE=0", "NODE6 IS BEING RESET TO IBTYPE=0"}},
        {20, 0, 5, false, {20, 20, 20, 20}, {"NODE14 (", "NODE16 ("}},
        {0, 0, 4, true, {20, 20, 20, 20}, {"NODE15 (", "NODE17 (", "NODE18 (", "NODE20 ("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper << " " << c.barrier << " "
                                        << c.internal_segment_first);
        reset();
        std::vector<std::string> pairs = dam_pairs;
        if (c.barrier == 5)
            for (std::string& p : pairs) p += " -4.0 0.5 0.25";
        std::vector<Segment> segments = {{c.lower, dam_lower.lines}, {c.upper, dam_upper.lines}, {c.barrier, pairs}};
        if (c.internal_segment_first) segments.insert(segments.begin(), {1, {"1", "2", "5"}});
        ASSERT_EQ(load(mesh_file(dam_nodes(), dam_elements, boundary_part(segments))), -1) << log();
        ASSERT_EQ(set_up(45.0), -1) << setup_log();
        const int shift = c.internal_segment_first ? 4 : 0;
        using namespace boundaries;
        EXPECT_EQ((std::vector<int>{lbcodei(shift + 1), lbcodei(shift + 5), lbcodei(shift + 6), lbcodei(shift + 10)}),
                  c.codes);
        const std::string log = setup_log();
        std::size_t at = 0;
        for (const std::string& n : c.notices) {
            at = log.find(n, at);
            EXPECT_NE(at, std::string::npos) << n << "\n" << log;
        }
    }
}

TEST_F(BoundarySetup, BarrierOnAFluxBoundaryEndsTheRun) {
    ASSERT_EQ(load(mesh_file(dam_nodes(), dam_elements, boundary_part({{2, dam_lower.lines}, dam_upper, {4, dam_pairs}}))),
              -1);
    EXPECT_EQ(set_up(45.0), 1);
    const std::string tail =
        "ERROR: initializeBoundaries: !!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!BOUNDARY NODE NO. 11 (GLOBAL NODE NO. "
        "6AND OF INTERNAL BARRIER TYPE) OVERLAPS BOUNDARY NODE NO.5 (GLOBAL NODE NO.6 )THIS IS AN ILLEGAL TYPE OVERLAP "
        "!! - INTERNAL BARRIER BOUNDARIES CAN ONLY OVERLAP WITH NO NORMAL FLOW EXTERNAL BOUNDARIES(I.E. "
        "IBTYPE=0,10,20)\n"
        "ERROR: initializeBoundaries: !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n"
        "INFO: terminate: HYLOMA Terminating.\n";
    const std::string log = setup_log();
    ASSERT_GE(log.size(), tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    EXPECT_EQ(setup_screen(), tail);
}

// A crest exactly at the bed passes; one below it ends the run naming the
// entry, the node, the crest and the depth.
TEST_F(BoundarySetup, CrestsBelowTheBedEndTheRun) {
    const std::string internal_message =
        "!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!AT BOUNDARY NODE NO.12 (GLOBAL NODE NO. 5 AND OF INTERNAL "
        "BARRIER TYPE) THE INTERNAL BARRIER HEIGHT =  0.10000E+01IS EXCEEDED BY THE DEPTH SPECIFIED AT THE "
        "ASSOCIATED GLOBAL NODE = -0.20000E+01USER MUST SPECIFY CONSISTENT BARRIER HEIGHTS AND DEPTHS";
    const std::string pipe_message =
        "!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!AT BOUNDARY NODE NO.12 (GLOBAL NODE NO. 5 AND OF INTERNAL "
        "BARRIER TYPE) THE BARRIER PIPE HEIGHT =  0.10000E+01IS EXCEEDED BY THE DEPTH SPECIFIED AT THE "
        "ASSOCIATED GLOBAL NODE = -0.20000E+01USER MUST SPECIFY CONSISTENT PIPE HEIGHTS AND DEPTHS";
    const std::string external_message =
        "!!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!! AT BOUNDARY NODE NO.4 (GLOBAL NODE NO.2 AND OF EXTERNAL "
        "BARRIER TYPE) THE EXTERNAL BARRIER HEIGHT =  0.10000E+01IS EXCEEDED BY THE DEPTH SPECIFIED AT THE "
        "ASSOCIATED GLOBAL NODE = -0.20000E+01USER MUST SPECIFY CONSISTENT BARRIER HEIGHTS AND DEPTHS";
    struct Case {
        const char* what;
        int barrier;
        std::string middle_pair;  // the values at node 5
        double depth;             // at node 5 (node 2 for the external barrier)
        std::string message;      // empty when the run goes on
    } cases[] = {
        {"barrier crest below the bed", 4, "5 8 1.0 0.72 0.62", -2.0, internal_message},
        {"barrier crest at the bed", 4, "5 8 1.0 0.72 0.62", -1.0, ""},
        {"pipe crown below the bed", 5, "5 8 3.0 0.72 0.62 1.0 0.5 0.25", -2.0, pipe_message},
        {"pipe crown at the bed", 5, "5 8 3.0 0.72 0.62 1.0 0.5 0.25", -1.0, ""},
        {"external barrier below the bed", 3, "", -2.0, external_message},
        {"external barrier at the bed", 3, "", -1.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        std::vector<Segment> segments;
        std::vector<Node> nodes = dam_nodes(c.barrier == 3 ? 5.0 : c.depth);
        if (c.barrier == 3) {
            // The lower block's bottom row as an external barrier of crest 1.
            nodes[1].depth = c.depth;
            segments = {{0, {"4", "1"}}, {3, {"1 1.0 0.5", "2 1.0 0.5", "3 1.0 0.5"}}, {0, {"3", "6"}}};
        } else {
            std::vector<std::string> pairs = dam_pairs;
            if (c.barrier == 5) pairs = {"6 9 3.0 0.71 0.61 -4 0.5 0.25", c.middle_pair, "4 7 3.0 0.73 0.63 -4 0.5 0.25"};
            else pairs[1] = c.middle_pair;
            segments = {dam_lower, dam_upper, {c.barrier, pairs}};
        }
        ASSERT_EQ(load(mesh_file(nodes, dam_elements, boundary_part(segments))), -1) << log();
        if (c.message.empty()) {
            EXPECT_EQ(set_up(45.0), -1) << setup_log();
            continue;
        }
        EXPECT_EQ(set_up(45.0), 1);
        const std::string tail = "ERROR: initializeBoundaries: " + c.message +
                                 "\nERROR: initializeBoundaries: !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n"
                                 "INFO: terminate: HYLOMA Terminating.\n";
        EXPECT_EQ(setup_screen(), tail);
    }
}

// External barrier, simple and piped internal barrier segments: each barrier
// table with its rows; the internal-barrier table has its heading but no rows
// when every internal barrier has pipes. The external barrier segment takes
// over the momentum entry of the node it shares with the segment before it;
// the segment after it leaves the shared node to it.
TEST_F(BoundarySetup, BarrierTablesAndSharedNodes) {
    const std::vector<Segment> segments = {
        {0, {"4", "1"}},
        {13, {"1 -1.5 0.35", "2 -1.25 0.375", "3 2.5 0.4"}},
        {0, {"3", "6"}},
        {0, {"9", "12", "11", "10", "7"}},
        {25, {"6 9 1.1 0.71 0.61 -0.5 0.8 0.25", "5 8 1.2 0.72 0.62 -0.75 0.9 0.3", "4 7 1.3 0.73 0.63 -1 1 0.35"}},
    };
    ASSERT_EQ(load(mesh_file(dam_nodes(), dam_elements, boundary_part(segments))), -1) << log();
    ASSERT_EQ(set_up(45.0), -1) << setup_log();

    using namespace boundaries;
    // Entries: 4 1 | 1 2 3 | 3 6 | 9 12 11 10 7 | 6 5 4 | 7 8 9.
    ASSERT_EQ(NVEL, 18);
    EXPECT_EQ(first(me2gw, nvelme), (std::vector<int>{1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18}));
    EXPECT_EQ((std::vector<int>{nfluxb, nfluxib, nfluxibp}), (std::vector<int>{1, 1, 1}));

    const std::string log = setup_log();
    const std::size_t tables = log.find("\n" + rule + "\n\n\n EXTERNAL BARRIER BOUNDARY INFORMATION ");
    ASSERT_NE(tables, std::string::npos) << log;
    EXPECT_EQ(log.substr(tables + 1),
              lines({
                  rule,
                  "",
                  "",
                  " EXTERNAL BARRIER BOUNDARY INFORMATION ",
                  "",
                  "",
                  "",
                  "         NODE          BARRIER HEIGHT      SUPER-CRIT. EXTERNAL BAR. COEF.",
                  "",
                  "     1            -1.50000                      0.350",
                  "     2            -1.25000                      0.375",
                  "     3             2.50000                      0.400",
                  "",
                  rule,
                  "",
                  "",
                  " INTERNAL BARRIER BOUNDARY INFORMATION ",
                  "",
                  "",
                  "",
                  "         NODE      CONNECTED NODE      BARRIER HEIGHT    SUB-CRIT. INT. BAR. COEF.    SUPER-CRIT. "
                  "INT. BAR. COEF.",
                  "",
                  "",
                  rule,
                  "",
                  "",
                  " INTERNAL BARRIER BOUNDARY WITH CROSS BARRIER PIPE INFORMATION ",
                  "",
                  "",
                  "",
                  "       NODE    CONNECTED NODE    BARRIER HEIGHT    SUB-CRIT INT BAR COEF    SUPER-CRIT INT BAR COEF    "
                  "PIPEHT      PIPECOEF    PIPEDIAM",
                  "",
                  "   6     9           1.10000               0.710                   0.610    -0.50000     0.80000     "
                  "0.25000",
                  "   5     8           1.20000               0.720                   0.620    -0.75000     0.90000     "
                  "0.30000",
                  "   4     7           1.30000               0.730                   0.630    -1.00000     1.00000     "
                  "0.35000",
                  "   7     4           1.30000               0.730                   0.630    -1.00000     1.00000     "
                  "0.35000",
                  "   8     5           1.20000               0.720                   0.620    -0.75000     0.90000     "
                  "0.30000",
                  "   9     6           1.10000               0.710                   0.610    -0.50000     0.80000     "
                  "0.25000",
              }));
}

// --- The elevation boundary echo ----------------------------------------------------

TEST_F(BoundarySetup, ElevationNodesAreListedAndEchoed) {
    const std::string counts =
        "ECHO: initializeBoundaries: Total number of elevation boundary forcing segments :2.\n"
        "ECHO: initializeBoundaries: Total number of elevation specified boundary nodes :3.\n";
    const std::string segment1 =
        "ECHO: initializeBoundaries: Total number of nodes on elevation specified boundary segment   1  = 2\n";
    const std::string segment2 =
        "ECHO: initializeBoundaries: Total number of nodes on elevation specified boundary segment   2  = 1\n";
    const std::string nodes12 = "             1\n             2\n";
    const std::string node3 = "             3\n";
    const std::string unit19 =
        "INFO: initializeBoundaries: Time series elevation specified values will be read from unit 19. Interpolation "
        "in time is done to sync the elevation data with the model time step.\n";
    struct Case {
        int nbfr;
        int nabout;
        std::string head;
    } cases[] = {
        {0, 0, counts + segment1 + nodes12 + segment2 + node3 + unit19},
        {1, 0, counts + segment1 + nodes12 + segment2 + node3},
        {0, 1, nodes12 + node3 + unit19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "NBFR " << c.nbfr << ", NABOUT " << c.nabout);
        reset();
        global::nbfr = c.nbfr;
        global::NABOUT = 0;
        ASSERT_EQ(load(mesh_file(grid_nodes(), grid_elements,
                                 boundary_part({{0, {"3", "6", "9"}}}, -1, "2\n3\n2\n1\n2\n1\n3\n"))),
                  -1)
            << log();
        global::NABOUT = c.nabout;
        ASSERT_EQ(set_up(45.0), -1);
        const std::string log = setup_log();
        EXPECT_EQ(log.substr(0, c.head.size()), c.head);
        EXPECT_EQ(log.substr(c.head.size(), 2 + rule.size()), "\n" + rule + "\n");
        EXPECT_EQ(first(boundaries::nbd, 3), (std::vector<int>{1, 2, 3}));
    }
    global::NABOUT = 0;
}

// --- Degenerate and oversized input -----------------------------------------------------

TEST_F(BoundarySetup, SingleNodeSegmentGetsAZeroNormalAndAWarning) {
    ASSERT_EQ(load(mesh_file(grid_nodes(), grid_elements,
                             boundary_part({{0, {"1", "2", "3", "6", "9", "8", "7", "4", "1"}}, {20, {"5"}}}))),
              -1);
    ASSERT_EQ(set_up(45.0), -1);
    using namespace boundaries;
    ASSERT_EQ(NVEL, 10);
    EXPECT_EQ(nbv(10), 5);
    EXPECT_EQ(csii(10), 0.0);
    EXPECT_EQ(siii(10), 0.0);
    EXPECT_EQ(bndlen2o3(10), 0.0);
    const std::vector<Row> rows = table_rows(setup_log());
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[9].theta, -0.1000e8);  // the missing angle, to four digits
    EXPECT_EQ(setup_screen(),
              "WARNING: initializeBoundaries: Flow boundary segment 2 has a single node (node 5): its entry gets a "
              "zero normal and no inner angle.\n");
    EXPECT_EQ(mesh::lbarray_pointer(5), 10);
    EXPECT_EQ(mesh::csi(5), 0.0);
    EXPECT_EQ(mesh::sii(5), 0.0);
}

// A mesh file whose NVEL understates its node lines leaves room for fewer
// entries than the set-up builds (here a closing node is appended): the run
// ends before anything is stored past the arrays.
TEST_F(BoundarySetup, MoreEntriesThanRoomEndTheRun) {
    ASSERT_EQ(load(mesh_file(square_nodes, square_elements, boundary_part({{1, {"1", "2", "3", "4"}}}, 2))), -1);
    ASSERT_EQ(sizes::MNVEL, 4);
    EXPECT_EQ(set_up(45.0), 1);
    EXPECT_EQ(setup_screen(),
              "ERROR: initializeBoundaries: !!!!!!!!!!  FATAL INPUT ERROR   !!!!!!!!!!!!THE DIMENSION PARAMETER MNVEL "
              "IS LESS THAN THE TOTAL NUMBER OF FLOW BOUNDARY NODESFROM ALL THE SPECIFIED FLOW SEGMENTS COMBINED\n"
              "ERROR: initializeBoundaries: !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n"
              "INFO: terminate: HYLOMA Terminating.\n");
    EXPECT_EQ(table_rows(setup_log()).size(), 4u);
}

// --- Zero normal velocity gradient ---------------------------------------------------------

// The mesh reader refuses code 40; a segment given it afterwards shows the
// fictitious point: on the inward normal, 1.001 times the distance to the
// farthest neighbour, inside an element whose weights reproduce it.
TEST_F(BoundarySetup, ZeroGradientPointLiesInsideWithWeightsThatReproduceIt) {
    ASSERT_EQ(load(mesh_file(grid_nodes(), grid_elements, boundary_part({{0, {"1", "2", "3"}}}))), -1);
    boundaries::ibtype(1) = 40;
    ASSERT_EQ(set_up(45.0), -1) << setup_log();
    using namespace boundaries;
    EXPECT_EQ(nfluxgbc, 1);
    // Entry 2 is node 2 at (10, 0), normal (0, -1), farthest neighbour node 6
    // at (20, 10).
    const int e = nelezng(2);
    ASSERT_GE(e, 1);
    const double w[3] = {zngif1(2), zngif2(2), zngif3(2)};
    double x = 0.0, y = 0.0;
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(w[k], -1e-12);
        x += w[k] * mesh::X(mesh::nm(e, k + 1));
        y += w[k] * mesh::Y(mesh::nm(e, k + 1));
    }
    EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, 1e-12);
    EXPECT_NEAR(x, 10.0, 1e-9);
    EXPECT_NEAR(y, 1.001 * std::sqrt(200.0), 1e-9);
    EXPECT_EQ(setup_screen(), "");
}

}  // namespace
