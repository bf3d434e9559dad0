// The control values of the modules: the scalar settings and counters a run
// sets (time step, switches, counts, file names, small records), as against
// the arrays, which the allocation registry knows.
//
// Each module names its control values once, in a ControlGroup at the end of
// the header that declares them; a value that joins a module joins its
// group. The group keeps each value's start value (the one it has when the
// program starts), so the values can be put back as a run finds them, and a
// snapshot keeps the values of every group at one moment and puts them back
// later. The program itself never restores anything; tests do, between
// cases, together with hyloma::release_arrays.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hyloma {

class ControlGroup {
public:
    // The group of the module named name, holding the values given, each of
    // a copyable type; their start values are kept now.
    template <class... T>
    ControlGroup(std::string_view name, T&... values) : name_(name) {
        (savers_.push_back(saver(values)), ...);
        for (const Saver& save : savers_) start_.push_back(save());
        enrol();
    }
    ~ControlGroup();
    ControlGroup(const ControlGroup&) = delete;
    ControlGroup& operator=(const ControlGroup&) = delete;

    const std::string& name() const { return name_; }
    // Every value back at its start value.
    void restore_start() const;

private:
    friend class ControlSnapshot;
    // Puts one value back at what it was when it was saved.
    using Restorer = std::function<void()>;
    // Saves one value as it is now.
    using Saver = std::function<Restorer()>;

    template <class T>
    static Saver saver(T& value) {
        return [&value] { return Restorer([&value, kept = value] { value = kept; }); };
    }
    void enrol();

    std::string name_;
    std::vector<Saver> savers_;
    std::vector<Restorer> start_;
};

// The values of every group as they are when the snapshot is taken.
class ControlSnapshot {
public:
    ControlSnapshot();
    void restore() const;

private:
    std::vector<ControlGroup::Restorer> kept_;
};

// Every control value of every group back at its start value.
void restore_control_start_values();

}  // namespace hyloma
