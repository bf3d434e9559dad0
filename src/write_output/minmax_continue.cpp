// After a hot start, the maxima, minima and inundation records of the
// earlier run read back, so that their extremes carry on over the restart.
// initOutput2D calls continueMinMaxRecords once the records are filled and
// the extremes hold their start values.
#include <filesystem>
#include <string>

#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "nodalattr/nodalattr.hpp"
#include "mesh/mesh.hpp"
#include "write_output/write_output.hpp"

namespace write_output {

void continueMinMaxRecords(double time) {
    // 1. Each record marked to continue, unless a network-format file of
    //    the same name stands beside it (that record starts afresh).
    for (Descript2d_ptr_t& p : ptr) {
        Outputdatadescript_t& d = *p.descript;
        if (!d.continue_record) continue;
        const std::string name(global::trim_trailing_blanks(d.file_name));
        global::logmessage(global::INFO, "Attempting to read " + name + " to continue the min/max record.");
        std::error_code ec;
        if (std::filesystem::exists(name + ".nc", ec)) continue;
        int found = 0;
        global_io::readAndMapToSubdomainMaxMin(d, time, found);
    }

    // 2. The nodes where the elemental slope limiter acted stay active.
    if (nodalattributes::loadeleslopelim) {
        int found = 0;
        global_io::readAndMapToSubdomainMaxMin(esldescript, time, found);
        for (int j = 1; j <= mesh::NP; ++j) {
            nodalattributes::elemental_slope_limiter_active(j) =
                global::eslonoff(j) == 1.0 && nodalattributes::elemental_slope_limiter_grad_max(j) >= 0.0;
        }
    }
}

}  // namespace write_output
