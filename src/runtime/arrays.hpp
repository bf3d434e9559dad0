// One- and two-dimensional arrays with any lower bound, and the allocation
// registry every shared array goes through.
//
// The modules keep their nodal, elemental, boundary and station state in
// Array1 and Array2 objects declared at namespace scope, unallocated until
// the start-up step that knows their size allocates them with allocate()
// (global::eta2 sized by sizes::MNP, global::l_n with the range (0:2, MNP)).
// Storage is contiguous and the first index runs fastest, the order in which
// the model's files list values. With HYLOMA_BOUNDS_CHECK defined every index
// is checked; an index out of bounds is a programming error and aborts with
// the array's name, the index and the bounds.
//
// The registry holds one record per live array (lower-case name, element
// type, bounds, address, bytes, and the object that holds it), so tests can
// look an array up by name, release every array at once, and benchmarks can
// total the memory. Other holders of shared storage (the ragged boundary
// tables, the lists of segment records) register themselves the same way.
// It also gives the run's messages for a second allocation of an array
// (exit status 2) and for memory that cannot be had (exit status 1).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace hyloma {

struct ArrayRecord {
    std::string name;  // lower case
    const char* type_name = "";  // "real", "real(4)", "int", "logical", "text" or "other"
    const std::type_info* type = nullptr;
    int rank = 1;
    int lo[2] = {1, 1};
    int hi[2] = {0, 0};
    const void* data = nullptr;
    std::size_t count = 0;
    std::size_t bytes = 0;
    // The array (or other holder) that owns the storage, and how to release
    // it; release_arrays uses them.
    void* owner = nullptr;
    void (*release)(void* owner) = nullptr;

    // The elements, when the array holds T; null otherwise.
    template <class T>
    const T* values() const {
        return *type == typeid(T) ? static_cast<const T*>(data) : nullptr;
    }
};

// The live array of that name (any letter case); the latest allocated when
// several share it; null when none. The record stays valid until the next
// allocation or release.
const ArrayRecord* find_array(std::string_view name);
// Bytes held by all live arrays.
std::size_t allocated_bytes();
// Releases every registered array and holder, the latest allocated first,
// except those whose name (any letter case) is in keep. Each released array
// is as it was before its allocation and can be allocated again; this is
// how a test puts the shared state back as a run finds it.
void release_arrays(const std::vector<std::string>& keep = {});
// The names of the live arrays and holders, in the order of allocation.
std::vector<std::string> array_names();

namespace detail {

[[noreturn]] void already_allocated(std::string_view name);
[[noreturn]] void out_of_memory();
[[noreturn]] void not_allocated(std::string_view name);
[[noreturn]] void index_error(std::string_view name, int dim, std::int64_t index, int lo, int hi);
[[noreturn]] void unallocated_access(std::string_view name);

std::string lower(std::string_view name);
// Number of elements of an n1 x n2 array of elements of the given size;
// ends the run with the memory message when the elements or their bytes do
// not fit in memory addresses.
std::size_t element_count(std::int64_t n1, std::int64_t n2, std::size_t element_size);
void register_array(ArrayRecord record);
void forget_array(const void* data);
// The array whose storage is data now lives in new_owner (it was moved).
void move_owner(const void* data, void* new_owner);
// The arrays that held the storage a and b have exchanged it.
void exchange_data(const void* a, const void* b);
// A holder of shared storage other than an array, under its name; it leaves
// the registry with forget_array(owner) when it releases its storage.
void register_holder(std::string_view name, void* owner, void (*release)(void* owner));

inline std::int64_t extent(int lo, int hi) { return hi >= lo ? std::int64_t{hi} - lo + 1 : 0; }

template <class T>
const char* type_name() {
    if constexpr (std::is_same_v<T, double>) return "real";
    else if constexpr (std::is_same_v<T, float>) return "real(4)";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "int";
    else if constexpr (std::is_same_v<T, bool>) return "logical";
    else if constexpr (std::is_same_v<T, std::string>) return "text";
    else return "other";
}

// Fresh storage of count elements, each a copy of init.
template <class T>
std::unique_ptr<T[]> make_storage(std::size_t count, const T& init) {
    try {
        std::unique_ptr<T[]> p(new T[count]);
        std::fill_n(p.get(), count, init);
        return p;
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
}

}  // namespace detail

template <class T>
class Array1 {
public:
    Array1() = default;
    Array1(const Array1&) = delete;
    Array1& operator=(const Array1&) = delete;
    Array1(Array1&& other) noexcept { take(other); }
    Array1& operator=(Array1&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~Array1() { release(); }

    bool allocated() const { return data_ != nullptr; }
    const std::string& name() const { return name_; }
    int lbound(int = 1) const { return lo_; }
    int ubound(int = 1) const { return hi_; }
    int size(int) const { return static_cast<int>(n_); }
    std::size_t size() const { return n_; }

    T& operator()(int i) { return data_[offset(i)]; }
    const T& operator()(int i) const { return data_[offset(i)]; }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + n_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + n_; }
    void fill(const T& v) { std::fill_n(data_.get(), n_, v); }

    // Exchanges the values of two arrays of the same bounds by exchanging
    // their storage (each keeps its name, and the registry follows), so a
    // move of a whole time level costs no pass over memory.
    friend void swap_values(Array1& a, Array1& b) {
        if (a.data_ && b.data_ && a.lo_ == b.lo_ && a.hi_ == b.hi_) {
            detail::exchange_data(a.data_.get(), b.data_.get());
            std::swap(a.data_, b.data_);
        } else {
            std::swap_ranges(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.n_, b.n_)), b.begin());
        }
    }

private:
    template <class U>
    friend void allocate(Array1<U>&, std::string_view, int, int, const std::type_identity_t<U>&);
    template <class U>
    friend void deallocate(Array1<U>&);

    std::ptrdiff_t offset(int i) const {
#ifdef HYLOMA_BOUNDS_CHECK
        if (!data_) detail::unallocated_access(name_);
        if (i < lo_ || i > hi_) detail::index_error(name_, 1, i, lo_, hi_);
#endif
        return static_cast<std::ptrdiff_t>(i) - lo_;
    }
    void release() {
        if (data_) detail::forget_array(data_.get());
        data_.reset();
        n_ = 0;
        lo_ = 1;
        hi_ = 0;
    }
    static void release_owner(void* owner) { static_cast<Array1*>(owner)->release(); }
    void take(Array1& o) {
        if (o.data_) detail::move_owner(o.data_.get(), this);
        data_ = std::move(o.data_);
        name_ = o.name_;
        lo_ = std::exchange(o.lo_, 1);
        hi_ = std::exchange(o.hi_, 0);
        n_ = std::exchange(o.n_, 0);
    }

    std::unique_ptr<T[]> data_;
    std::string name_;
    int lo_ = 1;
    int hi_ = 0;
    std::size_t n_ = 0;
};

// The memory order of a two-dimensional array. first_fastest keeps (i, j)
// next to (i + 1, j), the order of the model's files; second_fastest keeps
// (i, j) next to (i, j + 1), so that all the levels of a node lie side by
// side for the column sweeps of a three-dimensional run.
enum class Order { first_fastest, second_fastest };

template <class T, Order O = Order::first_fastest>
class Array2 {
public:
    Array2() = default;
    Array2(const Array2&) = delete;
    Array2& operator=(const Array2&) = delete;
    Array2(Array2&& other) noexcept { take(other); }
    Array2& operator=(Array2&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~Array2() { release(); }

    bool allocated() const { return data_ != nullptr; }
    const std::string& name() const { return name_; }
    int lbound(int dim) const { return lo_[dim == 2]; }
    int ubound(int dim) const { return hi_[dim == 2]; }
    int size(int dim) const { return static_cast<int>(detail::extent(lo_[dim == 2], hi_[dim == 2])); }
    std::size_t size() const { return n_; }

    T& operator()(int i, int j) { return data_[offset(i, j)]; }
    const T& operator()(int i, int j) const { return data_[offset(i, j)]; }

    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + n_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + n_; }
    void fill(const T& v) { std::fill_n(data_.get(), n_, v); }

private:
    template <class U, Order P>
    friend void allocate(Array2<U, P>&, std::string_view, int, int, int, int, const std::type_identity_t<U>&);
    template <class U, Order P>
    friend void deallocate(Array2<U, P>&);

    std::ptrdiff_t offset(int i, int j) const {
#ifdef HYLOMA_BOUNDS_CHECK
        if (!data_) detail::unallocated_access(name_);
        if (i < lo_[0] || i > hi_[0]) detail::index_error(name_, 1, i, lo_[0], hi_[0]);
        if (j < lo_[1] || j > hi_[1]) detail::index_error(name_, 2, j, lo_[1], hi_[1]);
#endif
        if constexpr (O == Order::first_fastest)
            return static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(j) * stride_ - origin_;
        else
            return static_cast<std::ptrdiff_t>(i) * stride_ + static_cast<std::ptrdiff_t>(j) - origin_;
    }
    void release() {
        if (data_) detail::forget_array(data_.get());
        data_.reset();
        n_ = 0;
        stride_ = 0;
        origin_ = 0;
        lo_[0] = lo_[1] = 1;
        hi_[0] = hi_[1] = 0;
    }
    static void release_owner(void* owner) { static_cast<Array2*>(owner)->release(); }
    void take(Array2& o) {
        if (o.data_) detail::move_owner(o.data_.get(), this);
        data_ = std::move(o.data_);
        name_ = o.name_;
        for (int d = 0; d < 2; ++d) {
            lo_[d] = std::exchange(o.lo_[d], 1);
            hi_[d] = std::exchange(o.hi_[d], 0);
        }
        n_ = std::exchange(o.n_, 0);
        stride_ = std::exchange(o.stride_, 0);
        origin_ = std::exchange(o.origin_, 0);
    }

    std::unique_ptr<T[]> data_;
    std::string name_;
    int lo_[2] = {1, 1};
    int hi_[2] = {0, 0};
    std::size_t n_ = 0;
    // The extent of the faster dimension, and the offset that puts (lo1, lo2)
    // at the start: (i, j) sits at i + j * n1 - origin_ (first index fastest)
    // or i * n2 + j - origin_ (second index fastest).
    std::ptrdiff_t stride_ = 0;
    std::ptrdiff_t origin_ = 0;
};

// Allocates a(lo:hi) with every element init. A range with hi < lo gives an
// allocated array of no elements.
template <class T>
void allocate(Array1<T>& a, std::string_view name, int lo, int hi, const std::type_identity_t<T>& init) {
    if (a.allocated()) detail::already_allocated(name);
    std::int64_t n = detail::extent(lo, hi);
    std::size_t count = detail::element_count(n, 1, sizeof(T));
    a.data_ = detail::make_storage<T>(count, init);
    a.name_ = detail::lower(name);
    a.lo_ = lo;
    a.hi_ = static_cast<int>(lo + n - 1);
    a.n_ = count;
    detail::register_array({a.name_, detail::type_name<T>(), &typeid(T), 1, {a.lo_, 1}, {a.hi_, 0},
                            a.data_.get(), count, count * sizeof(T), &a, &Array1<T>::release_owner});
}

// Allocates a(1:n).
template <class T>
void allocate(Array1<T>& a, std::string_view name, int n, const std::type_identity_t<T>& init) {
    allocate(a, name, 1, n, init);
}

// Allocates a(lo1:hi1, lo2:hi2) in the array's memory order.
template <class T, Order O>
void allocate(Array2<T, O>& a, std::string_view name, int lo1, int hi1, int lo2, int hi2,
              const std::type_identity_t<T>& init) {
    if (a.allocated()) detail::already_allocated(name);
    std::int64_t n1 = detail::extent(lo1, hi1);
    std::int64_t n2 = detail::extent(lo2, hi2);
    std::size_t count = detail::element_count(n1, n2, sizeof(T));
    a.data_ = detail::make_storage<T>(count, init);
    a.name_ = detail::lower(name);
    a.lo_[0] = lo1;
    a.lo_[1] = lo2;
    a.hi_[0] = static_cast<int>(lo1 + n1 - 1);
    a.hi_[1] = static_cast<int>(lo2 + n2 - 1);
    a.n_ = count;
    if constexpr (O == Order::first_fastest) {
        a.stride_ = static_cast<std::ptrdiff_t>(n1);
        a.origin_ = static_cast<std::ptrdiff_t>(lo1) + static_cast<std::ptrdiff_t>(lo2) * a.stride_;
    } else {
        a.stride_ = static_cast<std::ptrdiff_t>(n2);
        a.origin_ = static_cast<std::ptrdiff_t>(lo1) * a.stride_ + static_cast<std::ptrdiff_t>(lo2);
    }
    detail::register_array({a.name_, detail::type_name<T>(), &typeid(T), 2, {lo1, lo2}, {a.hi_[0], a.hi_[1]},
                            a.data_.get(), count, count * sizeof(T), &a, &Array2<T, O>::release_owner});
}

// Allocates a(1:n1, 1:n2).
template <class T, Order O>
void allocate(Array2<T, O>& a, std::string_view name, int n1, int n2, const std::type_identity_t<T>& init) {
    allocate(a, name, 1, n1, 1, n2, init);
}

// Releases an array; releasing one that is not allocated ends the run
// (exit status 2). The array keeps its name.
template <class T>
void deallocate(Array1<T>& a) {
    if (!a.allocated()) detail::not_allocated(a.name_);
    a.release();
}

template <class T, Order O>
void deallocate(Array2<T, O>& a) {
    if (!a.allocated()) detail::not_allocated(a.name_);
    a.release();
}

// A node-by-level array, (node, level) indexed, that keeps each node's
// levels side by side.
template <class T>
using ColumnArray = Array2<T, Order::second_fastest>;

}  // namespace hyloma
