// Reading a hot start file into the model state.
//
// The hot start (hstart.cpp) calls readHotstartFile once, in place of the
// cold start's state set-up. IHOT 67 and 68 read the binary file "fort.67"
// or "fort.68" of the input directory, IHOT 17 the text file "fort.17"; both
// walk the record description of hotstart_file/layout.hpp and, for the binary
// form, harm/hotstart_block.hpp, which the writer walks too.
//
// Before a value reaches the state the file is checked: its version (binary
// form), its node and element counts against the mesh, its step (at least
// 1) and, in the binary form, its length against the records this run
// reads (a shorter file is refused before anything is read; a longer one is
// read with a WARNING that it was written with other settings). Restored
// counters must not be negative. Every refusal names the file and ends the
// run with a non-zero status.
#pragma once

namespace hstart {

// Reads the file IHOT selects: TIMEHS, global::iths and global::imhs, the 2D
// state (NODECODE := NNODECODE), the 18 output counters and, in the binary
// form, the harmonic analysis block as the run's settings ask.
void readHotstartFile();

}  // namespace hstart
