// The allocation registry and the messages of allocation and index faults.
#include "runtime/arrays.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "runtime/stop.hpp"

namespace hyloma {

namespace {

struct Registry {
    std::vector<ArrayRecord> records;
    std::size_t bytes = 0;
};

// Never destroyed: arrays at namespace scope leave the registry from their
// destructors at program exit, in no fixed order with this object.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

const ArrayRecord* find_array(std::string_view name) {
    std::string key = detail::lower(name);
    const auto& records = registry().records;
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->name == key) return &*it;
    return nullptr;
}

std::size_t allocated_bytes() { return registry().bytes; }

void release_arrays(const std::vector<std::string>& keep) {
    std::vector<std::string> kept;
    for (const std::string& name : keep) kept.push_back(detail::lower(name));
    auto released = [&](const ArrayRecord& r) { return std::find(kept.begin(), kept.end(), r.name) == kept.end(); };
    // Releasing a holder may release arrays it holds, so the records are
    // searched afresh after every release.
    auto& records = registry().records;
    for (;;) {
        auto it = std::find_if(records.rbegin(), records.rend(), released);
        if (it == records.rend()) return;
        const std::size_t before = records.size();
        it->release(it->owner);
        // A holder that did not leave the registry would be released forever.
        if (records.size() >= before) std::abort();
    }
}

std::vector<std::string> array_names() {
    std::vector<std::string> names;
    for (const ArrayRecord& r : registry().records) names.push_back(r.name);
    return names;
}

namespace {

// A line of the error stream, written at once as every writer of the error
// stream writes it (never buffered), so it keeps its place among the others.
void error_line(const std::string& text) {
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

namespace detail {

void already_allocated(std::string_view name) {
    error_line("Attempting to allocate already allocated variable '" + lower(name) + "'");
    throw ProgramStop{exit_io};
}

void out_of_memory() {
    error_line("Allocation would exceed memory limit");
    throw ProgramStop{exit_fatal};
}

void not_allocated(std::string_view name) {
    error_line("Attempt to DEALLOCATE unallocated '" + lower(name) + "'");
    throw ProgramStop{exit_io};
}

void index_error(std::string_view name, int dim, std::int64_t index, int lo, int hi) {
    std::fprintf(stderr, "Index %lld of array '%.*s' is outside its bounds (%d:%d) in dimension %d\n",
                 static_cast<long long>(index), static_cast<int>(name.size()), name.data(), lo, hi, dim);
    std::fflush(stderr);
    std::abort();
}

void unallocated_access(std::string_view name) {
    std::fprintf(stderr, "Array '%.*s' is used but not allocated\n", static_cast<int>(name.size()), name.data());
    std::fflush(stderr);
    std::abort();
}

std::string lower(std::string_view name) {
    std::string s(name);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::size_t element_count(std::int64_t n1, std::int64_t n2, std::size_t element_size) {
    // Each extent is below 2^32, so the product fits in 64 bits; the byte
    // count is what may not.
    auto count = static_cast<std::uint64_t>(n1) * static_cast<std::uint64_t>(n2);
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    if (count > limit / element_size) out_of_memory();
    return static_cast<std::size_t>(count);
}

void register_array(ArrayRecord record) {
    registry().bytes += record.bytes;
    registry().records.push_back(std::move(record));
}

void register_holder(std::string_view name, void* owner, void (*release)(void* owner)) {
    ArrayRecord record;
    record.name = lower(name);
    record.type_name = "other";
    record.type = &typeid(void);
    record.data = owner;
    record.owner = owner;
    record.release = release;
    register_array(std::move(record));
}

void move_owner(const void* data, void* new_owner) {
    for (ArrayRecord& r : registry().records)
        if (r.data == data) r.owner = new_owner;
}

void exchange_data(const void* a, const void* b) {
    ArrayRecord* ra = nullptr;
    ArrayRecord* rb = nullptr;
    for (ArrayRecord& r : registry().records) {
        if (r.data == a) ra = &r;
        else if (r.data == b) rb = &r;
    }
    if (ra != nullptr && rb != nullptr) std::swap(ra->data, rb->data);
}

void forget_array(const void* data) {
    auto& records = registry().records;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->data == data) {
            registry().bytes -= it->bytes;
            records.erase(std::next(it).base());
            return;
        }
    }
}

}  // namespace detail

}  // namespace hyloma
