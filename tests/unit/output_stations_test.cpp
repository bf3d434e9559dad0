// Station values interpolated from nodal fields: a linear field comes back
// exactly at stations inside wet elements, and in elements with a dry node
// the wet/dry rule of elevation and velocity stations decides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "global/global.hpp"
#include "mesh/mesh.hpp"
#include "read_input/stations.hpp"
#include "support/mesh_setup.hpp"
#include "write_output/write_output.hpp"

namespace {

using global::Outputdatadescript_t;

// Two elements on the square of side 4: (1, 2, 3) and (2, 4, 3).
class StationValues : public testing_support::MeshSetup {
protected:
    void SetUp() override {
        MeshSetup::SetUp();
        ASSERT_EQ(set_up({{0, 0, 2.0}, {4, 0, 2.0}, {0, 4, 2.0}, {4, 4, 2.0}}, {{1, 2, 3}, {2, 4, 3}}), -1);
        hyloma::allocate(global::eta2, "eta2", 4, 0.0);
        hyloma::allocate(global::nodecode, "nodecode", 4, 1);
        global::h0 = 2.5;
        global::ifnlfa = 1;
    }

    // Stations at the points, located by the weights of the given elements.
    Outputdatadescript_t stations(const std::vector<std::array<double, 2>>& at, const std::vector<int>& in) {
        const int n = static_cast<int>(at.size());
        hyloma::allocate(elements, "elements", n, 0);
        for (auto* a : {&w1, &w2, &w3, &values}) hyloma::allocate(*a, "w", n, 0.0);
        for (int i = 1; i <= n; ++i) {
            elements(i) = in[i - 1];
            ComputeInterpolatingFactors(at[i - 1][0], at[i - 1][1], elements(i), w1(i), w2(i), w3(i));
        }
        hyloma::allocate(nodal, "nodal", 4, 0.0);
        Outputdatadescript_t d;
        d.points = n;
        d.station = true;
        d.consider_wet_dry = true;
        d.station_elements = &elements;
        d.station_weight1 = &w1;
        d.station_weight2 = &w2;
        d.station_weight3 = &w3;
        d.nodal_source1 = &global::eta2;
        d.real_data1 = &values;
        return d;
    }

    hyloma::Array1<std::int32_t> elements;
    hyloma::Array1<double> w1, w2, w3, values, nodal;
};

TEST_F(StationValues, LinearFieldIsReproducedExactlyInWetElements) {
    Outputdatadescript_t d = stations({{1, 2}, {3, 3}, {2, 2}}, {1, 2, 1});
    // f = 1 + 2x + 3y at the nodes.
    for (int j = 1; j <= 4; ++j) global::eta2(j) = 1.0 + 2.0 * mesh::X(j) + 3.0 * mesh::Y(j);
    write_output::stationDataInterp(d);
    EXPECT_EQ(values(1), 9.0);
    EXPECT_EQ(values(2), 16.0);
    EXPECT_EQ(values(3), 11.0);
}

TEST_F(StationValues, DryRulesOfElevationStations) {
    // Station 1 in element 1 nearest node 1 (weights 0.5, 0.25, 0.25);
    // station 2 in element 1 nearest node 2.
    Outputdatadescript_t d = stations({{1, 1}, {2, 1}}, {1, 1});
    ASSERT_EQ(w1(1), 0.5);
    ASSERT_EQ(w1(2), 0.25);
    ASSERT_EQ(w2(2), 0.5);
    global::eta2(1) = 0.75;
    global::eta2(2) = 1.5;
    global::nodecode(3) = 0;
    struct Case {
        bool fix;
        int how;
        double station1;
        double station2;
    };
    for (const Case& c : std::vector<Case>{
             // Partly wet element without the fix: the alternate value.
             {false, 0, -99999.0, -99999.0},
             // With the fix, the node of largest weight when it is wet.
             {true, 1, 0.75, 1.5},
             // ... and, with rule 0, when its water stands above 0.8 h0 = 2
             // at the station's depth of 2 m.
             {true, 0, 0.75, 1.5},
             {true, 5, -99999.0, -99999.0},
         }) {
        global::statpartwetfix = c.fix;
        global::how2fixstatpartwet = c.how;
        write_output::stationDataInterp(d);
        EXPECT_EQ(values(1), c.station1) << c.fix << c.how;
        EXPECT_EQ(values(2), c.station2) << c.fix << c.how;
    }

    // Rule 0 at exactly 0.8 h0 gives the alternate value.
    global::eta2(2) = 0.0;
    global::how2fixstatpartwet = 0;
    write_output::stationDataInterp(d);
    EXPECT_EQ(values(2), -99999.0);

    // A dry node of largest weight gives the alternate value although
    // others are wet; a wholly dry element too.
    global::how2fixstatpartwet = 1;
    global::nodecode(1) = 0;
    write_output::stationDataInterp(d);
    EXPECT_EQ(values(1), -99999.0);
    global::nodecode(2) = 0;
    write_output::stationDataInterp(d);
    EXPECT_EQ(values(2), -99999.0);
}

TEST_F(StationValues, EqualLargestWeightsChooseTheFirstNode) {
    // Weights 0.375, 0.375, 0.25 and 0.25, 0.375, 0.375.
    Outputdatadescript_t d = stations({{1.5, 1}, {1.5, 1.5}}, {1, 1});
    ASSERT_EQ(w1(1), w2(1));
    ASSERT_EQ(w2(2), w3(2));
    for (int j = 1; j <= 4; ++j) global::eta2(j) = 10.0 * j;
    global::nodecode(4) = 0;
    global::nodecode(3) = 0;
    global::statpartwetfix = true;
    global::how2fixstatpartwet = 1;
    write_output::stationDataInterp(d);
    EXPECT_EQ(values(1), 10.0);
    // Node 2 wins over node 3 (dry here, so it is not taken).
    EXPECT_EQ(values(2), 20.0);
}

TEST_F(StationValues, StationsWithoutTheDryRuleInterpolateAcrossDryNodes) {
    Outputdatadescript_t d = stations({{1, 2}}, {1});
    d.consider_wet_dry = false;
    d.nodal_source1 = &nodal;
    for (int j = 1; j <= 4; ++j) nodal(j) = 4.0 * j;
    global::nodecode.fill(0);
    write_output::stationDataInterp(d);
    // Weights 0.25, 0.25, 0.5 at (1, 2).
    EXPECT_EQ(values(1), 0.25 * 4.0 + 0.25 * 8.0 + 0.5 * 12.0);

    // Depth division: each nodal value over its total depth 2 + eta.
    d.divide_by_depth = true;
    global::eta2.fill(2.0);
    write_output::stationDataInterp(d);
    EXPECT_EQ(values(1), 0.25 * 1.0 + 0.25 * 2.0 + 0.5 * 3.0);
}

}  // namespace
