// The 3D section of the run control file, a stand-in until the 3D solution
// is built: reaching the section refuses the run.
#include "read_input/read_input_3d.hpp"

#include "global/global.hpp"
#include "read_input/steps.hpp"
#include "global/unbuilt.hpp"

void read_input_3D(double&, std::int32_t&) {
    global::ScopedSource source("read_input_3D");
    // The 3D solution is among the requests refused here (global::C3D), so
    // the run ends in the first call; the second only guards a caller that
    // reaches this section in a run that is not three-dimensional.
    read_input_steps::refuse_requests_not_built();
    hyloma::refuse_unbuilt_feature("The three-dimensional solution");
}
