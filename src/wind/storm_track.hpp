// The storm track file of the asymmetric vortex models (NWS +-19 and +-20,
// and the vortex of the blended inputs): its two fixed-column line layouts,
// the grouping of the lines into cycles (the storm at one forecast time),
// and the pair of cycles around a model time.
//
// The met set-up drivers open the file on unit 22 (open_storm_track_file);
// each vortex reader keeps its own StormTrack, reads the whole file into it
// once, on its first call (readStormTrack), and on every call takes the pair
// of cycles for the time of the call (chooseCyclePair). A cycle's time is
//
//     cycletime = timeoffset + 3600 ifcstinc,
//
// where timeoffset is the time of the reader's first call: the file's hour
// zero is the model time at which the run (cold or hot started) first asks
// for the storm. Quadrants 1 to 4 are north-east, south-east, south-west and
// north-west, stored 0 to 3.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace wind {

// The two line layouts: the asymmetric Holland model's (one Holland B per
// line) and the generalized model's (B and the boundary-layer maximum wind
// per quadrant, up to four isotach lines a cycle).
enum class TrackLayout { asymmetric, generalized };

// The storm at one forecast time: the header fields of the cycle's first
// line (as read; ilat and ilon negated for south and east), their
// conversions, and the quadrant data of all its lines.
struct TrackCycle {
    long line = 0;  // the file's line of the cycle's first line
    int advr = 0, iyear = 0, imth = 0, iday = 0, ihr = 0;
    std::string type;  // "CALM" marks a cycle without a storm
    int ifcstinc = 0;  // hours after the file's hour zero
    int ilat = 0, ilon = 0;  // tenths of a degree
    std::string ns, ew;
    int ispd = 0, icpress = 0, ivr = 0, ipn = 0, atcfrmw = 0;  // kt, mb, kt, mb, nm
    int dir = 0;  // direction of motion, degrees clockwise from north
    std::string name;
    int cycle_num = 0, isotachs_per_cycle = 0;
    double hollb = 0.0;
    // Centre (degrees, north and east positive), translation (kt) and time
    // (seconds of model time).
    double lat = 0.0, lon = 0.0;
    double utrans = 0.0, vtrans = 0.0, speed = 0.0;
    double cycletime = 0.0;
    // Asymmetric layout: the radius of maximum winds of each quadrant (nm)
    // from the last line of the cycle that flags it.
    std::array<double, 4> rmaxw{};
    std::array<int, 4> quadflag{};
    // Generalized layout: [quadrant][isotach], the isotach being the line's
    // place within its cycle.
    std::array<std::array<int, 4>, 4> quadflag4{};
    std::array<std::array<int, 4>, 4> ir4{};
    std::array<std::array<double, 4>, 4> rmaxw4{}, hollbs4{}, vmaxesbl4{};
};

// One reader's copy of the track: its cycles, the later cycle of the
// current pair (icyc, from 1), hour zero and whether it has been read.
struct StormTrack {
    TrackLayout layout = TrackLayout::asymmetric;
    std::vector<TrackCycle> cycles;
    int icyc = 0;
    double timeoffset = 0.0;
    bool firstcall = true;

    int num_cycles() const { return static_cast<int>(cycles.size()); }
    const TrackCycle& cycle(int k) const { return cycles[static_cast<std::size_t>(k - 1)]; }
};

// The two cycles (i1, i2) for a time and the weight of i2,
// value = value(i1) + w (value(i2) - value(i1)).
struct CyclePair {
    int i1 = 0, i2 = 0;
    double w = 0.0;
};

// The unit the track is read from.
inline constexpr int trackunit = 22;

// Opens the track file name of the global input directory on unit 22; a
// missing file ends the run with the file layer's error.
void open_storm_track_file(const std::string& name);
// Reads unit 22 into the track, with hour zero at timeoffset: the lines
// grouped into cycles, the cycle count in the log, and the run's coverage
// checked. A track of fewer than two cycles, cycle times that do not
// increase, values no storm can have, more than four lines in a cycle of the
// generalized layout and a track that ends before the run end the run.
void readStormTrack(StormTrack& track, double timeoffset);
// The pair of cycles for time t. The window moves on by at most one cycle
// per call (the first call of a run finds the pair around t); past the last
// cycle the last storm is held (w = 1) with two warnings.
CyclePair chooseCyclePair(StormTrack& track, double t);
// Whether either cycle of the pair is a calm one.
bool calm_pair(const StormTrack& track, const CyclePair& pair);

}  // namespace wind
