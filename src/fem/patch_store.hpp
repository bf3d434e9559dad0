// The wet patches of every node kept for the passes of a step that read
// them again. A wet patch depends on the mesh (fixed) and on the wet state
// (global::nodecode, global::noff); while the wet state holds, a patch
// formed once serves every later pass over the same node, which then reads
// it back instead of walking the node's ring again.
//
// A round of the store starts with begin(), by the pass that forms the
// patches, at a time the wet state holds to the round's last reader.
// form(i) forms node i's patch (fem::wet_patch) and keeps it for the round;
// kept(i) tells whether node i's patch was formed in the present round, and
// patch(i) and patch_sum(i) give it back. A patch kept in an earlier round
// is never given back: the reader forms its own then.
//
// Node i has room for nneigh(i) - 1 elements, the most its ring holds; the
// rooms of nodes 1 to NP lie one after the other.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "fem/patch.hpp"
#include "mesh/mesh.hpp"
#include "runtime/arrays.hpp"

namespace fem {

class PatchStore {
public:
    // A new round for nodes 1 to mesh::NP of the present mesh: the rooms
    // laid out again (a few operations per node) and the storage taken
    // when the mesh needs more or other than it holds. name names the
    // store's arrays.
    void begin(std::string_view name) {
        const int np = mesh::NP;
        ++round_;
        if (!has_size(first_, np + 1)) reallocate(first_, name, "_first", np + 1, 0);
        if (!has_size(count_, std::max(np, 1))) reallocate(count_, name, "_count", std::max(np, 1), 0);
        if (!has_size(sum_, std::max(np, 1))) reallocate(sum_, name, "_sum", std::max(np, 1), 0.0);
        if (!has_size(round_of_, std::max(np, 1))) reallocate(round_of_, name, "_round", std::max(np, 1), 0);
        int total = 0;
        for (int i = 1; i <= np; ++i) {
            first_(i) = total;
            total += std::max(mesh::nneigh(i) - 1, 0);
        }
        first_(np + 1) = total;
        if (!has_size(elements_, std::max(total, 1)))
            reallocate(elements_, name, "_elements", std::max(total, 1), PatchElement{});
    }

    // Node i's wet patch formed now and kept for the round; A its patch sum.
    std::span<const PatchElement> form(int i, double& A) {
        PatchElement* const room = elements_.data() + first_(i);
        const int count = wet_patch(i, {room, static_cast<std::size_t>(first_(i + 1) - first_(i))}, A);
        count_(i) = count;
        sum_(i) = A;
        round_of_(i) = round_;
        return {room, static_cast<std::size_t>(count)};
    }

    bool kept(int i) const { return round_of_.allocated() && i <= round_of_.size(1) && round_of_(i) == round_; }
    std::span<const PatchElement> patch(int i) const {
        return {elements_.data() + first_(i), static_cast<std::size_t>(count_(i))};
    }
    double patch_sum(int i) const { return sum_(i); }

private:
    template <class A>
    static bool has_size(const A& a, int n) {
        return a.allocated() && a.size(1) == n;
    }
    template <class T>
    static void reallocate(hyloma::Array1<T>& a, std::string_view name, std::string_view part, int n, const T& init) {
        if (a.allocated()) hyloma::deallocate(a);
        hyloma::allocate(a, std::string(name) + std::string(part), n, init);
    }

    hyloma::Array1<int> first_;     // node i's room from first_(i) to first_(i + 1) - 1
    hyloma::Array1<int> count_;     // its taking-part elements
    hyloma::Array1<double> sum_;    // their sum of A2
    hyloma::Array1<int> round_of_;  // the round it was formed in; 0 never
    hyloma::Array1<PatchElement> elements_;
    int round_ = 0;
};

// The wet patches of the momentum's first pass, kept for its terms pass and
// for any later pass of the same step.
inline PatchStore step_patches;

}  // namespace fem
