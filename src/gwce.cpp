// Start-up of the continuity equation: the storage of its matrix, consistent
// or lumped. The assembly and the solution come with the hydrodynamic core.
#include "gwce.hpp"

#include "global.hpp"

namespace gwce {

void initgwce() {
    global::ScopedSource source("initgwce");
    if (global::ilump == 0) {
        global::alloc_main11();
    } else {
        global::alloc_main11_lumped();
    }
}

// The solve comes with the hydrodynamic core: until then the surface stays
// as the start left it.
void solvegwce(int, double, double) {}

}  // namespace gwce
