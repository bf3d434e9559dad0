// Stops a run that asks for a feature this version cannot run yet, so that
// nothing a user asked for is silently ignored: the common end of every
// stand-in for an unbuilt subsystem.
#include "global/unbuilt.hpp"

#include <string>

#include "global/global.hpp"
#include "runtime/stop.hpp"

namespace hyloma {

void report_unbuilt_feature(std::string_view feature) {
    global::allmessage(global::ERROR,
                       std::string(feature) + " is not available in this version of the program; the run stops.");
}

void refuse_unbuilt_feature(std::string_view feature) {
    report_unbuilt_feature(feature);
    hyloma_mod::HYLOMA_Terminate();
}

}  // namespace hyloma
