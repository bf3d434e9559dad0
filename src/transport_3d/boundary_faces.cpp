// The boundary faces of the transport; see boundary_faces.hpp.
#include "transport_3d/boundary_faces.hpp"

#include <cmath>

#include "boundaries/boundaries.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "mesh/mesh.hpp"
#include "momentum_3d/work_storage.hpp"

namespace {

// The horizontal unit normal on the right of the direction from f1 to f2,
// and the length of the face.
struct Normal {
    double x = 0.0;
    double y = 0.0;
    double length = 0.0;
};
Normal face_normal(int f1, int f2) {
    const double dx = mesh::X(f2) - mesh::X(f1);
    const double dy = mesh::Y(f2) - mesh::Y(f1);
    const double length = std::sqrt(dx * dx + dy * dy);
    return {dy / length, -dx / length, length};
}

// The face of nodes f1, f2 (boundary positions p1, p2) at level k: its
// inflow term d, the inflow through the face's length, 0 where the flow
// leaves the mesh or runs along the face.
double inflow_term(const hyloma::ColumnArray<double>& C, const hyloma::Array2<double>& boundary_value, int f1, int f2,
                   int p1, int p2, int k, const Normal& n) {
    const int nfen = global_3dvs::NFEN;
    const int k1 = k < nfen ? k : nfen - 1;
    const int k2 = k1 + 1;
    const auto& q = global_3dvs::q;
    const double ubar = (q(f1, k1).real() + q(f2, k1).real() + q(f1, k2).real() + q(f2, k2).real()) / 4.0;
    const double vbar = (q(f1, k1).imag() + q(f2, k1).imag() + q(f1, k2).imag() + q(f2, k2).imag()) / 4.0;
    const double qn = ubar * n.x + vbar * n.y;
    if (qn > 0.0) return 0.0;
    const double cbar = (C(f1, k1) + C(f2, k1) + C(f1, k2) + C(f2, k2)) / 4.0;
    const double cbar_b =
        (boundary_value(p1, k1) + boundary_value(p2, k1) + boundary_value(p1, k2) + boundary_value(p2, k2)) / 4.0;
    return qn * (cbar - cbar_b) * n.length * global_3dvs::lvn(k) / 2.0;
}

// The faces of the segments 1..segments, segment s with count(s) nodes
// node(s, j), their boundary values in list order from position 1.
template <class Count, class Node>
void add_faces(const hyloma::ColumnArray<double>& C, const hyloma::Array2<double>& boundary_value, int segments,
               const Count& count, const Node& node, transport_3d::InflowSums& B) {
    int before = 0;  // nodes of the segments before s
    for (int s = 1; s <= segments; ++s) {
        const int nodes = count(s);
        for (int j = 1; j <= nodes - 1; ++j) {
            const int f1 = node(s, j);
            const int f2 = node(s, j + 1);
            const Normal n = face_normal(f1, f2);
            for (int k = 1; k <= global_3dvs::NFEN; ++k) {
                const double d = inflow_term(C, boundary_value, f1, f2, before + j, before + j + 1, k, n);
                B.add(f1, k, d);
                B.add(f2, k, d);
            }
        }
        before += nodes;
    }
}

}  // namespace

namespace transport_3d {

void InflowSums::start(int np, int nfen) {
    if (!sums_.allocated() || sums_.size(1) != nfen || sums_.size(2) != np) {
        momentum_3d::keep_storage(sums_, "trans_3d_faces", nfen, np);
        momentum_3d::keep_storage(reached_, "trans_3d_faces_reached", np);
        momentum_3d::keep_storage(nodes_, "trans_3d_faces_nodes", np);
        sums_.fill(0.0);
        reached_.fill(0);
        count_ = 0;
    }
    for (int j = 1; j <= count_; ++j) {
        const int n = nodes_(j);
        for (int k = 1; k <= nfen; ++k) sums_(k, n) = 0.0;
        reached_(n) = 0;
    }
    count_ = 0;
}

void InflowSums::reach(int n) {
    reached_(n) = 1;
    nodes_(++count_) = n;
}

void elevation_boundary_faces(const hyloma::ColumnArray<double>& C, int kind, InflowSums& B) {
    const auto& values = kind == 2 ? global_3dvs::ressal : global_3dvs::restemp;
    add_faces(
        C, values, boundaries::nope, [](int s) { return boundaries::nvdll(s); },
        [](int s, int j) { return boundaries::nbdv(s, j); }, B);
}

void river_boundary_faces(const hyloma::ColumnArray<double>& C, int kind, InflowSums& B) {
    if (!boundaries::bndbcriver || boundaries::bcriversec <= 0) return;
    const auto& values = kind == 2 ? global_3dvs::bcrivsal : global_3dvs::bcrivtemp;
    add_faces(
        C, values, boundaries::bcriversec, [](int s) { return boundaries::bcrnvell(s); },
        [](int s, int j) { return boundaries::bcrnbvv(s, j); }, B);
}

}  // namespace transport_3d
