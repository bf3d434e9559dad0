// A test fixture for the 3D terms on a small hand-set state: the mesh and
// the at-rest 2D state of CoreState, then the 3D state of nfen uniform sigma
// levels over it, every field at zero and the surface at one elevation;
// the boundary values sized for neta elevation-boundary nodes and nvel
// flow-boundary entries.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "support/core_setup.hpp"
#include "vertical/sigma_grid.hpp"

namespace testing_support {

// The 3 x 3 grid of 100 m turned by 25 degrees, its middle node 5 pushed
// off centre and the shallowest, so every level of node 5 lies inside the
// columns of its neighbours.
inline std::vector<MeshNode> skewed_grid() {
    const double angle = 25.0 * 3.14159265358979323846 / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const double depth[9] = {12.0, 14.0, 11.0, 15.0, 8.0, 13.0, 16.0, 10.5, 12.5};
    std::vector<MeshNode> nodes;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            double x = 100.0 * i, y = 100.0 * j;
            if (i == 1 && j == 1) x += 9.0, y -= 6.0;
            nodes.push_back({1000.0 + c * x - s * y, 500.0 + s * x + c * y, depth[3 * j + i]});
        }
    return nodes;
}

class ColumnsState : public CoreState {
protected:
    void build_columns(const std::vector<MeshNode>& nodes, const std::vector<std::array<int, 3>>& elements,
                       int nfen, double eta, int neta = 0, int nvel = 0) {
        build(nodes, elements, 30.0);
        if (testing::Test::HasFatalFailure()) return;
        global_3dvs::NFEN = nfen;
        global_3dvs::alloc_3dvs(neta, nvel);
        ASSERT_FALSE(vertical::uniform_levels({global_3dvs::sigma.data(), static_cast<std::size_t>(nfen)}));
        global_3dvs::gorho = global::g / 1000.0;
        global_3dvs::gorhooamb = global_3dvs::gorho * 0.5;
        for (int n = 1; n <= mesh::NP; ++n) global::eta1(n) = global::eta2(n) = eta;
    }
    // The height of level k of node n above the datum.
    static double height(int n, int k) {
        const double H = global::ifnlfa * global::eta2(n) + mesh::DP(n);
        return (global_3dvs::sigma(k) + 1.0) * H / 2.0 - mesh::DP(n);
    }
};

}  // namespace testing_support
