// The explicit horizontal terms of the 3D momentum equation, taken from the
// old velocity global_3dvs::q = u + i v at node i and level k: the
// horizontal advection along the sigma surface and the biharmonic lateral
// friction with its modified Leith viscosity. The vertical momentum
// solution calls, once per step, horizontal_derivatives_of_q before it
// builds any node's system (or begin_horizontal_derivatives_of_q before and
// complete_horizontal_derivatives_of_q after its nodes, the first pass then
// running in step with the gathers), and then, for each node it solves,
// gather_horizontal_terms and the two term functions, each for all the
// levels of the node; both terms enter the right side of the node's
// system with the baroclinic gradient, as -dt (bpg + ADV_k + BH_k).
//
// Over the wet patch of node i (fem/patch.hpp: coefficients cx, cy, patch
// sum A), with neighbours read at the height of level k of node i:
//   first pass, heights from H = ifnlfa eta1_i + DP_i:
//     d_dx_q_nodes, d_dy_q_nodes   = patch gradient of q,
//     biharmonic_auxiliary_var L   = patch Laplacian of q;
//   per node, heights from H1 = max(h0, ifnlfa eta1_i + DP_i):
//     ADV_k = ifnlct sponge_i sum_e (Ubar sum cx q + Vbar sum cy q) / A,
//       q, Ubar, Vbar the level-k values of the element's nodes
//       (horizontal_advection);
//     q_xx = sum sum cx Dx / A, q_yy = sum sum cy Dy / A,
//     q_xy = sum sum cx Dy / A, Dx, Dy the first-pass derivatives;
//     nu = max(0.01, 2.5^3 sqrt(g_delta^2 + g_zeta^2) Delta^5 / (8 pi^3)),
//       g_zeta = |grad(v_x - u_y)|, g_delta = |grad(u_x + v_y)|,
//       Delta = sqrt(A / 2) (the modified Leith viscosity);
//     BH_k = nu times the patch Laplacian of L (biharmonic_friction).
// Every neighbour is read at its old depth ifnlfa eta1 + DP; a height below
// its bottom takes its bottom value, above its surface its surface value. A
// node with no wet element around it (A = 0) gets zero derivatives, zero
// terms and keeps a zero viscosity.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

#include "fem/patch.hpp"
#include "runtime/arrays.hpp"

namespace momentum_3d {

using Complex = std::complex<double>;

// A table of a gathered node: (MNEI, NFEN), the levels of each slot side
// by side; slot j holds the values of the neighbour in slot j of the
// node's mesh::neitab row (slot 1, the node itself, is not used: its own
// values are read from the fields).
using LevelTable = hyloma::Array2<Complex, hyloma::Order::second_fastest>;

// The patch of one node and its neighbours' values at the heights of the
// node's levels, gathered once for the node's level loop.
struct NodeGather {
    int node = 0;
    int count = 0;     // taking-part elements
    double A = 0.0;    // their sum of twice the areas
    const fem::PatchElement* elements = nullptr;  // count of them
    LevelTable q;    // the old velocity (first pass only)
    LevelTable aux;  // biharmonic_auxiliary_var
    LevelTable dx;   // d_dx_q_nodes
    LevelTable dy;   // d_dy_q_nodes

    // Taking-part element e, 1 to count.
    const fem::PatchElement& element(int e) const { return elements[e - 1]; }
    // The taking-part elements, for the patch gradients of the node's
    // other fields (fem::patch_gradient).
    std::span<const fem::PatchElement> patch() const {
        return {elements, static_cast<std::size_t>(count)};
    }
};

// The gathered node of the momentum solution; its storage is taken at the
// first gather and kept.
inline NodeGather node_gather;

// The first pass of a step: zeroes the viscosity of the horizontal terms
// and stores, for every node and level, the patch gradient and the patch
// Laplacian of the old velocity at equal height (zeros at a node without
// a wet element).
void horizontal_derivatives_of_q();

// The same pass in step with the terms: begin_ starts it, each
// gather_horizontal_terms(i) first passes the nodes up to the last one
// node i reads, and complete_ passes the rest; the fields are those of
// horizontal_derivatives_of_q once it is complete. The terms of a node then
// take its patch and readings from its first pass while they are still at
// hand, so nothing the first pass reads (the old velocity, surfaces,
// depths, wet state, mesh) may change between begin_ and complete_.
void begin_horizontal_derivatives_of_q();
void complete_horizontal_derivatives_of_q();

// Gathers node i for its level loop, after the first pass of the step or
// while it runs in step.
const NodeGather& gather_horizontal_terms(int i);

// ADV_k of the gathered node at every level, level k into adv[k - 1]
// (adv holds NFEN values): 0 when global::ifnlct or the node's sponge
// factor is 0, or when no element takes part.
void horizontal_advection(const NodeGather& g, std::span<Complex> adv);

// BH_k of the gathered node at every level, level k into bh[k - 1]; stores
// the viscosities in global_3dvs::biharmonic_viscosity_modified_leith(i,
// k). Without a taking-part element they are 0 and the viscosities are
// left alone.
void biharmonic_friction(const NodeGather& g, std::span<Complex> bh);

}  // namespace momentum_3d
