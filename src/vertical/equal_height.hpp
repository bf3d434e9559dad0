// Readings at equal height: for every node i, the readings of the old
// profile of each edge neighbour m at the heights of the levels of i in the
// old column of i. Level k of node i stands at
//   z_k = (sigma_k + 1) H_i / 2 - DP_i,  H_i = ifnlfa eta1_i + DP_i,
// and neighbour m is read there at sigma = 2 (z_k + DP_m) / H_m - 1
// (fem::level_height, fem::sigma_at_height), its own old depth unbounded.
// A reading depends on the old surface, the still-water depths and the
// levels only, so one set serves every field and every pass of a step
// that reads the old profiles at those heights.
//
// begin_old_readings() starts the readings of a step: it records the
// present global::eta1, mesh::DP, mesh::neitab and global_3dvs::sigma they
// are formed from (its storage is taken once and kept);
// form_old_readings(i) then forms node i's set (when no one has yet since
// the start), and old_readings(i) gives
// it again later in the step: NFEN readings per neighbour slot 2 to
// mesh::nneigh(i), slot s, level k at index (s - 2) NFEN + k - 1. The set
// is empty when node i's readings were not formed since the last start,
// or not for the present levels, old surfaces, depths and neighbours of
// the node and its neighbours (any of them changed since): then the caller
// forms its own with form_node_readings. A pass that reads every node
// forms each node's set just before it reads it, while it is still at
// hand.
#pragma once

#include <span>

#include "vertical/interpolation.hpp"

namespace vertical {

void begin_old_readings();

// The readings of the new columns: for every node i, the readings of each
// edge neighbour's new profile at the heights of the levels of i in its new
// column (the same rule with global::eta2 in place of global::eta1), which
// the velocity filter forms at the end of a step. begin_new_readings()
// records what they are formed from; new_readings(i) is node i's set to
// fill, in the order of old_readings, and new_readings_formed(i) marks it
// filled. The next step's begin_old_readings() takes them as its old
// readings when the old columns are those new columns (levels, depths,
// neighbours and every surface value the same), so that its passes form
// only the sets no one filled.
void begin_new_readings();
std::span<Reading> new_readings(int i);
void new_readings_formed(int i);

std::span<const Reading> form_old_readings(int i);

std::span<const Reading> old_readings(int i);

// Node i's set as old_readings gives it, else formed now: for a pass that
// reads nodes whose sets others may have left unformed (the store is
// started afresh first when it was recorded for other columns).
std::span<const Reading> old_readings_at_hand(int i);

// Node i's readings of its neighbours at the heights of its levels in a
// column of depth H (the same rule with H in place of H_i), into out
// (room for (nneigh(i) - 1) NFEN readings in the same order).
void form_node_readings(int i, double H, std::span<Reading> out);

}  // namespace vertical
