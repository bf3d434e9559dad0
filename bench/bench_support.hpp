// What the benchmarks share: a wall clock in seconds, and the structured
// mesh of mesh_generator.hpp put straight into the mesh arrays, as the mesh
// reader would leave them.
#pragma once

#include <chrono>

#include "mesh/mesh.hpp"
#include "mesh_generator.hpp"
#include "sizes/sizes.hpp"

namespace bench {

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void fill_mesh(const StructuredMesh& m) {
    sizes::MNP = mesh::NP = static_cast<int>(m.nodes());
    sizes::MNE = mesh::NE = static_cast<int>(m.elements());
    mesh::agrid = "structured benchmark mesh";
    mesh::agrid.resize(mesh::title_length, ' ');
    mesh::allocateNodalAndElementalArrays();
    for (int i = 1; i <= mesh::NP; ++i) {
        mesh::labels(i) = i;
        m.node(i - 1, mesh::slam(i), mesh::sfea(i), mesh::DP(i));
    }
    for (int e = 1; e <= mesh::NE; ++e) {
        long a = 0, b = 0, c = 0;
        m.element(e - 1, a, b, c);
        mesh::nm(e, 1) = static_cast<int>(a);
        mesh::nm(e, 2) = static_cast<int>(b);
        mesh::nm(e, 3) = static_cast<int>(c);
    }
}

}  // namespace bench
