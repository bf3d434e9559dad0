// Harmonic analysis parameters, allocation, the check of the output
// selectors, the start-up initialisation and the module's fatal exit.
// read_input calls the allocation and the check while it reads the harmonic
// lines of "fort.15"; HYLOMA_Init calls initHarmonicParameters before the
// cold or hot start, so that a hot start can put its sums over the zeros.
#include "harm/harm.hpp"

#include <cstdio>
#include <string>

#include "global/global.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"

namespace harm {

void ALLOC_HA() {
    using hyloma::allocate;
    const int nh = sizes::MNHARF;
    allocate(hafreq, "hafreq", nh, 0.0);
    allocate(haff, "haff", nh, 0.0);
    allocate(haface, "haface", nh, 0.0);
    allocate(namefr, "namefr", nh, std::string(10, ' '));
    allocate(ha, "ha", 2 * nh, 2 * nh, 0.0);
    allocate(hap, "hap", 2 * nh, 0.0);
    allocate(hax, "hax", 2 * nh, 0.0);
    allocate(gloelv, "gloelv", 2 * nh, sizes::MNP, 0.0);
    allocate(gloulv, "gloulv", 2 * nh, sizes::MNP, 0.0);
    allocate(glovlv, "glovlv", 2 * nh, sizes::MNP, 0.0);
    allocate(staelv, "staelv", 2 * nh, sizes::MNSTAE, 0.0);
    allocate(staulv, "staulv", 2 * nh, sizes::MNSTAV, 0.0);
    allocate(stavlv, "stavlv", 2 * nh, sizes::MNSTAV, 0.0);
    allocate(ifreq, "ifreq", nh, 0.0);
    allocate(iff, "iff", nh, 0.0);
    allocate(iface, "iface", nh, 0.0);
    allocate(inamefr, "inamefr", nh, std::string(10, ' '));
    allocate(emag, "emag", nh, sizes::MNSTAE, 0.0);
    allocate(phasede, "phasede", nh, sizes::MNSTAE, 0.0);
    allocate(umag, "umag", nh, sizes::MNSTAV, 0.0);
    allocate(phasedu, "phasedu", nh, sizes::MNSTAV, 0.0);
    allocate(vmag, "vmag", nh, sizes::MNSTAV, 0.0);
    allocate(phasedv, "phasedv", nh, sizes::MNSTAV, 0.0);
    allocate(emagt, "emagt", nh, sizes::MNP, 0.0);
    allocate(phaseden, "phaseden", nh, sizes::MNP, 0.0);
    allocate(umagt, "umagt", nh, sizes::MNP, 0.0);
    allocate(phasedut, "phasedut", nh, sizes::MNP, 0.0);
    allocate(vmagt, "vmagt", nh, sizes::MNP, 0.0);
    allocate(phasedvt, "phasedvt", nh, sizes::MNP, 0.0);
    allocate(basis, "basis", 2 * nh, 0.0);
}

void ALLOC_MAIN14() {
    const int np = sizes::MNP;
    for (auto [array, name] : {std::pair{&xvelav, "xvelav"}, {&yvelav, "yvelav"}, {&xvelva, "xvelva"},
                               {&yvelva, "yvelva"}, {&elav, "elav"},     {&elva, "elva"},
                               {&eav, "eav"},       {&esq, "esq"},       {&eavdif, "eavdif"},
                               {&evadif, "evadif"}, {&uav, "uav"},       {&usq, "usq"},
                               {&uavdif, "uavdif"}, {&uvadif, "uvadif"}, {&vav, "vav"},
                               {&vsq, "vsq"},       {&vavdif, "vavdif"}, {&vvadif, "vvadif"}}) {
        hyloma::allocate(*array, name, np, 0.0);
    }
}

void checkHarmonicParameters() {
    global::ScopedSource source("checkHarmonicParameters");
    struct Selector {
        int* value;
        const char* name;
        const char* ascii;
        const char* netcdf;
        const char* output;  // what the selector asks for, and its file
    };
    const Selector selectors[] = {
        {&NHASE, "NHASE", "STATION ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 51 IN ASCII FORMAT.",
         "STATION ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 51 IN NETCDF FORMAT.",
         "the station elevation harmonic analysis (\"fort.51\")"},
        {&NHASV, "NHASV", "STATION VELOCITY HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 52 IN ASCII FORMAT.",
         "STATION VELOCITY HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 52 IN NETCDF FORMAT.",
         "the station velocity harmonic analysis (\"fort.52\")"},
        {&NHAGE, "NHAGE", "FULL DOMAIN ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 53 IN ASCII FORMAT.",
         "FULL DOMAIN ELEVATION HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 53 IN NETCDF FORMAT.",
         "the full domain elevation harmonic analysis (\"fort.53\")"},
        {&NHAGV, "NHAGV", "FULL DOMAIN VELOCITY HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 54 ASCII FORMAT.",
         "FULL DOMAIN VELOCITY HARMONIC ANALYSIS WILL BE WRITTEN TO UNIT 54 NETCDF FORMAT.",
         "the full domain velocity harmonic analysis (\"fort.54\")"},
    };
    for (const Selector& s : selectors) {
        const int v = *s.value;
        if (v < 0 || v > 5) {
            global::allmessage(global::WARNING, std::string("Input value of ") + s.name + " is not valid.");
            if (global::NFOVER != 1) harmonicTerminate();
            global::allmessage(global::WARNING, std::string(s.name) + " will be set to zero.");
            *s.value = 0;
        } else if (v == 1) {
            global::logmessage(global::INFO, s.ascii);
        } else if (v >= 2) {
            global::logmessage(global::INFO, s.netcdf);
            // 2 and 4 pass the check but name no form that any writer has:
            // said now, so that the run does not end without it unawares.
            // 3 and 5, the NetCDF forms, are refused with every NetCDF
            // request at the end of the input.
            if (v == 2 || v == 4) {
                global::allmessage(global::WARNING, std::string(s.name) + " = " + std::to_string(v) +
                                                        " is not an output format this version writes: " +
                                                        s.output + " will not be written.");
            }
        }
    }
}

void initHarmonicParameters() {
    global::ScopedSource source("initHarmonicParameters");
    if (iharind == 0) return;
    // Counters and the step of the first sample.
    icha = 0;
    icall = 0;
    ihabeg = ithas + nhainc;
    // A first frequency of exactly 0 is the steady term.
    nf = (hafreq(1) == 0.0) ? 1 : 0;
    NZ = 1 - nf;
    MM = 2 * NFREQ - nf;
    NFREQ = NFREQ - nf;
    // Clear the sums the selected analyses accumulate.
    ha.fill(0.0);
    if (NHASE != 0) staelv.fill(0.0);
    if (NHASV != 0) {
        staulv.fill(0.0);
        stavlv.fill(0.0);
    }
    if (NHAGE != 0) gloelv.fill(0.0);
    if (NHAGV != 0) {
        gloulv.fill(0.0);
        glovlv.fill(0.0);
    }
    if (CHARMV) {
        for (auto* a : {&elav, &xvelav, &yvelav, &elva, &xvelva, &yvelva}) a->fill(0.0);
    }

    // A sampling interval below one step never comes round: say at once
    // that the run will give no harmonic results, not after the whole run.
    if (nhainc <= 0) {
        static const io::Format never("(a,i0,a)");
        global::allmessage(global::WARNING,
                           io::format(never, "NHAINC = ", nhainc,
                                      " is not a positive number of time steps: no harmonic analysis sample will be "
                                      "taken and no harmonic results will be written."));
    }
}

void harmonicTerminate() {
    global::setmessagesource("harmonicTerminate");
    global::allmessage(global::ERROR, "HYLOMA terminating.");
    throw hyloma::ProgramStop{hyloma::exit_fatal};
}

double harmonic_time(int it) {
    using namespace global;
    if (!choths) return it * dtdp + (STATIM - reftim) * 86400.0;
    if (it <= iths) return (statimhs - reftim) * 86400.0 - (iths - it) * dtdphs;
    return (statimhs - STATIM - reftim) * 86400.0 + it * dtdp;
}

void resumeSamplingCycle(int iths) {
    if (iharind != 1 || nhainc <= 0 || !(ithas < iths) || iths > ithaf) return;
    // The steps since the last sample, or since the window began when none
    // was taken; the counter equals nhainc at a sample step.
    const int since = icall > 0 ? iths - itud : iths - ithas;
    if (since <= 0) {
        icha = nhainc;
    } else {
        icha = since < nhainc ? since : nhainc - 1;
    }
}

void warnOfWindowBeyondRun(int last_step) {
    global::ScopedSource source("initHarmonicParameters");
    if (iharind != 1) return;
    auto days = [](double d) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", d);
        return std::string(text);
    };
    const std::string run_end =
        "the end of the run at " + days(global::RNDAY + global::STATIM) + " days (step " + std::to_string(last_step) + ")";
    if (ithas >= last_step) {
        global::allmessage(global::WARNING, "The harmonic analysis window starts at THAS = " + days(thas) +
                                                " days (step " + std::to_string(ithas) + "), at or after " + run_end +
                                                ": no sample will be taken and no harmonic results will be written.");
        return;
    }
    if (ithaf <= last_step) return;
    std::string message = "The harmonic analysis window ends at THAF = " + days(thaf) + " days (step " +
                          std::to_string(ithaf) + "), after " + run_end +
                          ": the analysis covers only the steps up to the end of the run";
    if (CHARMV && itmv >= last_step) {
        message += ", and the means and variances, summed after step " + std::to_string(itmv) +
                   ", take no step: \"fort.55\" will not be written";
    }
    global::allmessage(global::WARNING, message + ".");
}

}  // namespace harm
