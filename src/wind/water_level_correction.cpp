// The dynamic water level correction: the reader of its file, the position
// in time of its datasets, the ramp and the multiplier.
#include "wind/water_level_correction.hpp"

#include <cstdint>
#include <string>
#include <string_view>

#include "global/global.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "wind/wind.hpp"
#include "runtime/signals.hpp"

namespace wind {

namespace {

std::string file_setting() {
    return global::trimmed(dynamicwaterlevelcorrectionfilename);
}

// A line of the file that could not be read: the line and the read's
// status; a bad value is named too. The run ends as a read error.
[[noreturn]] void read_failure(const io::ReadResult& r) {
    using global::allmessage;
    if (r.status == io::read_end_of_file) allmessage(global::ERROR, "Unexpectedly reached end-of-file.");
    allmessage(global::ERROR, "I/O error during file access.");
    allmessage(global::INFO, "Check the fort.16 file for more information.");
    if (global::NABOUT > 0)
        allmessage(global::INFO, "Reducing the value of NABOUT to 0 will maximize the information written to the "
                                 "fort.16 file, which may aid in troubleshooting this issue.");
    allmessage(global::ERROR, "Could not read line " + std::to_string(dynamicwaterlevelcorrectioncurrentline) +
                                  " of " + file_setting() + ".");
    if (r.status > 0 && !r.what.empty()) allmessage(global::ERROR, "On that line: " + r.what + ".");
    static const io::Format flag("(a,i0,a)");
    allmessage(global::ERROR,
               io::format(flag, "The value of the i/o error flag was ", r.status < 0 ? -1 : r.status, "."));
    windTerminate(hyloma::exit_io);
}

// One value from the next line of the header.
void read_header_value(io::TextReader& in, double& value) {
    const io::ReadResult r = io::try_read_values(in, value);
    if (r.status != io::read_ok) read_failure(r);
}

// The file on its unit: the global output directory first, then the name
// as given.
void open_correction_file() {
    const std::string name = file_setting();
    int status = 0;
    global::openFileForRead(correctionunit, global::path_in(sizes::GLOBALDIR, name),
                            status);
    if (status > 0) global::openFileForRead(correctionunit, name, status);
    if (status > 0) windTerminate(hyloma::exit_io);
}

// The ramp times as model times: "coldstart" takes them as given,
// "hotstart" from the reference time.
void resolve_ramp(double reference) {
    const std::string_view ref = global::trim_trailing_blanks(dynamicWaterLevelCorrectionRampReferenceTime);
    double& start = dynamicWaterLevelCorrectionRampStart;
    double& end = dynamicWaterLevelCorrectionRampEnd;
    if (ref == "coldstart" || ref == "COLDSTART" || ref == "ColdStart" || ref == "Coldstart") {
        if (start < 0.0 || end < 0.0) {
            global::allmessage(global::ERROR, "Water level correction ramp reference time was set to coldstart but "
                                              "negative ramp time(s) were found.");
            windTerminate();
        }
    } else if (ref == "hotstart" || ref == "HOTSTART" || ref == "HotStart" || ref == "Hotstart") {
        start = start + reference;
        end = end + reference;
    } else {
        global::allmessage(global::ERROR, "Water level correction ramp reference time was set to \"" +
                                              std::string(ref) +
                                              "\" which is not a valid value. The "
                                              "dynamicWaterLevelCorrectionRampReferenceTime parameter must be set to "
                                              "\"coldstart\" or \"hotstart\".");
        windTerminate();
    }
    if (start > end) {
        global::allmessage(global::ERROR,
                           "dynamicWaterLevelCorrectionRampStart is after dynamicWaterLevelCorrectionRampEnd.");
        windTerminate();
    }
}

// The header, the datasets the skip count puts at t0 and one increment
// later, and the ramp measured from ramp_reference.
void set_up(double t0, double ramp_reference) {
    global::ScopedSource source("initDynamicWaterLevelCorrection");
    using global::allmessage;

    // The file, for the rest of the run.
    open_correction_file();
    io::TextReader& in = io::units::reader(correctionunit);
    const int np = mesh::NP > 0 ? mesh::NP : 0;
    hyloma::allocate(dynamicwaterlevelcorrectionsold_m, "dynamicwaterlevelcorrectionsold_m", np, 0.0);
    hyloma::allocate(dynamicwaterlevelcorrectionsnew_m, "dynamicwaterlevelcorrectionsnew_m", np, 0.0);

    // Comment, time increment and default value.
    static const io::Format real("(a,f15.7)");
    dynamicwaterlevelcorrectioncurrentline = 1;
    const io::ReadResult comment = io::try_read_text(in, 2048, dynamicWaterLevelCorrectionComment);
    if (comment.status != io::read_ok) read_failure(comment);
    allmessage(global::ECHO, "dynamicWaterLevelCorrectionComment: " +
                                 global::trimmed(dynamicWaterLevelCorrectionComment));
    dynamicwaterlevelcorrectioncurrentline = 2;
    read_header_value(in, dynamicWaterLevelCorrectionTimeIncrement);
    allmessage(global::ECHO,
               io::format(real, "dynamicWaterLevelCorrectionTimeIncrement: ", dynamicWaterLevelCorrectionTimeIncrement));
    // Written so that a NaN increment is refused too.
    if (!(dynamicWaterLevelCorrectionTimeIncrement > 0.0)) {
        allmessage(global::ERROR, "Water level correction time increment dynamicWaterLevelCorrectionTimeIncrement "
                                  "must be greater than zero");
        windTerminate();
    }
    dynamicwaterlevelcorrectioncurrentline = 3;
    read_header_value(in, dynamicWaterLevelCorrectionDefaultValue);
    allmessage(global::ECHO,
               io::format(real, "dynamicWaterLevelCorrectionDefaultValue: ", dynamicWaterLevelCorrectionDefaultValue));

    // The datasets of t0 and t0 + increment by the skip count: S >= 0 reads
    // S + 2 datasets, S = -1 one (after a zero one), S < -1 none.
    dynamicwaterlevelcorrectionsold_m.fill(0.0);
    dynamicwaterlevelcorrectionsnew_m.fill(0.0);
    dynamicwaterlevelcorrectiondatasetcounter = 0;
    dynamicwaterlevelcorrectionblanksnaps = 2;
    const int S = dynamicwaterlevelcorrectionskipsnaps;
    if (S >= -1) {
        while (!dynamicwaterlevelcorrectionfileended) {
            readDynamicWaterLevelCorrectionDataSet();
            --dynamicwaterlevelcorrectionblanksnaps;
            if (static_cast<long>(dynamicwaterlevelcorrectiondatasetcounter) > static_cast<long>(S) + 1) break;
        }
    }
    dynamicwaterlevelcorrectiontimeold = t0;
    dynamicwaterlevelcorrectiontimenew = t0 + dynamicWaterLevelCorrectionTimeIncrement;

    resolve_ramp(ramp_reference);
}

// The file moved on as far as time t needs (t never decreases).
void advance(double t) {
    if (dynamicwaterlevelcorrectionisconstant || !(t > dynamicwaterlevelcorrectiontimenew)) return;
    if (dynamicwaterlevelcorrectionfileended) {
        dynamicwaterlevelcorrectionisconstant = true;
        return;
    }
    const long S = dynamicwaterlevelcorrectionskipsnaps;
    do {
        if (-static_cast<long>(dynamicwaterlevelcorrectionblanksnaps) > S)
            ++dynamicwaterlevelcorrectionblanksnaps;
        else
            readDynamicWaterLevelCorrectionDataSet();
        dynamicwaterlevelcorrectiontimeold = dynamicwaterlevelcorrectiontimenew;
        dynamicwaterlevelcorrectiontimenew = dynamicwaterlevelcorrectiontimeold + dynamicWaterLevelCorrectionTimeIncrement;
    } while (!dynamicwaterlevelcorrectionfileended && t > dynamicwaterlevelcorrectiontimenew);
}

// The ramp factor at time t: 0 before the start, 1 from the end on, linear
// between. A ramp of no length is 0 before its end and 1 from it on.
double ramp_factor(double t) {
    const double start = dynamicWaterLevelCorrectionRampStart;
    const double end = dynamicWaterLevelCorrectionRampEnd;
    if (t < start) return 0.0;
    if (t > end || !(end > start)) return 1.0;
    return (t - start) / (end - start);
}

// The correction of time t from the datasets in use.
void evaluate(hyloma::Array1<double>& corrections, double t) {
    const hyloma::Array1<double>& old_m = dynamicwaterlevelcorrectionsold_m;
    const hyloma::Array1<double>& new_m = dynamicwaterlevelcorrectionsnew_m;
    const double told = dynamicwaterlevelcorrectiontimeold;
    const double tnew = dynamicwaterlevelcorrectiontimenew;
    // At the newer dataset's time (and once constant), that dataset alone.
    if (dynamicwaterlevelcorrectionisconstant || t == tnew) {
        for (int i = 1; i <= mesh::NP; ++i) corrections(i) = new_m(i);
    } else {
        for (int i = 1; i <= mesh::NP; ++i) corrections(i) = old_m(i) + (new_m(i) - old_m(i)) * (t - told) / (tnew - told);
    }
    const double factor = ramp_factor(t);
    const double m = dynamicwaterlevelcorrectionmultiplier;
    for (int i = 1; i <= mesh::NP; ++i) {
        if (factor == 0.0) corrections(i) = 0.0;
        corrections(i) = corrections(i) * factor * m;
    }
}

}  // namespace

void readDynamicWaterLevelCorrectionDataSet() {
    global::ScopedSource source("readDynamicWaterLevelCorrectionDataSet");
    hyloma::Array1<double>& old_m = dynamicwaterlevelcorrectionsold_m;
    hyloma::Array1<double>& new_m = dynamicwaterlevelcorrectionsnew_m;
    for (int i = 1; i <= mesh::NP; ++i) {
        old_m(i) = new_m(i);
        new_m(i) = dynamicWaterLevelCorrectionDefaultValue;
    }

    io::TextReader& in = io::units::reader(correctionunit);
    static std::string line;
    for (;;) {
        // The end of the file ends the dataset, and the file.
        if (io::try_read_text(in, 1024, line).status != io::read_ok) {
            dynamicwaterlevelcorrectionfileended = true;
            ++dynamicwaterlevelcorrectiondatasetcounter;
            global::allmessage(global::INFO, "Finished reading the final water level correction dataset from \"" +
                                                 file_setting() + "\".");
            if (dynamicwaterlevelcorrectiondatasetcounter == 1) {
                dynamicwaterlevelcorrectionisconstant = true;
                global::allmessage(global::INFO, "Only one water level correction dataset was found. The water "
                                                 "level correction will therefore be constant in time.");
            }
            return;
        }
        dynamicwaterlevelcorrectioncurrentline = static_cast<int>(in.line_number());
        if (line[1] == '#') {
            ++dynamicwaterlevelcorrectiondatasetcounter;
            return;
        }
        std::int32_t node = 0;
        double value = 0.0;
        const io::ReadResult r = io::try_read_string_values(line, node, value);
        if (r.status != io::read_ok) read_failure(r);
        if (node < 1 || node > mesh::NP) {
            static const io::Format out_of_range("(a,i0,a)");
            global::allmessage(global::ERROR, io::format(out_of_range, "The node number on line ",
                                                         dynamicwaterlevelcorrectioncurrentline,
                                                         " of the water  correction file is out of range."));
            global::allmessage(global::ERROR, "The node number read from " + file_setting() + " is " +
                                                  std::to_string(node) + "; the mesh has nodes 1 to " +
                                                  std::to_string(mesh::NP) + ".");
            windTerminate();
        }
        new_m(node) = value;
    }
}

void initDynamicWaterLevelCorrection(double time) { set_up(time, time); }

void getDynamicWaterLevelCorrections(hyloma::Array1<double>& corrections, double time) {
    global::ScopedSource source("getDynamicWaterLevelCorrections");
    advance(time);
    evaluate(corrections, time);
}

}  // namespace wind
