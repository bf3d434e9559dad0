// The refusal of a feature that this version of the program does not have
// yet: an ERROR naming the feature, then the common fatal exit. Every
// stand-in for an unbuilt subsystem ends here when a run reaches it.
#pragma once

#include <string_view>

namespace hyloma {

// The ERROR naming one feature, without stopping: the end of the input
// reports every refused feature before the run stops once.
void report_unbuilt_feature(std::string_view feature);

[[noreturn]] void refuse_unbuilt_feature(std::string_view feature);

}  // namespace hyloma
