// The boundary faces of the salinity and temperature transport: where the
// flow enters the mesh through an elevation (open) boundary or a river
// boundary, the scalar is pulled toward the value given at the boundary.
//
// A face joins two consecutive nodes f1, f2 of a segment between two
// levels; with n = (y2 - y1, x1 - x2) / |f2 - f1| the horizontal normal on
// the right of the direction from f1 to f2 and the means over the four
// corners (f1 and f2 at the face levels k and k + 1, N - 1 and N for the
// surface level k = N) and L = |f2 - f1| the face's length:
//   q_n = ubar n_x + vbar n_y,
//   d   = q_n (Cbar - Cbar_b) L lvn(k) / 2  when q_n <= 0 (inflow), else 0,
// and d is added to B(f1, k) and B(f2, k); the transport adds
// 3 dt B(i, k) / S_i to every row of node i (S_i its patch sum). Each node
// of a face takes half the face's inflow q_n L (Cbar - Cbar_b) over the
// lumped area S_i / 6 of its patch, so the pull per step is of the order of
// the face's Courant number whatever the size of the mesh. The
// boundary values sit in list order: global_3dvs::ressal / restemp by the
// position among all elevation-boundary nodes, bcrivsal / bcrivtemp by the
// position among all river nodes.
#pragma once

#include "runtime/arrays.hpp"

namespace transport_3d {

// The sums B of the nodes a face reaches, the levels of a node side by
// side; every other node's B is 0 and has no column. Only the few boundary
// nodes are set and read each step, not a whole NP x NFEN field.
class InflowSums {
public:
    // Room for np nodes of nfen levels, every sum 0: the columns the last
    // step reached are set back to 0.
    void start(int np, int nfen);
    void add(int n, int k, double d) {
        if (reached_(n) == 0) reach(n);
        sums_(k, n) += d;
    }
    // The column of node n, null where no face reaches it.
    const double* column(int n) const { return reached_(n) != 0 ? &sums_(1, n) : nullptr; }

private:
    void reach(int n);
    hyloma::Array2<double> sums_;  // (NFEN, NP)
    hyloma::Array1<int> reached_;  // 1 where a face reaches the node
    hyloma::Array1<int> nodes_;    // the nodes reached, in the order reached
    int count_ = 0;
};

// B receives the faces of the elevation segments with at least two nodes;
// kind 2 takes the salinity, 3 the temperature boundary values.
void elevation_boundary_faces(const hyloma::ColumnArray<double>& C, int kind, InflowSums& B);

// The same over the river segments 1..BCRIVERSEC, added to B, when the run
// has river boundaries.
void river_boundary_faces(const hyloma::ColumnArray<double>& C, int kind, InflowSums& B);

}  // namespace transport_3d
