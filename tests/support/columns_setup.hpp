// A test fixture for the 3D terms on a small hand-set state: the mesh and
// the at-rest 2D state of CoreState, then the 3D state of nfen uniform sigma
// levels over it, every field at zero and the surface at one elevation;
// the boundary values sized for neta elevation-boundary nodes and nvel
// flow-boundary entries.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "support/core_setup.hpp"
#include "vertical/sigma_grid.hpp"

namespace testing_support {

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
