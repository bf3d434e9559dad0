// The structured test mesh of the benchmarks: n x n nodes on a 0.001 degree
// grid of longitude and latitude off the coast at (-75, 35), each cell cut
// into two counter-clockwise triangles. The mesh file benchmark writes it to
// a file; the set-up benchmark puts it straight into the mesh arrays.
#pragma once

namespace bench {

struct StructuredMesh {
    int n = 0;  // nodes per side

    long nodes() const { return static_cast<long>(n) * n; }
    long elements() const { return 2L * (n - 1) * (n - 1); }

    // Node k (0-based) is node (i, j) = (k mod n, k div n), label k + 1;
    // longitude and latitude in degrees, depth in metres.
    void node(long k, double& lon, double& lat, double& depth) const {
        const long i = k % n, j = k / n;
        lon = -75.0 + 0.001 * static_cast<double>(i);
        lat = 35.0 + 0.001 * static_cast<double>(j);
        depth = 2.0 + 0.01 * static_cast<double>((i * 7 + j * 13) % 1000);
    }

    // Element e (0-based): cell e div 2, the lower right triangle first; the
    // three node labels counter-clockwise.
    void element(long e, long& a, long& b, long& c) const {
        const long cell = e / 2;
        const long i = cell % (n - 1), j = cell / (n - 1);
        const long corner = j * n + i + 1;
        a = corner;
        if (e % 2 == 0) {
            b = corner + 1;
            c = corner + n + 1;
        } else {
            b = corner + n + 1;
            c = corner + n;
        }
    }
};

}  // namespace bench
