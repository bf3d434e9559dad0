// The services for the partitioning tool and the XDMF type names: the mesh
// and boundary accessors return what the mesh reader stored (the bundled
// example, and a mesh with flux, river, barrier and land segments) and copy no
// more entries than the caller's arrays hold; culvert meshes are refused; the
// XDMF codes are named, and codes without a name warned about.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "boundaries/prep.hpp"
#include "mesh/mesh.hpp"
#include "mesh/prep.hpp"
#include "support/mesh_setup.hpp"

namespace {

using testing_support::read_file;
using testing_support::stop_status;

struct ExampleMesh {
    std::string title;
    int ne = 0, np = 0;
    std::vector<double> x, y, depth;
    std::vector<int> open_nodes, land_nodes;
};

// The example mesh as its file states it, read line by line here.
ExampleMesh parse_example(const std::string& text) {
    ExampleMesh m;
    std::istringstream in(text);
    std::getline(in, m.title);
    in >> m.ne >> m.np;
    for (int i = 0; i < m.np; ++i) {
        int label = 0;
        double x = 0, y = 0, d = 0;
        in >> label >> x >> y >> d;
        m.x.push_back(x);
        m.y.push_back(y);
        m.depth.push_back(d);
    }
    std::string line;
    std::getline(in, line);
    for (int e = 0; e < m.ne; ++e) std::getline(in, line);
    auto count = [&in] {
        std::string l;
        std::getline(in, l);
        return std::stoi(l);
    };
    count();  // NOPE
    count();  // NETA
    const int open = count();
    for (int j = 0; j < open; ++j) m.open_nodes.push_back(count());
    count();  // NBOU
    count();  // NVEL
    const int land = count();
    for (int j = 0; j < land; ++j) m.land_nodes.push_back(count());
    return m;
}

// The caller's arrays of the boundary accessor: nope elevation segments of
// neta nodes, nbou flow segments with width columns per row, nvel flow
// entries and room for nbarrier internal-barrier nodes; the back faces start
// at -7 and the barrier values at -1 so that what is left alone shows.
struct CallerArrays {
    hyloma::Array1<int> nvdll, nvell, ibtypee, lbcodei, ibtype, barrier_nodes, back_faces, fluxnodes;
    hyloma::Array2<int> nbdv, nbvv, ibconn;
    hyloma::Array2<double> height, coefficient1, coefficient2;

    CallerArrays(int nope, int neta, int nbou, int width, int nvel, int nbarrier) {
        hyloma::allocate(nvdll, "p_nvdll", nope, 0);
        hyloma::allocate(nvell, "p_nvell", nbou, 0);
        hyloma::allocate(ibtypee, "p_ibtypee", nope, 0);
        hyloma::allocate(lbcodei, "p_lbcodei", nvel, 0);
        hyloma::allocate(ibtype, "p_ibtype", nbou, 0);
        hyloma::allocate(barrier_nodes, "p_barrier_nodes", nbarrier, 0);
        hyloma::allocate(back_faces, "p_back_faces", nbarrier, 0);
        hyloma::allocate(nbdv, "p_nbdv", nope, neta, 0);
        hyloma::allocate(nbvv, "p_nbvv", nbou, width, 0);
        hyloma::allocate(ibconn, "p_ibconn", nbou, width, -7);
        hyloma::allocate(height, "p_height", nbou, width, -1.0);
        hyloma::allocate(coefficient1, "p_coef1", nbou, width, -1.0);
        hyloma::allocate(coefficient2, "p_coef2", nbou, width, -1.0);
    }
    // The accessor with room for nflux specified-flux nodes; the number it
    // filled.
    int get(int nflux) {
        boundaries::getboundariesforprep(nvdll, nvell, ibtypee, nbdv, lbcodei, ibtype, nbvv, ibconn, height,
                                         coefficient1, coefficient2, barrier_nodes, back_faces, nflux, fluxnodes);
        return nflux;
    }
};

class PrepAccessors : public testing_support::MeshSetup {};

TEST_F(PrepAccessors, MeshAndBoundariesOfTheExampleAsStored) {
    const std::string text = read_file(std::string(HYLOMA_EXAMPLES_DIR) + "/bay/fort.14");
    read(text);
    const ExampleMesh m = parse_example(text);

    int np = 0, ne = 0;
    mesh::getMeshSizesForPrep(np, ne);
    EXPECT_EQ(np, m.np);
    EXPECT_EQ(ne, m.ne);

    // Arrays that hold every node: every value as the file gives it.
    hyloma::Array1<double> x, y, depth;
    hyloma::allocate(x, "x_prep", np, 0.0);
    hyloma::allocate(y, "y_prep", np, 0.0);
    hyloma::allocate(depth, "depth_prep", np, 0.0);
    std::string title = "left over";
    mesh::getMeshForPrep(title, x, y, depth);
    std::string expected_title = m.title;
    expected_title.resize(80, ' ');
    EXPECT_EQ(title, expected_title);
    for (int i = 1; i <= np; ++i) {
        ASSERT_EQ(x(i), m.x[i - 1]) << i;
        ASSERT_EQ(y(i), m.y[i - 1]) << i;
        ASSERT_EQ(depth(i), m.depth[i - 1]) << i;
    }

    // A shorter array takes its first nodes only; a longer one and an index
    // below 1 keep what they held.
    hyloma::Array1<double> short_x, long_y, from_zero;
    hyloma::allocate(short_x, "short_x", 5, -1.0);
    hyloma::allocate(long_y, "long_y", np + 3, -1.0);
    hyloma::allocate(from_zero, "from_zero", 0, np, -1.0);
    mesh::getMeshForPrep(title, short_x, long_y, from_zero);
    EXPECT_EQ(short_x(5), m.x[4]);
    EXPECT_EQ(long_y(np), m.y[np - 1]);
    EXPECT_EQ(long_y(np + 1), -1.0);
    EXPECT_EQ(long_y(np + 3), -1.0);
    EXPECT_EQ(from_zero(0), -1.0);
    EXPECT_EQ(from_zero(np), m.depth[np - 1]);

    // The boundary counts: one open segment, one land segment, no barrier
    // and no specified flux.
    int nbou = 0, nvel = 0, neta = 0, nope = 0, nvelib = -1, nvelsf = -1;
    boundaries::getboundarysizesforprep(nbou, nvel, neta, nope, nvelib, nvelsf);
    EXPECT_EQ(std::vector<int>({nbou, nvel, neta, nope, nvelib, nvelsf}),
              std::vector<int>({1, static_cast<int>(m.land_nodes.size()), static_cast<int>(m.open_nodes.size()), 1,
                                0, 0}));

    // Room for fewer land nodes than the segment has.
    CallerArrays a(nope, neta, nbou, 20, nvel, 1);
    EXPECT_EQ(a.get(nvelsf), 0);
    EXPECT_EQ(a.nvdll(1), neta);
    EXPECT_EQ(a.nvell(1), nvel);
    EXPECT_EQ(a.ibtype(1), 0);
    for (int j = 1; j <= neta; ++j) EXPECT_EQ(a.nbdv(1, j), m.open_nodes[j - 1]) << j;
    for (int j = 1; j <= 20; ++j) EXPECT_EQ(a.nbvv(1, j), m.land_nodes[j - 1]) << j;
    // A land segment has no back face: 0 over its nodes.
    for (int j = 1; j <= 20; ++j) EXPECT_EQ(a.ibconn(1, j), 0) << j;
    // The flow entries are built later, by the flow-boundary set-up.
    EXPECT_EQ(a.lbcodei(1), -99999);
    EXPECT_EQ(a.fluxnodes.size(), 0u);
    EXPECT_EQ(a.barrier_nodes(1), 0);
}

// Twenty nodes on a line of 4 x 5, two elements; the segments reference
// nodes only.
std::string segment_mesh(const std::string& flow_segments, int nbou, int nvel) {
    std::string text = "segment mesh\n2 20\n";
    for (int n = 1; n <= 20; ++n)
        text += std::to_string(n) + " " + std::to_string(10 * ((n - 1) % 5)) + " " +
                std::to_string(10 * ((n - 1) / 5)) + " 5.0\n";
    text += "1 3 1 2 7\n2 3 1 7 6\n";
    return text + "0\n0\n" + std::to_string(nbou) + "\n" + std::to_string(nvel) + "\n" + flow_segments;
}

TEST_F(PrepAccessors, FluxRiverAndBarrierSegments) {
    // A type-2 segment of 7 nodes, a river of 3 nodes (held as 22), an
    // internal barrier of 2 node pairs, an external barrier of 2 nodes and a
    // land segment.
    read(segment_mesh("7 2\n1\n2\n3\n4\n5\n6\n7\n"
                      "3 122\n8\n9\n10\n"
                      "2 4\n11 16 1.5 0.8 0.9\n12 17 1.75 0.7 0.6\n"
                      "2 3\n13 2.5 1.1\n14 2.25 1.2\n"
                      "2 0\n15\n20\n",
                      5, 18));
    ASSERT_TRUE(boundaries::bndbcriver);
    int nbou = 0, nvel = 0, neta = 0, nope = 0, nvelib = 0, nvelsf = 0;
    boundaries::getboundarysizesforprep(nbou, nvel, neta, nope, nvelib, nvelsf);
    EXPECT_EQ(nbou, 5);
    EXPECT_EQ(nvelib, 2);
    EXPECT_EQ(nvelsf, 10);

    CallerArrays a(nope, neta, nbou, 7, nvel, nvelib);
    const int nflux = a.get(nvelsf);
    EXPECT_EQ(std::vector<int>(a.ibtype.begin(), a.ibtype.end()), std::vector<int>({2, 22, 4, 3, 0}));
    EXPECT_EQ(std::vector<int>(a.nvell.begin(), a.nvell.end()), std::vector<int>({7, 3, 2, 2, 2}));
    // The specified-flux nodes, segment after segment in file order.
    ASSERT_EQ(nflux, 10);
    EXPECT_EQ(std::vector<int>(a.fluxnodes.begin(), a.fluxnodes.end()), std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The internal barrier: its nodes, back faces, height and both
    // coefficients; the external barrier: height and supercritical
    // coefficient, and no back face over the whole row.
    EXPECT_EQ(std::vector<int>(a.barrier_nodes.begin(), a.barrier_nodes.end()), std::vector<int>({11, 12}));
    EXPECT_EQ(std::vector<int>(a.back_faces.begin(), a.back_faces.end()), std::vector<int>({16, 17}));
    EXPECT_EQ(a.ibconn(3, 1), 16);
    EXPECT_EQ(a.ibconn(3, 2), 17);
    EXPECT_EQ(std::vector<double>({a.height(3, 1), a.coefficient1(3, 1), a.coefficient2(3, 1)}),
              std::vector<double>({1.5, 0.8, 0.9}));
    EXPECT_EQ(std::vector<double>({a.height(3, 2), a.coefficient1(3, 2), a.coefficient2(3, 2)}),
              std::vector<double>({1.75, 0.7, 0.6}));
    EXPECT_EQ(std::vector<double>({a.height(4, 2), a.coefficient1(4, 2), a.coefficient2(4, 2)}),
              std::vector<double>({2.25, 1.2, -1.0}));
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(a.ibconn(4, j), 0) << j;
    // The land segment: no back face over its nodes, the rest as copied.
    EXPECT_EQ(a.ibconn(5, 1), 0);
    EXPECT_EQ(a.ibconn(5, 2), 0);
    EXPECT_EQ(a.ibconn(5, 3), -99999);
    // Flux segments keep the copied (missing) back faces; their heights are
    // not touched.
    EXPECT_EQ(a.ibconn(1, 1), -99999);
    EXPECT_EQ(a.height(1, 1), -1.0);
    // The tool writes the river under its flux code.
    EXPECT_FALSE(boundaries::bndbcriver);

    // A flux list with room for 4 nodes takes the first 4.
    EXPECT_EQ(a.get(4), 4);
    EXPECT_EQ(std::vector<int>(a.fluxnodes.begin(), a.fluxnodes.end()), std::vector<int>({1, 2, 3, 4}));

    // Once the flow-boundary set-up has released the per-segment tables
    // there is nothing left to hand over: a clear stop, no read of freed
    // storage.
    boundaries::freefluxboundaryarraytemporaries();
    EXPECT_EQ(stop_status([&] { a.get(4); }), 1);
    EXPECT_NE(log().find("ERROR: getboundariesforprep: The per-segment barrier tables are no longer held"),
              std::string::npos)
        << log();
}

TEST_F(PrepAccessors, CulvertsAreRefused) {
    read(segment_mesh("2 5\n1 6 1.0 0.8 0.9 0.5 0.6 0.3\n2 7 1.0 0.8 0.9 0.5 0.6 0.3\n", 1, 4));
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(stop_status([&] { boundaries::getboundarysizesforprep(a, b, c, d, e, f); }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: ibtype 5 and 25 not supported by hylprep.\n");

    CallerArrays arrays(0, 0, 1, 2, 4, 2);
    testing::internal::CaptureStdout();
    EXPECT_EQ(stop_status([&] { arrays.get(0); }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: ibtype 5 and 25 not supported by hylprep.\n");
}

TEST_F(PrepAccessors, XdmfTypeNames) {
    struct Case {
        std::string (*convert)(int);
        int code;
        std::string name;  // empty: no name
        std::string warning;
        bool on_screen;
    };
    const std::vector<Case> cases = {
        {mesh::createTopologyTypeString, 503, "XDMF_TOPOLOGY_TYPE_TRIANGLE", "", false},
        {mesh::createTopologyTypeString, 516, "XDMF_TOPOLOGY_TYPE_WEDGE_18", "", false},
        {mesh::createTopologyTypeString, 505, "", "createTopologyTypeString: Unrecognized topology type 505.", false},
        {mesh::createTopologyTypeString, 514, "", "createTopologyTypeString: Unrecognized topology type 514.", false},
        {mesh::createTopologyTypeString, -1, "", "createTopologyTypeString: Unrecognized topology type -1.", false},
        {mesh::createDataTypeString, 0, "XDMF_ARRAY_TYPE_INT8", "", false},
        {mesh::createDataTypeString, 8, "XDMF_ARRAY_TYPE_FLOAT64", "", false},
        {mesh::createDataTypeString, 9, "", "createDataTypeString: Unrecognized data type 9.", true},
        {mesh::createAttributeCenterString, 104, "XDMF_ATTRIBUTE_CENTER_NODE", "", false},
        {mesh::createAttributeCenterString, 105, "",
         "createAttributeCenterString: Unrecognized attribute center 105.", true},
        {mesh::createSetTypeString, 601, "XDMF_SET_TYPE_NODE", "", false},
        {mesh::createSetTypeString, 600, "", "createSetTypeString: Unrecognized set type 600.", true},
        {mesh::createAttributeTypeString, 206, "XDMF_ATTRIBUTE_TYPE_NOTYPE", "", false},
        {mesh::createAttributeTypeString, 2000, "", "createAttributeTypeString: Unrecognized attribute type 2000.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::size_t log_mark = log().size(), screen_mark = screen().size();
        std::string expected = c.name;
        expected.resize(256, ' ');
        EXPECT_EQ(c.convert(c.code), expected);
        const std::string warning = c.warning.empty() ? "" : "WARNING: " + c.warning + "\n";
        EXPECT_EQ(log().substr(log_mark), warning);
        EXPECT_EQ(screen().substr(screen_mark), c.on_screen ? warning : "");
    }

    std::string text("a\0b\0\0c", 6);
    mesh::replaceNullsWithSpaces(text);
    EXPECT_EQ(text, "a b  c");
    std::string clean = "no nulls here";
    mesh::replaceNullsWithSpaces(clean);
    EXPECT_EQ(clean, "no nulls here");
}

}  // namespace
