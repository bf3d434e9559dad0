// The nodal attribute bookkeeping, the reader of the attribute names of
// "fort.15" and of the nodal attribute file "fort.13", the allocation of the
// per-node arrays, and their initialisation from the run control values
// where the file gives none.
//
// "fort.13" is read from its in-memory buffer line by line; a data block of
// a million node lines costs one free-form read and one dictionary look-up
// per line. Every value that becomes an index, a count or a column count is
// checked first, and a faulty file ends the run with an ERROR naming the
// file, the line and the value.
#include "nodalattr/nodalattr.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <system_error>
#include <span>

#include "global/global.hpp"
#include "hashtable/hashtable.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "global/input_files.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

namespace nodalattributes {

namespace {

// The unit to_log writes to. Reports that precede a stop flush it, so their text is out before the
// exception unwinds the run.
constexpr int log_unit = 16;
constexpr int attribute_unit = 13;

// One attribute: its name in the files, the module variables that describe
// it and the array it fills (vec for one value per node, mat for several).
// capacity is the room of the default; usable names the counts of values per
// node that the per-step laws can use when the attribute is requested.
struct Attribute {
    // Compared byte for byte with the names in both input files, after trailing blanks are cut
    // from the file's word.
    std::string_view name;
    // Set when the run control file asks for the attribute. It decides whether the data block is
    // loaded or skipped and whether the values are checked.
    bool* load;
    // Set by a header in the attribute file, requested or not. A load flag without this one stops
    // the run in checkformissingnodalattributes.
    bool* found;
    // The header's units line, kept as text; the readers here convert no value by it.
    std::string* units;
    // Preset by initnamodule and overwritten by the header, which has to happen before the arrays
    // are allocated and the blocks are read.
    std::int32_t* noofvals;
    // Points to the first of capacity doubles: a plain variable for one value, the data of a fixed
    // array for several. The header's defaults are written straight through it, so an index must
    // stay below capacity.
    double* defval;
    // Also the upper limit of the header's count. The largest entry is 12, and the readers' fixed
    // buffers are sized for that, so a wider attribute needs larger buffers there too.
    int capacity;
    // Each table entry sets either this or mat and leaves the other null; readnodalattr picks the
    // loader by testing mat.
    hyloma::Array1<double>* vec;
    hyloma::Array2<double>* mat;
    // Wording for the error message only. The test itself is written out in readnodalattr, so the
    // two have to be changed together.
    const char* usable;
};

// In the alphabetical order of the names; the position is the case number.
const std::array<Attribute, 19> attribute_table = {{
    {"advection_state", &loadadvectionstate, &foundadvectionstate, &advectionstateunits,
     &advectionstatenoofvals, &advectionstatedefval, 1, &advectionstate, nullptr, "1"},
    {"average_horizontal_eddy_diffusivity_in_sea_water_wrt_depth", &loadevc, &foundevc, &evcunits, &evcnoofvals,
     &evcdefval, 1, &EVC, nullptr, "1"},
    {"average_horizontal_eddy_viscosity_in_sea_water_wrt_depth", &loadevm, &foundevm, &evmunits, &evmnoofvals,
     &evmdefval, 1, &EVM, nullptr, "1"},
    {"bottom_roughness_length", &loadz0b_var, &foundz0b_var, &z0b_varunits, &z0b_varnoofvals, &z0b_vardefval, 1,
     &z0b_var, nullptr, "1"},
    {"bridge_pilings_friction_parameters", &loadbridgepilings, &foundbridgepilings, &bridgepilingsunits,
     &bridgepilingsnoofvals, bridgepilingsdefval.data(), 4, nullptr, &bridgepilings, "4"},
    {"chezy_friction_coefficient_at_sea_floor", &loadchezy, &foundchezy, &chezyunits, &chezynoofvals,
     &chezydefval, 1, &chezy, nullptr, "1"},
    {"elemental_slope_limiter", &loadeleslopelim, &foundeleslopelim, &eleslopelimunits, &eleslopelimnoofvals,
     &eleslopelimdefval, 1, &elemental_slope_limiter_grad_max, nullptr, "1"},
    {"initial_river_elevation", &loadriver_et_wse, &foundriver_et_wse, &river_et_wseunits,
     &river_et_wsenoofvals, &river_et_wsedefval, 1, &river_et_wse, nullptr, "1"},
    {"internal_tide_friction", &loadit_fric, &foundit_fric, &it_fricunits, &it_fricnoofvals,
     it_fricdefval.data(), 3, nullptr, &it_fric, "1 or 3"},
    {"mannings_n_at_sea_floor", &loadmanningsn, &foundmanningsn, &manningsnunits, &manningsnnoofvals,
     &manningsndefval, 1, &manningsn, nullptr, "1"},
    {"min_and_max_primitive_weighting_in_continuity_equation", &loadtau0minmax, &foundtau0minmax,
     &tau0minmaxunits, &tau0minmaxnoofvals, tau0minmaxdefval.data(), 2, nullptr, &tau0minmax, "2"},
    {"overland_reduction_factor", &loadoverlandreductionfactor, &foundoverlandreductionfactor,
     &overlandreductionfactorunits, &overlandreductionfactornoofvals, &overlandreductionfactordefaultvalue, 1,
     &overlandreductionfactor, nullptr, "1"},
    {"primitive_weighting_in_continuity_equation", &loadtau0, &foundtau0, &tau0units, &tau0noofvals,
     &tau0defval, 1, &tau0var, nullptr, "1"},
    {"quadratic_friction_coefficient_at_sea_floor", &loadquadraticfric, &foundquadraticfric,
     &quadraticfricunits, &quadraticfricnoofvals, &quadraticfricdefval, 1, &FRIC, nullptr, "1"},
    {"sea_surface_height_above_geoid", &loadgeoidoffset, &foundgeoidoffset, &geoidoffsetunits,
     &geoidoffsetnoofvals, &geoidoffsetdefval, 1, &geoidoffset, nullptr, "1"},
    {"surface_canopy_coefficient", &loadcanopycoef, &foundcanopycoef, &canopycoefunits, &canopycoefnoofvals,
     &canopycoefdefval, 1, &vcanopy, nullptr, "1"},
    {"surface_directional_effective_roughness_length", &loaddireffrlen, &founddireffrlen, &direffrlenunits,
     &direffrlennoofvals, direffrlendefval.data(), 12, nullptr, &z0land, "12"},
    {"surface_submergence_state", &loadstartdry, &foundstartdry, &startdryunits, &startdrynoofvals,
     &startdrydefval, 1, &StartDry, nullptr, "1"},
    {"wave_refraction_in_swan", &loadswanwaverefrac, &foundswanwaverefrac, &swanwaverefracunits,
     &swanwaverefracnoofvals, &swanwaverefracdefval, 1, &swanwaverefrac, nullptr, "1"},
}};

// The attribute of a name (trailing blanks ignored, letter case counts).
const Attribute* find_attribute(std::string_view word) {
    // The table is short and is searched once per name, never per data line, so a linear scan is
    // enough.
    word = global::trim_trailing_blanks(word);
    for (const Attribute& a : attribute_table)
        if (a.name == word) return &a;
    // An unknown name is not an error here. The caller reports it and, when reading the attribute
    // file, must also step over the lines that belong to it.
    return nullptr;
}

// A text as a blank-padded 80-character variable holds it.
std::string fixed_text(std::string_view s) {
    // Longer text is cut first, then shorter text is padded, so the result has exactly text_length
    // characters and fills an A80 field in the reports.
    std::string t(s.substr(0, text_length));
    t.resize(text_length, ' ');
    return t;
}

// Writes without flushing, so that echoing a long data block stays cheap; callers flush at the end
// of a report or before a stop.
void to_log(std::string_view text) { io::units::write_line(log_unit, text); }

// Only process 0 writes to the screen, and only when NSCREEN is not 0, so a parallel run shows a
// message once. Each line is flushed at once.
void to_screen(int NSCREEN, int ScreenUnit, int MYPROC, std::string_view text) {
    if (NSCREEN == 0 || MYPROC != 0) return;
    io::units::write_line(ScreenUnit, text);
    io::units::flush(ScreenUnit);
}

// The lines of a report that goes to the log first and then to the screen.
void log_then_screen(int NSCREEN, int ScreenUnit, int MYPROC, std::initializer_list<std::string_view> lines) {
    // The whole report is in the log and flushed before the first screen line, so the log is
    // complete even if screen output is switched off.
    for (std::string_view l : lines) to_log(l);
    io::units::flush(log_unit);
    for (std::string_view l : lines) to_screen(NSCREEN, ScreenUnit, MYPROC, l);
}

// Reports and returns: a misspelt name does not end the run here. Any unit other than 15 is worded
// as the attribute file. The name is padded to the 80 characters the format expects.
void report_invalid_name(int unit, std::string_view name, int NSCREEN, int ScreenUnit, int MYPROC) {
    static const io::Format unit15("('ERROR: The Model Parameter File (unit 15)')");
    static const io::Format unit13("('ERROR: The Nodal Attributes File (unit 13)')");
    static const io::Format invalid("('contains invalid name: ',A80)");
    log_then_screen(NSCREEN, ScreenUnit, MYPROC,
                    {io::format(unit == 15 ? unit15 : unit13), io::format(invalid, fixed_text(name))});
}

// An ERROR about the attribute file, then the module's fatal exit.
[[noreturn]] void refuse(const std::string& text) {
    // The text is also left in the global message buffer. na_terminate throws, which is what makes
    // the noreturn promise true and lets callers use a checked value straight after the test.
    global::scratchmessage = text;
    global::allmessage(global::ERROR, global::scratchmessage);
    na_terminate();
}

// Uses the reader's current line number, so call it after reading the faulty line and before
// reading another.
std::string where(const io::TextReader& in) {
    return "line " + std::to_string(in.line_number()) + " of " + in.name();
}

// Free-form read of one line's values; a fault stops the run with the read
// error report.
template <class... T>
void read_line_values(io::TextReader& in, T&... vars) {
    // One call reads one record into all the variables, so a node's label and value are taken
    // together. Callers go on to use the variables without testing a status themselves.
    io::ReadResult r = io::try_read_values(in, vars...);
    if (r.status != io::read_ok) io::report_read_error(in, r);
}

// Cuts the word to text_length characters, the same limit fixed_text applies, so the name looked
// up and the name reported agree.
std::string read_word(io::TextReader& in) {
    std::string word;
    read_line_values(in, word);
    return word.substr(0, std::min(word.size(), text_length));
}

// Steps over raw lines without parsing them, so the contents of a skipped block cannot raise a
// read error. A count of 0 reads nothing. A file that ends too early is reported as an end of file
// at the current line.
void skip_lines(io::TextReader& in, long count) {
    std::string_view line;
    for (long k = 0; k < count; ++k) {
        if (!in.next_line(line)) {
            io::ReadResult r;
            r.status = io::read_end_of_file;
            r.line = in.line_number();
            r.what = "end of file reached while skipping lines";
            io::report_read_error(in, r);
        }
    }
}

// A value of a requested attribute, its default (no label) or a node's: a
// NaN or an infinity is refused where it is read, and so is a friction
// coefficient that its law has no meaning for.
void require_usable_value(const io::TextReader& in, std::string_view name, std::optional<int> label, double value) {
    // The friction laws limit the sign. Manning's n is squared, so a negative one would pass
    // unnoticed, while a Chezy value is a divisor (G / C^2), so 0 is refused for it but accepted
    // for the other two.
    const bool friction = name == "mannings_n_at_sea_floor" || name == "quadratic_friction_coefficient_at_sea_floor";
    const bool chezy = name == "chezy_friction_coefficient_at_sea_floor";
    const char* fault = nullptr;
    // Tested first, so a NaN or an infinity gets this message whatever the attribute. A negative
    // tau0 passes, because initnodalattr reads it as a depth rule code.
    if (!std::isfinite(value)) fault = "it must be a finite number";
    else if (friction && value < 0.0) fault = "a friction coefficient must not be negative";
    else if (chezy && !(value > 0.0)) fault = "a Chezy coefficient must be positive";
    if (!fault) return;
    // The optional label only changes the wording: with a label the message names the node,
    // without one it speaks of the default.
    const std::string whose = label ? "for node " + std::to_string(*label) : std::string("as its default");
    refuse("The nodal attributes file (unit 13) gives the value " + io::value_text(value) + " for " +
           std::string(name) + " " + whose + " at " + where(in) + "; " + fault + ".");
}

// The node index of a label of a data block; a label the mesh does not have
// ends the run.
int node_of_label(const io::TextReader& in, std::string_view name, int label, int nodes) {
    // Data lines carry the mesh file's node labels, which need not run from 1 to the node count,
    // so each goes through the dictionary. The result is the index to store at, and the range test
    // catches both a failed look-up and an index beyond the array.
    const int i = hashtable::find(mesh::node_dict, label);
    if (i < 1 || i > nodes)
        refuse("The nodal attributes file (unit 13) gives a value of " + std::string(name) + " for node " +
               std::to_string(label) + " at " + where(in) + ", but the mesh has no node with that label.");
    return i;
}

// The frames of the initialisation checks go to the screen, then the log,
// and end the run without a further message.
[[noreturn]] void fatal_frame(int NSCREEN, int ScreenUnit, int MYPROC, const std::string& text) {
    // The frame is one string with its line breaks inside, so each unit gets it in a single write.
    // The log is flushed before the throw, since nothing after it runs.
    to_screen(NSCREEN, ScreenUnit, MYPROC, text);
    to_log(text);
    io::units::flush(log_unit);
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// Depth rules of the weighting factor.
double tau0_rule1(double h) { return h > 10.0 ? 0.005 : 0.02; }
// Rule 2 follows 1/h between 1 m and 200 m and meets both limits there: 1/1 = 1.0 and 1/200 =
// 0.005. A depth of 50 m gives 0.02. Anything below 1 m, including the negative depths of dry
// land, gives 1.0, so the division never sees a small or zero depth.
double tau0_rule2(double h) {
    if (h >= 200.0) return static_cast<double>(0.005f);
    if (h >= 1.0) return 1.0 / h;
    return 1.0;
}

}  // namespace

// Resets the module's state before a run reads its input. It has to come before readnodalattr,
// which only ever sets the load and found flags and never clears them; a flag left from an earlier
// run would request an attribute nobody named.
void initnamodule() {
    for (const Attribute& a : attribute_table) {
        *a.load = false;
        *a.found = false;
    }
    // One value per node for the attributes stored as vectors. The internal tide friction also
    // starts at 1, although its header may raise it to 3.
    advectionstatenoofvals = evcnoofvals = evmnoofvals = z0b_varnoofvals = 1;
    chezynoofvals = eleslopelimnoofvals = river_et_wsenoofvals = it_fricnoofvals = manningsnnoofvals = 1;
    overlandreductionfactornoofvals = tau0noofvals = quadraticfricnoofvals = geoidoffsetnoofvals = 1;
    canopycoefnoofvals = startdrynoofvals = swanwaverefracnoofvals = 1;
    // The multi-valued counts equal the capacities in the table, so they are already usable before
    // a header is read.
    bridgepilingsnoofvals = 4;
    tau0minmaxnoofvals = 2;
    direffrlennoofvals = 12;

    // Placeholders until a header supplies a default. They are not put through
    // require_usable_value, which would refuse a Chezy value of 0; only defaults read from the
    // file are.
    advectionstatedefval = evcdefval = evmdefval = chezydefval = eleslopelimdefval = river_et_wsedefval = 0.0;
    manningsndefval = tau0defval = quadraticfricdefval = geoidoffsetdefval = startdrydefval = 0.0;
    swanwaverefracdefval = 0.0;
    // A single-precision constant widened to double, so it differs from the double 0.001 in the
    // last digits; writing 0.001 would change results slightly.
    z0b_vardefval = static_cast<double>(0.001f);
    // The canopy coefficient multiplies the wind, so 1 leaves it unchanged where 0 would remove
    // it.
    canopycoefdefval = 1.0;
    bridgepilingsdefval.fill(0.0);
    it_fricdefval.fill(0.0);
    direffrlendefval.fill(0.0);

    // With these three at 1 the hybrid law's factor is 1 + 1/H, for example 1.5 at a depth of 2 m.
    // ftheta divides in that law's exponent, so it must not be 0.
    hbreak = 1.0;
    ftheta = 1.0;
    fgamma = 1.0;
    eslc = 0.0;
    // The tau0 options start off and are switched on by initnodalattr from the code in a negative
    // Tau0.
    outputtau0 = false;
    highrestimevaryingtau0 = false;
    fulldomaintimevaryingtau0 = false;
    timeaveragedtau0 = false;
    backloadedtimeaveragedtau0 = false;
}

// Uses the reader already attached to unit 15, which must stand at the attribute names; the other
// overload lets a caller pass its own reader.
void readnodalattr(int NSCREEN, int ScreenUnit, int MYPROC, int NABOUT) {
    readnodalattr(io::units::reader(15), NSCREEN, ScreenUnit, MYPROC, NABOUT);
}

// Reads in a fixed order: the requested names from the run control file, then the attribute file's
// headers, then its data blocks. The order matters because the names decide which headers are
// checked strictly, and the headers give the column counts needed to allocate before any block is
// stored.
void readnodalattr(io::TextReader& fort15, int NSCREEN, int ScreenUnit, int MYPROC, int NABOUT) {
    global::ScopedSource source("readnodalattr");

    // A negative count is not allowed.
    if (NWP < 0) {
        static const io::Format message(
            "(/,1X,'Your selection of NWP (a UNIT 15 input ',        'parameter) is not an allowable value')");
        hyloma::report_input_error(io::list_line("NWP =", NWP), io::format(message), hyloma::FrameEnd::plain_stop);
    }

    // No attributes: the file is not used.
    if (NWP == 0) {
        // Returning here leaves the attribute arrays unallocated; initnodalattr sees the same NWP
        // of 0 and allocates the ones it fills.
        static const io::Format unused(
            "(/,5X,'NWP = ',I2,        /,9X,'A Nodal Attributes File (unit 13)',        /,9X,'will not be used.')");
        to_log(io::format(unused, NWP));
        io::units::flush(log_unit);
        return;
    }

    // The attribute names of the run control file.
    static const io::Format need("(/,9X,'Need to load ',I2,' nodal attribute(s):')");
    static const io::Format name_line("(14X,A80)");
    to_log(io::format(need, NWP));
    for (int k = 1; k <= NWP; ++k) {
        // Exactly NWP names are consumed, valid or not, so the run control file is left at the
        // line after them.
        const std::string name = read_word(fort15);
        to_log(io::format(name_line, fixed_text(name)));
        if (const Attribute* a = find_attribute(name))
            *a->load = true;
        else
            report_invalid_name(15, name, NSCREEN, ScreenUnit, MYPROC);
    }

    // The file is needed; its XDMF form is refused.
    static const io::Format must_read("(/,5X,'NWP = ',I2,     /,9X,'Must read Nodal Attributes File (unit 13).')");
    to_log(io::format(must_read, NWP));
    io::units::flush(log_unit);
    // Does not return: the call ends the run, so the text reader below never sees this file type.
    if (sizes::natype == 7) readnodalattrxdmf();

    // Open "fort.13" of the input directory.
    static const io::Format file_head("('ERROR: The Nodal Attributes File (unit 13)')");
    static const io::Format not_found("('was not found.')");
    static const io::Format cannot_open("('exists but cannot be opened.')");
    static const io::Format terminated("(/,1X,'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
    static const io::Format opening("(/,9X,'Nodal Attributes File (unit 13) was found.',     ' Opening file.')");
    const std::string path = global::path_in(sizes::INPUTDIR, "fort.13");
    // With an error code the existence test does not throw; a path that cannot be examined counts
    // as not found and gets the report below.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        log_then_screen(NSCREEN, ScreenUnit, MYPROC,
                        {io::format(file_head), io::format(not_found), io::format(terminated)});
        throw hyloma::ProgramStop{hyloma::exit_fatal};
    }
    to_log(io::format(opening));
    // The file is known to exist by now, so a failure here has its own message, which points to
    // access rather than to a wrong path.
    if (io::units::open(attribute_unit, path, io::units::Status::Old, io::units::Action::Read) != 0) {
        log_then_screen(NSCREEN, ScreenUnit, MYPROC,
                        {io::format(file_head), io::format(cannot_open), io::format(terminated)});
        throw hyloma::ProgramStop{hyloma::exit_fatal};
    }
    io::TextReader& in = io::units::reader(attribute_unit);

    // The comment line.
    static const io::Format comment_head("(/,9X,'User comment line from unit 13:')");
    static const io::Format comment_line("(14X,A80,/)");
    // Read as text, not free-form, because a comment may hold blanks, commas or quotes that a
    // free-form read would split.
    const std::string comment = io::read_text(in, text_length);
    to_log(io::format(comment_head));
    to_log(io::format(comment_line, comment));

    // The node count must be the mesh's.
    read_line_values(in, numofnodes);
    // This has to hold before anything is allocated: the arrays get numofnodes entries, while the
    // labels are turned into indices of the mesh.
    if (numofnodes != mesh::NP) {
        static const io::Format mismatch(
            "('The number of nodes in the mesh file (unit 14) is ',i0,"
            "'while the number of nodes listed on the 2nd line of the nodal attributes file (unit 13) is ',i0,"
            "'.These numbers must match. Is this the right nodal attributes file for this mesh file?')");
        refuse(io::format(mismatch, mesh::NP, numofnodes));
    }

    // The headers: name, units, values per node, default(s).
    read_line_values(in, nattr);
    // Zero is accepted and makes both loops over nattr empty; any requested attribute then fails
    // the missing header check.
    if (nattr < 0)
        refuse("The nodal attributes file (unit 13) gives a negative number of attributes, " +
               std::to_string(nattr) + ", at " + where(in) + ".");
    static const io::Format header_name("(9X,A80)");
    static const io::Format was_found("(14X,'was found!',/)");
    for (int i = 1; i <= nattr; ++i) {
        const std::string name = read_word(in);
        to_log(io::format(header_name, fixed_text(name)));
        to_log(io::format(was_found));
        // Found by name, so the headers may come in any order and need not match the order in the
        // run control file.
        const Attribute* a = find_attribute(name);
        if (!a) {
            report_invalid_name(13, name, NSCREEN, ScreenUnit, MYPROC);
            // The rest of an unknown header is three lines: units, count and defaults. Skipping
            // fewer would make the next header start in the middle of this one.
            skip_lines(in, 3);
            continue;
        }
        *a->found = true;
        *a->units = io::read_text(in, text_length);
        // Overwrites the preset count. It is checked just below, before it is used as an index
        // limit or a column count.
        read_line_values(in, *a->noofvals);
        const int n = *a->noofvals;
        // The default has room for capacity values, and a requested
        // attribute must have as many columns as the laws use.
        const bool fits_laws = !*a->load || !a->mat ||
                            (a->capacity == 3 ? (n == 1 || n == 3) : n == a->capacity);
        // An attribute that was not requested may declare fewer columns, since its values are
        // never used. A header with 2 internal tide values passes if unrequested and is refused if
        // requested, because that law handles only 1 or 3. The upper limit holds in both cases, as
        // the defaults are stored either way.
        if (n < 1 || n > a->capacity || !fits_laws) {
            // The message states the limit that was actually applied: the law's count for a
            // requested attribute, the room for defaults otherwise.
            const std::string allowed = *a->load ? std::string(a->usable)
                                                 : (a->capacity == 1 ? std::string("1")
                                                                     : "1 to " + std::to_string(a->capacity));
            refuse("The nodal attributes file (unit 13) declares " + std::to_string(n) + " values per node for " +
                   std::string(a->name) + " at " + where(in) + "; this attribute takes " + allowed +
                   (allowed == "1" ? " value" : " values") + " per node.");
        }
        // The number of defaults is known only at run time, so the read takes a list of targets
        // instead of fixed arguments. They point into the module's own default storage, and n is
        // at most 12 by the check above.
        std::array<io::ListTarget, 12> targets;
        for (int v = 0; v < n; ++v) targets[v] = &a->defval[v];
        io::ReadResult r = io::try_read_list(in, std::span<const io::ListTarget>(targets.data(), n));
        if (r.status != io::read_ok) io::report_read_error(in, r);
        // Defaults are checked even if every node will get its own value later, so a requested
        // Chezy attribute with a default of 0 is refused.
        if (*a->load)
            for (int v = 0; v < n; ++v) require_usable_value(in, a->name, std::nullopt, a->defval[v]);
    }

    // Every requested attribute needs a header; then the arrays.
    checkformissingnodalattributes();
    // Comes after the headers because the internal tide array takes its column count from its
    // header, and before the blocks because the loaders fill existing arrays.
    allocatenodalattributes();

    // The data blocks, in any order.
    static const io::Format now_reading("(/,9X,'Now reading ',I2,' nodal attribute(s).')");
    static const io::Format attribute_no("(/,9X,'Attribute ',I2,':')");
    static const io::Format finished("(/,9X,A18,A80)");
    static const io::Format skipped("(9X,A8)");
    to_log(io::format(now_reading, NWP));
    // One flag per table entry, marking that a data block was read. The found flag cannot serve
    // for this, as it is set by the header alone.
    std::array<bool, attribute_table.size()> loaded{};
    for (int k = 1; k <= nattr; ++k) {
        to_log(io::format(attribute_no, k));
        const std::string name = read_word(in);
        int count = 0;
        read_line_values(in, count);
        to_log(io::format(name_line, fixed_text(name)));
        // A count of 0 is valid and leaves every node at the default. A negative one would also
        // read no lines, and so hide a damaged file.
        if (count < 0)
            refuse("The nodal attributes file (unit 13) gives a negative number of nodes, " +
                   std::to_string(count) + ", for " + global::trimmed(name) + " at " +
                   where(in) + ".");
        const Attribute* a = find_attribute(name);
        // Both tests are needed: the name must be known and the attribute requested. All other
        // blocks are stepped over by their line count.
        if (a && *a->load) {
            if (a->mat)
                loadattrmat(in, a->name, *a->mat, *a->noofvals, a->defval, count, NSCREEN, MYPROC, NABOUT);
            else
                loadattrvec(in, a->name, *a->vec, *a->defval, count, NSCREEN, MYPROC, NABOUT);
            // The pointer's distance from the start of the table is the entry's position, so no
            // second search is needed.
            loaded[a - attribute_table.data()] = true;
            to_log(io::format(finished, "Finished loading ", fixed_text(name)));
        } else {
            if (!a) report_invalid_name(13, name, NSCREEN, ScreenUnit, MYPROC);
            // The count was read with the header of the block, so even a block with an unknown
            // name can be passed and the next one starts at the right line.
            skip_lines(in, count);
            to_log(io::format(skipped, "Skipped."));
        }
    }
    io::units::flush(log_unit);

    // A requested attribute whose header has no data block would keep no
    // values at all.
    for (std::size_t i = 0; i < attribute_table.size(); ++i)
        if (*attribute_table[i].load && !loaded[i])
            refuse("The nodal attributes file (unit 13) has a header but no data block for " +
                   std::string(attribute_table[i].name) + ".");
}

// Fills the whole array with the default and then overwrites the nodes listed, so the block needs
// only the nodes that differ. Lines may come in any order, and a node listed twice keeps its last
// value.
void loadattrvec(io::TextReader& in, std::string_view name, hyloma::Array1<double>& array, double defval,
                 int count, int /*NSCREEN*/, int /*MYPROC*/, int NABOUT) {
    static const io::Format default_line("(/,10X,'Set all nodes to the default value of ',E16.8,/)");
    static const io::Format heading(
        "(/,10X,'Now setting the following nodes to these values:',     /,10X,'NODE',5X,'DATA',5X/)");
    static const io::Format node_line("(7X,I8,6X,E16.8)");
    array.fill(defval);
    // Only an NABOUT of exactly 0 echoes the values; otherwise no text is formed, which matters
    // for blocks with very many lines.
    const bool echo = NABOUT == 0;
    if (echo) {
        to_log(io::format(default_line, defval));
        to_log(io::format(heading));
    }
    // The array's own size bounds the look-up, so an index that passes node_of_label is valid for
    // this array.
    const int nodes = static_cast<int>(array.size());
    std::string line;
    for (int j = 0; j < count; ++j) {
        int label = 0;
        double value = 0.0;
        read_line_values(in, label, value);
        // Label first, then value, then the store: a faulty line ends the run before it changes
        // the array, and the message names the label as the file has it.
        const int i = node_of_label(in, name, label, nodes);
        require_usable_value(in, name, label, value);
        array(i) = value;
        if (echo) {
            // The same string is cleared and reused for each line, so its memory is not taken anew
            // for every node.
            line.clear();
            io::format_append(line, node_line, label, value);
            to_log(line);
        }
    }
}

// The counterpart of loadattrvec for several values per node. The array must have at least
// noofvals columns; both noofvals and the fixed buffers rely on the header check that keeps the
// count within 12.
void loadattrmat(io::TextReader& in, std::string_view name, hyloma::Array2<double>& array, int noofvals,
                 const double* defvals, int count, int /*NSCREEN*/, int /*MYPROC*/, int NABOUT) {
    static const io::Format default_line("(/,10X,'Set all nodes to the default values of ',/,     99E16.8,/)");
    static const io::Format heading(
        "(/,10X,'Now setting the following nodes to these values:',     /,10X,'NODE',5X,'DATA',5X/)");
    static const io::Format node_line("(7X,I6,6X,12(1X,E16.8))");
    const int nodes = array.size(1);
    // Only the first noofvals columns are set to defaults; the zeros of the allocation stay in any
    // others.
    for (int v = 1; v <= noofvals; ++v)
        for (int i = 1; i <= nodes; ++i) array(i, v) = defvals[v - 1];
    const bool echo = NABOUT == 0;
    // One slot for the label and up to 12 for the values. The default line has no label, so there
    // the values start at slot 0; in node lines they start at slot 1.
    std::array<io::Value, 13> items{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (echo) {
        for (int v = 0; v < noofvals; ++v) items[v] = defvals[v];
        to_log(io::format(default_line, std::span<const io::Value>(items.data(), noofvals)));
        to_log(io::format(heading));
    }
    int label = 0;
    std::array<double, 12> values{};
    // Built once before the loop: the targets point at label and values, which each read
    // overwrites, so the same list serves every line.
    std::array<io::ListTarget, 13> targets;
    targets[0] = &label;
    for (int v = 0; v < noofvals; ++v) targets[v + 1] = &values[v];
    const std::span<const io::ListTarget> line_targets(targets.data(), noofvals + 1);
    std::string line;
    for (int j = 0; j < count; ++j) {
        io::ReadResult r = io::try_read_list(in, line_targets);
        if (r.status != io::read_ok) io::report_read_error(in, r);
        const int i = node_of_label(in, name, label, nodes);
        for (int v = 1; v <= noofvals; ++v) {
            // Checked and stored one at a time; a bad value in a later column stops the run, so
            // the partly stored row is never used.
            require_usable_value(in, name, label, values[v - 1]);
            array(i, v) = values[v - 1];
        }
        if (echo) {
            items[0] = label;
            for (int v = 1; v <= noofvals; ++v) items[v] = array(i, v);
            line.clear();
            io::format_append(line, node_line, std::span<const io::Value>(items.data(), noofvals + 1));
            to_log(line);
        }
    }
}

void allocatenodalattributes() {
    using hyloma::allocate;
    // Keeps the extent at 1 or more, even if no node count has been read.
    const int n = numofnodes > 0 ? numofnodes : 1;
    allocate(tau0var, "tau0var", n, 0.0);
    // Allocated for every run with attributes, since initnodalattr copies the weighting factor
    // into it when a time-varying option is chosen.
    allocate(tau0base, "tau0base", n, 0.0);
    allocate(StartDry, "startdry", n, 0.0);
    // Needed even without a friction attribute: the run control coefficient is spread over it
    // later, and the friction laws rewrite it from Manning's n, Chezy or roughness values.
    allocate(FRIC, "fric", n, 0.0);
    // The multi-valued arrays get the columns the laws index, whatever an
    // unrequested header declared.
    allocate(z0land, "z0land", n, 12, 0.0);
    allocate(vcanopy, "vcanopy", n, 0.0);
    // The drag law reads columns 1 to 3; the fourth is combined into the third by initnodalattr.
    allocate(bridgepilings, "bridgepilings", n, 4, 0.0);
    allocate(geoidoffset, "geoidoffset", n, 0.0);
    allocate(chezy, "chezy", n, 0.0);
    allocate(manningsn, "manningsn", n, 0.0);
    allocate(z0b_var, "z0b_var", n, 0.0);
    allocate(EVM, "evm", n, 0.0);
    allocate(EVC, "evc", n, 0.0);
    allocate(tau0minmax, "tau0minmax", n, 2, 0.0);
    allocate(swanwaverefrac, "swanwaverefrac", n, 0.0);
    allocate(advectionstate, "advectionstate", n, 0.0);
    allocate(river_et_wse, "river_et_wse", n, 0.0);
    allocate(overlandreductionfactor, "overlandreductionfactor", n, 0.0);
    allocate(elemental_slope_limiter_grad_max, "elemental_slope_limiter_grad_max", n, 0.0);
    allocate(elemental_slope_limiter_active, "elemental_slope_limiter_active", n, false);
    allocate(elemental_slope_limiter_max_exceeded, "elemental_slope_limiter_max_exceeded", n, false);
    // The only array whose width follows its header, 1 or 3 columns. Without the attribute it
    // stays unallocated, and the drag law checks loadit_fric before touching it.
    if (loadit_fric) allocate(it_fric, "it_fric", n, it_fricnoofvals, 0.0);
    // The overland reduction where its attribute is not loaded: 1/30 per
    // metre of depth.
    overlandreductionfactor.fill(1.0 / 30.0);
}

// Must run after all headers are read, because found is set there. Attributes present in the file
// but not requested are no error. The message does not name the attribute, and the first one
// missing ends the run.
void checkformissingnodalattributes() {
    global::ScopedSource source("checkformissingnodalattributes");
    for (const Attribute& a : attribute_table) {
        if (*a.load && !*a.found) {
            static const io::Format missing(
                "('Nodal Attributes file (unit 13) does '        'not contain all the attributes listed in the '"
                "        'model parameter file (unit 15).')");
            refuse(io::format(missing));
        }
    }
}

// Called for the XDMF file type in place of opening the text file. It gives both messages and then
// throws, so control never comes back to readnodalattr.
void readnodalattrxdmf() {
    global::ScopedSource source("readnodalattrxdmf");
    global::allmessage(global::ERROR, "An XDMF formatted nodal attributes (fort.13) file was specified.");
    global::allmessage(global::ERROR, "This HYLOMA executable was not compiled with XDMF support.");
    na_terminate();
}

// The common end of the module's fatal errors. The caller has to report the cause first, because
// this adds only the closing message.
void na_terminate() {
    // The source stays on the stack: the run ends here.
    global::setmessagesource("terminate");
    global::allmessage(global::INFO, "HYLOMA Terminating.");
    // Thrown instead of leaving the process directly, so the stack unwinds and the code that
    // catches it receives the fatal exit code.
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

// Only a code of exactly -2 selects rule 2; every other code, such as -1 or -5, gets rule 1.
// Callers pass either Tau0 or the file's negative default as the code.
double tau0nodalvalue(double code, double depth) { return code == -2.0 ? tau0_rule2(depth) : tau0_rule1(depth); }

// Turns what was read into the values the time step uses: it checks the run control options
// against the loaded attributes, then fills whatever was not loaded. It runs after readnodalattr,
// and the consistency checks come before the fills so that a bad combination stops early.
void initnodalattr(const hyloma::Array1<double>& DP, int NP, double /*G*/, int NSCREEN, int ScreenUnit, int MYPROC,
                   int /*NABOUT*/, double Z0B) {
    global::ScopedSource source("initnodalattr");
    using hyloma::allocate;

    // Without attributes nothing is allocated yet: the arrays filled here.
    if (NWP == 0) {
        // The arrays start at zero, and the steps below then treat both cases alike, as all load
        // flags are false when no attribute was requested.
        allocate(StartDry, "startdry", NP, 0.0);
        allocate(tau0var, "tau0var", NP, 0.0);
        allocate(tau0base, "tau0base", NP, 0.0);
        allocate(tau0minmax, "tau0minmax", NP, 2, 0.0);
        allocate(FRIC, "fric", NP, 0.0);
        allocate(z0b_var, "z0b_var", NP, 0.0);
        allocate(EVM, "evm", NP, 0.0);
        allocate(EVC, "evc", NP, 0.0);
    }

    // The option code b and the digit code d of a negative Tau0, kept as
    // reals so that no value of Tau0 can overflow them.
    double b = 0.0;
    // Marks the output option: -1 asks for tau0 output. It stays 0 for a Tau0 that is not
    // negative.
    double d = 0.0;
    if (Tau0 < 0.0) {
        // Tau0 = -3.1 gives b = -3 here, and then (-0.1) * 10 - 0.5 = -1.5, which truncates to d =
        // -1. Taking off 0.5 rounds to the nearest digit, so a fraction stored as slightly less
        // than 0.1 still counts as 1. Tau0 = -3 gives -0.5, hence d = 0.
        b = std::trunc(Tau0);
        d = std::trunc((Tau0 - b) * 10.0 - 0.5);
    }

    // The loaded attributes must agree with the run control values.
    if (NWP != 0 && NP != numofnodes) {
        // The attribute arrays have numofnodes entries while the loops below run to NP, so unequal
        // counts would leave nodes out or index past the end.
        static const io::Format mismatch(
            "(////,1X,'!!!!!!!!!!  FATAL ERROR  !!!!!!!!!',        //,1X,'The number of nodes in the grid file "
            "(unit 14) and'        /,1X,'the nodal attributes file (unit 13) must match.',        //,1X,'!!!!!! "
            "EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
        fatal_frame(NSCREEN, ScreenUnit, MYPROC, io::format(mismatch));
    }
    // These attributes are coefficients of the quadratic law. Under the linear law the same
    // numbers would multiply no velocity, so the combination is refused instead of giving a wrong
    // drag.
    if ((loadchezy || loadmanningsn || loadquadraticfric) && nolibf != 1) {
        static const io::Format nonlinear(
            "(////,1X,'!!!!!!!!!!  FATAL ERROR  !!!!!!!!!',        //,1X,'Nonlinear bottom friction coefficients "
            "were loaded'        /,1X,'from the nodal attributes file (unit 13), so ',        /,1X,'NoLiBF must be "
            "set to 1. It is set to ',i2,' in',        /,1X,'the model parameter (unit 15) file.',        //,1X,"
            "'!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
        fatal_frame(NSCREEN, ScreenUnit, MYPROC, io::format(nonlinear, nolibf));
    }
    // Options -3 and -6 build each step's value on a base from the file; without it there would be
    // only the depth rule to start from.
    if ((b == -3.0 || b == -6.0) && !loadtau0) {
        static const io::Format no_base(
            "(////,1X,'!!!!!!!!!!  FATAL ERROR  !!!!!!!!!',        //,1X,'Spatially and temporally varying tau0 "
            "was '        /,1X,'specified in the fort.15 file with Tau0=',E9.2,        /,1X,'but the base value was "
            "not specified in the '        /,1X,'nodal attributes file (unit 13). Please ',        /,1X,'load the "
            "base value using',        /,1X,'primitive_weighting_in_continuity_equation.',        //,1X,'!!!!!! "
            "EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
        fatal_frame(NSCREEN, ScreenUnit, MYPROC, io::format(no_base, Tau0));
    }

    // Canopy coefficients other than 0 and 1 are kept, with a warning.
    if (loadcanopycoef) {
        // One odd value is enough for the warning, and the loop ends there, so the message appears
        // once however many nodes are affected.
        for (int i = 1; i <= NP; ++i) {
            if (vcanopy(i) != 0.0 && vcanopy(i) != 1.0) {
                global::allmessage(global::WARNING,
                                   "Some surface canopy coefficient nodal attribute data are neither 0 nor 1.");
                break;
            }
        }
    }

    // Every node starts wet unless the file says otherwise.
    if (!loadstartdry) StartDry.fill(0.0);

    // The weighting factor: a constant, a depth rule, or the file's
    // values with the depth rule where they are negative.
    if (!loadtau0) {
        // A Tau0 of 0 or more is the coefficient itself; a negative one is a code, never used as a
        // coefficient.
        if (Tau0 >= 0.0) {
            static const io::Format constant(
                "(/,5X,           'A SPATIALLY CONSTANT WEIGHTING COEFFICIENT (Tau0)'           ,/,5X,' WILL BE "
                "USED IN THE GENERALIZED WAVE',           ' CONTINUITY EQUATION.',           /,5X,'Tau0 = ',E15.8,"
                "2X,'1/sec',/)");
            for (int i = 1; i <= NP; ++i) tau0var(i) = Tau0;
            to_log(io::format(constant, Tau0));
        } else {
            static const io::Format variable(
                "(/,5X,'A SPATIALLY VARIABLE WEIGHTING COEFFICIENT (Tau0)'     ,/,5X,' WILL BE USED IN THE "
                "GENERALIZED WAVE',     ' CONTINUITY EQUATION.',     /,5x,'THIS VALUE WILL BE DETERMINED AS "
                "FOLLOWS:')");
            static const io::Format rule2(
                "(/,5X,'IF DEPTH > 200           Tau0 = 0.005',              /,5X,'IF 200   > DEPTH > 1     Tau0 "
                "= 1/DEPTH  ',              /,5X,'IF 1     > DEPTH         Tau0 = 1.0 ')");
            static const io::Format rule1(
                "(/,5X,' IF DEPTH GE 10           -> TAU0 = 0.005',              /,5X,' IF DEPTH LT 10           "
                "-> TAU0 = 0.020',/)");
            // Tau0 goes in whole, fraction included, so only -2.0 itself gives rule 2. The log
            // line below makes the same test and therefore names the rule that was applied.
            for (int i = 1; i <= NP; ++i) tau0var(i) = tau0nodalvalue(Tau0, DP(i));
            to_log(io::format(variable));
            to_log(io::format(Tau0 == -2.0 ? rule2 : rule1));
        }
    } else if (tau0defval < 0.0) {
        // The rule comes from the default, not from the node's own number. With a default of -2, a
        // node left at -2 in 50 m of water gets 0.02, while a node given 0.03 keeps it.
        for (int i = 1; i <= NP; ++i)
            if (tau0var(i) < 0.0) tau0var(i) = tau0nodalvalue(tau0defval, DP(i));
    }

    // The time-varying options.
    if (b == -3.0 || b == -6.0 || b == -7.0) {
        // The base is copied after the depth rules have replaced negative values, because
        // calculatetimevaryingtau0 later overwrites tau0var at each call and would otherwise lose
        // the starting value.
        highrestimevaryingtau0 = true;
        for (int i = 1; i <= NP; ++i) tau0base(i) = tau0var(i);
    } else if (b == -5.0) {
        fulldomaintimevaryingtau0 = true;
        // Bounds from the file are kept; otherwise every node gets the same pair from the run
        // control values. The time-varying rule keeps tau0 between columns 1 and 2.
        if (!loadtau0minmax) {
            for (int i = 1; i <= NP; ++i) {
                tau0minmax(i, 1) = tau0fulldomainmin;
                tau0minmax(i, 2) = tau0fulldomainmax;
            }
        }
    }
    // Independent of the option code, so -3.1 and -5.1 both turn the output on.
    if (d == -1.0) outputtau0 = true;
    if (highrestimevaryingtau0 || fulldomaintimevaryingtau0) {
        static const io::Format varying(
            "(/,5X,'A SPATIALLY TEMPORALLY VARIABLE OPTIMIZED '     ,/,5X,' WEIGHTING COEFFICIENT (Tau0) WILL BE "
            "USED '     ,/,5X,' IN THE GENERALIZED WAVE CONTINUITY EQUATION.',/)");
        // Holds the new values before smoothing. Averaging over neighbours needs them unsmoothed,
        // so it cannot be done in place in tau0var.
        allocate(tau0temp, "tau0temp", NP, 0.0);
        to_log(io::format(varying));
    }
    // Codes -6 and -7 have also set the high-resolution option above, so tau0base is filled when
    // it is copied below.
    if (b == -6.0) timeaveragedtau0 = true;
    if (b == -7.0) backloadedtimeaveragedtau0 = true;
    if (timeaveragedtau0 || backloadedtimeaveragedtau0) {
        allocate(lasttau0, "lasttau0", NP, 0.0);
        // Starting the history at the base value gives the first average something sensible to
        // blend with: with equal weights, a base of 0.02 and a new 0.04 give 0.03. Zeros would
        // pull the first steps down.
        for (int i = 1; i <= NP; ++i) lasttau0(i) = tau0base(i);
    }

    // The bottom friction law.
    iflinbf = nolibf == 0 ? 1 : 0;
    // With nolibf at 0, 1 or 2 exactly one of the three switches is 1. They are used as factors in
    // the friction law, so the parts not chosen drop out.
    ifnlbf = nolibf == 1 ? 1 : 0;
    ifhybf = nolibf == 2 ? 1 : 0;

    // Bottom friction where no friction attribute is loaded.
    if (global::C2DDI) {
        if (loadquadraticfric) {
            // The limit is the floor of the coefficient computed from Manning's n, which would
            // otherwise become very small in deep water.
            if (loadmanningsn) bfcdllimit = cf;
        } else if (loadmanningsn) {
            bfcdllimit = cf;
        } else if (!loadchezy) {
            // The linear law takes its coefficient from TAU. cf is replaced first so that the fill
            // below serves both kinds of law.
            if (nolibf == 0) cf = TAU;
            // Reached only without any friction attribute. With Chezy values alone FRIC is left as
            // it is, because the friction law computes it from them at each call.
            FRIC.fill(cf);
        }
    } else if (global::C3D) {
        // With roughness lengths loaded FRIC needs no starting value here, since the log-law drag
        // sets it from the roughness at each call.
        if (loadz0b_var) {
            bfcdllimit = cf;
        } else {
            // Every node gets the constant roughness. If Manning's n is loaded,
            // bottom_roughness_length derives the roughness from that instead and does not read
            // this array.
            z0b_var.fill(Z0B);
            FRIC.fill(cf);
            if (loadmanningsn) bfcdllimit = cf;
        }
    }

    // Bridge piles: the third parameter in the form the drag law uses.
    // A pile node must have non-zero third and fourth parameters, or the law
    // would divide by zero.
    if (loadbridgepilings) {
        for (int i = 1; i <= NP; ++i) {
            // A zero first parameter means the node has no pile, so its other parameters may be
            // zero and are left alone.
            if (bridgepilings(i, 1) == 0.0) continue;
            if (bridgepilings(i, 3) == 0.0 || bridgepilings(i, 4) == 0.0) {
                // Messages give the label from the mesh file where there is one, so the user can
                // find the node; otherwise the index stands in.
                const int label = mesh::labels.allocated() ? mesh::labels(i) : i;
                refuse("The bridge_pilings_friction_parameters of node " + std::to_string(label) +
                       " have a non-zero first parameter but a zero third or fourth parameter.");
            }
            // Overwrites the value in place: a third parameter of 10 and a fourth of 2 become 4 *
            // 10 / 2 = 20. Running this twice on the same data would scale it again, to 40.
            bridgepilings(i, 3) = 4.0 * bridgepilings(i, 3) / bridgepilings(i, 4);
        }
    }

    // Eddy viscosity and diffusivity where not loaded.
    if (!loadevm) EVM.fill(eslm);
    // With eslc at 0 the array keeps the zeros from its allocation, so there is nothing to fill.
    if (!loadevc && eslc != 0.0) EVC.fill(eslc);
    io::units::flush(log_unit);
}

// Reads one friction coefficient per node into FRIC from the older single-purpose file. Node
// numbers here are indices from 1 to NP in order, not mesh labels, so no dictionary is used.
void readlegacybottomfrictionfile(int NP, int NSCREEN, int ScreenUnit, int MYPROC, int NABOUT) {
    global::ScopedSource source("readlegacybottomfrictionfile");
    const std::string path = global::path_in(sizes::INPUTDIR, "fort.21");
    if (io::units::open(21, path, io::units::Status::Old, io::units::Action::Read) != 0)
        io::units::file_error("Cannot open the bottom friction file", path);
    io::TextReader& in = io::units::reader(21);
    // The array may already exist from the attribute setup; it is then reused and its values are
    // overwritten.
    if (!FRIC.allocated()) hyloma::allocate(FRIC, "fric", NP, 0.0);

    const std::string id = io::read_text(in, text_length);
    for (int i = 1; i <= NP; ++i) {
        int node = 0;
        double value = 0.0;
        read_line_values(in, node, value);
        // The value is stored by position, so a number out of order would mean it belongs to
        // another node. That is fatal here, unlike in the start-dry file.
        if (node != i) {
            static const io::Format not_sequential(
                "(////,1X,'!!!!!!!!!!  WARNING - FATAL ',           'INPUT ERROR  !!!!!!!!!',//,1X,           "
                "'YOUR NODAL FRICTION NUMBERING IS NOT SEQUENTIAL ',           /,1X,'CHECK YOUR UNIT 21 INPUT FILE "
                "CAREFULLY',//,1X,           '!!!!!! EXECUTION WILL NOW BE TERMINATED !!!!!!',//)");
            fatal_frame(NSCREEN, ScreenUnit, MYPROC, io::format(not_sequential));
        }
        FRIC(i) = value;
    }

    static const io::Format identification("(/,5X,'FRICTION FILE IDENTIFICATN : ',A80,/)");
    to_log(io::format(identification, id));
    // An NABOUT of 1 logs only a pointer to the input file; any other value lists all nodes. The
    // list is written after the loop, so a file that fails leaves no partial list.
    if (NABOUT == 1) {
        static const io::Format available(
            "(/,5X,'NODAL BOTTOM FRICTION VALUES ARE AVAILABLE',        /,6X,' IN UNIT 21 INPUT FILE')");
        to_log(io::format(available));
    } else {
        static const io::Format heading("(/,10X,'NODE',5X,'BOTTOM FRICTION FRIC',5X,/)");
        static const io::Format node_line("(7X,I6,6X,E17.10)");
        to_log(io::format(heading));
        for (int i = 1; i <= NP; ++i) to_log(io::format(node_line, i, FRIC(i)));
    }
    io::units::flush(log_unit);
    io::units::close(21);
}

// Reads the older start-dry file into StartDry, with one line for each of the NP nodes. Nodes are
// given by index, not by mesh label.
void readlegacystartdryfile(int NP, int NSCREEN, int ScreenUnit, int MYPROC) {
    global::ScopedSource source("readlegacystartdryfile");
    const std::string path = global::path_in(sizes::INPUTDIR, "fort.12");
    if (io::units::open(12, path, io::units::Status::Old, io::units::Action::Read) != 0)
        io::units::file_error("Cannot open the start-dry file", path);
    io::TextReader& in = io::units::reader(12);
    if (!StartDry.allocated()) hyloma::allocate(StartDry, "startdry", NP, 0.0);

    static const io::Format identification("(5X,'STARTDRY FILE IDENTIFICATION : ',A80,/)");
    to_log(io::format(identification, io::read_text(in, text_length)));
    int ne2 = 0;
    int np2 = 0;
    read_line_values(in, ne2, np2);
    // Exactly NP node lines are read below, so a file made for another mesh is stopped here before
    // any value is stored.
    if (np2 != NP) {
        static const io::Format mismatch(
            "(////,1X,'!!!!!!!!!!  FATAL ERROR  !!!!!!!!!',        //,1X,'THE PARAMETER NE2 AND NP2 MUST MATCH NE "
            "AND NP ',        /,1X,'USER MUST CHECK FORT.12 INPUT FILE ',        //,1X,'!!!!!! EXECUTION WILL NOW "
            "BE TERMINATED !!!!!!',//)");
        fatal_frame(NSCREEN, ScreenUnit, MYPROC, io::format(mismatch));
    }
    for (int i = 1; i <= NP; ++i) {
        int node = 0;
        // The coordinates are read only to reach the value behind them on the line; they are not
        // compared with the mesh.
        double x = 0.0;
        double y = 0.0;
        double value = 0.0;
        read_line_values(in, node, x, y, value);
        // Only a warning, since the value is stored under the number on the line. Lines in the
        // order 1, 3, 2 give two warnings and still fill all three nodes correctly.
        if (node != i) {
            static const io::Format not_sequential(
                "(////,1X,'!!!!!!!!!!  WARNING - NONFATAL ',           'INPUT ERROR  !!!!!!!!!',           //,1X,"
                "'YOUR NODE NUMBERING IS NOT SEQUENTIAL ',           'CHECK YOUR UNIT 12 INPUT FILE CAREFULLY',//)");
            const std::string text = io::format(not_sequential);
            to_screen(NSCREEN, ScreenUnit, MYPROC, text);
            to_log(text);
        }
        // The value goes to the node the line names, which must exist.
        if (node < 1 || node > NP)
            refuse("The start-dry file gives node " + std::to_string(node) + " at " + where(in) +
                   ", but the mesh has nodes 1 to " + std::to_string(NP) + ".");
        // If a number occurs twice the later line wins, and a node that is never named keeps the
        // value it had before.
        StartDry(node) = value;
    }
    io::units::flush(log_unit);
    io::units::close(12);
}

}  // namespace nodalattributes
