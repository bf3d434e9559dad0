// Integer dictionary: bucket heads by value, further entries in one flat pool
// linked by position, and a per-bucket tail so that appending to a chain does
// not walk it. Faults are reported on the error stream and stop the run.
#include "hashtable/hashtable.hpp"

#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "runtime/arrays.hpp"
#include "io/units.hpp"
#include "runtime/stop.hpp"

namespace hashtable {

namespace {

[[noreturn]] void stop(std::string_view message) {
    io::units::write_line(io::units::error_unit, message);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// The allocation faults carry the same messages as those of the arrays.
[[noreturn]] void out_of_memory() { hyloma::detail::out_of_memory(); }

}  // namespace

std::int32_t bucket_of(std::int32_t key, std::int32_t nbuckets) {
    // Wide arithmetic: key - 1 must not overflow for the smallest key.
    std::int64_t r = (static_cast<std::int64_t>(key) - 1) % nbuckets;
    if (r < 0) r += nbuckets;
    return static_cast<std::int32_t>(r + 1);
}

void dict(Dict& d, std::int32_t n) {
    if (d.allocated()) {
        hyloma::detail::already_allocated("ipair_array");
    }
    if (n < 1) {
        stop("The node dictionary needs at least one bucket; " + std::to_string(n) + " were requested.");
    }
    try {
        d.heads.assign(static_cast<std::size_t>(n), Ipair{});
        d.tail.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        d = Dict{};
        out_of_memory();
    }
    d.chain.clear();
}

void add_ipair(Dict& d, std::int32_t key, std::int32_t value) {
    if (!d.allocated()) {
        stop("Attempt to add a pair to the unallocated dictionary 'd'");
    }
    auto b = static_cast<std::size_t>(bucket_of(key, static_cast<std::int32_t>(d.heads.size())) - 1);
    Ipair& head = d.heads[b];
    if (head.empty) {
        head = Ipair{key, value, false, 0};
        return;
    }

    // Append behind the bucket's last entry; positions must stay int32.
    if (d.chain.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) out_of_memory();
    try {
        d.chain.push_back(Ipair{key, value, false, 0});
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    auto position = static_cast<std::int32_t>(d.chain.size());
    std::int32_t last = d.tail[b];
    if (last == 0) {
        head.next = position;
    } else {
        d.chain[static_cast<std::size_t>(last - 1)].next = position;
    }
    d.tail[b] = position;
}

std::int32_t find(const Dict& d, std::int32_t key) {
    if (!d.allocated()) return 0;
    const Ipair* entry = &d.heads[static_cast<std::size_t>(bucket_of(key, static_cast<std::int32_t>(d.heads.size())) - 1)];
    if (entry->empty) return 0;
    while (true) {
        if (entry->key == key) return entry->value;
        if (entry->next == 0) return 0;
        entry = &d.chain[static_cast<std::size_t>(entry->next - 1)];
    }
}

void close_dict(Dict& d) {
    if (!d.allocated()) hyloma::detail::not_allocated("d");
    // Swapping with empty vectors gives the memory back, not only the size.
    Dict released;
    std::swap(d, released);
}

}  // namespace hashtable
