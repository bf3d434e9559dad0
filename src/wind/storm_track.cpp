// The storm track file of the asymmetric vortex models: reading the lines
// into cycles, the checks of the track, and the pair of cycles around a
// model time.
//
// Consecutive lines with the same cycle number form one cycle; its first
// line gives the header (time, centre, pressures, motion), every line of it
// the quadrant values that the line flags. A new cycle takes the next slot,
// except that a second hour-zero cycle right after an hour-zero cycle
// replaces it, keeping the radii of the quadrants it does not flag.
#include "wind/storm_track.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "global/global.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"
#include "wind/storm_nodes.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

// Degrees per radian of the motion direction, as this input writes it.
constexpr double deg2rad = 0.017453292519943295;

// The fields of one line as read.
struct TrackFields {
    std::int32_t advr = 0, iyear = 0, imth = 0, iday = 0, ihr = 0;
    std::string type;
    std::int32_t ifcstinc = 0, ilat = 0;
    std::string ns;
    std::int32_t ilon = 0;
    std::string ew;
    std::int32_t ispd = 0, icpress = 0, ivr = 0;
    std::array<std::int32_t, 4> ir{};
    std::int32_t ipn = 0, atcfrmw = 0, dir = 0, speed = 0;
    std::string name;
    std::int32_t cycle_num = 0, isotachs_per_cycle = 0;
    std::array<std::int32_t, 4> quadflag{};
    std::array<double, 4> rmaxw{};
    double hollb = 0.0;
    std::array<double, 4> hollbs{}, vmaxesbl{};
};

// The first and last column of each field, in the order of the format's
// targets; the generalized layout moves hollb one column left and adds the
// eight quadrant values.
struct Columns {
    int first, last;
};
constexpr Columns common_columns[29] = {
    {4, 6},     {9, 12},    {13, 14},   {15, 16},   {17, 18},   {25, 28},   {31, 33},   {36, 38},
    {39, 39},   {42, 45},   {46, 46},   {49, 51},   {54, 57},   {64, 66},   {74, 77},   {80, 83},
    {86, 89},   {92, 95},   {98, 101},  {110, 112}, {140, 142}, {145, 147}, {150, 159}, {162, 165},
    {168, 171}, {174, 174}, {177, 177}, {180, 180}, {183, 183}};
constexpr Columns rmaxw_columns[4] = {{188, 193}, {196, 201}, {204, 209}, {212, 217}};

Columns field_columns(TrackLayout layout, int field) {
    if (field <= 29) return common_columns[field - 1];
    if (field <= 33) return rmaxw_columns[field - 30];
    if (layout == TrackLayout::asymmetric) return {222, 229};
    const int k = field - 34;  // hollb and the eight quadrant values, 10 columns apart
    return {221 + 10 * k, 228 + 10 * k};
}

// The length of a line: a shorter one reads as if padded with blanks.
std::size_t line_width(TrackLayout layout) { return layout == TrackLayout::asymmetric ? 229 : 308; }

std::string file_name() {
    const std::string& path = io::units::path(trackunit);
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void bad_field(const io::TextReader& in, TrackLayout layout, const std::string& record, int field) {
    const Columns c = field_columns(layout, field);
    bad_track_columns(in, record, c.first, c.last);
}

// A track that no storm can be made of ends the run, naming the line.
[[noreturn]] void refuse(long line, const std::string& what) {
    global::allmessage(global::ERROR, "Line " + std::to_string(line) + " of " + file_name() + ": " + what + ".");
    windTerminate();
}

// Reads one line in the layout's fixed columns.
TrackFields read_fields(const io::TextReader& in, TrackLayout layout, std::string_view text, std::string& padded) {
    static const io::Format asymmetric_line(
        "(3x, i3, 2x, i4, 3i2, 6x, a4, 2(2x,i3),a1, 2x, i4,a1, 2x,         i3,2x, i4, 6x, i3, 7x, 4(i4,2x), i4, "
        "8x, i3,          27x, 2(i3,2x), a10, 2x, i4, 2x, i4,         2x, 4(i1,2x),2x, 4(f6.1,2x), 2x, f8.4)");
    static const io::Format generalized_line(
        "(3x, i3, 2x, i4, 3i2, 6x, a4, 2(2x,i3),a1, 2x, i4,a1, 2x,         i3,2x, i4, 6x, i3, 7x, 4(i4,2x), i4, "
        "8x, i3,          27x, 2(i3,2x), a10, 2x, i4, 2x, i4,         2x, 4(i1,2x),2x, 4(f6.1,2x),1x, 8(f8.4,2x), "
        "f8.4)");
    padded.assign(text);
    if (padded.size() < line_width(layout)) padded.resize(line_width(layout), ' ');
    TrackFields f;
    std::vector<io::Target> targets = {&f.advr, &f.iyear, &f.imth, &f.iday, &f.ihr, &f.type, &f.ifcstinc, &f.ilat,
                                       &f.ns, &f.ilon, &f.ew, &f.ispd, &f.icpress, &f.ivr};
    for (auto& v : f.ir) targets.emplace_back(&v);
    targets.insert(targets.end(), {&f.ipn, &f.atcfrmw, &f.dir, &f.speed, &f.name, &f.cycle_num,
                                   &f.isotachs_per_cycle});
    for (auto& v : f.quadflag) targets.emplace_back(&v);
    for (auto& v : f.rmaxw) targets.emplace_back(&v);
    targets.emplace_back(&f.hollb);
    if (layout == TrackLayout::generalized) {
        for (auto& v : f.hollbs) targets.emplace_back(&v);
        for (auto& v : f.vmaxesbl) targets.emplace_back(&v);
    }
    const io::Format& format = layout == TrackLayout::asymmetric ? asymmetric_line : generalized_line;
    const int bad = io::read_format(format, padded, targets);
    if (bad > 0) bad_field(in, layout, padded, bad);
    return f;
}

std::string seconds_text(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", t);
    return text;
}

// Values no storm has: a centre off the globe, a negative wind, speed or
// radius, a storm without pressures; in the generalized layout also a
// flagged isotach with a negative radius or boundary-layer wind, or a
// Holland B that is not positive (its profile would not fall off).
void check_values(const TrackFields& f, long line, TrackLayout layout) {
    if (std::abs(f.ilat) > 900)
        refuse(line, "the latitude " + std::to_string(f.ilat) + " (tenths of a degree) lies beyond a pole");
    if (std::abs(f.ilon) > 3600)
        refuse(line, "the longitude " + std::to_string(f.ilon) + " (tenths of a degree) lies beyond 360 degrees");
    if (f.ispd < 0) refuse(line, "the maximum wind " + std::to_string(f.ispd) + " is negative");
    if (f.speed < 0) refuse(line, "the translation speed " + std::to_string(f.speed) + " is negative");
    for (double r : f.rmaxw)
        if (r < 0.0) refuse(line, "a radius of maximum winds is negative");
    if (f.type != "CALM" && (f.icpress <= 0 || f.ipn <= 0))
        refuse(line, "the central pressure " + std::to_string(f.icpress) + " and the outer pressure " +
                         std::to_string(f.ipn) + " must be positive");
    if (layout != TrackLayout::generalized || f.type == "CALM") return;
    for (int k = 0; k < 4; ++k) {
        if (f.quadflag[k] != 1) continue;
        const std::string quadrant = " of quadrant " + std::to_string(k + 1);
        if (f.ir[k] < 0) refuse(line, "the isotach radius " + std::to_string(f.ir[k]) + quadrant + " is negative");
        if (!(f.hollbs[k] > 0.0))
            refuse(line, "the Holland B " + seconds_text(f.hollbs[k]) + quadrant + " is not positive");
        if (f.vmaxesbl[k] < 0.0)
            refuse(line, "the boundary-layer maximum wind " + seconds_text(f.vmaxesbl[k]) + quadrant +
                             " is negative");
    }
}

// A value rounded to single precision. Kept out of line: g++ 12 at -O2
// drops the rounding of a pair of such values that it vectorizes.
[[gnu::noinline]] double single_precision(double x) { return static_cast<float>(x); }

// The header fields of a cycle's first line and their conversions.
void set_header(TrackCycle& c, const TrackFields& f, long line, TrackLayout layout, double timeoffset) {
    c.line = line;
    c.advr = f.advr;
    c.iyear = f.iyear;
    c.imth = f.imth;
    c.iday = f.iday;
    c.ihr = f.ihr;
    c.type = f.type;
    c.ifcstinc = f.ifcstinc;
    c.ns = f.ns;
    c.ew = f.ew;
    c.ilat = is_hemisphere(f.ns, 'S') ? -f.ilat : f.ilat;
    c.ilon = is_hemisphere(f.ew, 'E') ? -f.ilon : f.ilon;
    c.ispd = f.ispd;
    c.icpress = f.icpress;
    c.ivr = f.ivr;
    c.ipn = f.ipn;
    c.atcfrmw = f.atcfrmw;
    c.dir = f.dir;
    c.name = f.name;
    c.cycle_num = f.cycle_num;
    c.isotachs_per_cycle = f.isotachs_per_cycle;
    c.hollb = f.hollb;
    c.lat = c.ilat * 0.1;
    c.lon = -c.ilon * 0.1;
    // The generalized model keeps its centre in single precision.
    if (layout == TrackLayout::generalized) {
        c.lat = single_precision(c.lat);
        c.lon = single_precision(c.lon);
    }
    c.speed = f.speed;
    c.utrans = c.speed * std::sin(f.dir * deg2rad);
    c.vtrans = c.speed * std::cos(f.dir * deg2rad);
    c.cycletime = timeoffset + 3600.0 * f.ifcstinc;
}

// The quadrant values a line flags.
void set_quadrants(TrackCycle& c, const TrackFields& f, TrackLayout layout, int isot) {
    for (int k = 0; k < 4; ++k) {
        if (f.quadflag[k] != 1) continue;
        if (layout == TrackLayout::asymmetric) {
            c.rmaxw[k] = f.rmaxw[k];
            c.quadflag[k] = 1;
        } else {
            c.ir4[k][isot - 1] = f.ir[k];
            c.rmaxw4[k][isot - 1] = f.rmaxw[k];
            c.hollbs4[k][isot - 1] = f.hollbs[k];
            c.vmaxesbl4[k][isot - 1] = f.vmaxesbl[k];
            c.quadflag4[k][isot - 1] = 1;
        }
    }
}

// A storm is interpolated between two cycles that follow each other in time.
void check_cycle_times(const StormTrack& track) {
    const int n = track.num_cycles();
    if (n < 2) {
        const TrackCycle& c = track.cycle(1);
        global::allmessage(global::ERROR, "The storm track " + file_name() + " holds one cycle only (cycle " +
                                              std::to_string(c.cycle_num) + ", line " + std::to_string(c.line) +
                                              "); the storm needs at least two cycles.");
        windTerminate();
    }
    for (int k = 2; k <= n; ++k) {
        const TrackCycle& a = track.cycle(k - 1);
        const TrackCycle& c = track.cycle(k);
        if (c.cycletime > a.cycletime) continue;
        global::allmessage(global::ERROR, "Cycle " + std::to_string(c.cycle_num) + " of " + file_name() + " (line " +
                                              std::to_string(c.line) + ") is at hour " +
                                              std::to_string(c.ifcstinc) + ", not later than cycle " +
                                              std::to_string(a.cycle_num) + " (line " + std::to_string(a.line) +
                                              ") at hour " + std::to_string(a.ifcstinc) + ".");
        windTerminate();
    }
}

// The run's end must lie within the track.
void check_coverage(const StormTrack& track) {
    const double end_time = global::run_end_time;
    const TrackCycle& last = track.cycle(track.num_cycles());
    if (end_time <= last.cycletime) return;
    global::allmessage(global::ERROR, "There aren't enough data in the fort.22 file to cover the entire run time.");
    global::allmessage(global::ERROR, "The run ends at model time " + seconds_text(end_time) +
                                          " s; the last cycle of " + file_name() + " (line " +
                                          std::to_string(last.line) + ") is at " + seconds_text(last.cycletime) +
                                          " s.");
    windTerminate();
}

// The later cycle of the first pair: the first from cycle 2 on whose time is
// not before t, so that a track that begins before the run starts at the
// right pair, and a continued run where the steps before it had left it.
int first_pair(const StormTrack& track, double t) {
    for (int k = 2; k <= track.num_cycles(); ++k)
        if (t <= track.cycle(k).cycletime) return k;
    return track.num_cycles();
}

}  // namespace

void open_storm_track_file(const std::string& name) {
    const std::string path = global::path_in(sizes::GBLINPUTDIR, name);
    const int status = io::units::open(trackunit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0) io::units::file_error("Cannot open the storm track file", path, std::strerror(status));
}

void readStormTrack(StormTrack& track, double timeoffset) {
    track.timeoffset = timeoffset;
    track.cycles.clear();
    io::TextReader& in = io::units::reader(trackunit);

    // Each line joins the cycle of the line before it when it has the same
    // cycle number, else starts a new cycle (or replaces an hour-zero
    // cycle by another). Blank lines hold no storm and are passed over.
    std::string_view text;
    std::string padded;
    int previous_cycle_num = 0;
    int isot = 0;
    while (in.next_line(text)) {
        if (text.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        const long line = in.line_number();
        const TrackFields f = read_fields(in, track.layout, text, padded);
        check_values(f, line, track.layout);
        if (track.cycles.empty() || f.cycle_num != previous_cycle_num) {
            isot = 1;
            const bool replaces = !track.cycles.empty() && f.ifcstinc == 0 && track.cycles.back().ifcstinc == 0;
            if (!replaces) track.cycles.emplace_back();
            set_header(track.cycles.back(), f, line, track.layout, timeoffset);
        } else if (track.layout == TrackLayout::generalized && ++isot > 4) {
            static const io::Format too_many("(a,a,i0,a)");
            global::allmessage(global::ERROR, io::format(too_many, std::string("The GAHM fort.22 input file has more than 4 isotachs "),
                                                         std::string(" in cycle "), f.cycle_num, std::string(".")));
            windTerminate();
        }
        set_quadrants(track.cycles.back(), f, track.layout, isot);
        previous_cycle_num = f.cycle_num;
    }
    if (track.cycles.empty()) {
        global::allmessage(global::ERROR, "The storm track " + file_name() + " holds no line.");
        windTerminate();
    }

    // The count, then the checks of the cycles and of the run's coverage.
    static const io::Format count("('There are ',i2,' cycles in the fort.22 input file')");
    global::logmessage(global::INFO, io::format(count, track.num_cycles()));
    check_cycle_times(track);
    check_coverage(track);
    track.icyc = first_pair(track, timeoffset);
    track.firstcall = false;
}

CyclePair chooseCyclePair(StormTrack& track, double t) {
    const int n = track.num_cycles();
    if (t > track.cycle(track.icyc).cycletime && track.icyc < n) ++track.icyc;
    CyclePair pair{track.icyc - 1, track.icyc, 0.0};
    const double t1 = track.cycle(pair.i1).cycletime;
    const double t2 = track.cycle(pair.i2).cycletime;
    if (t > t2 && pair.i2 == n) {
        // Past the last cycle: the last storm holds.
        global::allmessage(global::WARNING, "HYLOMA simulation time is later than the last data in fort.22.");
        global::allmessage(global::WARNING, "The simulation has run out of meteorological data.");
        pair.w = 1.0;
        return pair;
    }
    pair.w = (t - t1) / (t2 - t1);
    return pair;
}

bool calm_pair(const StormTrack& track, const CyclePair& pair) {
    return track.cycle(pair.i1).type == "CALM" || track.cycle(pair.i2).type == "CALM";
}

}  // namespace wind
