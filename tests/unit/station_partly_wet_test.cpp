// The partly wet fix of elevation and velocity stations with its depth
// rule: in an element with a dry node, the station takes the value of its
// node of largest weight only while the water there, that node's elevation
// over the station's own interpolated bed depth, stands more than 0.8 h0
// deep. The bed slopes across the element, so the station's bed differs
// from the node's, and the velocity station's values differ from the
// elevations that decide.
#include <gtest/gtest.h>

#include <cstdint>

#include "global/global.hpp"
#include "global/output.hpp"
#include "runtime/arrays.hpp"
#include "support/fresh_state.hpp"
#include "mesh/mesh.hpp"
#include "write_output/write_output.hpp"

namespace {

class PartlyWetStation : public testing_support::FreshState {
protected:
    // One element of nodes 1, 2, 3 with beds 1, 3 and 5 m; node 3 dry; one
    // station with weights 0.6, 0.25, 0.15, so node 1 decides and the bed
    // at the station is 0.6 + 0.75 + 0.75 = 2.1 m. h0 is 2 m: the water
    // must stand above 1.6 m.
    void SetUp() override {
        FreshState::SetUp();
        hyloma::allocate(mesh::nm, "nm", 1, 3, 0);
        for (int k = 1; k <= 3; ++k) mesh::nm(1, k) = k;
        hyloma::allocate(mesh::DP, "dp", 3, 0.0);
        mesh::DP(1) = 1.0;
        mesh::DP(2) = 3.0;
        mesh::DP(3) = 5.0;
        hyloma::allocate(global::eta2, "eta2", 3, 0.0);
        hyloma::allocate(global::nodecode, "nodecode", 3, 1);
        global::nodecode(3) = 0;
        hyloma::allocate(velocity, "velocity", 3, 0.0);
        hyloma::allocate(element, "element", 1, 1);
        hyloma::allocate(w1, "w1", 1, 0.6);
        hyloma::allocate(w2, "w2", 1, 0.25);
        hyloma::allocate(w3, "w3", 1, 0.15);
        hyloma::allocate(value, "value", 1, 0.0);
        global::h0 = 2.0;
        global::ifnlfa = 1;
        global::statpartwetfix = true;
        global::how2fixstatpartwet = 0;
    }

    // The station value of the nodal field.
    double station(const hyloma::Array1<double>& nodal) {
        global::Outputdatadescript_t d;
        d.points = 1;
        d.station = true;
        d.consider_wet_dry = true;
        d.alternate_value = -99999.0;
        d.station_elements = &element;
        d.station_weight1 = &w1;
        d.station_weight2 = &w2;
        d.station_weight3 = &w3;
        d.nodal_source1 = &nodal;
        d.real_data1 = &value;
        write_output::stationDataInterp(d);
        return value(1);
    }

    hyloma::Array1<double> velocity, w1, w2, w3, value;
    hyloma::Array1<std::int32_t> element;
};

TEST_F(PartlyWetStation, NodeValueOnlyWhileTheWaterOverTheStationBedExceedsEightTenthsOfH0) {
    struct Case {
        double eta1;  // elevation at node 1
        bool taken;   // node 1's value is taken
    };
    // -0.45 m over the 2.1 m bed leaves 1.65 m, just above 1.6 m (node 1's
    // own bed would leave 0.55 m, and h0 itself is not reached); -0.55 m
    // leaves 1.55 m, just below.
    for (const Case c : {Case{-0.45, true}, Case{-0.55, false}, Case{0.3, true}, Case{-1.2, false}}) {
        SCOPED_TRACE(c.eta1);
        global::eta2(1) = c.eta1;
        global::eta2(2) = 0.4;
        EXPECT_EQ(station(global::eta2), c.taken ? c.eta1 : -99999.0);
        // A velocity component below the water level: the elevation decides.
        velocity(1) = -1.0;
        velocity(2) = 0.8;
        EXPECT_EQ(station(velocity), c.taken ? -1.0 : -99999.0);
    }
}

}  // namespace
