// A whole run of the 2D passive scalar (IM 10): a closed basin at rest whose
// start field "fort.10" holds a uniform concentration. At rest the bed
// stress is 0, so the scalar settles out by 2 Ws c per unit time at every
// node, step by step, and the full-domain concentration file "fort.83"
// shows the field of the start decaying by that rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "runs/basin_case.hpp"

namespace {

using namespace basin_case;

TEST(PassiveScalar, UniformFieldAtRestSettlesAtItsDepositionRateInAWholeRun) {
    const Basin basin{5, 3, 2000.0, 1000.0, [](double, double) { return 4.0; }, false};
    const int np = basin.nx * basin.ny;
    const double c = 0.1;  // concentration, below 0.3: Ws = 1e-4 m/s
    std::string fort10 = "concentration\n\n" + std::to_string(np) + "\n";
    for (int n = 1; n <= np; ++n) fort10 += std::to_string(n) + " 0.1\n";

    control_case::Rows r = quiet_rows();
    r.im = "10";
    r.eslm = "5.0 2.0";
    r.cori = "0.0";
    r.dtdp = "60.0";
    r.nramp = "0";
    r.rnday = std::to_string((60 * 60.0 + 1.0) / 86400.0);
    r.tides = tide_rows(basin, 0.0, 0.0);
    const std::string off = "0 0.0 0.0 0 ! output off\n", none = "0 ! no stations\n";
    r.outputs = off + none + off + none + off + none + off + off + "1 0.0 1.0 60 ! NOUTGC\n";
    testing_support::TempDir dir;
    const ProbeRun run = run_probe(dir, basin, control_case::control_file(r), 8, {{"fort.10", fort10}});
    ASSERT_EQ(run.status, 0) << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);

    // The scalar is the depth-integrated quantity c H = 0.4 at the start; each
    // 60 s step takes 2 Ws c = 5e-5 of it per second.
    const double expected = c * 4.0 * std::pow(1.0 - 60.0 * 2.0e-4 / 4.0, 60);
    std::istringstream in(testing_support::read_file(dir / "fort.83"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), static_cast<std::size_t>(np) + 3);
    for (std::size_t k = lines.size() - static_cast<std::size_t>(np); k < lines.size(); ++k) {
        int node = 0;
        double value = 0.0;
        ASSERT_EQ(std::sscanf(lines[k].c_str(), "%d %lf", &node, &value), 2) << lines[k];
        EXPECT_NEAR(value, expected, 1.0e-9) << node;
    }
}

}  // namespace
