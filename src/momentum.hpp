// Module momentum: the explicit momentum equations. This version holds the
// start-up call only.
#pragma once

namespace momentum {

void initmomentumeq();

}  // namespace momentum
