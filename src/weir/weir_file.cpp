// The weir file and schedule file readers of the time-varying weir set-up:
// the group texts and their scratch files, the checks of every weir line,
// the exact location of each weir on the barrier entries and the per-entry
// state it starts the crest laws with.
#include "weir/weir_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/namelist.hpp"
#include "io/text_reader.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "weir/weir.hpp"

namespace time_varying_weir_boundary {

namespace {

namespace nl = io::namelist;

constexpr int weir_unit = 1101;
constexpr int scratch_unit = 1102;
// Two squared distances this close count as equal, and a squared distance
// this small as a hit.
constexpr double same_distance = 2.220446049250313e-16;

bool is_null(double v) { return std::fabs(v + 99999.0) <= same_distance; }
bool is_null(std::int32_t v) { return v == null_int; }
double or_zero(double v) { return is_null(v) ? 0.0 : v; }

std::string_view strip_leading_blanks(std::string_view s) {
    const std::size_t at = s.find_first_not_of(' ');
    return at == std::string_view::npos ? std::string_view{} : s.substr(at);
}

std::string_view strip_blanks(std::string_view s) { return global::trim_trailing_blanks(strip_leading_blanks(s)); }

bool schedulefile_null(const std::string& name) { return strip_leading_blanks(name) == "NOFILE"; }

// A time from its four parts (s); the parts not given count as 0.
double seconds(double day, double hour, double min, double sec) {
    return or_zero(day) * 86400.0 + or_zero(hour) * 3600.0 + or_zero(min) * 60.0 + or_zero(sec);
}
double start_time(const TvwNml& w) { return seconds(w.timestartday, w.timestarthour, w.timestartmin, w.timestartsec); }
double end_time(const TvwNml& w) { return seconds(w.timeendday, w.timeendhour, w.timeendmin, w.timeendsec); }
double failure_duration(const TvwNml& w) {
    return seconds(w.failuredurationday, w.failuredurationhour, w.failuredurationmin, w.failuredurationsec);
}

[[noreturn]] void stop_with(std::string_view text) {
    global::allmessage(global::ERROR, text);
    hyloma_mod::HYLOMA_Terminate();
}

// The namelist reader's fault text without its own line number: a group
// text is one line, so the line that counts is the one of the input file.
std::string fault_text(const nl::Result& r) {
    std::string_view m = r.message;
    if (m.starts_with("line ")) {
        const std::size_t colon = m.find(": ");
        if (colon != std::string_view::npos) m.remove_prefix(colon + 2);
    }
    return std::string(m);
}

bool parsed(const nl::Result& r) { return r.status == nl::found || r.status == nl::found_at_end_of_file; }

// The free-form count on the first line of a weir or schedule file, with as
// many lines after it; a count larger than the lines left is the end of the
// file met too early.
int read_count(io::TextReader& in, const char* what) {
    std::int32_t n = 0;
    io::read_values(in, n);
    if (n > 0 && n > in.lines_left()) {
        io::ReadResult fault;
        fault.status = io::read_end_of_file;
        fault.line = in.line_number();
        fault.value = std::to_string(n);
        fault.what = std::string("the number of ") + what + " is " + std::to_string(n) + ", but only " +
                     std::to_string(in.lines_left()) + " lines follow";
        io::report_read_error(in, fault);
    }
    return n;
}

// Writes the group texts, one a line, to a scratch file (replaced) and
// reads them back from it.
io::TextReader through_scratch_file(const std::string& path, const std::vector<std::string>& texts) {
    if (const int status = io::units::open(scratch_unit, path, io::units::Status::Replace, io::units::Action::Write))
        io::units::file_error("Cannot create the scratch file", path, std::strerror(status));
    for (const std::string& t : texts) io::units::write_line(scratch_unit, t);
    io::units::close(scratch_unit);
    std::optional<io::TextReader> back = io::TextReader::from_file(path);
    if (!back) io::units::file_error("Cannot read the scratch file", path);
    return std::move(*back);
}

// --- The weir lines ----------------------------------------------------------

const char* const weir_read_problem = "PROBLEM READING TIME               VARYING WEIR FILE.";

nl::Result parse_weir_text(std::string_view text) {
    NULLIFY_TVW_NML();
    TvwNml& w = tvw_nml;
    const nl::Key keys[] = {
        {"x1", &w.x1},
        {"y1", &w.y1},
        {"x2", &w.x2},
        {"y2", &w.y2},
        {"varytype", &w.varytype},
        {"zf", &w.zf},
        {"eta_max", &w.eta_max},
        {"timestartday", &w.timestartday},
        {"timestarthour", &w.timestarthour},
        {"timestartmin", &w.timestartmin},
        {"timestartsec", &w.timestartsec},
        {"timeendday", &w.timeendday},
        {"timeendhour", &w.timeendhour},
        {"timeendmin", &w.timeendmin},
        {"timeendsec", &w.timeendsec},
        {"failuredurationday", &w.failuredurationday},
        {"failuredurationhour", &w.failuredurationhour},
        {"failuredurationmin", &w.failuredurationmin},
        {"failuredurationsec", &w.failuredurationsec},
        {"schedulefile", &w.schedulefile, schedulefile_length},
        {"hot", &w.hot},
        {"loop", &w.loop},
        {"nloops", &w.nloops},
    };
    return nl::read_group(text, "TimeVaryingWeir", keys);
}

// Parses weir line k (1..n, on line k + 1 of the weir file) into tvw_nml;
// a fault stops the run, the line named after the fixed report.
void parse_weir_line(const std::string& file, int k, std::string_view text) {
    const nl::Result r = parse_weir_text(text);
    std::string detail;
    if (!parsed(r)) {
        detail = fault_text(r);
    } else if (!r.cut_texts.empty()) {
        detail = "the schedulefile name is longer than " + std::to_string(schedulefile_length) + " characters";
    } else {
        return;
    }
    global::allmessage(global::ERROR, weir_read_problem);
    stop_with("Line " + std::to_string(k + 1) + " of " + file + ": " + detail + ".");
}

// The group texts of the n weir lines. A body too long for its group text
// stops the run: the line is refused whole rather than read in part.
std::vector<std::string> weir_group_texts(io::TextReader& in, int n) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        std::string_view line;
        in.next_line(line);
        const std::string_view body = strip_blanks(line);
        if (body.size() > weir_body_length) {
            global::allmessage(global::ERROR, weir_read_problem);
            stop_with("Line " + std::to_string(in.line_number()) + " of " + in.name() + " holds " +
                      std::to_string(body.size()) + " characters; a weir line may hold at most " +
                      std::to_string(weir_body_length) + ".");
        }
        texts.push_back("&TimeVaryingWeir " + std::string(body) + " /");
    }
    return texts;
}

// --- The schedule names ----------------------------------------------------------

// Schedule files are read from the global directory; a name that climbs out
// of it is refused.
void refuse_climbing_name(std::string_view name) {
    std::size_t from = 0;
    while (from <= name.size()) {
        const std::size_t to = std::min(name.find('/', from), name.size());
        if (name.substr(from, to - from) == "..") {
            stop_with("The schedule file name '" + std::string(name) +
                      "' holds a '..' path component; schedule files are read from the global directory and "
                      "may not lie outside it.");
        }
        from = to + 1;
    }
}

// Ascending by character code, leading and trailing blanks ignored, a name
// that begins a longer one first.
void ALPHABETIZE(std::vector<std::string>& names) {
    for (std::string& name : names) name = std::string(strip_blanks(name));
    std::sort(names.begin(), names.end());
}

void UNIQUE_NAMES(std::vector<std::string>& names) {
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

// --- The barrier search ----------------------------------------------------------

void build_barrier_search() {
    using namespace boundaries;
    bar_locations.clear();
    for (int I = 1; I <= NVEL; ++I) {
        if (!is_external_barrier(lbcodei(I)) && !is_internal_barrier(lbcodei(I))) continue;
        bar_locations.insert(bar_locations.end(), {mesh::X(nbv(I)), mesh::Y(nbv(I)), static_cast<double>(I)});
    }
    const int nb = static_cast<int>(bar_locations.size() / 3);
    if (nb > 0) barrier_searchtree = kdtree2_module::kdtree2_create(bar_locations.data(), 3, nb, 2, true, true);
}

void release_barrier_search() {
    if (barrier_searchtree) kdtree2_module::kdtree2_destroy(barrier_searchtree);
    bar_locations.clear();
    bar_locations.shrink_to_fit();
}

// --- The checks of pass 3 ----------------------------------------------------------

void require_weir_position(bool with_zf) {
    const TvwNml& w = tvw_nml;
    if (with_zf) {
        if (is_null(w.x1) || is_null(w.y1) || is_null(w.zf)) stop_with("YOU MUST SPECIFY X1=, Y1=, and ZF= ");
    } else if (is_null(w.x1) || is_null(w.y1)) {
        stop_with("YOU MUST SPECIFY X1= and Y1=");
    }
}

void set_null_times_to_zero() {
    TvwNml& w = tvw_nml;
    for (double* part : {&w.timestartday, &w.timestarthour, &w.timestartmin, &w.timestartsec, &w.timeendday,
                         &w.timeendhour, &w.timeendmin, &w.timeendsec})
        *part = or_zero(*part);
}

// The checks of each law that need no barrier entry.
void check_law(int varytype) {
    TvwNml& w = tvw_nml;
    switch (varytype) {
    case 1:
        require_weir_position(true);
        // The minutes alone do not count as a given time.
        if (is_null(w.timestartday) && is_null(w.timestarthour) && is_null(w.timestartsec))
            stop_with("TIME VARYING BOUNDARY START TIME MUST BE SPECIFIED.");
        if (is_null(w.timeendday) && is_null(w.timeendhour) && is_null(w.timeendsec))
            stop_with("TIME VARYING BOUNDARY END TIME MUST BE SPECIFIED.");
        set_null_times_to_zero();
        break;
    case 2:
        require_weir_position(true);
        if ((is_null(w.failuredurationday) && is_null(w.failuredurationhour) && is_null(w.failuredurationmin) &&
             is_null(w.failuredurationsec)) ||
            is_null(w.eta_max))
            stop_with(" YOU MUST SPECIFY A FAILURE DURATION AND MAXIMUM WATER SURFACE BEFORE ELEVATION CHANGE.");
        for (double* part :
             {&w.failuredurationday, &w.failuredurationhour, &w.failuredurationmin, &w.failuredurationsec})
            *part = or_zero(*part);
        break;
    case 3:
        require_weir_position(false);
        if (schedulefile_null(w.schedulefile)) stop_with("YOU MUST SPECIFY SCHEDULEFILE= FOR VARYTYPE=3.");
        set_null_times_to_zero();
        break;
    default:
        break;
    }
}

// Places the weir of tvw_nml on its barrier entries; ts is the schedule
// start of a law 3 weir.
void place_weir(int varytype, double ts) {
    using namespace boundaries;
    const TvwNml& w = tvw_nml;
    int i1 = 0;
    FIND_BOUNDARY_NODES(w.x1, w.y1, i1);
    const int type = lbcodei(i1);
    if (is_external_barrier(type)) {
        ASSIGN_TVW_TIMING(varytype, i1);
        weir::ext_tvw = 1;
        if (varytype == 1 && bar_deg_end(i1) <= 0.0)
            stop_with("TIME VARYING BOUNDARY END TIME MUST BE GREATER THAN ZERO.");
        if (varytype == 2 && bar_failure_duration(i1) <= 0.0) stop_with("FAILURE_DURATION MUST BE GREATER THAN ZERO");
        if (varytype == 3) bar_schedule[static_cast<std::size_t>(i1)].ts = ts;
    } else if (is_internal_barrier(type)) {
        int i2 = 0;
        FIND_BOUNDARY_NODES(w.x2, w.y2, i2);
        weir::int_tvw = 1;
        if (ibconn(i2) != nbv(i1)) {
            static const io::Format position("(A,F0.9,A,F0.6,A,I0)");
            global::allmessage(global::ERROR, "CONNECTIVITY ACROSS INTERNAL TIME VARYING BOUNDARY IS INVALID.");
            global::allmessage(global::ERROR,
                               io::format(position, "  X1= ", w.x1, " Y1=", w.y1, " LOCAL NODE=", nbv(i1)));
            stop_with(io::format(position, "  X2= ", w.x2, " Y2=", w.y2, " LOCAL NODE=", nbv(i2)));
        }
        ASSIGN_TVW_TIMING(varytype, i1, i2);
        if (varytype == 1 && bar_deg_start(i1) > bar_deg_end(i1)) stop_with("INVALID BARRIER DEGREDATIONTIME.");
        if (varytype == 2 && (bar_failure_duration(i1) <= 0.0 || bar_failure_duration(i2) <= 0.0))
            stop_with("FAILURE_DURATION MUST BE GREATER THAN ZERO.");
        if (varytype == 3) {
            bar_schedule[static_cast<std::size_t>(i1)].ts = ts;
            bar_schedule[static_cast<std::size_t>(i2)].ts = ts;
        }
    } else {
        stop_with("INVALID BOUNDARY CONDITION DETECTED.");
    }
}

// Pass 3 over weir line k: its checks, its hot start shift and its entries.
void assign_weir(const std::string& file, int k, std::string_view text, double hotstart_time) {
    parse_weir_line(file, k, text);
    TvwNml& w = tvw_nml;
    // A schedule starts at its start time, counted from 0.
    double ts = 0.0;
    if (w.varytype == 3) {
        for (double* part : {&w.timestartday, &w.timestarthour, &w.timestartmin, &w.timestartsec})
            *part = or_zero(*part);
        if (is_null(w.loop)) w.loop = 0;
        if (is_null(w.nloops)) w.nloops = 0;
        ts = start_time(w);
    }
    hotadd = weir_hot_shift(global::IHOT, w.hot, hotstart_time);
    if (is_hot_start(global::IHOT) && w.hot == 1) {
        ts += hotadd;
        io::units::write_line(io::units::screen_unit, io::list_line("DTDP = ", global::dtdp, " ITHS = ", global::iths));
        io::units::write_line(io::units::screen_unit, io::list_line("HOTADD = ", hotadd, " TS = ", ts));
    }
    if (is_null(w.varytype)) stop_with("YOU MUST SPECIFY VARYTYPE= IN THE FORT.15 INPUT FILE.");
    if (w.varytype < 1 || w.varytype > 3) stop_with("INVALID WEIR VARIATIONSPECIFIED.");
    check_law(w.varytype);
    place_weir(w.varytype, ts);
}

}  // namespace

bool is_hot_start(int ihot) {
    for (int code : {17, 67, 68, 367, 368, 567, 568})
        if (ihot == code) return true;
    return false;
}

double weir_hot_shift(int ihot, std::int32_t hot, double hotstart_time) {
    if (!is_hot_start(ihot) || is_null(hot) || hot == 0) return 0.0;
    if (hot == 1) return hotstart_time;
    global::ScopedSource source("PARSE_TIME_VARYING_WEIR_INFO");
    stop_with("INCORRECT HOT START VALUE SPECIFIED. HOT=1 OR HOT=0 FOR HOT START RELATIVE TIME VARYING WEIRS.");
}

void NULLIFY_TVW_NML() { tvw_nml = TvwNml{}; }

void PARSE_TIME_VARYING_WEIR_INFO(double hotstart_time) {
    global::ScopedSource source("PARSE_TIME_VARYING_WEIR_INFO");

    // 1. The weir file of the input directory; without it every crest stays
    //    as the mesh gives it.
    const std::string file = global::path_in(sizes::INPUTDIR, global::trim_trailing_blanks(global::tvw_file));
    int status = 0;
    global::openFileForRead(weir_unit, file, status);
    if (status != 0) {
        global::allmessage(global::INFO, "Time varying weir file was not found. All weirs will be static.");
        return;
    }

    // 2. The number of weirs.
    io::TextReader& in = io::units::reader(weir_unit);
    const int n = read_count(in, "weirs");
    if (n <= 0) {
        io::units::close(weir_unit);
        global::allmessage(global::INFO, "Time varying weir file was found. No time varying weirs specified.");
        return;
    }

    // 3. The search over the barrier entries.
    build_barrier_search();
    global::allmessage(global::INFO, "Time varying weir file was found. Time varying weirs have been specified.");

    // 4. The weir lines as group texts, kept in the scratch file and read
    //    back from it; the weir file is not read again.
    const std::vector<std::string> texts = weir_group_texts(in, n);
    io::units::close(weir_unit);
    io::TextReader scratch = through_scratch_file(global::path_in(sizes::LOCALDIR, "namelist.scratch"), texts);
    std::vector<std::string_view> lines;
    for (std::string_view line; scratch.next_line(line);) lines.push_back(line);

    // 5. Pass 1: every line parses; the schedule files they name, whatever
    //    their law.
    std::vector<std::string> names;
    for (int k = 1; k <= n; ++k) {
        parse_weir_line(file, k, lines[static_cast<std::size_t>(k - 1)]);
        if (schedulefile_null(tvw_nml.schedulefile)) continue;
        refuse_climbing_name(strip_blanks(tvw_nml.schedulefile));
        names.push_back(tvw_nml.schedulefile);
    }

    // 6. Each schedule file read once, in the order of its sorted name.
    ALPHABETIZE(names);
    UNIQUE_NAMES(names);
    nschedules = static_cast<int>(names.size());
    schedule_list = std::move(names);
    schedule.assign(schedule_list.size(), Schedule_t{});
    for (std::size_t s = 0; s < schedule_list.size(); ++s) PARSE_SCHEDULE(schedule_list[s], schedule[s], hotstart_time);

    // 7. Pass 3: each weir checked and placed on its entries, in file order;
    //    a later line for an entry replaces an earlier one.
    for (int k = 1; k <= n; ++k) assign_weir(file, k, lines[static_cast<std::size_t>(k - 1)], hotstart_time);

    // 8. The search is needed no more.
    release_barrier_search();
}

void PARSE_SCHEDULE(const std::string& name, Schedule_t& schedule, double hotstart_time) {
    global::ScopedSource source("PARSE_SCHEDULE");

    // 1. An empty schedule, which a missing file leaves as it is.
    schedule.npoints = 0;
    schedule.points.clear();
    const std::string file = global::path_in(sizes::GLOBALDIR, name);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::optional<io::TextReader> read = io::TextReader::from_file(file);
    if (!read) io::units::file_error("Cannot read the schedule file", file);
    io::TextReader& in = *read;

    // 2. The points as group texts, through the scratch file.
    const int m = read_count(in, "schedule points");
    if (m <= 0) return;
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(m));
    for (int k = 1; k <= m; ++k) {
        std::string_view line;
        in.next_line(line);
        const std::string_view body = global::trim_trailing_blanks(line);
        if (body.size() > schedule_body_length) {
            io::ReadResult fault;
            fault.status = io::read_bad_value;
            fault.line = in.line_number();
            fault.what = "the line holds " + std::to_string(body.size()) +
                         " characters; a schedule line may hold at most " + std::to_string(schedule_body_length);
            io::report_read_error(in, fault);
        }
        texts.push_back("&Schedule " + std::string(body) + " /");
    }
    const std::string scratch_path = global::path_in(sizes::LOCALDIR, "namelist2.scratch");
    io::TextReader scratch = through_scratch_file(scratch_path, texts);

    // 3. Each point: its times (moved on a hot start when it is marked
    //    hot = 1), its target and its checks.
    schedule.points.assign(static_cast<std::size_t>(m), Schedulepoint_t{});
    const bool hot_start = is_hot_start(global::IHOT);
    for (int k = 1; k <= m; ++k) {
        double sday = 0.0, shour = 0.0, smin = 0.0, ssec = 0.0, eday = 0.0, ehour = 0.0, emin = 0.0, esec = 0.0;
        double zf = null_real, delta = null_real;
        std::int32_t hot = 0;
        const nl::Key keys[] = {
            {"timestartday", &sday},
            {"timestarthour", &shour},
            {"timestartmin", &smin},
            {"timestartsec", &ssec},
            {"timeendday", &eday},
            {"timeendhour", &ehour},
            {"timeendmin", &emin},
            {"timeendsec", &esec},
            {"zf", &zf},
            {"delta", &delta},
            {"hot", &hot},
        };
        std::string_view text;
        scratch.next_line(text);
        const nl::Result r = nl::read_group(text, "Schedule", keys);
        if (!parsed(r)) {
            io::ReadResult fault;
            fault.status = io::read_bad_value;
            fault.line = k + 1;
            fault.what = fault_text(r);
            io::report_read_error(in, fault);
        }
        const double f = hot == 1 && hot_start ? hotstart_time : 0.0;
        Schedulepoint_t& p = schedule.points[static_cast<std::size_t>(k - 1)];
        p.start = seconds(sday, shour, smin, ssec) + f;
        p.end = seconds(eday, ehour, emin, esec) + f;
        p.zf = zf;
        p.delta = delta;
        if (p.start < 0.0 || p.end == 0.0)
            stop_with("You must specify start and end for each point in barrier schedule.");
        if (is_null(zf)) stop_with("You must specicy a flag or final elevation for BARHT_FINAL");
        if ((zf == target_lower_by_delta || zf == target_raise_by_delta) && is_null(delta))
            stop_with("If specifying a relative value for ZF, you must specify DELTA = ");
    }
    schedule.npoints = m;

    // 4. The scratch file of the schedule goes.
    io::units::remove_file(scratch_path);
}

void FIND_BOUNDARY_NODES(double x, double y, int& index) {
    global::ScopedSource source("FIND_BOUNDARY_NODES");
    double q[2] = {x, y};
    if (mesh::ICS == 2) mesh::cpp(q[0], q[1], x * mesh::deg2rad, y * mesh::deg2rad, mesh::slam0, mesh::sfea0);

    // The two nearest barrier entries; with a single one the second is
    // infinitely far.
    const int nb = static_cast<int>(bar_locations.size() / 3);
    kdtree2_module::Kdtree2_result found[2];
    double d1 = HUGE_VAL, d2 = HUGE_VAL;
    if (nb > 0) {
        const int nn = std::min(nb, 2);
        kdtree2_module::kdtree2_n_nearest(*barrier_searchtree, q, nn, std::span(found, static_cast<std::size_t>(nn)));
        d1 = found[0].dis;
        if (nn == 2) d2 = found[1].dis;
    }
    if (std::fabs(d1 - d2) <= same_distance) stop_with("MULTIPLE LOCATIONS FOUND FOR TIME VARYING BOUNDARY NODES");
    if (!(d1 <= same_distance)) {
        static const io::Format f("(A,F0.9,A,F0.9,A)");
        stop_with(io::format(f, "SPECIFIED NODE LOCATION X=", x, " Y=", y, " NOT FOUND IN LIST OF BOUNDARY NODES."));
    }
    index = static_cast<int>(bar_locations[3 * static_cast<std::size_t>(found[0].idx - 1) + 2]);
}

void ASSIGN_TVW_TIMING(int varytype, int i1, int i2) {
    global::ScopedSource source("ASSIGN_TVW_TIMING");
    const TvwNml& w = tvw_nml;
    for (int I : {i1, i2}) {
        if (I == 0) continue;
        switch (varytype) {
        case 1:
            bar_deg_start(I) = start_time(w) + hotadd;
            bar_deg_end(I) = end_time(w) + hotadd;
            bar_deg(I) = 1;
            bar_varytype(I) = 1;
            barht_final(I) = w.zf;
            break;
        case 2:
            bar_deg(I) = 1;
            bar_varytype(I) = 2;
            bar_eta_max(I) = w.eta_max;
            barht_final(I) = w.zf;
            // Relative to the trigger, so never shifted.
            bar_failure_duration(I) = failure_duration(w);
            break;
        case 3: {
            bar_deg(I) = 1;
            bar_varytype(I) = 3;
            const std::string_view wanted = strip_blanks(w.schedulefile);
            const auto at = std::find_if(schedule_list.begin(), schedule_list.end(),
                                         [&](const std::string& s) { return strip_blanks(s) == wanted; });
            if (at == schedule_list.end()) stop_with("Schedule not found.");
            const std::size_t s = static_cast<std::size_t>(at - schedule_list.begin());
            Schedulecursor_t c;
            c.name = &schedule_list[s];
            c.index = static_cast<int>(s) + 1;
            c.L = 1;
            c.loop = w.loop;
            c.nloops = w.nloops;
            c.repetitions = 0;
            c.npoints = &schedule[s].npoints;
            c.offset = 0.0;
            c.points = schedule[s].points.data();
            bar_schedule[static_cast<std::size_t>(I)] = c;
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace time_varying_weir_boundary
