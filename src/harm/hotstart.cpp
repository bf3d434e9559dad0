// The comparison of the harmonic analysis parameters a binary hot start file
// was written with against this run's. The hot start reader calls it once it
// has read the parameters and constituents of the block, before it reads
// the sums: sums taken with other constituents, stations or selectors would
// be continued as if they were this run's.
#include <cmath>
#include <string>

#include "global/control.hpp"
#include "global/messages.hpp"
#include "harm/hotstart_block.hpp"
#include "io/format.hpp"
#include "mesh/mesh.hpp"

namespace harm {

namespace {

// Two reals agree when their sum is negligible or their relative
// difference is below 1e-6.
bool reals_agree(double a, double b) {
    const double sum = std::fabs(a + b);
    if (sum < 1.0e-30) return true;
    return std::fabs(a - b) / sum < 1.0e-6;
}

// A constituent name as the file holds it: 10 characters, blank-padded.
std::string name10(const std::string& name) { return constituentField(name).substr(0, 10); }

struct IntegerItem {
    int run, file;
    const char* format;
};

}  // namespace

void checkHAHotstart() {
    global::ScopedSource source("checkHAHotstart");
    global::logmessage(global::INFO, "Comparing harmonic parameters in hotstart file to fort.15...");

    const IntegerItem items[] = {
        {NZ, inz,
         "('NZ COMPUTED FROM UNIT 14 INPUT = ',I2,           ', NZ READ IN FROM HOT START FILE = ',I2)"},
        {nf, inf,
         "('NF COMPUTED FROM UNIT 14 INPUT = ',I2,           ', NF READ IN FROM HOT START FILE = ',I2)"},
        {MM, imm,
         "('MM COMPUTED FROM UNIT 14 INPUT = ',I2,           ', MM READ IN FROM HOT START FILE = ',I2)"},
        {mesh::NP, inp,
         "('NP READ IN FROM UNIT 14 = ',I2,              ', NP READ IN FROM HOT START FILE = ',I2)"},
        {global::NSTAE, instae,
         "('NSTAE READ IN FROM UNIT 15 = ',I2,           ', NSTAE READ IN FROM HOT START FILE = ',I2)"},
        {global::NSTAV, instav,
         "('NSTAV READ IN FROM UNIT 15 = ',I2,              ', NSTAV READ IN FROM HOT START FILE = ',I2)"},
        {NHASE, inhase,
         "('NHASE READ IN FROM UNIT 15 = ',I2,           ', NHASE READ IN FROM HOT START FILE = ',I2)"},
        {NHASV, inhasv,
         "('NHASV READ IN FROM UNIT 15 = ',I2,           ', NHASV READ IN FROM HOT START FILE = ',I2)"},
        {NHAGE, inhage,
         "('NHAGE READ IN FROM UNIT 15 = ',I2,           ', NHAGE READ IN FROM HOT START FILE = ',I2)"},
        {NHAGV, inhagv,
         "('NHAGV READ IN FROM UNIT 15 = ',I2,           ', NHAGV READ IN FROM HOT START FILE = ',I2)"},
        {NFREQ, infreq,
         "('NFREQ COMPUTED FROM UNIT 15 INPUT = ',I2,           ', NFREQ READ IN FROM HOT START FILE = ',I2)"},
    };

    // Any difference of a count or switch, a name, or a real beyond the
    // relative tolerance is a mismatch.
    iflag = 0;
    for (const IntegerItem& item : items)
        if (item.run != item.file) iflag = 1;
    const int K = nf + NFREQ;
    for (int k = 1; k <= K; ++k) {
        if (inamefr(k) != name10(namefr(k))) iflag = 1;
        if (!reals_agree(hafreq(k), ifreq(k)) || !reals_agree(haff(k), iff(k)) || !reals_agree(haface(k), iface(k)))
            iflag = 1;
    }
    if (iflag == 0) {
        global::logmessage(global::INFO, "Harmonic data in hotstart file matches fort.15. PASSED.");
        return;
    }

    // The report: every item whose two values differ at all, this run's
    // value first.
    static const io::Format heading("('***** DISCREPANCY IN HARMONIC ANALYSIS HOT ',        'START FILE *****')");
    global::allmessage(global::ERROR, io::format(heading));
    for (const IntegerItem& item : items) {
        if (item.run == item.file) continue;
        const io::Format line(item.format);
        global::allmessage(global::ERROR, io::format(line, item.run, item.file));
    }
    static const io::Format name_line("('FOR CONSTITUENT # ',I3,              ', NAMEFR READ IN FROM UNIT 15 = ',A10,"
                                      "              ', NAMEFR READ IN FROM HOT START FILE = ',A10)");
    static const io::Format freq_line("('FOR CONSTITUENT # ',I3,              ', FREQ READ IN FROM UNIT 15 = ',D20.10,"
                                      "              ', FREQ READ IN FROM HOT START FILE = ',D20.10)");
    static const io::Format ff_line("('FOR CONSTITUENT # ',I3,              ', FF READ IN FROM UNIT 15 = ',F10.5,"
                                    "              ', FF READ IN FROM HOT START FILE = ',F10.5)");
    static const io::Format face_line("('FOR CONSTITUENT # ',I3,              ', FACE READ IN FROM UNIT 15 = ',F10.5,"
                                      "              ', FACE READ IN FROM HOT START FILE = ',F10.5)");
    for (int k = 1; k <= K; ++k) {
        if (name10(namefr(k)) != inamefr(k))
            global::allmessage(global::ERROR, io::format(name_line, k, name10(namefr(k)), inamefr(k)));
        if (hafreq(k) != ifreq(k)) global::allmessage(global::ERROR, io::format(freq_line, k, hafreq(k), ifreq(k)));
        if (haff(k) != iff(k)) global::allmessage(global::ERROR, io::format(ff_line, k, haff(k), iff(k)));
        if (haface(k) != iface(k)) global::allmessage(global::ERROR, io::format(face_line, k, haface(k), iface(k)));
    }
    harmonicTerminate();
}

}  // namespace harm
