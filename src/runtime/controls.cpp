// The list of control value groups, their start values and snapshots.
#include "runtime/controls.hpp"

#include <algorithm>

namespace hyloma {

namespace {

// Never destroyed: groups in headers leave the list from their destructors
// at program exit, in no fixed order with this object.
std::vector<const ControlGroup*>& groups() {
    static auto* list = new std::vector<const ControlGroup*>;
    return *list;
}

}  // namespace

void ControlGroup::enrol() { groups().push_back(this); }

ControlGroup::~ControlGroup() { std::erase(groups(), this); }

void ControlGroup::restore_start() const {
    for (const Restorer& restore : start_) restore();
}

ControlSnapshot::ControlSnapshot() {
    for (const ControlGroup* group : groups())
        for (const ControlGroup::Saver& save : group->savers_) kept_.push_back(save());
}

void ControlSnapshot::restore() const {
    for (const ControlGroup::Restorer& restore : kept_) restore();
}

void restore_control_start_values() {
    for (const ControlGroup* group : groups()) group->restore_start();
}

}  // namespace hyloma
