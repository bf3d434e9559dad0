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

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "fem/lanes.hpp"
#include "fem/patch.hpp"
#include "runtime/arrays.hpp"
#include "vertical/interpolation.hpp"

namespace vertical {

// The readings of columns at the heights of the levels of one column: the
// heights z_k = (sigma_k + 1) H / 2 - dp of a column of depth H over the
// still-water depth dp, and a column of still-water depth dp_m and depth
// H_m read there at sigma = 2 (z_k + dp_m) / H_m - 1 (fem::level_height,
// fem::sigma_at_height, reading_in_sigma). begin() takes the storage (named
// after the user) and the present levels for a pass, set_column() a
// column whose heights are read at, and read() forms the NFEN readings of
// a column at those heights into r, which the velocity filter does for
// every neighbour of every node once per step. The second read() hands
// each reading to each(k, reading) as soon as it is formed, so that a
// caller that reads a profile there uses it while it is at hand.
class HeightReadings {
public:
    HeightReadings(const char* heights_name, const char* sigmas_name)
        : heights_name_(heights_name), sigmas_name_(sigmas_name) {}
    void begin();
    void set_column(double H, double dp);
    void read(double dp_m, double depth_m, Reading* r);
    template <class Each>
    void read(double dp_m, double depth_m, Reading* r, const Each& each);

private:
    // The sigmas of the read column at the heights, several levels at a
    // time.
    void form_sigmas(double dp_m, double depth_m) {
        constexpr int lanes = fem::lanes<fem::Wide>;
        const double* const z = heights_.data();
        double* const s = sigmas_.data();
        if (depth_m == 0.0) {
            for (int k = 0; k < nfen_; ++k) s[k] = fem::sigma_at_height(z[k], dp_m, depth_m);
        } else {
            for (int k = 0; k < nfen_; k += lanes)
                fem::store_lanes(s + k, 2.0 * (fem::load_lanes<fem::Wide>(z + k) + dp_m) / depth_m - 1.0);
        }
    }

    const char* heights_name_;
    const char* sigmas_name_;
    hyloma::Array1<double> heights_;  // padded to a whole number of lanes
    hyloma::Array1<double> sigmas_;   // the read column's sigma at each height
    const double* sigma_ = nullptr;   // the levels
    int nfen_ = 0;
    bool levels_rise_ = false;
    bool heights_rise_ = false;
};

// Where the sigmas cannot fall up the column (levels rising, the column of
// the heights of finite depth not below 0 and the read one of finite
// positive depth: every operation on the way rounds without turning the
// order of the levels), the bottom readings come first, the surface
// readings last, and each bracket lies at or above the one below it, so the
// search goes on from there. A reading at the end of the column, or at a
// level, reads one level with the weight 0; between the levels e - 1 and e
// (0-based) the weight is s - sigma(e - 1) over sigma(e) - sigma(e - 1).
template <class Each>
void HeightReadings::read(double dp_m, double depth_m, Reading* r, const Each& each) {
    form_sigmas(dp_m, depth_m);
    const int nfen = nfen_;
    const double* const sigma = sigma_;
    const double* const s = sigmas_.data();
    const int surface = nfen - 1;
    if (heights_rise_ && depth_m > 0.0 && std::isfinite(depth_m)) {
        // With the levels rising, s >= 1 or s >= sigma(surface) is s at or
        // above the lower of the two.
        const double top = std::min(1.0, sigma[surface]);
        int k = 0;
        for (; k < nfen && s[k] <= -1.0; ++k) each(k, r[k] = Reading{0, 0, 0.0});
        // The search walks up the levels: level points at sigma(e).
        for (const double* level = sigma + 1; k < nfen && !(s[k] >= top); ++k) {
            const double sk = s[k];
            while (*level < sk) ++level;
            const int e = static_cast<int>(level - sigma);
            const double below = level[-1], at = *level;
            const double w = (sk - below) / (at - below);
            each(k, r[k] = sk == at ? Reading{e, e, 0.0} : Reading{e - 1, e, w});
        }
        for (; k < nfen; ++k) each(k, r[k] = Reading{surface, surface, 0.0});
        return;
    }
    const std::span<const double> all{sigma, static_cast<std::size_t>(nfen)};
    for (int k = 0; k < nfen; ++k) each(k, r[k] = reading_in_sigma(all, s[k], k + 1));
}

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
