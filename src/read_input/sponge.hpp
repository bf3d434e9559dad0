// The sponge layer of a baroclinic 3D run: a factor per node that falls
// from 1 in the interior to 0 at the elevation boundary, which the 3D
// momentum solution applies to damp reflections there.
//
// The reader of the 3D section computes the factors once, right after the
// SPONGEDIST line, into global::sponge.
#pragma once

#include "runtime/arrays.hpp"

// The factor of every node j = 1..np from its position (x, y) and the
// elevation-boundary nodes boundary(1..nboundary), in their file order, with
// the distance scale distance (S, in the units of the mesh):
//   - every boundary node b within 2 S of j (its distance d by
//     sqrt((x_b - x_j)^2 + (y_b - y_j)^2)) is a candidate, in boundary
//     order; the first two fill two slots, a later one replaces slot 1 when
//     strictly nearer than it, else slot 2 when strictly nearer than that,
//     else is dropped; a candidate at the very position of the node held in
//     the other slot is skipped, since two coincident points give no line;
//   - a node that is itself a boundary node, or lies at the very position
//     of one, gets 0 (with S >= 0); with fewer than two candidates the
//     factor is 1; otherwise d_j is the distance from j to the line through
//     the two slot nodes and the factor is min(1, d_j / S), 0 when d_j = 0
//     (so also with S = 0).
// A negative S gives 1 everywhere. The candidates of a node come from a
// k-d tree of the boundary nodes, so the cost grows with np log nboundary
// and the number of candidates, not with np times nboundary.
void sponge_factors(const hyloma::Array1<double>& x, const hyloma::Array1<double>& y, int np,
                    const hyloma::Array1<int>& boundary, int nboundary, double distance,
                    hyloma::Array1<double>& sponge);
