// The work storage of the 3D horizontal terms and filters: arrays taken
// through the allocation registry at the first call of a run and kept, so
// the time steps allocate nothing.
#pragma once

#include <string_view>

#include "runtime/arrays.hpp"

namespace momentum_3d {

// Allocates a(1:n) or a(1:n1, 1:n2) at zero unless it already has those
// extents; storage of another shape is given back first.
template <class T>
void keep_storage(hyloma::Array1<T>& a, std::string_view name, int n) {
    if (a.allocated()) {
        if (a.size(1) == n) return;
        hyloma::deallocate(a);
    }
    hyloma::allocate(a, name, n, T{});
}
template <class T, hyloma::Order O>
void keep_storage(hyloma::Array2<T, O>& a, std::string_view name, int n1, int n2) {
    if (a.allocated()) {
        if (a.size(1) == n1 && a.size(2) == n2) return;
        hyloma::deallocate(a);
    }
    hyloma::allocate(a, name, n1, n2, T{});
}

}  // namespace momentum_3d
