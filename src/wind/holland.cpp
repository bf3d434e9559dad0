// The symmetric Holland storm (NWS 8 and -8): the track reader, the pair of
// track records around the model time, and the vortex at every node.
//
// The track file "fort.22" of the global input directory holds one record a
// line in the fixed columns of the hindcast/forecast format (date, record
// type "BEST", "OFCL" or "CALM", forecast hour, position in tenths of a
// degree, maximum wind in knots, central pressure in millibars, the radius
// of the last closed isobar and the radius of maximum winds in nautical
// miles). It is read once, on the first call, repeated times removed with
// the first line of each time winning. Every call then moves the pair of
// records on by at most one record and interpolates the storm linearly in
// time.
//
// At a node at distance r from the centre, with the radius of maximum winds
// Rm, the pressure drop dP = max(100 Pa, 101300 - pc), the maximum wind of
// the boundary layer Vmax = (spd - |translation|) / bladj and
// B = e rho_air Vmax^2 / dP limited to 1 to 2.5:
//
//     X   = (Rm / r)^B                                   holland_factor
//     p   = pc + dP exp(-X)                              storm_pressure
//     Vr  = sqrt(Vmax^2 X exp(1 - X) + (r f / 2)^2) - |f| r / 2    gradient wind
//     W   = s c bladj one2ten Vr (-sin a, cos a) + |Vr| / Vmax (tvx, tvy)
//
// with a the direction of the node from the centre (counter-clockwise from
// east), f the Coriolis parameter at the node, c the storm factor (1.2 for
// storm number 2) and s = +1 north of the equator (counter-clockwise
// turning), -1 south of it (clockwise). A node at the centre gets no wind and
// the central pressure; a storm whose translation reaches its maximum wind
// gives no wind at all.
#include "wind/holland.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "wind/storm_nodes.hpp"
#include "vortex/vortex.hpp"
#include "wind/wind.hpp"

namespace wind {

namespace {

constexpr int trackunit = 22;
// Nautical miles to kilometres as this input converts them.
constexpr double nm2km = 1.852000003180799;
// Knots to m/s as this input converts them.
constexpr double kt2ms = 0.51444444;
// The background pressure, Pa.
constexpr double ambient_pressure = 101300.0;

// The fields of a track line as read.
struct TrackLine {
    std::int32_t year = 0, month = 0, day = 0, hour = 0;
    std::string type;
    std::int32_t forecast_hour = 0;
    std::int32_t lat = 0;
    std::string ns;
    std::int32_t lon = 0;
    std::string ew;
    std::int32_t vmax = 0, pc = 0, rrp = 0, rmw = 0;
};

// The columns of each field of a track line, for the report of a field that
// cannot be read.
struct Columns {
    int first, last;
};
constexpr Columns track_columns[14] = {{9, 12},  {13, 14}, {15, 16},  {17, 18},  {25, 28},   {31, 33},  {35, 38},
                                       {39, 39}, {42, 45}, {46, 46},  {49, 51},  {54, 57},   {105, 107}, {110, 112}};

[[noreturn]] void bad_track_field(const io::TextReader& in, const std::string& record, int field) {
    const Columns c = track_columns[field - 1];
    bad_track_columns(in, record, c.first, c.last);
}

// A track value that no storm can have ends the run, naming the line.
[[noreturn]] void refuse_track_value(long line, const std::string& what) {
    global::allmessage(global::ERROR, "Line " + std::to_string(line) + " of fort.22: " + what + ".");
    windTerminate();
}

bool same_date(const TrackLine& l, const TrackRecord& r) {
    return l.year == r.year && l.month == r.month && l.day == r.day && l.hour == r.hour;
}

// Seconds from the start of year a to the start of year b, by the leap rule
// of timeConv (every year divisible by 4).
double seconds_between_years(int a, int b) {
    auto days = [](int y) { return y % 4 == 0 ? 366 : 365; };
    long total = 0;
    for (int y = a; y < b; ++y) total += days(y);
    for (int y = b; y < a; ++y) total -= days(y);
    return 86400.0 * static_cast<double>(total);
}

// Seconds from the reference date to a date, counted across year ends.
double seconds_since_reference(const TrackLine& l) {
    double t = 0.0;
    timeConv(l.year, l.month, l.day, l.hour, 0, 0.0, t);
    return t + seconds_between_years(irefyr, l.year) - windreftime;
}

// The position and storm values of a kept line.
void store_values(const TrackLine& l, TrackRecord& r) {
    r.year = l.year;
    r.month = l.month;
    r.day = l.day;
    r.hour = l.hour;
    r.forecast_hour = l.forecast_hour;
    r.lat = l.lat / 10.0;
    if (is_hemisphere(l.ns, 'S')) r.lat = -r.lat;
    r.lon = l.lon / 10.0;
    if (is_hemisphere(l.ew, 'W')) r.lon = -r.lon;
    r.cpress = l.pc * 100.0;
    r.spd = l.vmax * kt2ms;
    r.rrp = l.rrp * nm2km * 1000.0;
    r.rmw = l.rmw * nm2km;
}

// Values that no storm has: a position off the globe, a negative wind,
// pressure or radius.
void check_values(const TrackLine& l, long line) {
    if (std::abs(l.lat) > 900)
        refuse_track_value(line, "the latitude " + std::to_string(l.lat) + " (tenths of a degree) lies beyond a pole");
    if (std::abs(l.lon) > 3600)
        refuse_track_value(line, "the longitude " + std::to_string(l.lon) + " (tenths of a degree) lies beyond 360 degrees");
    if (l.vmax < 0) refuse_track_value(line, "the maximum wind " + std::to_string(l.vmax) + " is negative");
    if (l.pc < 0) refuse_track_value(line, "the central pressure " + std::to_string(l.pc) + " is negative");
    if (l.rrp < 0 || l.rmw < 0) refuse_track_value(line, "a radius is negative");
}

// Decides for one line whether it starts a new record, and with what time
// and increment; false when the line repeats the time of the record before.
bool keep_line(const TrackLine& l, long line, TrackRecord& r) {
    const TrackRecord* previous = holland_track.empty() ? nullptr : &holland_track.back();
    if (l.type == "BEST") {
        if (previous != nullptr && same_date(l, *previous)) return false;
        r.time = seconds_since_reference(l);
        r.increment = l.forecast_hour;
        return true;
    }
    if (l.type == "CALM") global::allmessage(global::ECHO, "The fort.22 file contains at least one \"CALM\" line.");
    if (l.type == "OFCL" && (l.pc == 0 || l.rmw == 0)) {
        global::allmessage(global::ERROR, "The storm hindcast/forecast input file (unit 22) contains invalid data "
                                          "for central pressure or Rmax.");
        refuse_track_value(line, "central pressure " + std::to_string(l.pc) + ", Rmax " + std::to_string(l.rmw));
    }
    if (l.forecast_hour == 0) {
        if (previous != nullptr && same_date(l, *previous)) return false;
        r.time = seconds_since_reference(l);
        r.increment = 0.0;
        return true;
    }
    if (previous != nullptr && l.forecast_hour == previous->forecast_hour) return false;
    r.increment = 3600.0 * l.forecast_hour;
    // The first record of the file counts its forecast hour from its own
    // date; a later one from the record before.
    r.time = previous == nullptr ? seconds_since_reference(l) + r.increment
                                 : previous->time + r.increment - previous->increment;
    return true;
}

// Each record's translation velocity from the record before; the first
// record takes the second one's.
void set_translation_velocities() {
    const int n = static_cast<int>(holland_track.size());
    for (int k = 2; k <= n; ++k) {
        const TrackRecord& a = holland_track[static_cast<std::size_t>(k - 2)];
        TrackRecord& r = holland_track[static_cast<std::size_t>(k - 1)];
        if (r.time == a.time) {
            global::allmessage(global::WARNING, "Lines " + std::to_string(a.line) + " and " + std::to_string(r.line) +
                                                    " of fort.22 have the same time; the storm does not move at line " +
                                                    std::to_string(r.line) + ".");
        }
        vortex::uvtrans(a.lat, a.lon, r.lat, r.lon, a.time, r.time, r.tvx, r.tvy);
    }
    if (n > 1) {
        holland_track[0].tvx = holland_track[1].tvx;
        holland_track[0].tvy = holland_track[1].tvy;
    }
}

const TrackRecord& record(int k) { return holland_track[static_cast<std::size_t>(k - 1)]; }

// The first pair of records around t: the later record's number, or 0. A
// continued run takes a t equal to a record's time as the end of the pair
// before it, as the steps before the restart had left it.
int find_pair(double t) {
    const int n = static_cast<int>(holland_track.size());
    for (int k = 2; k <= n; ++k) {
        const double t1 = record(k - 1).time, t2 = record(k).time;
        const bool inside = holland_continued ? t <= t2 : t < t2;
        if (t1 <= t && inside && t1 < t2) return k;
    }
    return 0;
}

// Passes over records of the same time as the one before: a pair of equal
// times holds no interval.
void skip_equal_times() {
    const int n = static_cast<int>(holland_track.size());
    while (holland_pair <= n && record(holland_pair).time == record(holland_pair - 1).time) ++holland_pair;
}

// A number for a message, as short as it can be written exactly enough.
std::string seconds_text(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", t);
    return text;
}

// The run's end model time must lie within the track.
void check_coverage() {
    const double end_time = global::run_end_time;
    if (end_time > holland_track.back().time) {
        global::allmessage(global::ERROR, "The fort.22 file ends before RNDAY.");
        global::allmessage(global::ERROR, "The run ends at model time " + seconds_text(end_time) +
                                              " s; the last record of fort.22 (line " +
                                              std::to_string(holland_track.back().line) + ") is at " +
                                              seconds_text(holland_track.back().time) + " s.");
        windTerminate();
    }
}

double interpolate(double a, double b, double w) { return a + w * (b - a); }

bool calm(const TrackRecord& r) { return r.type == "CALM"; }

// Holland's B of the storm, limited to 1 to 2.5.
double holland_b(double Vmax, double dP) {
    return std::clamp(vortex::e * global::rhoair * (Vmax * Vmax) / dP, 1.0, 2.5);
}

// Pressure (Pa) at profile factor X.
double storm_pressure(double cpress, double dP, double X) { return cpress + dP * std::exp(-X); }

}  // namespace

void readHollandTrack() {
    global::ScopedSource source("getHollandStormData");

    // Open the track file of the global input directory.
    const std::string path = global::path_in(sizes::GBLINPUTDIR, "fort.22");
    int status = 0;
    global::openFileForRead(trackunit, path, status);
    if (status > 0) {
        global::allmessage(global::ERROR, "The symmetric vortex parameter file was not found. HYLOMA terminating.");
        windTerminate();
    }

    // Read the lines one by one; a line that repeats the time of the record
    // before is dropped, so the first line of each time wins.
    static const io::Format track_line("(8x,i4,i2,i2,i2,6x,a4,2x,i3,1x,i4,a1,2x,i4,a1,2x,i3,2x,i4,     47x,i3,2x,i3)");
    io::TextReader& in = io::units::reader(trackunit);
    holland_track.clear();
    std::string_view text;
    std::string padded;
    while (in.next_line(text)) {
        if (text.find_first_not_of(" \t") == std::string_view::npos) continue;
        padded.assign(text);
        if (padded.size() < 170) padded.resize(170, ' ');
        TrackLine l;
        const int bad = io::read_format(track_line, padded,
                                        {&l.year, &l.month, &l.day, &l.hour, &l.type, &l.forecast_hour, &l.lat, &l.ns,
                                         &l.lon, &l.ew, &l.vmax, &l.pc, &l.rrp, &l.rmw});
        if (bad > 0) bad_track_field(in, padded, bad);
        l.type = global::trimmed(l.type);
        if (l.type != "BEST" && l.type != "OFCL" && l.type != "CALM") {
            global::allmessage(global::ERROR,
                               "Only \"BEST\", \"OFCL\", or \"CALM\" are allowed in the 5th column of fort.22.");
            refuse_track_value(in.line_number(), "the record type is \"" + l.type + "\"");
        }
        TrackRecord r;
        if (!keep_line(l, in.line_number(), r)) continue;
        check_values(l, in.line_number());
        r.line = in.line_number();
        r.type = l.type;
        store_values(l, r);
        if (!holland_track.empty() && r.time < holland_track.back().time)
            refuse_track_value(r.line, "the record's time lies before that of line " +
                                           std::to_string(holland_track.back().line));
        holland_track.push_back(r);
    }
    io::units::close(trackunit);
    if (holland_track.empty()) {
        global::allmessage(global::ERROR, "fort.22 holds no track record.");
        windTerminate();
    }

    // Translation velocity of each record.
    set_translation_velocities();
}

void getHollandStormData(double& lat, double& lon, double& cpress, double& spd, double& rrp, double& rmw,
                         double& tvx, double& tvy, double t) {
    global::ScopedSource source("getHollandStormData");

    // On the first call: the track, its coverage of the run, and the pair
    // of records around the first time.
    if (holland_first_call) {
        readHollandTrack();
        check_coverage();
        holland_pair = find_pair(t);
        if (holland_pair == 0) {
            global::allmessage(global::ERROR,
                               "The Storm Hindcast/Forecast Input File (unit 22) does not contain times/dates that "
                               "correspond to the HYLOMA current model time.  HYLOMA terminating.");
            windTerminate();
        }
        holland_first_call = false;
    } else if (t > record(holland_pair).time) {
        // One record on at most per call.
        ++holland_pair;
        skip_equal_times();
    }

    // Past the last record the last storm holds.
    const int n = static_cast<int>(holland_track.size());
    const TrackRecord* older = nullptr;
    const TrackRecord* newer = nullptr;
    double w = 0.0;
    if (holland_pair > n) {
        global::allmessage(global::WARNING, "HYLOMA simulation time is later than the last data in fort.22.");
        global::allmessage(global::WARNING, "The simulation has run out of meteorological data.");
        holland_pair = n;
        older = newer = &record(n);
    } else {
        older = &record(holland_pair - 1);
        newer = &record(holland_pair);
        w = (t - older->time) / (newer->time - older->time);
    }

    // The storm at t, linear in time between the two records; no storm in
    // a calm interval.
    lat = interpolate(older->lat, newer->lat, w);
    lon = interpolate(older->lon, newer->lon, w);
    if (calm(*older) || calm(*newer)) {
        cpress = spd = rrp = rmw = tvx = tvy = calm_value;
        return;
    }
    cpress = interpolate(older->cpress, newer->cpress, w);
    spd = interpolate(older->spd, newer->spd, w);
    rrp = interpolate(older->rrp, newer->rrp, w);
    rmw = interpolate(older->rmw, newer->rmw, w);
    tvx = interpolate(older->tvx, newer->tvx, w);
    tvy = interpolate(older->tvy, newer->tvy, w);
}

void hollandget(hyloma::Array1<double>& WVNX, hyloma::Array1<double>& WVNY, hyloma::Array1<double>& PRN, double t) {
    global::ScopedSource source("hollandget");

    // On the first call: the nodes' positions in degrees, and a boundary
    // layer factor that can scale a wind.
    if (holland_first_call) {
        if (!(bladj > 0.0)) {
            global::allmessage(global::ERROR, "The boundary layer adjustment factor BLADJ on the meteorological line "
                                              "of fort.15 must be positive; it is " +
                                                  seconds_text(bladj) + ".");
            windTerminate();
        }
        set_node_degrees(holland_lon, "holland_lon", holland_lat, "holland_lat");
    }

    // The storm at t.
    double lat = 0.0, lon = 0.0, cpress = 0.0, spd = 0.0, rrp = 0.0, rmw = 0.0, tvx = 0.0, tvy = 0.0;
    getHollandStormData(lat, lon, cpress, spd, rrp, rmw, tvx, tvy, t);
    const double to_water = 1000.0 * global::g;

    // A calm interval: no wind and the background pressure everywhere.
    if (cpress < 0.0) {
        for (int j = 1; j <= mesh::NP; ++j) {
            PRN(j) = ambient_pressure / to_water;
            WVNX(j) = 0.0;
            WVNY(j) = 0.0;
        }
        move_eye_history(lat, lon);
        return;
    }
    if (lat != eyelat[2] || lon != eyelon[2]) move_eye_history(lat, lon);

    // The storm's profile: pressure drop, boundary-layer maximum wind less
    // the translation (none below 0), Holland's B and the storm factor.
    const double dP = std::max(100.0, ambient_pressure - cpress);
    const double Vmax = std::max(0.0, (spd - std::sqrt(tvx * tvx + tvy * tvy)) / bladj);
    const double B = holland_b(Vmax, dP);
    const double c = stormnumber == 2 ? 1.2 : 1.0;
    const double s = vortex::hemisphere(lat);

    for (int j = 1; j <= mesh::NP; ++j) {
        // Direction (counter-clockwise from east) and distance of the node.
        const double dlon = mesh::longitude_difference(holland_lon(j), lon) * vortex::deg2rad;
        const double dlat = (holland_lat(j) - lat) * vortex::deg2rad;
        const double r = global::sphericaldistance(dlon, dlat, lat, holland_lat(j));
        if (r < 1.0) {
            PRN(j) = cpress / to_water;
            WVNX(j) = 0.0;
            WVNY(j) = 0.0;
            continue;
        }
        const double a = std::atan2(dlat, dlon);
        // The Coriolis parameter at the node and the gradient wind.
        const double f = vortex::omega2 * std::sin(holland_lat(j) * vortex::deg2rad);
        const double X = vortex::holland_factor(1000.0 * rmw, r, B);
        PRN(j) = storm_pressure(cpress, dP, X) / to_water;
        const double h = std::fabs(f) * r * 0.5;
        const double Vr = Vmax > 0.0 ? vortex::gradient_wind(Vmax * Vmax, X, std::exp(1.0 - X), h) : 0.0;
        // Rotation about the centre in the hemisphere's sense, and the
        // translation in proportion to the profile.
        const double tx = Vmax > 0.0 ? tvx * std::fabs(Vr) / Vmax : 0.0;
        const double ty = Vmax > 0.0 ? tvy * std::fabs(Vr) / Vmax : 0.0;
        WVNX(j) = s * (-std::sin(a) * Vr * c * bladj * global::one2ten) + tx;
        WVNY(j) = s * (std::cos(a) * Vr * c * bladj * global::one2ten) + ty;
    }
}

}  // namespace wind
