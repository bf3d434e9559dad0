// The vertical grid of a 3D run from its grid code, with the keyboard
// prompts of the codes that ask for their shape, and the vertical weights
// formed from the grid.
//
// The reader of the 3D section calls fegrids once, after alloc_3dvs, for
// grid codes 1 to 6 (code 0 reads the levels from "fort.15"); the 3D set-up
// calls InmINT and then LVnInt after a cold or a hot start. The prompts are
// free-form lines on the screen unit (global::screenunit), flushed before
// each value is read from standard input (io/standard_input.hpp):
//   2      the mean depth and Z0B, no question;
//   3      the mean depth, So (default Z0B) and S* (default -D - So), then
//          "Enter So" and "Enter S*": a null entry ("/" or ",") keeps the
//          default;
//   4      the mean depth, Z0B and Z0S; with an even NFEN a warning and the
//          question "0=Terminate/1=continue": any answer but 1 stops the
//          run at once (exit status 1, no message);
//   5, 6   "Enter P value for P - grid" / "Enter A value for sine grid".
// End of input or a value that is not a number stops the run with
// "Unexpectedly reached end-of-file." (at end of input) and "I/O error
// during file access." naming standard input (exit status 2); parameters
// that give no grid are refused with the 3D invalid-entry frame naming the
// value (sigma_grid.hpp).
#pragma once

namespace global_3dvs {

// Fills sigma(1..NFEN) for grid code igc (1 to 6) from the mean depth of all
// nodes (m), Z0B and Z0S. NFEN below 2 is refused.
void fegrids(int igc, double depth);

}  // namespace global_3dvs

// lvn from sigma: the lumped vertical weights.
void LVnInt();
// inm from sigma: the consistent vertical mass matrix.
void InmINT();

namespace vertical {

// The depth mean of the sigma-t column of node i by the trapezoid rule over
// the sigma levels, from the bottom up (sigma spans a height of 2); 0 with
// fewer than two levels.
double depth_mean_sigma_t(int i);

}  // namespace vertical
