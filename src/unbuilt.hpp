// The refusal of a feature that this version of the program does not have
// yet: an ERROR naming the feature, then the common fatal exit.
#pragma once

#include <string_view>

namespace hyloma {

[[noreturn]] void refuse_unbuilt_feature(std::string_view feature);

}  // namespace hyloma
