// The start fields of a 2D run read into their nodal arrays: each value at
// the node its line names, whatever the order of the lines, for every kind
// of density forcing and for the passive scalar; nodes no line names keep 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"

namespace {

using testing_support::write_file;

class StartFields : public testing_support::LogCapture {
protected:
    void SetUp() override {
        LogCapture::SetUp();
        mesh::NP = 3;
        sizes::INPUTDIR = dir.path().string();
        for (hyloma::Array1<double>* a : arrays()) {
            ASSERT_FALSE(a->allocated());
            hyloma::allocate(*a, "start_field", 3, global::missing_real);
        }
    }
    static std::vector<hyloma::Array1<double>*> arrays() {
        return {&global::dasigt, &global::dasalt, &global::datemp, &global::daconc};
    }
    static std::vector<double> values(const hyloma::Array1<double>& a) { return {a.begin(), a.end()}; }
};

}  // namespace

TEST_F(StartFields, DensityFieldsGoToTheArraysOfTheirKind) {
    const double m = global::missing_real;
    struct Case {
        int IDEN;
        std::vector<double> sigmat, salinity, temperature;
    };
    const std::vector<Case> cases = {
        {1, {21.0, 22.0, 23.0}, {m, m, m}, {m, m, m}},
        {-2, {m, m, m}, {21.0, 22.0, 23.0}, {m, m, m}},
        {3, {m, m, m}, {m, m, m}, {21.0, 22.0, 23.0}},
        // Temperature first, then salinity.
        {-4, {m, m, m}, {31.0, 32.0, 33.0}, {21.0, 22.0, 23.0}},
    };
    for (const Case& c : cases) {
        for (hyloma::Array1<double>* a : arrays()) a->fill(m);
        global::C2DDI = global::CBaroclinic = true;
        global::IDEN = c.IDEN;
        const bool two = std::abs(c.IDEN) == 4;
        auto line = [two](int node) {
            return std::to_string(node) + " 2" + std::to_string(node) + ".0" +
                   (two ? " 3" + std::to_string(node) + ".0" : "") + "\n";
        };
        write_file(dir / "fort.11", "title\nsecond line\n3\n" + line(3) + line(1) + line(2));
        read_input_steps::read_start_fields();
        EXPECT_EQ(values(global::dasigt), c.sigmat) << c.IDEN;
        EXPECT_EQ(values(global::dasalt), c.salinity) << c.IDEN;
        EXPECT_EQ(values(global::datemp), c.temperature) << c.IDEN;
        EXPECT_FALSE(io::units::is_open(11));
    }
}

TEST_F(StartFields, PassiveScalarNodesNotNamedKeepZero) {
    global::C2DDI = global::C2D_PTrans = true;
    // Three lines for three nodes, one node named twice: the later value
    // stands and the node never named keeps 0.
    write_file(dir / "fort.10", "concentration\n\n3\n2 0.5\n3 0.25\n2 0.75\n");
    read_input_steps::read_start_fields();
    EXPECT_EQ(values(global::daconc), (std::vector<double>{0.0, 0.75, 0.25}));
    EXPECT_EQ(values(global::dasigt), (std::vector<double>(3, global::missing_real)));
    EXPECT_TRUE(log().ends_with(
        "INFO: openFileForRead: The file '" + (dir / "fort.10").string() + "' was opened successfully.\n"
        "\n _______________________________________________________________________________\n"));
}
