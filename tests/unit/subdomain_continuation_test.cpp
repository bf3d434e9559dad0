// The imposed subdomain boundary of a run that continues from a hot start
// at step iths: the record files are opened for the continuation and must
// give, from step iths + 1 on, what the run that wrote the hot start would
// have imposed, never the start of the forcing again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "subdomain/subdomain.hpp"
#include "support/fresh_state.hpp"
#include "support/run.hpp"

namespace {

// A record file of two nodes (3 and 7) and sets sets, set m giving the
// elevation 1 + m, the velocities 10 + m and -m, and the wet/dry code m % 2
// (fort.021: the elevation change 1 + m only).
std::string record_file(int sbtiminc, int sets, bool one_line) {
    std::string f = "title\n" + std::to_string(sbtiminc) + " 2\n3\n7\n";
    for (int m = 0; m < sets; ++m) {
        f += std::to_string(m) + " ! Timestep\n";
        for (int node : {3, 7}) {
            const std::string n = std::to_string(node) + " " + std::to_string(1 + m);
            f += one_line ? n + "\n"
                          : n + " " + std::to_string(10 + m) + "\n" + std::to_string(-m) + " " +
                                std::to_string(m % 2) + "\n";
        }
    }
    return f;
}

class SubdomainContinuation : public testing_support::FreshState {
protected:
    void SetUp() override {
        FreshState::SetUp();
        mesh::NP = 10;
        boundaries::neta = 2;
        sizes::GLOBALDIR = dir.path().string();
        subdomain::subdomainOn = true;
    }
    void TearDown() override {
        for (int unit : {1019, 1020, 1021}) io::units::close(unit);
        FreshState::TearDown();
    }
    testing_support::TempDir dir;
};

struct Imposed {
    double e, u, v;
    int wd;
    bool operator==(const Imposed&) const = default;
};

// What readfort019 imposes at node 7 for the steps first..last.
std::vector<Imposed> cbn_imposed(int first, int last) {
    std::vector<Imposed> out;
    for (int it = first; it <= last; ++it) {
        subdomain::readfort019(it);
        out.push_back({subdomain::setecb(2), subdomain::setucb(2), subdomain::setvcb(2), subdomain::setwdcb(2)});
    }
    return out;
}

TEST_F(SubdomainContinuation, CbnRecordsContinueFromTheHotStartStep) {
    testing_support::write_file(dir / "fort.019", record_file(3, 5, false));
    subdomain::enforcebn = 1;
    mark_state();

    // The run from the cold start, steps 1 to 13 (set 4 is imposed at 15).
    global::IHOT = 0;
    const std::vector<Imposed> cold = cbn_imposed(1, 13);
    ASSERT_EQ(cold[5], (Imposed{2.0, 11.0, -1.0, 1}));           // step 6: set 1
    ASSERT_EQ(cold[6], (Imposed{2.0 + 1.0 / 3.0, 11.0 + 1.0 / 3.0, -1.0 - 1.0 / 3.0, 1}));

    // Continued after hot starts at steps 2, 3, 7 and 12: the same values,
    // whether the hot start opened the file or the first step after it.
    for (int iths : {2, 3, 7, 12}) {
        for (bool opened_by_hot_start : {true, false}) {
            SCOPED_TRACE("hot start at step " + std::to_string(iths) + (opened_by_hot_start ? ", opened there" : ""));
            back_to_mark();
            global::IHOT = 67;
            global::iths = iths;
            if (opened_by_hot_start) subdomain::openfort019h(iths * 30.0);
            const std::vector<Imposed> continued = cbn_imposed(iths + 1, 13);
            EXPECT_EQ(continued, std::vector<Imposed>(cold.begin() + iths, cold.end()));
        }
    }
}

TEST_F(SubdomainContinuation, ObnAndIbnRecordsSkipTheSetsOfTheStepsAlreadyRun) {
    testing_support::write_file(dir / "fort.020", record_file(1, 6, false));
    testing_support::write_file(dir / "fort.021", record_file(1, 6, true));
    subdomain::enforcebn = 2;
    global::IHOT = 67;
    global::iths = 4;
    subdomain::read_boundary_records(5);
    EXPECT_EQ(subdomain::obn(2), 7);
    EXPECT_EQ(subdomain::seteob(2), 5.0);
    EXPECT_EQ(subdomain::setuob(2), 14.0);
    EXPECT_EQ(subdomain::setvob(2), -4.0);
    EXPECT_EQ(subdomain::setwdob(2), 0);
    EXPECT_EQ(subdomain::seteib(2), 5.0);
    subdomain::read_boundary_records(6);
    EXPECT_EQ(subdomain::seteob(1), 6.0);
    EXPECT_EQ(subdomain::seteib(1), 6.0);
}

}  // namespace
