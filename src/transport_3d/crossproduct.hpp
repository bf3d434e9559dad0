// Small vector and profile routines of the transport's toolbox, kept for
// the columns and faces that need them: the unit normal of two vectors and
// the cubic reading of a vertical profile at a sigma value.
#pragma once

#include <array>
#include <span>

// n = (A x B) / (|A| |B| sqrt(1 - c^2)), c = A.B / (|A| |B|): the unit
// vector normal to A = (x1, y1, z1) and B = (x2, y2, z2), on the side that
// makes (A, B, n) right-handed.
void crossproduct(double x1, double y1, double z1, double x2, double y2, double z2, std::array<double, 3>& n);

// The profile p (one value per level of global_3dvs::sigma, bottom first)
// at sigma s: -999 for s <= -1.0001 or s >= 1.0001; the bottom value for
// -1.0001 < s <= -1 and the surface value for 1 <= s < 1.0001; otherwise
// the Lagrange polynomial through four consecutive levels around s (the
// bracketing pair, found by searching from level k, and one more level on
// either side, kept inside the column at its ends; all the levels of a
// grid of fewer than four). The fourth argument is not used.
void cubic_vertical_interpolation(std::span<const double> p, double s, double& result, double unused, int k);
