// A count of every allocation a program makes: the global operator new is
// replaced by one that counts its calls, so a measurement can show that a
// stretch of the run allocates nothing. It replaces the operator for the
// whole program, so include it in exactly one source file of a program (the
// benchmarks and the run probe each include it in their main file).
#pragma once

#include <cstdlib>
#include <new>

namespace allocation_count {

inline long allocations = 0;

}  // namespace allocation_count

void* operator new(std::size_t size) {
    ++allocation_count::allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// The deletes stay out of line: inlined next to a call of the operator new
// above, the compiler takes their free for a mismatch with it and warns.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
