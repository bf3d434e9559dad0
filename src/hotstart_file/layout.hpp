// The records of a hot start file, described once.
//
// The binary file is a sequence of 8-byte records counted from 1 by one
// running counter (global::ihotstp): the header (8 records), the 2D state,
// the 18 output counters and, at the end, the harmonic analysis block
// (harm/hotstart_block.hpp). The text form holds the same values one to a
// line, with a title line and without the version or the harmonic block.
//
// The functions below walk the values in file order and hand each one to a
// visitor, which writes or reads it. A visitor provides
//   integer(std::int32_t&), real(double&), text(std::string&, n),
//   reals(hyloma::Array1<double>&, n), integers(hyloma::Array1<std::int32_t>&, n)
// (the array forms take elements 1..n in index order). The writer and any
// reader walk the same description, so the two cannot drift apart.
#pragma once

#include <cstdint>

#include "global/output.hpp"
#include "global/state.hpp"
#include "runtime/arrays.hpp"

namespace hstart {

// Records 1 to 8 of the binary file.
struct Header {
    std::int32_t version = 0;
    std::int32_t im = 0;      // model type code of the writing run
    double time = 0.0;        // model time of the step, seconds
    std::int32_t step = 0;
    std::int32_t np = 0, ne = 0, np_again = 0, ne_again = 0;
};

// The header after its first record, the same in both forms: the model
// type code, the time, the step and the node and element counts twice.
template <class V>
void visitHeaderState(V& v, Header& h) {
    v.integer(h.im);
    v.real(h.time);
    v.integer(h.step);
    v.integer(h.np);
    v.integer(h.ne);
    v.integer(h.np_again);
    v.integer(h.ne_again);
}

template <class V>
void visitHeader(V& v, Header& h) {
    v.integer(h.version);
    visitHeaderState(v, h);
}

// The 2D state: five nodal arrays, the concentration when im is 10, the node
// wet/dry states (written from nodecode, read into nnodecode) and the element
// wet/dry states.
template <class V>
void visitState2D(V& v, std::int32_t im, int np, int ne, hyloma::Array1<std::int32_t>& node_states) {
    v.reals(global::eta1, np);
    v.reals(global::eta2, np);
    v.reals(global::etadisc, np);
    v.reals(global::uu2, np);
    v.reals(global::vv2, np);
    if (im == 10) v.reals(global::CH1, np);
    v.integers(node_states, np);
    v.integers(global::noff, ne);
}

// The position and spool counters of the time-series output files.
template <class V>
void visitCounters(V& v) {
    v.integer(global::IESTP);
    v.integer(global::NSCOUE);
    v.integer(global::IVSTP);
    v.integer(global::NSCOUV);
    v.integer(global::ICSTP);
    v.integer(global::NSCOUC);
    v.integer(global::IPSTP);
    v.integer(global::IWSTP);
    v.integer(global::NSCOUM);
    v.integer(global::IGEP);
    v.integer(global::NSCOUGE);
    v.integer(global::IGVP);
    v.integer(global::NSCOUGV);
    v.integer(global::IGCP);
    v.integer(global::NSCOUGC);
    v.integer(global::IGPP);
    v.integer(global::IGWP);
    v.integer(global::NSCOUGW);
}

inline constexpr int counter_records = 18;

// The first lines of the text form: a title, then the model type code, the
// time, the step and four integers (the node and element counts twice).
template <class V>
void visitTextHeader(V& v, std::string& title, Header& h) {
    v.text(title, 80);
    visitHeaderState(v, h);
}

}  // namespace hstart
