// The mesh file reader: a small mesh with every kind of boundary segment read
// into the node, element and boundary storage; node labels that are not
// 1..NP; the free-form rules on mesh lines; the count warnings; and the
// faults that stop the run, each with its log and screen lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <regex>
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

using testing_support::read_file;
using testing_support::write_file;

// A 3 x 3 grid of nodes 10 m apart, node n at column (n - 1) % 3 and row
// (n - 1) / 3, depth n (node 1: -1), in eight counter-clockwise triangles.
const int grid_elements[8][3] = {{1, 2, 5}, {1, 5, 4}, {2, 3, 6}, {2, 6, 5},
                                 {4, 5, 8}, {4, 8, 7}, {5, 6, 9}, {5, 9, 8}};

// One elevation segment along the bottom row, then six flow segments: simple
// (0), external barrier (3), river (152), internal barrier (4), external
// barrier (13), internal barrier with pipes (25). Node labels are written
// {n}.
const std::string grid_boundaries =
    "1\n3\n3\n{1}\n{2}\n{3}\n"
    "6\n13\n"
    "3 0\n{3}\n{6}\n{9}\n"
    "2 3\n{9} 1.5 0.9\n{8} 1.6 0.8\n"
    "2 152\n{8}\n{7}\n"
    "1 4\n{5} {4} 0.5 0.7 0.6\n"
    "2 13\n{7} 2.5 0.4\n{4} 2.6 0.3\n"
    "1 25\n{5} {6} 0.1 0.2 0.3 -0.5 0.8 0.25\n";

// Replaces every {n} of the text by the label of node n.
std::string with_labels(const std::string& text, const std::vector<int>& label) {
    // Text between markers is copied as it stands and the number inside the braces indexes label.
    // With label[3] = 1005, "3 0\n{3}\n" becomes "3 0\n1005\n": the plain 3 is a count and stays,
    // and just the braced 3 is a node. This is how one boundary text serves several labellings.
    std::string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t open = text.find('{', pos);
        if (open == std::string::npos) break;
        std::size_t close = text.find('}', open);
        out += text.substr(pos, open - pos);
        out += std::to_string(label[std::stoul(text.substr(open + 1, close - open - 1))]);
        // The search resumes behind the closing brace, so a label that was just put in is not
        // scanned again.
        pos = close + 1;
    }
    return out + text.substr(pos);
}

// The grid mesh with the given boundary text; label[n] is the label of node
// n, and the node lines come in the given order of nodes.
std::string grid_mesh(const std::string& boundary_text, std::vector<int> label = {},
                      std::vector<int> order = {}) {
    // An empty vector asks for the default labels 0..9, which makes label[n] equal n. Entry 0 is
    // there because nodes count from 1; a label vector passed in needs the same ten entries.
    if (label.empty()) {
        label.resize(10);
        std::iota(label.begin(), label.end(), 0);
    }
    if (order.empty()) order = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::string text = "small grid\n8 9\n";
    for (int n : order)
        text += "{" + std::to_string(n) + "} " + std::to_string(10 * ((n - 1) % 3)) + ".0 " +
                std::to_string(10 * ((n - 1) / 3)) + ".0 " + (n == 1 ? "-1.0" : std::to_string(n) + ".0") + "\n";
    for (int e = 0; e < 8; ++e)
        text += std::to_string(e + 1) + " 3 {" + std::to_string(grid_elements[e][0]) + "} {" +
                std::to_string(grid_elements[e][1]) + "} {" + std::to_string(grid_elements[e][2]) + "}\n";
    return with_labels(text + boundary_text, label);
}

// The grid with no elevation segment and one flow segment of the given type
// and node lines.
std::string one_flow_segment(int type, const std::string& lines, int nvel) {
    // The segment length is the number of newlines, so the last node line needs its newline too or
    // the count comes out one short.
    int count = static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
    // The header lines are NOPE = 0, NETA = 0, NBOU = 1 and NVEL, followed by the length and type
    // of the segment. The caller passes nvel because it is not simply the line count: a line of an
    // internal barrier names two nodes and counts twice.
    return grid_mesh("0\n0\n1\n" + std::to_string(nvel) + "\n" + std::to_string(count) + " " +
                     std::to_string(type) + "\n" + lines);
}

// Both ends are included and from may be 0, which lets a test look at the filler in column 0 as
// well as at the nodes.
std::vector<int> row(const boundaries::SegmentTable<int>& t, int k, int from, int to) {
    std::vector<int> v;
    for (int j = from; j <= to; ++j) v.push_back(t(k, j));
    return v;
}

// Each test writes its text as fort.14 in the test directory, runs the reader on it through
// read(), and then checks the global mesh and boundary storage together with the log and the
// screen. Since that storage is global, a test that reads more than one file calls reset() in
// between.
class MeshRead : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        sizes::meshfilename = path();
        sizes::meshtype = 1;
        // The mark is set after the file name and mesh type, so that reset() comes back to a state
        // where both are already in place and read() can be called at once.
        mark_state();
    }
    void TearDown() override {
        // The mesh unit is closed here as well, so a test that ends with the file still attached
        // does not pass an open unit 14 on to the next one.
        io::units::close(14);
        LogCapture::TearDown();
    }
    // Back to the state of the set-up, for another mesh file.
    void reset() {
        io::units::close(14);
        back_to_mark();
    }
    std::string path() const { return (dir / "fort.14").string(); }
    // Reads the text as the mesh file; the stop status, -1 when it read through.
    int read(const std::string& text) {
        // The file has to be complete before the reader starts, because the reader opens it by the
        // name that the set-up stored in sizes::meshfilename.
        write_file(dir / "fort.14", text);
        return testing_support::stop_status([] { mesh::readMesh(); });
    }
    // The log without the lines of the file search.
    std::string log_after_open() {
        std::string text = log();
        const std::string opened = "INFO: openFileForRead: The file '" + path() + "' was opened successfully.\n";
        std::size_t at = text.find(opened);
        // If the line about the successful open is not there, the whole log is returned, so a
        // comparison then fails with the full log in view.
        return at == std::string::npos ? text : text.substr(at + opened.size());
    }
    // Every node index of the elements and boundary segments, as the labels
    // of the nodes they name.
    static std::vector<int> indexed_labels() {
        // The order is fixed: element corners first, then elevation segments, then flow segments
        // with each partner node behind its front node. Two reads of the same mesh can therefore
        // be compared entry by entry, even when their node indices differ.
        std::vector<int> v;
        for (int e = 1; e <= mesh::NE; ++e)
            for (int k = 1; k <= 3; ++k) v.push_back(mesh::labels(mesh::nm(e, k)));
        for (int k = 1; k <= boundaries::nope; ++k)
            for (int j = 1; j <= boundaries::nvdll(k); ++j) v.push_back(mesh::labels(boundaries::nbdv(k, j)));
        for (int k = 1; k <= boundaries::nbou; ++k)
            for (int j = 1; j <= boundaries::nvell(k); ++j) {
                v.push_back(mesh::labels(boundaries::nbvv(k, j)));
                // Segments without a partner node hold the filler -99999 here, which must not be
                // used as an index into labels; the test for a positive value leaves it out.
                if (boundaries::ibconnr(k, j) > 0) v.push_back(mesh::labels(boundaries::ibconnr(k, j)));
            }
        return v;
    }
};

TEST_F(MeshRead, StoresNodesElementsAndEverySegmentKind) {
    // -1 means that the reader returned without stopping the run. The log is printed on failure
    // because it holds the reader's own error lines.
    ASSERT_EQ(read(grid_mesh(grid_boundaries)), -1) << log();
    EXPECT_EQ(log(), "INFO: openFileForRead: Searching for file to open on unit 14...\n"
                     "INFO: openFileForRead: The file '" + path() + "' was found. The file will be opened.\n"
                     "INFO: openFileForRead: The file '" + path() + "' was opened successfully.\n"
                     "INFO: read14FindDims: Mesh file comment line: small grid\n"
                     "INFO: read14FindDims: Reading mesh file dimensions.\n"
                     "INFO: read14FindDims: Finished reading mesh file dimensions.\n"
                     "INFO: read14: Reading mesh file coordinates,  connectivity, and boundary data.\n"
                     "INFO: read14: Finished reading mesh file coordinates, connectivity, and boundary data.\n");
    EXPECT_EQ(screen(), "");
    EXPECT_FALSE(io::units::is_open(14));

    // Sizes, title, nodes and elements.
    EXPECT_EQ(mesh::agrid, "small grid" + std::string(70, ' '));
    EXPECT_EQ(mesh::NP, 9);
    EXPECT_EQ(mesh::NE, 8);
    // MNVEL is 26, twice the NVEL of 13 in the file, while MNETA takes the NETA of 3 as it is.
    EXPECT_EQ((std::vector<int>{sizes::MNP, sizes::MNE, sizes::MNOPE, sizes::MNETA, sizes::MNBOU, sizes::MNVEL}),
              (std::vector<int>{9, 8, 1, 3, 6, 26}));
    EXPECT_EQ(mesh::slam(6), 20.0);
    EXPECT_EQ(mesh::sfea(6), 10.0);
    EXPECT_EQ(mesh::DP(1), -1.0);
    EXPECT_EQ(mesh::DP(9), 9.0);
    EXPECT_EQ(mesh::labels(7), 7);
    for (int e = 1; e <= 8; ++e)
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(mesh::nm(e, k), grid_elements[e - 1][k - 1]);
    EXPECT_EQ(hashtable::find(mesh::node_dict, 8), 8);
    EXPECT_EQ(mesh::X(1), -99999.0);  // filled by the geometry later

    // Elevation segment.
    using namespace boundaries;
    EXPECT_EQ(nope, 1);
    EXPECT_EQ(neta, 3);
    EXPECT_EQ(nvdll(1), 3);
    EXPECT_EQ(row(nbdv, 1, 1, 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(elevationboundaries(1).segment, 1);
    // The zero-based list holds the node index less one, so node 3 at position 3 appears as 2.
    EXPECT_EQ(elevationboundaries(1).nodes_zero_based(3), 2);
    // The reader leaves this list at its filler value; the nodes it has read are in nbdv.
    EXPECT_EQ(nbd(1), -99999);

    // Flow segments: types as read and as used, families dealt in file order.
    EXPECT_EQ(nbou, 6);
    // The lines of the six segments number 3 + 2 + 2 + 1 + 2 + 1 = 11. The two internal barriers,
    // types 4 and 25, count their lines twice, which gives 13 and matches the file, so no warning
    // appears.
    EXPECT_EQ(NVEL, 13);
    EXPECT_EQ((std::vector<int>(ibtype_orig.begin(), ibtype_orig.end())), (std::vector<int>{0, 3, 152, 4, 13, 25}));
    // Type 152 is used as 52: a river code above 100 is reduced by 100, while ibtype_orig keeps
    // the number from the file.
    EXPECT_EQ((std::vector<int>(ibtype.begin(), ibtype.end())), (std::vector<int>{0, 3, 52, 4, 13, 25}));
    EXPECT_EQ((std::vector<int>(nvell.begin(), nvell.end())), (std::vector<int>{3, 2, 2, 1, 2, 1}));
    // Types 0 and 152 go to the simple family, 3 and 13 to the external one, 4 to the internal one
    // and 25 to the one with pipes. The segment member of a record leads back to the row of the
    // per-segment tables.
    EXPECT_EQ((std::vector<int>{numsimplefluxboundaries, numexternalfluxboundaries, numinternalfluxboundaries,
                                numinternalfluxboundarieswithpipes}),
              (std::vector<int>{2, 2, 1, 1}));
    EXPECT_EQ(simplefluxboundaries(1).segment, 1);
    EXPECT_EQ(simplefluxboundaries(2).segment, 3);
    EXPECT_EQ(externalfluxboundaries(1).segment, 2);
    EXPECT_EQ(externalfluxboundaries(2).segment, 5);
    // value_count is the number of values behind the first node of a line. An external barrier has
    // two, an internal one has the partner node and three numbers, which makes four, and one with
    // pipes has the partner and six numbers, which makes seven.
    EXPECT_EQ(externalfluxboundaries(2).value_count, 2);
    EXPECT_EQ(internalfluxboundaries(1).segment, 4);
    EXPECT_EQ(internalfluxboundaries(1).value_count, 4);
    EXPECT_EQ(internalfluxboundaries(1).connected_nodes_zero_based(1), 3);
    EXPECT_EQ(internalfluxboundarieswithpipes(1).segment, 6);
    EXPECT_EQ(internalfluxboundarieswithpipes(1).value_count, 7);
    EXPECT_EQ(internalfluxboundarieswithpipes(1).pipe_diameter(1), 0.25);

    // Per-segment tables, row k from segment k.
    EXPECT_EQ(row(nbvv, 1, 0, 4), (std::vector<int>{-99999, 3, 6, 9, -99999}));
    EXPECT_EQ(row(nbvv, 2, 1, 2), (std::vector<int>{9, 8}));
    EXPECT_EQ(row(nbvv, 3, 1, 2), (std::vector<int>{8, 7}));
    EXPECT_EQ(row(nbvv, 5, 1, 2), (std::vector<int>{7, 4}));
    EXPECT_EQ(nbvv(4, 1), 5);
    EXPECT_EQ(nbvv(6, 1), 5);
    // Columns run from 0 to MNVEL, and the nodes of a segment start at column 1. Column 0 and the
    // last column keep the filler in each row here, since the longest segment has three nodes.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(nbvv(k, 0), -99999) << k;
        EXPECT_EQ(nbvv(k, sizes::MNVEL), -99999) << k;
    }
    EXPECT_EQ(barlanhtr(2, 1), 1.5);
    EXPECT_EQ(barlanhtr(2, 2), 1.6);
    EXPECT_EQ(barlancfspr(2, 2), 0.8);
    EXPECT_EQ(barlanhtr(5, 1), 2.5);
    EXPECT_EQ(barlancfspr(5, 2), 0.3);
    // Segment 1 is of type 0 and has no barrier values, so its row keeps the filler. A value here
    // would mean that rows are counted per family and not per segment.
    EXPECT_EQ(barlanhtr(1, 1), -99999.0);
    EXPECT_EQ(ibconnr(4, 1), 4);
    EXPECT_EQ(ibconnr(6, 1), 6);
    EXPECT_EQ(ibconnr(2, 1), -99999);
    EXPECT_EQ((std::vector<double>{barinhtr(4, 1), barincfsbr(4, 1), barincfspr(4, 1)}),
              (std::vector<double>{0.5, 0.7, 0.6}));
    EXPECT_EQ((std::vector<double>{barinhtr(6, 1), barincfsbr(6, 1), barincfspr(6, 1), pipehtr(6, 1),
                                   pipecoefr(6, 1), pipediamr(6, 1)}),
              (std::vector<double>{0.1, 0.2, 0.3, -0.5, 0.8, 0.25}));

    // The river list and the flux flag.
    EXPECT_EQ(bcriversec, 1);
    // River segments have a numbering of their own: row 1 of the river tables is flow segment 3,
    // the single river in the file.
    EXPECT_EQ(bcrnvell(1), 2);
    EXPECT_EQ(row(bcrnbvv, 1, 1, 2), (std::vector<int>{8, 7}));
    EXPECT_EQ(totalbcrivernodes, 2);
    EXPECT_TRUE(bndbcriver);
    // The type 152 segment is what raises this flag; the other types in the mesh leave it at 0.
    EXPECT_EQ(nfluxf, 1);
}

TEST_F(MeshRead, LabelsMapToTheLinesThatCarryThem) {
    ASSERT_EQ(read(grid_mesh(grid_boundaries)), -1) << log();
    // With labels equal to node numbers and lines in order, these labels are the node numbers
    // themselves. They are copied before reset() because the next read replaces the storage they
    // come from.
    const std::vector<int> plain = indexed_labels();
    std::vector<int> nm(mesh::nm.begin(), mesh::nm.end());
    reset();

    // Labels 1001, 1003, ... in line order: the same indices.
    std::vector<int> label(10);
    // Label n is 999 + 2n, so the labels run from 1001 to 1017 in odd steps. None of them lies in
    // 1..9, so a label used directly as an index would show up at once.
    for (int n = 1; n <= 9; ++n) label[n] = 999 + 2 * n;
    ASSERT_EQ(read(grid_mesh(grid_boundaries, label)), -1) << log();
    // Nodes are indexed by the position of their line, so new labels on unchanged lines must leave
    // the connectivity table as it was.
    EXPECT_EQ(std::vector<int>(mesh::nm.begin(), mesh::nm.end()), nm);
    std::vector<int> relabelled = indexed_labels();
    std::vector<int> expected;
    for (int l : plain) expected.push_back(999 + 2 * l);
    EXPECT_EQ(relabelled, expected);
    reset();

    // The same labels on shuffled node lines: every index names the node of
    // the same label, whose line holds the same coordinates.
    std::vector<int> order = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The fixed seed makes the shuffle repeatable with a given library. The checks below hold for
    // whatever order comes out, because they look up nodes by label.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    ASSERT_EQ(read(grid_mesh(grid_boundaries, label, order)), -1) << log();
    EXPECT_EQ(indexed_labels(), expected);
    for (int i = 1; i <= 9; ++i) {
        // This inverts the label rule: label 1013 gives (1013 - 999) / 2 = 7, and node 7 lies in
        // column 0 and row 2, so its line must hold 0.0 and 20.0.
        const int n = (mesh::labels(i) - 999) / 2;
        EXPECT_EQ(mesh::slam(i), 10.0 * ((n - 1) % 3)) << i;
        EXPECT_EQ(mesh::sfea(i), 10.0 * ((n - 1) / 3)) << i;
    }
}

TEST_F(MeshRead, LinesFollowTheFreeFormRules) {
    // Commas, trailing text, a plus sign, D exponents, a repeat count, counts
    // continued on the next line, a long title.
    const std::string title(100, 't');
    // The counts 8 and 9 stand on two lines because the first line ends before the second value is
    // found. The text after the 9 is ignored, since both values have been read by then.
    const std::string text = title + "\n8,\n 9  elements then nodes\n"
                             "1, 0.0, 0.0, -1.0d0 first node\n"
                             "+2 1.0D1 0.0 2.0\n"
                             "3 20.0 0.0 3.0\n4 0.0 10.0 4.0\n5 10.0 10.0 5.0\n6 20.0 10.0 6.0\n"
                             "7 0.0 20.0 7.0\n8 10.0 20.0 8.0\n9 2*20.0 9.0\n"
                             "1 3 1 2 5 ! comment\n2 3 1 5 4\n3 3 2 3 6\n4 3 2 6 5\n5 3 4 5 8\n"
                             "6 3 4 8 7\n7 3 5 6 9\n8,3,5,9,8\n"
                             "1 open\n3\n3 7 ignored\n1\n2\n3\n"
                             "1\n3\n3, 0\n3\n6\n9\n";
    ASSERT_EQ(read(text), -1) << log();
    // The title is kept to 80 characters, and the log line below shows the same shortened form.
    EXPECT_EQ(mesh::agrid, title.substr(0, 80));
    EXPECT_NE(log().find("INFO: read14FindDims: Mesh file comment line: " + title.substr(0, 80) + "\n"),
              std::string::npos);
    EXPECT_EQ(mesh::NE, 8);
    EXPECT_EQ(mesh::NP, 9);
    EXPECT_EQ(mesh::DP(1), -1.0);
    EXPECT_EQ(mesh::labels(2), 2);
    EXPECT_EQ(mesh::slam(2), 10.0);
    // "2*20.0" stands for two values, so it fills both coordinates of node 9 and the 9.0 behind it
    // is still the depth.
    EXPECT_EQ(mesh::slam(9), 20.0);
    EXPECT_EQ(mesh::sfea(9), 20.0);
    EXPECT_EQ(mesh::nm(8, 3), 8);
    // The line "3 7 ignored" supplies one value, the length 3. The 7 is dropped with the rest of
    // the line and is not taken as the first node of the segment.
    EXPECT_EQ(boundaries::nvdll(1), 3);
    EXPECT_EQ(row(boundaries::nbvv, 1, 1, 3), (std::vector<int>{3, 6, 9}));
}

// The four zeros are NOPE, NETA, NBOU and NVEL. The header lines are still required when there are
// no boundaries; what is checked is that the lists exist with length zero and that the river and
// flux flags stay off.
TEST_F(MeshRead, MeshWithoutBoundariesHasEmptyLists) {
    ASSERT_EQ(read(grid_mesh("0\n0\n0\n0\n")), -1) << log();
    EXPECT_EQ(log_after_open(), "INFO: read14FindDims: Mesh file comment line: small grid\n"
                                "INFO: read14FindDims: Reading mesh file dimensions.\n"
                                "INFO: read14FindDims: Finished reading mesh file dimensions.\n"
                                "INFO: read14: Reading mesh file coordinates,  connectivity, and boundary data.\n"
                                "INFO: read14: Finished reading mesh file coordinates, connectivity, and boundary "
                                "data.\n");
    EXPECT_EQ((std::vector<int>{sizes::MNOPE, sizes::MNETA, sizes::MNBOU, sizes::MNVEL}),
              (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(boundaries::nbv.size(), 0u);
    EXPECT_EQ(boundaries::elevationboundaries.size(), 0);
    EXPECT_EQ(boundaries::simplefluxboundaries.size(), 0);
    EXPECT_EQ(boundaries::internalfluxboundarieswithpipes.size(), 0);
    EXPECT_EQ(boundaries::nfluxf, 0);
    EXPECT_EQ(boundaries::bcriversec, 0);
    EXPECT_FALSE(boundaries::bndbcriver);
}

// The table runs one single-segment mesh per type. The flux flag is 1 for the types that end in 2,
// and the codes 102, 112 and 122 are stored as 2, 12 and 22.
TEST_F(MeshRead, EveryAcceptedTypeTakesItsFamilyAndFluxFlag) {
    struct Case {
        int type;
        int nfluxf;
        // The type expected after reading, which differs from the one in the file for codes above
        // 100.
        int ibtype;
        const char* lines;
        // Chosen to agree with the reader's own count, so that no warning reaches the screen: one
        // line of type 13 needs 1, one line of type 4 needs 2 because of its partner node.
        int nvel;
    };
    const Case cases[] = {
        {0, 0, 0, "{1}\n{2}\n", 2},           {1, 0, 1, "{1}\n{2}\n", 2},
        {20, 0, 20, "{1}\n{2}\n", 2},         {30, 0, 30, "{1}\n{2}\n", 2},
        {10, 0, 10, "{1}\n{2}\n", 2},         {11, 0, 11, "{1}\n{2}\n", 2},
        {21, 0, 21, "{1}\n{2}\n", 2},         {2, 1, 2, "{1}\n{2}\n", 2},
        {12, 1, 12, "{1}\n{2}\n", 2},         {22, 1, 22, "{1}\n{2}\n", 2},
        {52, 1, 52, "{1}\n{2}\n", 2},         {102, 1, 2, "{1}\n{2}\n", 2},
        {112, 1, 12, "{1}\n{2}\n", 2},        {122, 1, 22, "{1}\n{2}\n", 2},
        {3, 0, 3, "{1} 1 1\n{2} 1 1\n", 2},   {13, 0, 13, "{1} 1 1\n", 1},
        {23, 0, 23, "{1} 1 1\n", 1},          {4, 0, 4, "{1} {4} 1 1 1\n", 2},
        {24, 0, 24, "{1} {4} 1 1 1\n", 2},    {5, 0, 5, "{1} {4} 1 1 1 1 1 1\n", 2},
        {25, 0, 25, "{1} {4} 1 1 1 1 1 1\n", 2},
    };
    for (const Case& c : cases) {
        // The reset also precedes the first case, so each read starts from the same state and no
        // flag or list is carried over from the type before.
        reset();
        ASSERT_EQ(read(one_flow_segment(c.type, c.lines, c.nvel)), -1) << c.type << "\n" << log();
        EXPECT_EQ(boundaries::ibtype(1), c.ibtype) << c.type;
        EXPECT_EQ(boundaries::nfluxf, c.nfluxf) << c.type;
        // The river flag is compared with is_river_code for the type as it stands in the file, not
        // for the reduced one.
        EXPECT_EQ(boundaries::bndbcriver, boundaries::is_river_code(c.type)) << c.type;
        EXPECT_EQ(boundaries::nbvv(1, 1), 1) << c.type;
        // The four sizes add up to 1 when exactly one family has taken the segment; the sum does
        // not say which.
        const int families[] = {boundaries::simplefluxboundaries.size(), boundaries::externalfluxboundaries.size(),
                                boundaries::internalfluxboundaries.size(),
                                boundaries::internalfluxboundarieswithpipes.size()};
        EXPECT_EQ(std::accumulate(std::begin(families), std::end(families), 0), 1) << c.type;
        EXPECT_EQ(screen(), "") << c.type;
    }
}

TEST_F(MeshRead, CountsThatDifferButFitWarnAndGoOn) {
    // An internal barrier of five lines needs NVEL 10; 5 warns. NETA 4 for
    // three open boundary nodes warns too. With the DEBUG threshold the
    // summary follows.
    global::NABOUT = -1;
    // Five lines of two nodes make ten entries, which is exactly the storage of 2 x 5 that NVEL =
    // 5 provides. This is the largest count that still passes with a warning; one more line would
    // stop the run.
    const std::string barrier = "1\n4\n3\n{1}\n{2}\n{3}\n1\n5\n5 4\n{1} {4} 1 1 1\n{2} {5} 1 1 1\n{3} {6} 1 1 1\n"
                                "{4} {7} 1 1 1\n{5} {8} 1 1 1\n";
    ASSERT_EQ(read(grid_mesh(barrier)), -1) << log();
    const std::string warnings =
        "WARNING: read14FindDims: Number of open boundary nodes was set to 4 but 3 were found.\n"
        "WARNING: read14FindDims: Number of land boundary nodes was set to 5 but 10 were found.\n";
    // The screen gets the two warnings alone, although the lower threshold adds DEBUG lines to the
    // log.
    EXPECT_EQ(screen(), warnings);
    EXPECT_EQ(log_after_open(),
              "INFO: read14FindDims: Mesh file comment line: small grid\n"
              "INFO: read14FindDims: Reading mesh file dimensions.\n" +
                  warnings +
                  "DEBUG: read14FindDims: Here is the summary of land boundary node information:\n"
                  "DEBUG: read14FindDims: NVEL (specified number of land boundary nodes) = 5. Counted number of land "
                  "boundary nodes = 10.\n"
                  "DEBUG: read14FindDims: ibtype(1)=4, nvell(1)=5, total=5.\n"
                  "INFO: read14FindDims: Finished reading mesh file dimensions.\n"
                  "DEBUG: read14: Number of elevation specified boundaries (nope): 1.\n"
                  "DEBUG: read14: Number of simple flux specified boundaries (0,1,2,etc): 0.\n"
                  "DEBUG: read14: Number of external flux boundaries (3,etc): 0.\n"
                  "DEBUG: read14: Number of internal flux boundaries (4,etc): 1.\n"
                  "DEBUG: read14: Number of internal flux boundaries with pipes (5,etc): 0.\n"
                  "INFO: read14: Reading mesh file coordinates,  connectivity, and boundary data.\n"
                  "INFO: read14: Finished reading mesh file coordinates, connectivity, and boundary data.\n");
    EXPECT_EQ(sizes::MNVEL, 10);
    // The storage follows the NETA of the file and not the three nodes that were counted.
    EXPECT_EQ(sizes::MNETA, 4);
    EXPECT_EQ(row(boundaries::ibconnr, 1, 1, 5), (std::vector<int>{4, 5, 6, 7, 8}));
}

// Files that stop the run: the screen shows the ERROR lines and the
// terminate line (the log has the same lines after its INFO lines).
TEST_F(MeshRead, FaultsStopWithTheLineThatCausedThem) {
    const std::string head = grid_mesh("");
    const std::string terminating = "INFO: terminate: HYLOMA Terminating.\n";
    const std::string truncated = head.substr(0, head.find("4 3 "));  // three element lines remain
    std::string bad_label = grid_mesh(grid_boundaries);
    // Three characters are replaced by four, so the line starts "x 00.0". The fault is reported by
    // read14 and not by read14FindDims, as the first pass does not interpret the node lines.
    bad_label.replace(bad_label.find("\n1 0.0"), 3, "\nx 0");
    std::string duplicate = grid_mesh(grid_boundaries);
    duplicate.replace(duplicate.find("\n3 20.0"), 3, "\n1 2");
    std::string unknown = grid_mesh(grid_boundaries);
    unknown.replace(unknown.find("\n3 3 2 3 6"), 10, "\n3 3 2 99 6");
    std::string short_line = grid_mesh(grid_boundaries);
    short_line.replace(short_line.find("\n8 3 5 9 8\n"), 11, "\n8 3 5 9\n");
    const std::string read_error = "ERROR: read14FindDims: Reading line 2 gave the following error code: 1.\n"
                                   "ERROR: read14FindDims: At line 2 of file " + path() +
                                   ": cannot read 'x' as an integer\n";
    struct Case {
        std::string name;
        std::string text;
        std::string errors;
    };
    const std::vector<Case> cases = {
        {"empty file", "", "ERROR: read14FindDims: Reached premature end of file on line 1.\n"},
        {"letter in the counts", "title\n8 x\n", read_error},
        {"end inside the elements", truncated,
         "ERROR: read14FindDims: Reached premature end of file on line 15.\n"},
        {"letter in the first label", bad_label,
         "ERROR: read14: Reading line 3 gave the following error code: 1.\n"
         "ERROR: read14: At line 3 of file " + path() + ": cannot read 'x' as an integer\n"},
        {"end inside the values of the last line", grid_mesh("0\n0\n1\n1\n1 3\n{9} 1.5\n"),
         "ERROR: read14: Reached premature end of file on line 26.\n"},
        {"repeated label", duplicate,
         "ERROR: read14: The node label 1 on line 5 is also the label of the node line on line 3.\n"},
        {"label of no node", unknown,
         "ERROR: read14: The node label 99 on line 14 is not the label of any node line.\n"},
        {"element line short of a label", short_line,
         "ERROR: read14: Line 19 of the mesh file holds fewer than the 5 values of an element line.\n"},
        {"negative element count", "title\n-1 9\n",
         "ERROR: read14FindDims: The number of elements NE on line 2 is -1; it must not be negative.\n"},
        {"two nodes", "title\n1 2\n",
         "ERROR: read14FindDims: The mesh file gives NP = 2 on line 2; a mesh needs at least 3 nodes.\n"},
        {"no element", "title\n0 3\n",
         "ERROR: read14FindDims: The mesh file gives NE = 0 on line 2; a mesh needs at least one element.\n"},
        {"negative segment length", grid_mesh("1\n3\n-3\n"),
         "ERROR: read14FindDims: The number of nodes NVDLL of elevation boundary segment 1 on line 22 is -3; it "
         "must not be negative.\n"},
        {"more open boundary nodes than NETA", grid_mesh("1\n2\n3\n{1}\n{2}\n{3}\n0\n0\n"),
         "ERROR: read14FindDims: Number of open boundary nodes was set to 2 on line 21 but 3 were found; there is "
         "room for no more than 2.\n"},
        {"more flow entries than the storage", grid_mesh("0\n0\n1\n1\n3 0\n{1}\n{2}\n{3}\n"),
         "ERROR: read14FindDims: Number of land boundary nodes was set to 1 on line 23 but 3 were found; the flow "
         "boundary storage holds no more than 2.\n"},
        {"NVEL beyond the file", grid_mesh("0\n0\n1\n1000000000\n"),
         "ERROR: read14FindDims: The number of flow boundary nodes NVEL on line 23 is 1000000000, more than the "
         "mesh file can hold.\n"},
    };
    for (const Case& c : cases) {
        reset();
        // The screen file is closed and opened again with Replace, so that it holds the output of
        // this case alone when it is compared below.
        io::units::close(global::screenunit);
        ASSERT_EQ(io::units::open(global::screenunit, (dir / "screen").string(), io::units::Status::Replace,
                                  io::units::Action::Write),
                  0);
        // Faults in the content of the mesh file stop with status 1; a mesh file that cannot be
        // found stops with 2.
        EXPECT_EQ(read(c.text), 1) << c.name;
        EXPECT_EQ(screen(), c.errors + terminating) << c.name;
        EXPECT_FALSE(io::units::is_open(14)) << c.name;
    }
    // The second pass gives the dictionary back when the file ends early.
    EXPECT_FALSE(mesh::node_dict.allocated());
}

TEST_F(MeshRead, InvalidFlowTypeStopsBeforeTheNodeStorage) {
    // These lie next to accepted codes or look like them: 32 and 41 end in digits that other types
    // use, and 153 is one above the river code 152. A check by last digit or by range would let
    // some of them through.
    for (int type : {6, 40, -1, 32, 41, 153}) {
        reset();
        io::units::close(global::screenunit);
        ASSERT_EQ(io::units::open(global::screenunit, (dir / "screen").string(), io::units::Status::Replace,
                                  io::units::Action::Write),
                  0);
        EXPECT_EQ(read(one_flow_segment(type, "{1}\n{2}\n", 2)), 1) << type;
        EXPECT_EQ(screen(), "ERROR: read14FindDims: The boundary type " + std::to_string(type) +
                                " was found in the file but is not valid.\n"
                                "INFO: terminate: HYLOMA Terminating.\n");
        // Node storage that is still unallocated shows that the type is refused in the first pass,
        // before the second pass has begun.
        EXPECT_FALSE(mesh::slam.allocated()) << type;
    }
}

TEST_F(MeshRead, MissingFileAndXdmfTypeAreRefused) {
    // A missing mesh file is a file error.
    EXPECT_EQ(testing_support::stop_status([] { mesh::readMesh(); }), 2);
    EXPECT_EQ(screen(), "INFO: openFileForRead: The file '" + path() + "' was not found.\n"
                        "INFO: terminate: HYLOMA Terminating.\n");

    io::units::close(global::screenunit);
    ASSERT_EQ(io::units::open(global::screenunit, (dir / "screen").string(), io::units::Status::Replace,
                              io::units::Action::Write),
              0);
    sizes::meshtype = 7;
    // The mesh text is one that reads without fault under mesh type 1, so the refusal comes from
    // the mesh type alone.
    EXPECT_EQ(read(grid_mesh(grid_boundaries)), 1);
    EXPECT_EQ(screen(), "ERROR: readMesh: An XMDF mesh file was specified.\n"
                        "ERROR: readMesh: This HYLOMA executable was not compiled with XDMF support.\n"
                        "INFO: terminate: HYLOMA Terminating.\n");
    EXPECT_FALSE(mesh::slam.allocated());
}

TEST_F(MeshRead, TemporariesAreReleasedOnce) {
    ASSERT_EQ(read(grid_mesh(grid_boundaries)), -1) << log();
    boundaries::freefluxboundaryarraytemporaries();
    EXPECT_FALSE(boundaries::barlanhtr.allocated());
    EXPECT_FALSE(boundaries::ibconnr.allocated());
    // Freeing an array must also take its name out of the registry that find_array searches, not
    // just release the storage.
    EXPECT_EQ(hyloma::find_array("pipediamr"), nullptr);
    // The second call stops at barlanhtr, the first array it finds unallocated. The message is
    // read from the standard error stream, not from the screen file that the other tests compare.
    auto [status, err] = testing_support::stop_and_stderr([] { boundaries::freefluxboundaryarraytemporaries(); });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "Attempt to DEALLOCATE unallocated 'barlanhtr'\n");
}

}  // namespace
