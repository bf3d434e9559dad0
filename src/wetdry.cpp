// Wetting and drying of nodes and elements. The time-step driver calls it
// after every continuity solve; the wet/dry rules come with the hydrodynamic
// core, and until then every node and element keeps the state the cold start
// gave it.
#include "wetdry.hpp"

namespace wetdry {

void computewettinganddrying(int) {}

}  // namespace wetdry
