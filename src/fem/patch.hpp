// The patch of a node: the elements around it in the order of its neighbour
// list, and the area-weighted mean of their linear-element gradients, the
// nodal derivative of a field that the 3D terms take level by level.
//
// Row i of mesh::neitab holds i, then its edge neighbours clockwise, in
// slots 2 to NNEIGH(i). The patch walks m = 3 to NNEIGH(i) + 1: element
// patch_element(i, m) lies between the neighbours of slots m - 1 (a) and
// patch_slot(i, m) (b), the last one closing the ring back to slot 2; an
// element number 0 marks a gap (a boundary node). The nodes (i, b, a) run
// counter-clockwise, and with S the mean of mesh::sfac over them and values
// f at them, the element adds
//   area += A2,
//   x    += S ((y_b - y_a) f_i + (y_a - y_i) f_b + (y_i - y_b) f_a),
//   y    += (x_a - x_b) f_i + (x_i - x_a) f_b + (x_b - x_i) f_a,
// and the patch gradient is (x, y) / area, 0 without any area.
#pragma once

#include "global/global.hpp"
#include "mesh/mesh.hpp"

namespace fem {

// The element of the patch of node i at walk position m, and the slot of
// its later neighbour b.
inline int patch_element(int i, int m) { return mesh::neitabele(i, m - 2); }
inline int patch_slot(int i, int m) { return m <= mesh::nneigh(i) ? m : 2; }

// An element takes part when it exists and it and its three nodes are wet.
inline bool patch_element_takes_part(int e, int i, int a, int b) {
    return e != 0 && global::nodecode(i) * global::nodecode(a) * global::nodecode(b) * global::noff(e) != 0;
}

struct PatchSums {
    double area = 0.0;
    double x = 0.0;
    double y = 0.0;

    // Element e of the patch of node i with its neighbours a and b, and the
    // values fi, fa, fb there.
    void add(int e, int i, int a, int b, double fi, double fa, double fb) {
        using mesh::X;
        using mesh::Y;
        const double S = (mesh::sfac(i) + mesh::sfac(a) + mesh::sfac(b)) / 3.0;
        area += mesh::areas(e);
        x += S * ((Y(b) - Y(a)) * fi + (Y(a) - Y(i)) * fb + (Y(i) - Y(b)) * fa);
        y += (X(a) - X(b)) * fi + (X(i) - X(a)) * fb + (X(b) - X(i)) * fa;
    }
    double dx() const { return area == 0.0 ? 0.0 : x / area; }
    double dy() const { return area == 0.0 ? 0.0 : y / area; }
};

}  // namespace fem
