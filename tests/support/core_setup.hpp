// A test fixture for the per-step equations on a small hand-set state: a
// plane mesh read and measured by the geometry set-up, the nodal state of a
// 2D run allocated, every node wet and every element on, at rest on the
// bed, with the wet areas totalled; and a 3 x 3 grid whose eight triangles
// all meet at the middle node 5.
#pragma once

#include <array>
#include <vector>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "momentum/momentum.hpp"
#include "nodalattr/nodalattr.hpp"
#include "support/mesh_setup.hpp"
#include "wetdry/wetdry.hpp"

namespace testing_support {

// Nodes 1..9 row by row, spacing h metres, depth d; node 5 in the middle.
inline std::vector<MeshNode> grid_nodes(double h, double d) {
    std::vector<MeshNode> nodes;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) nodes.push_back({i * h, j * h, d});
    return nodes;
}
inline const std::vector<std::array<int, 3>> grid_elements = {{1, 2, 5}, {2, 3, 5}, {3, 6, 5}, {6, 9, 5},
                                                               {9, 8, 5}, {8, 7, 5}, {7, 4, 5}, {4, 1, 5}};

class CoreState : public MeshSetup {
protected:
    // Reads the mesh, allocates the state of a 2D run with nvel flow-boundary
    // entries, and sets it at rest with every node wet: linear friction
    // coefficient tau (tk and the tensor), Coriolis f, time step step.
    void build(const std::vector<MeshNode>& nodes, const std::vector<std::array<int, 3>>& elements, double step,
               double tau = 0.0, double f = 0.0, int nvel = 0) {
        ASSERT_EQ(set_up(nodes, elements), -1) << log();
        sizes::MNVEL = nvel;
        global::alloc_main1a();
        global::alloc_main3();
        global::alloc_main12();
        nodalattributes::numofnodes = mesh::NP;
        nodalattributes::allocatenodalattributes();
        using namespace global;
        C2DDI = true;
        CME_New_NC = true;
        CME_LS_IBPV = true;
        CME_AreaInt_Corr = true;
        ifnlfa = 1;
        dt = dtdp = step;
        for (auto* a : {&eta1, &eta2, &uu1, &vv1, &qx1, &qy1, &uu2, &vv2, &qx2, &qy2, &mom_lv_x, &mom_lv_y,
                        &vidbcpdxoh, &vidbcpdyoh})
            a->fill(0.0);
        tk.fill(tau);
        for (int n = 1; n <= mesh::NP; ++n) {
            tkm(1, n) = tau;
            tkm(2, n) = tau;
            tkm(3, n) = 0.0;
        }
        corif.fill(f);
        nodalattributes::EVM.fill(0.0);
        nodecode.fill(1);
        nnodecode.fill(1);
        noff.fill(1);
        mesh::totalAreaCalc();
    }

    // The form of the momentum equations, and its matrix storage.
    enum class Form { NonConservative, ConservativeC1, ConservativeC2 };
    static void use_form(Form form) {
        global::CME_New_NC = form == Form::NonConservative;
        global::CME_New_C1 = form == Form::ConservativeC1;
        global::CME_New_C2 = form == Form::ConservativeC2;
        momentum::initmomentumeq();
    }

    // The flow-boundary entry k at node n with type t and normal (nx, ny),
    // whose normal flow is an essential condition (listed in me2gw).
    static void boundary_entry(int k, int n, int t, double nx, double ny) {
        using namespace boundaries;
        if (nvelme == 0) {
            // The mesh without segments left empty tables behind.
            for (auto* a : {&me2gw, &nbv, &lbcodei})
                if (a->allocated()) hyloma::deallocate(*a);
            for (auto* a : {&csii, &siii})
                if (a->allocated()) hyloma::deallocate(*a);
            const int nvel = sizes::MNVEL;
            hyloma::allocate(me2gw, "me2gw", nvel, 0);
            hyloma::allocate(nbv, "nbv", nvel, 0);
            hyloma::allocate(lbcodei, "lbcodei", nvel, 0);
            hyloma::allocate(csii, "csii", nvel, 0.0);
            hyloma::allocate(siii, "siii", nvel, 0.0);
        }
        NVEL = std::max(NVEL, k);
        me2gw(++nvelme) = k;
        nbv(k) = n;
        lbcodei(k) = t;
        csii(k) = nx;
        siii(k) = ny;
    }

    // One step of the momentum equations after the level shift: the new
    // level becomes the current one and the loads start empty.
    static void momentum_step() {
        using namespace global;
        for (int n = 1; n <= mesh::NP; ++n) {
            uu1(n) = uu2(n);
            vv1(n) = vv2(n);
            qx1(n) = qx2(n);
            qy1(n) = qy2(n);
            mom_lv_x(n) = 0.0;
            mom_lv_y(n) = 0.0;
        }
        momentum::solvemomentumeq();
    }
};

}  // namespace testing_support
