// The nine namelist groups of the run control file: each group's keys bound
// to the module variables they set, the search log of every group, each
// group's own handling of a missing or faulty group, and its ECHO lines.
//
// read_input runs these right after opening "fort.15", before any fixed
// line, so a group may stand anywhere after the last fixed line. Each search
// starts at the beginning of the file, and unit 15 is rewound after each so
// that the fixed lines start at line 1.
#include <span>
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "gwce/gwce.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/namelist.hpp"
#include "io/units.hpp"
#include "read_input/read_input.hpp"
#include "read_input/steps.hpp"
#include "subdomain/subdomain.hpp"
#include "weir/weir.hpp"
#include "wetdry/wetdry.hpp"
#include "owiwind/owiwind.hpp"
#include "wind/wind.hpp"
#include "write_output/write_output.hpp"

namespace nl = io::namelist;

// Sorts the reader's status by sign: zero is found, negative is end of file, positive is a fault.
// It only logs; it never stops the run, so each caller decides what a fault means. The first two
// cases are INFO messages, while a fault goes through allmessage as an ERROR.
void logNameListReadStatus(std::string_view name, int status, std::string_view detail) {
    global::ScopedSource source("logNameListReadStatus");
    const std::string group(global::trim_trailing_blanks(name));
    if (status == 0) {
        global::logmessage(global::INFO, "The " + group + " namelist was found.");
    } else if (status < 0) {
        global::logmessage(global::INFO, "End-of-file when searching for " + group + ".");
    } else {
        // The reader's own account names the file, the line and the item.
        static const io::Format fault("(a,i0,a)");
        // The tail closes the sentence right after the code. With status 7 and no detail the
        // message ends "error code 7."; with the detail "bad item" it ends "error code 7 (bad
        // item)."
        const std::string tail = detail.empty() ? std::string(".") : " (" + std::string(detail) + ").";
        global::scratchmessage =
            io::format(fault, "Could not read " + group + " namelist. The read ended with error code ", status, tail);
        global::allmessage(global::ERROR, global::scratchmessage);
    }
}

namespace {

constexpr int control_unit = 15;

// The line also stays in the shared global scratchmessage until the next message replaces it, so
// nothing should rely on that text surviving a call.
void echo(const std::string& line) {
    global::scratchmessage = line;
    global::logmessage(global::ECHO, global::scratchmessage);
}

// Returns exactly length characters: longer text is cut and shorter text is filled with blanks.
// With length 10, a 7-character name gains 3 blanks and an empty one becomes 10 blanks.
std::string padded(const std::string& text, std::size_t length) {
    std::string out = text.substr(0, length);
    out.resize(length, ' ');
    return out;
}

// Searches one group and logs the search; a fault comes back for the
// group's own handling.
nl::Result search_group(const io::TextReader& file, std::string_view group, std::string_view logged_name,
                        std::span<const nl::Key> keys) {
    // The group name is what the file is searched for, while logged_name appears only in the log,
    // so the two may differ in spelling. Callers that drop the result carry on after a fault, with
    // whatever values the bound variables then hold.
    nl::Result r = nl::read_group(file, group, keys);
    logNameListReadStatus(logged_name, r.status, r.message);
    return r;
}

// Groups 1 and 8 share their handling: a fault ends the run, and a group
// that stood at the very end of the file with its switch on counts as found
// after a warning.
bool found_flag(int status, bool switch_on, std::string_view group) {
    if (status == 0) return true;
    if (status < 0) {
        // Callers work out switch_on after the search, so it reflects the value the search left in
        // the variable. With a negative status, a switch that is off means absent, and one that is
        // on means found, with the warning below.
        if (!switch_on) return false;
        global::allmessage(global::WARNING, std::string(group) +
                                                " NAMELIST PRESENT, BUT AT THE END OF FILE WITH NO ADVANCING "
                                                "CHARACTER.");
        return true;
    }
    global::allmessage(global::ERROR, "THERE WAS A PROBLEM PROCESSING THE " + std::string(group) +
                                          " NAMELIST IN THE FORT.15 FILE.  SHUTTING DOWN HYLOMA NOW.");
    // No return value follows, so this path relies on the call not coming back.
    hyloma_mod::HYLOMA_Terminate();
}

void time_bathy_control(const io::TextReader& file) {
    const nl::Key keys[] = {
        {"nddt", &global::NDDT},
        {"btiminc", &global::BTIMINC},
        {"bchgtiminc", &global::bchgtiminc},
    };
    // The logged name keeps its historic spelling.
    nl::Result r = search_group(file, "TimeBathyControl", "TimeBatyhControl", keys);
    // The switch must be tested after the search, since the search may set NDDT. Any nonzero value
    // counts as on, negative ones included.
    const bool found = found_flag(r.status, global::NDDT != 0, "TimeBathyControl");
    // The descriptors pair up with the arguments in order: each label takes an a, then found takes
    // l, nddt i0 and the two increments e15.8. A value added to the echo needs its own pair here.
    static const io::Format line("(a,l,a,i0,a,e15.8,a,e15.8)");
    echo(io::format(line, "found_tbc_nml=", found, " nddt=", global::NDDT, " btiminc=", global::BTIMINC,
                    " bchgtiminc=", global::bchgtiminc));
}

void subdomain_modeling(const io::TextReader& file) {
    const nl::Key keys[] = {{"subdomainOn", &subdomain::subdomainOn}};
    // The result is dropped: a missing or faulty group is logged, the run goes on, and the echo
    // shows the value in force.
    search_group(file, "subdomainModeling", "subdomainModeling", keys);
    echo(io::list_line("subdomainOn=", subdomain::subdomainOn));
}

void met_control(const io::TextReader& file) {
    // The length 10 given for DragLawString is repeated in the padded call of the echo below, so
    // the two have to change together.
    const nl::Key keys[] = {
        {"WindDragLimit", &wind::WindDragLimit},
        {"DragLawString", &wind::draglawstring, 10},
        {"rhoAir", &global::rhoair},
        {"invertedBarometerOnElevationBoundary", &gwce::invertedbarometeronelevationboundary},
        {"outputWindDrag", &global::outputwinddrag},
        {"nPowellSearchDomains", &owiwind::npowellsearchdomains},
    };
    search_group(file, "metControl", "metControl", keys);
    echo(io::list_line("WindDragLimit=", wind::WindDragLimit, " DragLawString=", padded(wind::draglawstring, 10),
                       " rhoAir=", global::rhoair, " invertedBarometerOnElevationBoundary=",
                       gwce::invertedbarometeronelevationboundary, " outputWindDrag=", global::outputwinddrag,
                       " nPowellSearchDomains=", owiwind::npowellsearchdomains));
}

// Reads the group without search_group because its log wording differs: an absent group gets only
// the "was not found" message, with no end-of-file line.
void tvw_control(const io::TextReader& file) {
    const nl::Key keys[] = {
        {"use_tvw", &global::use_tvw},
        {"tvw_file", &global::tvw_file, global::tvw_file_length},
        {"nout_tvw", &global::nout_tvw},
        {"touts_tvw", &global::touts_tvw},
        {"toutf_tvw", &global::toutf_tvw},
        {"nspool_tvw", &global::nspool_tvw},
    };
    // The output keys start at the missing value, so that the settings of
    // the full-domain elevation output can stand in for any left out.
    global::nout_tvw = global::missing_int;
    global::touts_tvw = global::missing_real;
    global::toutf_tvw = global::missing_real;
    global::nspool_tvw = global::missing_int;
    // The missing values have to be in place before this read; set afterwards, they would wipe out
    // what the group gave. set_weir_output_timing later compares against the same values to see
    // which keys were left out.
    nl::Result r = nl::read_group(file, "tvwControl", keys);
    if (r.status > 0) {
        // A faulty group must not pass for an absent one without a word.
        logNameListReadStatus("tvwControl", r.status, r.message);
    }
    // A faulty group reaches this branch too, after its error has been logged, and is then treated
    // as absent instead of ending the run.
    if (r.status != 0) {
        global::logmessage(global::INFO, "The tvwControl namelist was not found.");
        weir::found_tvw_nml = false;
        return;
    }
    global::logmessage(global::INFO, "The tvwControl namelist was found.");
    weir::found_tvw_nml = true;
    // The weir switch overrides the output code: a group with use_tvw off and nout_tvw = 1 ends
    // with 0. Zero differs from the missing value, so it reads as output turned off and not as a
    // key left out.
    if (!global::use_tvw) global::nout_tvw = 0;
}

void wave_coupling(const io::TextReader& file) {
    const nl::Key keys[] = {{"WaveWindMultiplier", &global::WaveWindMultiplier}};
    search_group(file, "waveCoupling", "waveCoupling", keys);
    echo(io::list_line("WaveWindMultiplier=", global::WaveWindMultiplier));
}

void wet_dry_control(const io::TextReader& file) {
    const nl::Key keys[] = {
        {"outputNodeCode", &write_output::outputNodeCode},
        {"outputNOFF", &write_output::outputnoff},
        {"noffActive", &wetdry::noffactive},
        {"StatPartWetFix", &global::statpartwetfix},
        {"How2FixStatPartWet", &global::how2fixstatpartwet},
    };
    // Neither an absent nor a faulty group stops the run here; the five echoes below show the
    // settings that apply.
    search_group(file, "wetDryControl", "wetDryControl", keys);
    static const io::Format flag("(a,l)");
    // The i1 descriptor leaves room for a single digit, unlike the i0 used for other integers
    // here.
    static const io::Format rule("(a,i1)");
    echo(io::format(flag, "outputNodeCode=", write_output::outputNodeCode));
    echo(io::format(flag, "outputNOFF=", write_output::outputnoff));
    echo(io::format(flag, "noffActive=", wetdry::noffactive));
    echo(io::format(flag, "StatPartWetFix=", global::statpartwetfix));
    echo(io::format(rule, "How2FixStatPartWet=", global::how2fixstatpartwet));
}

void inundation_output_control(const io::TextReader& file) {
    const nl::Key keys[] = {
        {"inundationOutput", &global::inundationOutput},
        {"inunThresh", &global::inunthresh},
    };
    // As for the wet and dry settings, the result is not used: the search is logged and the echo
    // reports the values either way.
    search_group(file, "inundationOutputControl", "inundationOutputControl", keys);
    static const io::Format flag("(a,l)");
    static const io::Format depth("(a,e15.8)");
    echo(io::format(flag, "inundationOutput=", global::inundationOutput));
    echo(io::format(depth, "inunThresh=", global::inunthresh));
}

void smag_control(const io::TextReader& file) {
    const nl::Key keys[] = {
        {"SMAG_COMP_FLAG", &global::SMAG_COMP_FLAG},
        {"SMAG_UPPER_LIM", &global::smag_upper_lim},
        {"SMAG_LOWER_LIM", &global::smag_lower_lim},
    };
    nl::Result r = search_group(file, "Smag_Control", "Smag_Control", keys);
    // A fault ends the run inside this call, so the echo below is reached only when the group was
    // read or counted as absent or found at the end of the file.
    const bool found = found_flag(r.status, global::SMAG_COMP_FLAG, "Smag_Control");
    static const io::Format line("(a,l,a,l,a,e15.8,a,e15.8)");
    echo(io::format(line, " FOUND_SMAG_NML=", found, " SMAG_COMP_FLAG=", global::SMAG_COMP_FLAG,
                    " SMAG_UPPER_LIM=", global::smag_upper_lim, " SMAG_LOWER_LIM=", global::smag_lower_lim));
}

void dynamic_water_level_correction_control(const io::TextReader& file) {
    const nl::Key keys[] = {
        {"dynamicWaterLevelCorrectionFileName", &wind::dynamicwaterlevelcorrectionfilename, 2048},
        {"dynamicWaterLevelCorrectionSkipSnaps", &wind::dynamicwaterlevelcorrectionskipsnaps},
        {"dynamicWaterLevelCorrectionMultiplier", &wind::dynamicwaterlevelcorrectionmultiplier},
        {"dynamicWaterLevelCorrectionRampStart", &wind::dynamicWaterLevelCorrectionRampStart},
        {"dynamicWaterLevelCorrectionRampEnd", &wind::dynamicWaterLevelCorrectionRampEnd},
        {"dynamicWaterLevelCorrectionRampReferenceTime", &wind::dynamicWaterLevelCorrectionRampReferenceTime, 10},
    };
    nl::Result r =
        search_group(file, "dynamicWaterLevelCorrectionControl", "dynamicWaterLevelCorrectionControl", keys);
    static const io::Format text("(a,a)");
    static const io::Format count("(a,i0)");
    static const io::Format real("(a,f15.7)");
    // Trailing blanks are removed once, for both the echo and the comparison with "null" below,
    // which a blank-filled name would otherwise fail to match.
    const std::string file_name(global::trim_trailing_blanks(wind::dynamicwaterlevelcorrectionfilename));
    echo(io::format(text, "dynamicWaterLevelCorrectionFileName=", file_name));
    echo(io::format(count, "dynamicWaterLevelCorrectionSkipSnaps=", wind::dynamicwaterlevelcorrectionskipsnaps));
    echo(io::format(real, "dynamicWaterLevelCorrectionMultiplier=", wind::dynamicwaterlevelcorrectionmultiplier));
    echo(io::format(real, "dynamicWaterLevelCorrectionRampStart=", wind::dynamicWaterLevelCorrectionRampStart));
    echo(io::format(real, "dynamicWaterLevelCorrectionRampEnd=", wind::dynamicWaterLevelCorrectionRampEnd));
    echo(io::format(text, "dynamicWaterLevelCorrectionRampReferenceTime=",
                    global::trim_trailing_blanks(wind::dynamicWaterLevelCorrectionRampReferenceTime)));
    // The name alone decides whether the correction is used, not whether the group was found. The
    // match is exact, so "null" turns it off while "NULL" would count as a file name.
    global::usingdynamicwaterlevelcorrection = file_name != "null";
    // Only a positive status ends the run; a negative one lets it continue. The stop comes last so
    // that the settings as read are already echoed, whereas found_flag stops before its group's
    // echo.
    if (r.status > 0) hyloma_mod::HYLOMA_Terminate();
}

}  // namespace

namespace read_input_steps {

// The reader passed in has to be the one for unit 15, because the loop searches through file but
// rewinds by unit number.
void read_namelist_groups(io::TextReader& file) {
    using Group = void (*)(const io::TextReader&);
    // The table order is the order of the groups' messages in the log. A new group needs a
    // function of this signature and an entry here; its position in the control file does not
    // matter.
    static constexpr Group groups[] = {
        time_bathy_control, subdomain_modeling,        met_control,  tvw_control,
        wave_coupling,      wet_dry_control,           inundation_output_control,
        smag_control,       dynamic_water_level_correction_control,
    };
    for (Group group : groups) {
        group(file);
        // This runs after the last group as well, which is what leaves the file at its first line
        // for the fixed rows.
        io::units::rewind(control_unit);
    }
}

}  // namespace read_input_steps
