// The working crests of the barriers, created once per run from the crests
// of the mesh file.
#include "weir/weir.hpp"

#include "boundaries/boundaries.hpp"

namespace weir {

void ALLOCATE_WEIRS() {
    const int n = boundaries::NVEL;
    hyloma::allocate(barinht1, "barinht1", n, 0.0);
    hyloma::allocate(barinht2, "barinht2", n, 0.0);
    hyloma::allocate(barlanht1, "barlanht1", n, 0.0);
    hyloma::allocate(barlanht2, "barlanht2", n, 0.0);
    for (int i = 1; i <= n; ++i) {
        barinht1(i) = barinht2(i) = boundaries::barinht(i);
        barlanht1(i) = barlanht2(i) = boundaries::barlanht(i);
    }
}

}  // namespace weir
