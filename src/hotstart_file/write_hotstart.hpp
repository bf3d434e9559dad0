// Writing hot start files: the model state at the end of a time step, so
// that a later run can continue from that step.
//
// The time step calls writeHotstart every NHSINC steps when NHSTAR is not 0.
// NHSTAR 1 writes "fort.67" and "fort.68" in turn; 67 or 68 writes the
// current file and ends the run once a file was written on that unit; -1
// writes a new "fort.68_" + nine-digit step file each time. Every file is
// written under a temporary name next to it and renamed over the old one
// only when complete, so an interrupted write leaves the previous file
// whole. A failed open, write, close or rename is an ERROR that ends the
// run with exit status 2.
#pragma once

#include <cstdint>
#include <string>

#include "io/record_file.hpp"

namespace write_output {

// Writes the hot start file of step it at model time time (seconds).
void writeHotstart(double time, std::int32_t it);

}  // namespace write_output

namespace hstart {

// The name of the step-numbered file of step it: "fort.68_" and the step in
// nine digits with leading zeros (all its digits from 10^9 on).
std::string numberedFileName(std::int64_t it);

// Writes the text form (with the 3D block of a 3D run) of the hot start (the initial-condition file "fort.17"
// a run with IHOT = 17 reads): one value a line, reals with 17 significant
// digits so that they read back exactly. The run itself never writes it.
void writeTextHotstart(const std::string& path, const std::string& title, double time, std::int32_t it);

}  // namespace hstart

// Writes the 3D block of a 3D run into the binary hot start file from record
// global::ihotstp on (the record after the output counters) and leaves the
// counter at the record after the block: the density option IDEN, the spool
// and record counters of the six 3D series, the seven depth-integrated
// nodal arrays, the velocity (real parts, then imaginary parts), the
// vertical velocity, q^2 and the length scale, then the density fields of
// IDEN (hotstart_file/layout.hpp). A file form other than the binary ones
// (NHSTAR 1, 67, 68, -1) gets no block.
void hstart3D_out(io::RecordFile& file);
