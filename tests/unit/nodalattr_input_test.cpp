// Nodal attributes: the attribute names of the run control file, the nodal
// attribute file "fort.13" read against a small mesh whose node labels are
// not 1..NP, its log echo and its faults; then the starting values of every
// attribute the file does not give (the weighting factor's depth rules and
// time-varying options, bottom friction, bridge piles, eddy viscosity).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"

namespace {

namespace na = nodalattributes;
using testing_support::write_file;

// An attribute name or other text as an 80-character variable writes it.
std::string pad(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// Node i of the test meshes has label labels[i - 1].
const std::vector<int> labels = {5, 9, 2, 40};

// The usual order in a test is read_mesh, then settings of the run control file, then read for the
// attribute file, then init for the starting values. Settings made before read_mesh are lost,
// because it goes back to the marked state. The module variables are global, so this return to the
// mark is what keeps one mesh or case from affecting the next.
class NodalAttributes : public testing_support::LogCapture {
protected:
    // The base set-up runs first, and the paths of the input files are then placed in the test's
    // own directory.
    void SetUp() override {
        LogCapture::SetUp();
        sizes::INPUTDIR = dir.path().string();
        sizes::meshfilename = (dir / "fort.14").string();
        global::C2DDI = true;
        // As the run control reader does before the mesh is read.
        na::initnamodule();
        // Marked last, so that the paths, the 2D switch and the module's start values above belong
        // to the state that reset() returns to.
        mark_state();
    }
    // Unit 13 is still open after a successful read, so the units are closed here, before the base
    // class finishes its own clean-up.
    void TearDown() override {
        io::units::close(13);
        io::units::close(14);
        LogCapture::TearDown();
    }
    // Back to the state of the set-up, for another mesh and attribute file.
    void reset() {
        // The units are closed before the state goes back, so the next mesh and attribute files
        // are opened afresh.
        io::units::close(13);
        io::units::close(14);
        back_to_mark();
    }

    // Reads a strip mesh with the given depths (labels from the table above
    // for the first four nodes, 100 + i after them) and starts the log anew.
    void read_mesh(const std::vector<double>& depths) {
        reset();
        const int n = static_cast<int>(depths.size());
        // For n nodes the strip has n - 2 triangles: four depths give the line "2 4". At least
        // three depths are needed for one element.
        std::string text = "strip\n" + std::to_string(n - 2) + " " + std::to_string(n) + "\n";
        // The second coordinate alternates between 1 and 0, so three nodes in a row never lie on
        // one line and each triangle has an area of 1. Depths are written with six decimals; finer
        // values would not reach the mesh unchanged.
        for (int i = 1; i <= n; ++i)
            text += std::to_string(label(i)) + " " + std::to_string(i) + ".0 " + std::to_string(i % 2) + ".0 " +
                    std::to_string(depths[i - 1]) + "\n";
        // Element e joins nodes e, e + 1 and e + 2 by their labels, not their positions: the first
        // one is written as "1 3 5 9 2". The direction of turning changes from one element to the
        // next.
        for (int e = 1; e <= n - 2; ++e)
            text += std::to_string(e) + " 3 " + std::to_string(label(e)) + " " + std::to_string(label(e + 1)) + " " +
                    std::to_string(label(e + 2)) + "\n";
        write_file(dir / "fort.14", text + "0\n0\n0\n0\n");
        // An ASSERT needs a function returning void, which is why this helper returns nothing.
        // When it fails it leaves this helper, not the calling test.
        ASSERT_EQ(testing_support::stop_status([] { mesh::readMesh(); }), -1) << log();
        // From here new_log() and new_screen() leave out what the mesh reader wrote, so tests can
        // compare whole texts.
        log_start = log().size();
        screen_start = screen().size();
        // The attribute module starts over once the mesh is in place; tests set values such as
        // Tau0 or nolibf after this point.
        na::initnamodule();
    }
    // Label 2 belongs to node 3, so code that mistook a label for a position would put values at
    // the wrong node. The fifth node has label 105, the ninth 109.
    static int label(int i) { return i <= 4 ? labels[i - 1] : 100 + i; }

    // Reads the name lines and "fort.13" (when given); the stop status, -1
    // when the reader returned.
    int read(int nwp, const std::string& names, const std::string& fort13, int nabout = 0) {
        // An empty text writes nothing and leaves any earlier "fort.13" where it is. A test that
        // wants the file missing has to remove it first.
        if (!fort13.empty()) write_file(dir / "fort.13", fort13);
        // The count is given apart from the name lines, so a test can ask for none although a name
        // is there, or pass a negative count.
        na::NWP = nwp;
        // Kept as a member so that a test can ask afterwards how far the names were read.
        fort15 = io::TextReader::from_text(names, "fort.15");
        return testing_support::stop_status(
            [&] { na::readnodalattr(fort15, global::NSCREEN, global::screenunit, sizes::MyPROC, nabout); });
    }
    // Runs the initialisation on the mesh read before. The marks move first, so the log and screen
    // texts checked afterwards hold only what this step wrote, not the echo of the attribute file.
    // The result is the stop status, -1 when the routine returned.
    int init(double z0b = 0.0) {
        log_start = log().size();
        screen_start = screen().size();
        return testing_support::stop_status([&] {
            na::initnodalattr(mesh::DP, mesh::NP, global::g, global::NSCREEN, global::screenunit, sizes::MyPROC,
                              global::NABOUT, z0b);
        });
    }
    // What the routines under test wrote.
    std::string new_log() { return log().substr(log_start); }
    std::string new_screen() { return screen().substr(screen_start); }

    // Copies into plain vectors, which compare exactly and print their elements when a check
    // fails. The order is that of the nodes, not of their labels.
    static std::vector<double> values(const hyloma::Array1<double>& a) { return {a.begin(), a.end()}; }
    // Takes value j of every node from an array with nodes in the first dimension and values in
    // the second. The bounds come from the array itself.
    static std::vector<double> column(const hyloma::Array2<double>& a, int j) {
        std::vector<double> v;
        for (int i = a.lbound(1); i <= a.ubound(1); ++i) v.push_back(a(i, j));
        return v;
    }

    io::TextReader fort15;
    std::size_t log_start = 0;
    std::size_t screen_start = 0;
};

using NodalAttributeFile = NodalAttributes;
using NodalAttributeInit = NodalAttributes;

// Two requested attributes (one with three values per node), one present but
// not requested, the data blocks in another order than the headers.
const std::string two_of_three =
    "test attributes\n"
    "4\n"
    "3\n"
    "mannings_n_at_sea_floor\n"
    "s/m^(1/3)\n"
    "1\n"
    "0.02\n"
    "overland_reduction_factor\n"
    "1/m\n"
    "1\n"
    "0.05\n"
    "internal_tide_friction  any words after the name\n"
    "1/s\n"
    "3\n"
    "0.0 0.0 0.0\n"
    "internal_tide_friction\n"
    "1\n"
    "9 0.001 0.002 0.003\n"
    "overland_reduction_factor\n"
    "1\n"
    "5 0.1\n"
    "mannings_n_at_sea_floor\n"
    "3\n"
    "40 0.03\n"
    "5 0.5\n"
    "5 0.025\n";
// The words after the second name must be dropped: the log expected below shows the bare name
// padded to 80 characters.
const std::string two_names = "mannings_n_at_sea_floor\ninternal_tide_friction  ! quadratic tensor\n";

// With a count of zero the reader logs its notice and leaves the input alone. The unusable
// "fort.13" and the name line are there to prove it: unit 13 stays closed and the line number of
// the name file stays 0.
TEST_F(NodalAttributeFile, NoAttributesNeedNoFile) {
    read_mesh({1, 2, 3, 4});
    write_file(dir / "fort.13", "not an attribute file\n");
    ASSERT_EQ(read(0, "mannings_n_at_sea_floor\n", ""), -1);
    EXPECT_EQ(new_log(), "\n     NWP =  0\n         A Nodal Attributes File (unit 13)\n         will not be used.\n");
    EXPECT_FALSE(io::units::is_open(13));
    EXPECT_EQ(fort15.line_number(), 0);
    EXPECT_FALSE(na::loadmanningsn);
    // No attribute arrays are made by this path; they are left to the initialisation.
    EXPECT_FALSE(na::FRIC.allocated());
}

// Checks the complete log and then the arrays for a file with three attributes of which two were
// asked for.
TEST_F(NodalAttributeFile, RequestedAttributesAreLoadedOthersSkipped) {
    read_mesh({1, 2, 3, 4});
    ASSERT_EQ(read(2, two_names, two_of_three), -1) << new_log();
    // The "was found" lines follow the headers of the file, while the numbered attributes follow
    // its data blocks: internal_tide_friction is third among the headers but Attribute 1. Nodes
    // are echoed by label, and the repeated line for node 5 is echoed twice.
    const std::string expected =
        "\n         Need to load  2 nodal attribute(s):\n"
        "              " + pad("mannings_n_at_sea_floor") + "\n"
        "              " + pad("internal_tide_friction") + "\n"
        "\n     NWP =  2\n         Must read Nodal Attributes File (unit 13).\n"
        "\n         Nodal Attributes File (unit 13) was found. Opening file.\n"
        "\n         User comment line from unit 13:\n"
        "              " + pad("test attributes") + "\n\n"
        "         " + pad("mannings_n_at_sea_floor") + "\n              was found!\n\n"
        "         " + pad("overland_reduction_factor") + "\n              was found!\n\n"
        "         " + pad("internal_tide_friction") + "\n              was found!\n\n"
        "\n         Now reading  2 nodal attribute(s).\n"
        "\n         Attribute  1:\n"
        "              " + pad("internal_tide_friction") + "\n"
        "\n          Set all nodes to the default values of \n"
        "  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
        "\n          Now setting the following nodes to these values:\n          NODE     DATA\n\n"
        "            9         0.10000000E-02   0.20000000E-02   0.30000000E-02\n"
        "\n          Finished loading " + pad("internal_tide_friction") + "\n"
        "\n         Attribute  2:\n"
        "              " + pad("overland_reduction_factor") + "\n"
        "         Skipped.\n"
        "\n         Attribute  3:\n"
        "              " + pad("mannings_n_at_sea_floor") + "\n"
        "\n          Set all nodes to the default value of   0.20000000E-01\n\n"
        "\n          Now setting the following nodes to these values:\n          NODE     DATA\n\n"
        "             40        0.30000000E-01\n"
        "              5        0.50000000E+00\n"
        "              5        0.25000000E-01\n"
        "\n          Finished loading " + pad("mannings_n_at_sea_floor") + "\n";
    EXPECT_EQ(new_log(), expected);
    EXPECT_EQ(new_screen(), "");

    // The load flag stands for a name that was requested, the found flag for a header in the file.
    // The overland attribute below is therefore found but not loaded.
    EXPECT_TRUE(na::loadmanningsn && na::foundmanningsn && na::loadit_fric);
    EXPECT_TRUE(na::foundoverlandreductionfactor && !na::loadoverlandreductionfactor);
    EXPECT_EQ(na::manningsnunits, pad("s/m^(1/3)"));
    // The number of values per node comes from the header and sets the second dimension of the
    // array checked below.
    EXPECT_EQ(na::it_fricnoofvals, 3);
    // Node 1 has label 5 (given twice: the last value holds), node 2 label 9,
    // node 4 label 40.
    EXPECT_EQ(values(na::manningsn), (std::vector<double>{0.025, 0.02, 0.02, 0.03}));
    EXPECT_EQ(na::it_fric.size(2), 3);
    // The file gives values for label 9 alone, which is node 2; the other nodes keep the default
    // of zero.
    EXPECT_EQ(column(na::it_fric, 1), (std::vector<double>{0, 0.001, 0, 0}));
    EXPECT_EQ(column(na::it_fric, 3), (std::vector<double>{0, 0.003, 0, 0}));
    // Neither the 0.05 nor the 0.1 of the skipped attribute may arrive here; the array holds its
    // own starting value of 1/30.
    EXPECT_EQ(values(na::overlandreductionfactor), std::vector<double>(4, 1.0 / 30.0));
    // Every array exists for the initialisation; the EVC zeros included.
    EXPECT_EQ(values(na::EVC), std::vector<double>(4, 0.0));
    // Arrays of attributes that the file does not mention exist as well, with their full second
    // dimension.
    EXPECT_EQ(na::z0land.size(2), 12);
    EXPECT_EQ(na::elemental_slope_limiter_active.size(), 4u);
    // The reader leaves the unit open, so whoever reads another attribute file must close it
    // first, as reset() does.
    EXPECT_TRUE(io::units::is_open(13));
}

// A last argument of 1 to read() shortens the echo: default values and node lines go, the names
// and the closing line of each loaded block stay. The data must come out the same as with the full
// log.
TEST_F(NodalAttributeFile, AbbreviatedLogKeepsOnlyTheBlockFrame) {
    read_mesh({1, 2, 3, 4});
    ASSERT_EQ(read(2, two_names, two_of_three, 1), -1);
    const std::string log = new_log();
    // The part before the first block is cut off, as only the blocks are compared here.
    const std::string blocks = log.substr(log.find("\n         Attribute  1:"));
    EXPECT_EQ(blocks, "\n         Attribute  1:\n"
                      "              " + pad("internal_tide_friction") + "\n"
                      "\n          Finished loading " + pad("internal_tide_friction") + "\n"
                      "\n         Attribute  2:\n"
                      "              " + pad("overland_reduction_factor") + "\n"
                      "         Skipped.\n"
                      "\n         Attribute  3:\n"
                      "              " + pad("mannings_n_at_sea_floor") + "\n"
                      "\n          Finished loading " + pad("mannings_n_at_sea_floor") + "\n");
    EXPECT_EQ(values(na::manningsn), (std::vector<double>{0.025, 0.02, 0.02, 0.03}));
}

// An unknown name in either file is reported as an error but does not stop the run. Names are
// compared with their case: Mannings_N_At_Sea_Floor is not mannings_n_at_sea_floor.
TEST_F(NodalAttributeFile, UnknownNamesAreReportedAndPassedOver) {
    read_mesh({1, 2, 3, 4});
    // The unknown attribute comes first and has two node lines. They must be passed over by their
    // count, or the reader would take "5 1" for the name of the next block.
    const std::string fort13 =
        "c\n4\n2\n"
        "Mannings_N_At_Sea_Floor\nunits\n1\n0.5\n"
        "surface_canopy_coefficient\n-\n1\n1.0\n"
        "Mannings_N_At_Sea_Floor\n2\n5 1\n9 1\n"
        "surface_canopy_coefficient\n0\n";
    ASSERT_EQ(read(2, "bridge_piles\nsurface_canopy_coefficient\n", fort13), -1) << new_log();
    const std::string unit15 = "ERROR: The Model Parameter File (unit 15)\ncontains invalid name: " +
                               pad("bridge_piles") + "\n";
    const std::string unit13 = "ERROR: The Nodal Attributes File (unit 13)\ncontains invalid name: " +
                               pad("Mannings_N_At_Sea_Floor") + "\n";
    // The name from unit 13 is reported twice, once at its header and once at its data block; the
    // one from unit 15 once.
    EXPECT_EQ(new_screen(), unit15 + unit13 + unit13);
    const std::string log = new_log();
    EXPECT_NE(log.find("              " + pad("bridge_piles") + "\n" + unit15), std::string::npos) << log;
    EXPECT_NE(log.find("was found!\n\n" + unit13 + "         " + pad("surface_canopy_coefficient")), std::string::npos)
        << log;
    EXPECT_NE(log.find(pad("Mannings_N_At_Sea_Floor") + "\n" + unit13 + "         Skipped.\n"), std::string::npos)
        << log;
    // The name in the wrong case must not set the flags of the real attribute.
    EXPECT_FALSE(na::loadmanningsn || na::foundmanningsn);
    // A block with no node lines leaves every node at the default.
    EXPECT_EQ(values(na::vcanopy), std::vector<double>(4, 1.0));
}

// Each case has to end with status 1 and exactly the given lines on the screen, which must also
// close the log. Most of them are faults in the attribute file's content, the last is a missing
// file.
TEST_F(NodalAttributeFile, FaultsEndTheRun) {
    const std::string terminating = "INFO: terminate: HYLOMA Terminating.\n";
    struct Case {
        const char* what;
        std::string names;
        std::string fort13;
        int status;
        std::string screen;  // the screen lines, also the end of the log
    };
    const std::string head = "c\n4\n1\nmannings_n_at_sea_floor\nu\n1\n0\n";
    // The first case has no data blocks at all and still gets the message about missing
    // attributes, so that check comes before the blocks are read. In the case without a data block
    // the count of blocks is right, but the one block belongs to another name.
    const std::vector<Case> cases = {
        {"requested attribute missing", "mannings_n_at_sea_floor\nchezy_friction_coefficient_at_sea_floor\n", head, 1,
         "ERROR: checkformissingnodalattributes: Nodal Attributes file (unit 13) does not contain all the attributes listed in the "
         "model parameter file (unit 15).\n" + terminating},
        {"node count", "mannings_n_at_sea_floor\n", "c\n5\n0\n", 1,
         "ERROR: readnodalattr: The number of nodes in the mesh file (unit 14) is 4while the number of nodes listed "
         "on the 2nd line of the nodal attributes file (unit 13) is 5.These numbers must match. Is this the right "
         "nodal attributes file for this mesh file?\n" + terminating},
        {"label not in the mesh", "mannings_n_at_sea_floor\n", head + "mannings_n_at_sea_floor\n2\n9 0.1\n7 0.2\n", 1,
         "ERROR: readnodalattr: The nodal attributes file (unit 13) gives a value of mannings_n_at_sea_floor for "
         "node 7 at line 11 of " + (dir / "fort.13").string() + ", but the mesh has no node with that label.\n" +
             terminating},
        {"more values than the default holds", "mannings_n_at_sea_floor\n",
         "c\n4\n1\nbridge_pilings_friction_parameters\nu\n5\n0 0 0 0 0\n", 1,
         "ERROR: readnodalattr: The nodal attributes file (unit 13) declares 5 values per node for "
         "bridge_pilings_friction_parameters at line 6 of " + (dir / "fort.13").string() +
             "; this attribute takes 1 to 4 values per node.\n" + terminating},
        {"internal tide friction with two values", "internal_tide_friction\n",
         "c\n4\n1\ninternal_tide_friction\nu\n2\n0 0\n", 1,
         "ERROR: readnodalattr: The nodal attributes file (unit 13) declares 2 values per node for "
         "internal_tide_friction at line 6 of " + (dir / "fort.13").string() +
             "; this attribute takes 1 or 3 values per node.\n" + terminating},
        {"header without data block", "mannings_n_at_sea_floor\n", head + "surface_canopy_coefficient\n0\n", 1,
         "ERROR: readnodalattr: The nodal attributes file (unit 13) has a header but no data block for "
         "mannings_n_at_sea_floor.\n" + terminating},
        {"no file", "mannings_n_at_sea_floor\n", "", 1,
         "ERROR: The Nodal Attributes File (unit 13)\nwas not found.\n\n"
         " !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        read_mesh({1, 2, 3, 4});
        // Needed for the last case, whose empty text would otherwise leave the file of the case
        // before it in place.
        std::filesystem::remove(dir / "fort.13");
        // Each name line ends with a line feed, so counting these gives the number of names.
        EXPECT_EQ(read(static_cast<int>(std::count(c.names.begin(), c.names.end(), '\n')), c.names, c.fort13),
                  c.status);
        EXPECT_EQ(new_screen(), c.screen);
        const std::string log = new_log();
        // Compares the end of the log with the screen text. The smaller of the two lengths keeps
        // the start position from dropping below zero, so a log that is too short fails the
        // comparison instead of throwing.
        EXPECT_EQ(log.substr(log.size() - std::min(log.size(), c.screen.size())), c.screen);
    }
}

// Two refusals made before unit 13 is used: a negative count, written in the same words to log and
// screen, and a file type this build cannot read.
TEST_F(NodalAttributeFile, NegativeCountAndXdmfFormAreRefused) {
    read_mesh({1, 2, 3, 4});
    EXPECT_EQ(read(-1, "", ""), 1);
    const std::string frame = "\n\n\n\n !!!!!!!!!! INPUT ERROR !!!!!!!!!\n\n NWP =          -1\n"
                              "\n Your selection of NWP (a UNIT 15 input parameter) is not an allowable value\n"
                              "\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n";
    EXPECT_EQ(new_log(), frame);
    EXPECT_EQ(new_screen(), frame);

    read_mesh({1, 2, 3, 4});
    // Set after read_mesh, which would have put the old file type back.
    sizes::natype = 7;
    EXPECT_EQ(read(1, "mannings_n_at_sea_floor\n", "c\n4\n0\n"), 1);
    EXPECT_EQ(new_screen(), "ERROR: readnodalattrxdmf: An XDMF formatted nodal attributes (fort.13) file was specified.\n"
                            "ERROR: readnodalattrxdmf: This HYLOMA executable was not compiled with XDMF support.\n"
                            "INFO: terminate: HYLOMA Terminating.\n");
    // The file written for this step is in the plain form, but the type alone decides, so it is
    // not opened.
    EXPECT_FALSE(io::units::is_open(13));
}

// Text where a number belongs ends with status 2, not the 1 of the checked faults, and its message
// goes to the standard error stream instead of the log. The bad node line is the tenth of the
// file.
TEST_F(NodalAttributeFile, UnreadableValueIsAReadError) {
    read_mesh({1, 2, 3, 4});
    // Capturing has to begin before the read and is ended by fetching the text below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(1, "mannings_n_at_sea_floor\n",
                   "c\n4\n1\nmannings_n_at_sea_floor\nu\n1\n0\nmannings_n_at_sea_floor\n1\n9 abc\n"),
              2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "At line 10 of file " + (dir / "fort.13").string() + ": cannot read 'abc' as a real\n");
}

// The older files name nodes by their position 1 to 3, not by the labels 5, 9 and 2 of this mesh.
TEST_F(NodalAttributeFile, LegacyFrictionAndStartDryFiles) {
    read_mesh({1, 2, 3});
    write_file(dir / "fort.21", "old friction\n1 0.0025\n2 0.003\n3 0.004\n");
    ASSERT_EQ(testing_support::stop_status([] { na::readlegacybottomfrictionfile(3, 1, global::screenunit, 0, 0); }),
              -1);
    EXPECT_EQ(values(na::FRIC), (std::vector<double>{0.0025, 0.003, 0.004}));
    EXPECT_EQ(new_log(), "\n     FRICTION FILE IDENTIFICATN : " + pad("old friction") + "\n\n"
                         "\n          NODE     BOTTOM FRICTION FRIC\n\n"
                         "            1       0.2500000000E-02\n"
                         "            2       0.3000000000E-02\n"
                         "            3       0.4000000000E-02\n");
    // The same friction data with nodes 3 and 2 exchanged stops the run; the start-dry file treats
    // such an order more mildly.
    write_file(dir / "fort.21", "old friction\n1 0.0025\n3 0.003\n2 0.004\n");
    EXPECT_EQ(testing_support::stop_status([] { na::readlegacybottomfrictionfile(3, 1, global::screenunit, 0, 0); }),
              1);
    EXPECT_NE(new_screen().find(" YOUR NODAL FRICTION NUMBERING IS NOT SEQUENTIAL \n"), std::string::npos);

    // Start-dry lines out of order are stored at the node they name, with a
    // warning; a node the mesh does not have ends the run.
    write_file(dir / "fort.12", "old start dry\n1 3\n1 0 0 0\n3 0 0 1\n2 0 0 0\n");
    ASSERT_EQ(testing_support::stop_status([] { na::readlegacystartdryfile(3, 1, global::screenunit, 0); }), -1);
    // The last number of a node line is the start-dry value. The 1 stood on the second line but
    // named node 3, so it is stored third.
    EXPECT_EQ(values(na::StartDry), (std::vector<double>{0, 0, 1}));
    EXPECT_NE(new_screen().find(" YOUR NODE NUMBERING IS NOT SEQUENTIAL CHECK YOUR UNIT 12 INPUT FILE CAREFULLY\n"),
              std::string::npos);
    write_file(dir / "fort.12", "old start dry\n1 3\n1 0 0 0\n4 0 0 1\n2 0 0 0\n");
    // Node 4 lies beyond the three nodes passed in, so there is no place to store its value.
    EXPECT_EQ(testing_support::stop_status([] { na::readlegacystartdryfile(3, 1, global::screenunit, 0); }), 1);
}

// The log lines of the weighting factor.
const std::string constant_tau0 =
    "\n     A SPATIALLY CONSTANT WEIGHTING COEFFICIENT (Tau0)\n"
    "      WILL BE USED IN THE GENERALIZED WAVE CONTINUITY EQUATION.\n";
// Heading for values derived from the depth; the text of the rule in use follows it directly.
const std::string variable_tau0 =
    "\n     A SPATIALLY VARIABLE WEIGHTING COEFFICIENT (Tau0)\n"
    "      WILL BE USED IN THE GENERALIZED WAVE CONTINUITY EQUATION.\n"
    "     THIS VALUE WILL BE DETERMINED AS FOLLOWS:\n";
// Logged for the codes -1, -2.1, -5 and -7 in these tests, among them codes that go on to vary the
// factor in time.
const std::string rule1_text =
    "\n      IF DEPTH GE 10           -> TAU0 = 0.005\n      IF DEPTH LT 10           -> TAU0 = 0.020\n\n";
// The second rule depends on the depth itself between its two limits: 50 gives 1/50 = 0.02.
const std::string rule2_text =
    "\n     IF DEPTH > 200           Tau0 = 0.005\n     IF 200   > DEPTH > 1     Tau0 = 1/DEPTH  \n"
    "     IF 1     > DEPTH         Tau0 = 1.0 \n";
// Comes after the rule text when the base values are taken from the depth, and stands alone when
// they come from the attribute file.
const std::string time_varying_text =
    "\n     A SPATIALLY TEMPORALLY VARIABLE OPTIMIZED \n      WEIGHTING COEFFICIENT (Tau0) WILL BE USED \n"
    "      IN THE GENERALIZED WAVE CONTINUITY EQUATION.\n\n";

// A Tau0 of zero or more is used as it is at every node; a negative one is a code that picks a
// depth rule.
TEST_F(NodalAttributeInit, WeightingFactorFromTau0AndDepth) {
    struct Case {
        double tau0;
        std::vector<double> depths;
        std::vector<double> expected;
        std::string log;
        bool output;
    };
    // This is 0.005 held in single precision. The second rule gives this value for deep water
    // while the first gives the double 0.005, and an exact comparison tells them apart.
    const double single_0005 = 0.004999999888241291;
    // For -2 the limits belong to the outer ranges: depth 1 gives 1.0 and depth 200 the deep
    // value. The code -2.1 falls back to the first rule, so depth 50 gives 0.005 and not 0.02.
    const std::vector<Case> cases = {
        {0.03, {1, 2, 3}, {0.03, 0.03, 0.03}, constant_tau0 + "     Tau0 =  0.30000000E-01  1/sec\n\n", false},
        {-1.0, {5, 10, 10.5, 0.5}, {0.02, 0.02, 0.005, 0.02}, variable_tau0 + rule1_text, false},
        {-2.0, {0.5, 1, 50, 200, 300}, {1.0, 1.0, 0.02, single_0005, single_0005}, variable_tau0 + rule2_text, false},
        // Only -2 exactly takes the second rule; a first decimal digit of 1
        // asks for the tau0 output with any code.
        {-2.1, {0.5, 50, 300}, {0.02, 0.005, 0.005}, variable_tau0 + rule1_text, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tau0);
        read_mesh(c.depths);
        na::Tau0 = c.tau0;
        ASSERT_EQ(init(), -1) << new_log();
        EXPECT_EQ(values(na::tau0var), c.expected);
        EXPECT_EQ(new_log(), c.log);
        EXPECT_EQ(na::outputtau0, c.output);
        // None of these codes varies the factor in time, so the work array for that is not made.
        EXPECT_FALSE(na::highrestimevaryingtau0 || na::fulldomaintimevaryingtau0 || na::tau0temp.allocated());
        // The function for a single node has to agree with the array. It is asked for negative
        // codes only, where a rule is applied.
        if (c.tau0 < 0.0) {
            EXPECT_EQ(na::tau0nodalvalue(c.tau0, c.depths[0]), c.expected[0]);
        }
    }
}

// Here the file default, not Tau0, picks the depth rule, while Tau0 picks how the factor varies in
// time.
TEST_F(NodalAttributeInit, FileDefaultBelowZeroTakesTheDepthRule) {
    // Nodes 4 (label 40) and 9 (label 109) keep their 0.01; every other node
    // gets the second depth rule, as the file default is -2.
    const std::vector<double> depths = {0.5, 2, 4, 8, 80, 250, 1, 20, 40};
    const std::string fort13 = "c\n9\n1\nprimitive_weighting_in_continuity_equation\n1/s\n1\n-2\n"
                               "primitive_weighting_in_continuity_equation\n2\n40 0.01\n109 0.01\n";
    // The code -3.1 adds the tau0 output through its decimal digit and keeps no average; -6
    // averages over time and writes no output.
    for (double tau0 : {-3.1, -6.0}) {
        SCOPED_TRACE(tau0);
        read_mesh(depths);
        ASSERT_EQ(read(1, "primitive_weighting_in_continuity_equation\n", fort13), -1) << new_log();
        na::Tau0 = tau0;
        ASSERT_EQ(init(), -1) << new_log();
        // Worked from the depths: 0.5 gives 1.0, 2 gives 1/2, 80 gives 1/80 = 0.0125 and 250 the
        // single-precision deep value. The depths 8 and 40 belong to the two nodes given in the
        // file.
        const std::vector<double> expected = {1.0, 0.5, 0.25, 0.01, 0.0125, 0.004999999888241291, 1.0, 0.05, 0.01};
        EXPECT_EQ(values(na::tau0var), expected);
        // The base values are a copy of the starting values, from which the factor can then vary.
        EXPECT_EQ(values(na::tau0base), expected);
        EXPECT_TRUE(na::highrestimevaryingtau0);
        EXPECT_FALSE(na::fulldomaintimevaryingtau0);
        EXPECT_EQ(na::outputtau0, tau0 == -3.1);
        EXPECT_EQ(na::timeaveragedtau0, tau0 == -6.0);
        EXPECT_FALSE(na::backloadedtimeaveragedtau0);
        EXPECT_EQ(na::tau0temp.size(), 9u);
        // The previous values are stored for the averaging option alone and begin equal to the
        // current ones.
        EXPECT_EQ(na::lasttau0.allocated(), tau0 == -6.0);
        if (tau0 == -6.0) {
            EXPECT_EQ(values(na::lasttau0), expected);
        }
        // No rule text appears, although the second depth rule filled most nodes.
        EXPECT_EQ(new_log(), time_varying_text);
    }
}

// Two further codes that take their starting values from the first depth rule, without any
// attribute file: -5 varies the factor between limits over the whole domain, -7 uses the
// back-loaded time average.
TEST_F(NodalAttributeInit, FullDomainAndBackLoadedOptions) {
    read_mesh({5, 20, 3});
    na::Tau0 = -5.0;
    na::tau0fulldomainmin = 0.005;
    na::tau0fulldomainmax = 0.03;
    ASSERT_EQ(init(), -1);
    EXPECT_TRUE(na::fulldomaintimevaryingtau0 && !na::highrestimevaryingtau0 && !na::outputtau0);
    // Column 1 holds the lower and column 2 the upper limit, filled at each node from the two run
    // control values.
    EXPECT_EQ(column(na::tau0minmax, 1), std::vector<double>(3, 0.005));
    EXPECT_EQ(column(na::tau0minmax, 2), std::vector<double>(3, 0.03));
    EXPECT_EQ(values(na::tau0var), (std::vector<double>{0.02, 0.005, 0.02}));
    EXPECT_EQ(na::tau0temp.size(), 3u);
    EXPECT_EQ(new_log(), variable_tau0 + rule1_text + time_varying_text);

    read_mesh({5, 20, 3});
    na::Tau0 = -7.0;
    ASSERT_EQ(init(), -1);
    // The two kinds of averaging exclude each other: -7 sets the back-loaded flag and leaves the
    // plain one, which -6 sets, off.
    EXPECT_TRUE(na::highrestimevaryingtau0 && na::backloadedtimeaveragedtau0 && !na::timeaveragedtau0);
    EXPECT_EQ(values(na::tau0base), (std::vector<double>{0.02, 0.005, 0.02}));
    EXPECT_EQ(values(na::lasttau0), (std::vector<double>{0.02, 0.005, 0.02}));
}

// Without attributes the friction is the same at all nodes. A nolibf of 0 takes TAU, 1 and 2 take
// CF, and exactly one of the three law flags is set.
TEST_F(NodalAttributeInit, FrictionAndEddyViscosityFromTheRunControlValues) {
    struct Case {
        int nolibf;
        bool three_d;
        std::vector<int> law;  // iflinbf, ifnlbf, ifhybf
        double fric;
    };
    // TAU = 0.004, CF = 0.0025; a 3D run without a roughness attribute
    // takes CF and the 3D section's roughness.
    for (const Case& c : {Case{0, false, {1, 0, 0}, 0.004}, Case{1, false, {0, 1, 0}, 0.0025},
                          Case{2, false, {0, 0, 1}, 0.0025}, Case{1, true, {0, 1, 0}, 0.0025}}) {
        SCOPED_TRACE(c.nolibf);
        read_mesh({1, 2, 3});
        global::C2DDI = !c.three_d;
        global::C3D = c.three_d;
        na::nolibf = c.nolibf;
        // TAU and CF differ, so the result shows which of them was used.
        na::TAU = 0.004;
        na::cf = 0.0025;
        na::eslm = 5.0;
        ASSERT_EQ(init(0.05), -1);
        EXPECT_EQ(values(na::FRIC), std::vector<double>(3, c.fric));
        // The chosen value is also written back: with nolibf 0, cf changes from 0.0025 to 0.004.
        EXPECT_EQ(na::cf, c.fric);
        EXPECT_EQ((std::vector<int>{na::iflinbf, na::ifnlbf, na::ifhybf}), c.law);
        // The roughness 0.05 is passed in every case but is taken over in the 3D one only.
        EXPECT_EQ(values(na::z0b_var), std::vector<double>(3, c.three_d ? 0.05 : 0.0));
        EXPECT_EQ(values(na::EVM), std::vector<double>(3, 5.0));
        // With ESLC = 0 the diffusivity exists and stays zero.
        EXPECT_EQ(values(na::EVC), std::vector<double>(3, 0.0));
        EXPECT_EQ(values(na::StartDry), std::vector<double>(3, 0.0));
    }
    // A new mesh brings eslc back to its start, and a non-zero value then fills the array at every
    // node.
    read_mesh({1, 2, 3});
    na::eslc = 2.5;
    ASSERT_EQ(init(), -1);
    EXPECT_EQ(values(na::EVC), std::vector<double>(3, 2.5));
}

// When friction comes from the attribute file, CF becomes the limit bfcdllimit and is not spread
// over the nodes: FRIC stays zero and the loaded values are untouched.
TEST_F(NodalAttributeInit, LoadedFrictionKeepsItsValuesAndSetsTheLimit) {
    read_mesh({1, 2, 3, 4});
    ASSERT_EQ(read(2, two_names, two_of_three), -1);
    // Required with these attributes; another value stops the run, as the test of disagreements
    // shows.
    na::nolibf = 1;
    na::cf = 0.0025;
    ASSERT_EQ(init(), -1);
    EXPECT_EQ(na::bfcdllimit, 0.0025);
    EXPECT_EQ(values(na::FRIC), std::vector<double>(4, 0.0));
    EXPECT_EQ(values(na::manningsn), (std::vector<double>{0.025, 0.02, 0.02, 0.03}));
}

// Two checks of loaded data that differ in weight: canopy values other than 0 and 1 give a
// warning, while a pile with a zero third or fourth parameter ends the run.
TEST_F(NodalAttributeInit, BridgePilesAndCanopy) {
    const std::string fort13 =
        "c\n4\n2\n"
        "bridge_pilings_friction_parameters\n-\n4\n0 0 0 0\n"
        "surface_canopy_coefficient\n-\n1\n1\n"
        "bridge_pilings_friction_parameters\n2\n9 1.2 0.5 0.8 2.0\n40 1.0 0.3 0.6 0.0\n"
        "surface_canopy_coefficient\n2\n2 0.5\n40 0.25\n";
    const std::string names = "bridge_pilings_friction_parameters\nsurface_canopy_coefficient\n";
    read_mesh({1, 2, 3, 4});
    ASSERT_EQ(read(2, names, fort13), -1) << new_log();
    // The warning about the canopy is printed before the error, so both problems show up in one
    // run.
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(new_screen(),
              "WARNING: initnodalattr: Some surface canopy coefficient nodal attribute data are neither 0 nor 1.\n"
              "ERROR: initnodalattr: The bridge_pilings_friction_parameters of node 40 have a non-zero first "
              "parameter but a zero third or fourth parameter.\n"
              "INFO: terminate: HYLOMA Terminating.\n");

    // With a pile width at every pile node, the third parameter becomes
    // 4 x third / fourth; nodes without a pile keep theirs.
    read_mesh({1, 2, 3, 4});
    std::string good = fort13;
    // The count 18 is the length of the replaced node line. Its first parameter becomes 0, so node
    // 40 has no pile and its zero fourth parameter is no longer a fault.
    good.replace(good.find("40 1.0 0.3 0.6 0.0"), 18, "40 0.0 0.3 0.6 0.0");
    ASSERT_EQ(read(2, names, good), -1);
    ASSERT_EQ(init(), -1);
    // In node order the labels are 5, 9, 2 and 40. Label 9 gives 4 x 0.8 / 2.0 = 1.6, and label 40
    // keeps its 0.6 because its first parameter is zero.
    EXPECT_EQ(column(na::bridgepilings, 3), (std::vector<double>{0.0, 4.0 * 0.8 / 2.0, 0.0, 0.6}));
    // The values that caused the warning are used unchanged, not rounded to 0 or 1.
    EXPECT_EQ(values(na::vcanopy), (std::vector<double>{1.0, 1.0, 0.5, 0.25}));
}

// Three settings of the run control file that do not fit the attributes. Each ends with status 1
// and a framed message.
TEST_F(NodalAttributeInit, DisagreementsWithTheRunControlFileAreFatal) {
    const std::string fatal = "\n\n\n\n !!!!!!!!!!  FATAL ERROR  !!!!!!!!!\n\n";
    const std::string end = "\n\n !!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!\n\n\n";

    read_mesh({1, 2, 3, 4});
    ASSERT_EQ(read(2, two_names, two_of_three), -1);
    na::nolibf = 2;
    EXPECT_EQ(init(), 1);
    const std::string nonlinear = fatal +
                                  " Nonlinear bottom friction coefficients were loaded\n"
                                  " from the nodal attributes file (unit 13), so \n"
                                  " NoLiBF must be set to 1. It is set to  2 in\n"
                                  " the model parameter (unit 15) file." + end;
    // The same text must reach both the screen and the log; the two later cases look at the screen
    // alone.
    EXPECT_EQ(new_screen(), nonlinear);
    EXPECT_EQ(new_log(), nonlinear);

    read_mesh({1, 2, 3, 4});
    ASSERT_EQ(read(2, two_names, two_of_three), -1);
    na::nolibf = 1;
    // Changed after reading, because the reader itself already stops at a node count that differs
    // from the mesh. This reaches the second check, the one made by the initialisation.
    na::numofnodes = 3;
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(new_screen(), fatal +
                                " The number of nodes in the grid file (unit 14) and\n"
                                " the nodal attributes file (unit 13) must match." + end);

    read_mesh({1, 2, 3, 4});
    // No attribute file was read here. The code -3.1 needs base values from it, unlike -5 and -7,
    // which fall back on the depth rule.
    na::Tau0 = -3.1;
    EXPECT_EQ(init(), 1);
    EXPECT_EQ(new_screen(), fatal +
                                " Spatially and temporally varying tau0 was \n"
                                " specified in the fort.15 file with Tau0=-0.31E+01\n"
                                " but the base value was not specified in the \n"
                                " nodal attributes file (unit 13). Please \n"
                                " load the base value using\n"
                                " primitive_weighting_in_continuity_equation." + end);
}

}  // namespace
