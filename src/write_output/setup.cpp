// The set-up of the 34 output descriptors of the two-dimensional result
// files: unit, data set name, format, the arrays that hold the values, the
// spool window and counters, the station data, the file name; and the start
// values of the running extremes.
//
// HYLOMA_Init calls initOutput2D once, after the cold start has created the
// files, and before the first time step. A hot start never reaches it: the
// input refuses a hot start in this version, so no maxima or minima file of
// an earlier run is read back here.
#include <string>

#include "global/global.hpp"
#include "global_io/global_io.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "sizes/sizes.hpp"
#include "write_output/write_output.hpp"

namespace write_output {

namespace {

using D = Outputdatadescript_t;
using Reals = hyloma::Array1<double>;

// A spool window: data sets are counted for start < it <= end, one every
// interval counted steps.
struct Window {
    // With start 100, end 500 and interval 50, steps 101 to 500 are counted: 400 steps and 8 data
    // sets, the first at step 150 if the counter begins at zero.
    std::int32_t start;
    std::int32_t end;
    std::int32_t interval;
};

// Each window function copies the current globals, and timed() copies them again into the
// descriptor. A later change of a start, end or interval global does not reach a descriptor
// already set up, so the windows must be final before initOutput2D runs.
Window E() { return {global::ntcyse, global::ntcyfe, global::nspoole}; }
Window V() { return {global::ntcysv, global::ntcyfv, global::nspoolv}; }
Window M() { return {global::ntcysm, global::ntcyfm, global::nspoolm}; }
Window C() { return {global::ntcysc, global::ntcyfc, global::nspoolc}; }
Window GE() { return {global::ntcysge, global::ntcyfge, global::nspoolge}; }
Window GV() { return {global::ntcysgv, global::ntcyfgv, global::nspoolgv}; }
Window GW() { return {global::ntcysgw, global::ntcyfgw, global::nspoolgw}; }
Window GC() { return {global::ntcysgc, global::ntcyfgc, global::nspoolgc}; }
Window TVW() { return {global::ntcys_tvw, global::ntcyf_tvw, global::nspool_tvw}; }

// The located stations of one group.
struct Stations {
    // The arrays are held by reference and at_stations stores the addresses of the arrays behind
    // them, so a descriptor stays valid after the temporary Stations object is gone. The two
    // counts are plain copies, taken when the group is built.
    const hyloma::Array1<std::int32_t>& elements;
    const Reals& w1;
    const Reals& w2;
    const Reals& w3;
    const Reals& x;
    const Reals& y;
    const Reals& lon;
    const Reals& lat;
    std::int32_t full_domain_count;
    std::int32_t count;
};

Stations elevation_stations() {
    // The initializers are matched to the members by position. The three weights and the four
    // coordinate arrays have the same type, so a swapped pair would still compile and give wrong
    // stations. The bathymetry and water level correction station files use this group too.
    return {global::nne, global::staie1, global::staie2, global::staie3, global::xel,
            global::yel, global::slel,   global::sfel,   global::nstae_g, global::NSTAE};
}
Stations velocity_stations() {
    return {global::nnv, global::staiv1, global::staiv2, global::staiv3, global::xev,
            global::yev, global::slev,   global::sfev,   global::nstav_g, global::NSTAV};
}
Stations meteorological_stations() {
    return {global::nnm, global::staim1, global::staim2, global::staim3, global::xem,
            global::yem, global::slem,   global::sfem,   global::nstam_g, global::nstam};
}
Stations concentration_stations() {
    return {global::nnc, global::staic1, global::staic2, global::staic3, global::xec,
            global::yec, global::slec,   global::sfec,   global::nstac_g, global::nstac};
}

// The defaults every descriptor starts from; unit, name, data and timing
// are left to the descriptor's own settings.
void common_defaults(D& d) {
    // Must run before a descriptor's own settings, because it would overwrite the specifier,
    // switch, base name, point counts and flags they choose. It leaves the data pointers, window
    // and counter pointers alone, so a descriptor without a timed() call gets none of the latter
    // from here.
    d.specifier = 0;
    d.consider_wet_dry = false;
    d.alternate_value = -99999.0;
    d.values_per_point = 1;
    d.full_domain_points = global::np_g;
    d.points = mesh::NP;
    // These labels fit the node count set just above; a descriptor whose points are stations or
    // elements has to replace the counts and the labels together.
    d.labels = &mesh::labels;
    d.write_switch = true;
    d.station = false;
    d.divide_by_depth = false;
    // Marks that no file number was chosen; the naming loop of initOutput2D replaces it with the
    // unit.
    d.file_number = -99999;
    d.base_name = "fort";
    d.with_times = false;
    d.continue_record = false;
    d.integer_values = false;
}

// A file of real values: one array, or two for a vector or for extremes
// with their times.
void values(D& d, int unit, const char* field, int specifier, bool written, Reals* a, Reals* b = nullptr) {
    // Only the addresses of the arrays are kept, so a descriptor refers to whatever the array
    // holds at the time it is read, without a copy made here.
    d.unit = unit;
    d.field_name = field;
    d.specifier = specifier;
    d.write_switch = written;
    d.real_data1 = a;
    d.real_data2 = b;
    // Derived from the second array, so the count cannot disagree with the data: the elevation
    // file gets 1, the velocity file 2, and a maximum with its time also 2.
    d.values_per_point = b != nullptr ? 2 : 1;
}

// The integer counterpart of values(). It leaves values_per_point at the default of 1, so it suits
// one flag per node or element, and integer_values tells that int_data holds the data.
void integers(D& d, int unit, const char* field, int specifier, bool written, hyloma::Array1<std::int32_t>* a) {
    d.unit = unit;
    d.field_name = field;
    d.specifier = specifier;
    d.write_switch = written;
    d.int_data = a;
    d.integer_values = true;
}

void timed(D& d, const Window& w, std::int32_t& spool, std::int32_t& position) {
    d.start_step = w.start;
    d.end_step = w.end;
    d.interval = w.interval;
    // The counters are bound by address while the window above is copied. A counter changed after
    // this call, as in step 5 of initOutput2D or by a hot start, is therefore seen through the
    // descriptor. Each descriptor passed here has its own pair of counters, even where several
    // share one window.
    d.spool_counter = &spool;
    d.position_counter = &position;
}

// A station file: its points are the stations, labelled by their number,
// and its values come from the nodal sources.
void at_stations(D& d, const Stations& s, const Reals* source1, const Reals* source2 = nullptr) {
    // Replaces the node-based defaults for points and labels, so it must follow common_defaults.
    // The arrays given to values() are the station values; the sources here are the nodal fields
    // they are interpolated from, and a vector file needs both sources, in the order of its two
    // arrays.
    d.station = true;
    d.labels = nullptr;
    d.full_domain_points = s.full_domain_count;
    d.points = s.count;
    d.nodal_source1 = source1;
    d.nodal_source2 = source2;
    d.station_elements = &s.elements;
    d.station_weight1 = &s.w1;
    d.station_weight2 = &s.w2;
    d.station_weight3 = &s.w3;
    // ICS of 1 takes the x and y arrays; any other value takes the longitude and latitude arrays.
    // Both coordinates must follow the same test, or a station would mix the two systems.
    d.x_coordinates = mesh::ICS == 1 ? &s.x : &s.lon;
    d.y_coordinates = mesh::ICS == 1 ? &s.y : &s.lat;
}

// The number is independent of the unit: the maximum elevation has unit 311 but the file name
// maxele.63. Passing -99999 keeps the unit as the number.
void named(D& d, const char* base, int number) {
    d.base_name = base;
    d.file_number = number;
}

// Expects values() to have been given two arrays, the extreme first and its time second. The
// continued flag differs between descriptors: elevation and velocity pass true, the others a
// switch of the forcing or output they depend on.
void extremes(D& d, bool continued) {
    d.with_times = true;
    d.continue_record = continued;
}

// Keeps an extremes file out of the specifier 7 case: with 7 the naming loop would choose the
// global directory, with 1 it chooses the local one. Other codes pass unchanged.
int seven_as_one(int specifier) { return specifier == 7 ? 1 : specifier; }

// An array that was not allocated is skipped, so the caller can list the start values without
// repeating the conditions under which each array exists.
void fill_if_allocated(Reals& a, double v) {
    if (a.allocated()) a.fill(v);
}

}  // namespace

// The order of the steps matters: defaults come before individual settings, and file names come
// after both because they are built from the unit, specifier, base name and file number. The time
// argument is used only to continue the extremes when IHOT is not 0.
void initOutput2D(double time) {
    // 1. Messages under this routine's name.
    global::ScopedSource source("initOutput2D");

    // 2. The descriptors in the order the per-step loop writes them.
    D* const order[output_descriptor_count] = {&elevstadescript,
                                               &velstadescript,
                                               &elevdescript,
                                               &tau0descript,
                                               &veldescript,
                                               &prstadescript,
                                               &windvelstadescript,
                                               &prdescript,
                                               &windveldescript,
                                               &concstadescript,
                                               &concdescript,
                                               &icedescript,
                                               &icestadescript,
                                               &etamaxdescript,
                                               &umaxdescript,
                                               &wvmaxdescript,
                                               &prmindescript,
                                               &rsmaxdescript,
                                               &spongedescript,
                                               &esldescript,
                                               &bathydescript,
                                               &bathystadescript,
                                               &rsdescript,
                                               &weirelevdescript,
                                               &nodecodeoutdescript,
                                               &noffoutdescript,
                                               &inundationtimedescript,
                                               &maxinundepthdescript,
                                               &endrisinginundescript,
                                               &initiallydrydescript,
                                               &everdrieddescript,
                                               &winddragdescript,
                                               &dynamicwaterlevelcorrectiondescript,
                                               &dynamicwaterlevelcorrectionstadescript};
    // The loops over ptr below dereference every entry, so the list above must name as many
    // descriptors as output_descriptor_count. A shorter list would still compile and leave null
    // pointers at its end. A new descriptor needs a place in the list, the larger count and its
    // own settings.
    for (int k = 0; k < output_descriptor_count; ++k) ptr[k].descript = order[k];

    // 3. The common defaults.
    for (Descript2d_ptr_t& p : ptr) common_defaults(*p.descript);

    // 4. Each descriptor's own settings.
    const bool met = global::NWS != 0;
    // These switches go into write_switch. A descriptor whose physics is off is still filled in
    // and named, but is not switched on for writing.
    const bool conc = global::IM == 10;
    const bool ice = global::NCICE != 0;
    const bool bathy = global::NDDT != 0;
    const int noutge = global::NOUTGE;

    values(elevstadescript, 61, "ElevSta", global::NOUTE, true, &global::et00);
    elevstadescript.consider_wet_dry = true;
    at_stations(elevstadescript, elevation_stations(), &global::eta2);
    timed(elevstadescript, E(), global::NSCOUE, global::IESTP);

    values(velstadescript, 62, "VelSta", global::NOUTV, true, &global::uu00, &global::vv00);
    velstadescript.consider_wet_dry = true;
    // The sources pair with the arrays of values(): uu2 feeds uu00 and vv2 feeds vv00. Exchanging
    // one pair alone would swap the velocity components.
    at_stations(velstadescript, velocity_stations(), &global::uu2, &global::vv2);
    timed(velstadescript, V(), global::NSCOUV, global::IVSTP);

    values(elevdescript, 63, "Elev", noutge, true, &global::eta2);
    elevdescript.consider_wet_dry = true;
    timed(elevdescript, GE(), global::NSCOUGE, global::IGEP);

    values(tau0descript, 90, "Tau0", noutge, nodalattributes::outputtau0, &nodalattributes::tau0var);
    // Shares the elevation window but has its own counters, which the hot start sets from those of
    // the elevation file to keep the two in step.
    timed(tau0descript, GE(), global::nscougt, global::itau0p);

    values(veldescript, 64, "Vel", global::NOUTGV, true, &global::uu2, &global::vv2);
    veldescript.consider_wet_dry = true;
    timed(veldescript, GV(), global::NSCOUGV, global::IGVP);

    values(prstadescript, 71, "PrSta", global::NOUTM, met, &global::rmp00);
    at_stations(prstadescript, meteorological_stations(), &global::pr2);
    timed(prstadescript, M(), global::nscoup, global::IPSTP);

    values(windvelstadescript, 72, "WindVelSta", global::NOUTM, met, &global::rmu00, &global::rmv00);
    at_stations(windvelstadescript, meteorological_stations(), &global::wvnxout, &global::wvnyout);
    timed(windvelstadescript, M(), global::NSCOUM, global::IWSTP);

    values(prdescript, 73, "Pr", global::NOUTGW, met, &global::pr2);
    // Replaces the common -99999.0 for this file only; the wind, weir and wind drag descriptors
    // use 0.0 in the same way.
    prdescript.alternate_value = 1013.0;
    timed(prdescript, GW(), global::nscougp, global::IGPP);

    values(windveldescript, 74, "WindVel", global::NOUTGW, met, &global::wvnxout, &global::wvnyout);
    windveldescript.alternate_value = 0.0;
    timed(windveldescript, GW(), global::NSCOUGW, global::IGWP);

    values(concstadescript, 81, "ConcSta", global::NOUTC, conc, &global::cc00);
    at_stations(concstadescript, concentration_stations(), &global::CH1);
    concstadescript.divide_by_depth = true;
    timed(concstadescript, C(), global::NSCOUC, global::ICSTP);

    values(concdescript, 83, "Conc", global::noutgc, conc, &global::CH1);
    timed(concdescript, GC(), global::NSCOUGC, global::IGCP);

    values(icedescript, 93, "Ice", global::NOUTGW, ice, &global::ciceout);
    timed(icedescript, GW(), global::nscougi, global::igip);

    values(icestadescript, 91, "IceSta", global::NOUTM, ice, &global::rmice00);
    at_stations(icestadescript, meteorological_stations(), &global::ciceout);
    timed(icestadescript, M(), global::nscoui, global::iicestp);

    // The extremes are set up with the write switch off and without timed(), as they have no
    // output window or spool counter of their own, unlike the series above.
    values(etamaxdescript, 311, "EtaMax", seven_as_one(noutge), false, &global::etamax, &global::etamax_time);
    named(etamaxdescript, "maxele", 63);
    extremes(etamaxdescript, true);

    values(umaxdescript, 312, "UMax", seven_as_one(global::NOUTGV), false, &global::umax, &global::umax_time);
    named(umaxdescript, "maxvel", 63);
    extremes(umaxdescript, true);

    values(wvmaxdescript, 314, "WVMax", seven_as_one(global::NOUTGW), false, &global::wvnoutmax,
           &global::wvnoutmax_time);
    named(wvmaxdescript, "maxwvel", 63);
    // The flag is the meteorological switch, so the wind and pressure extremes are marked for
    // continuation only in a run with NWS not 0.
    extremes(wvmaxdescript, met);

    values(prmindescript, 313, "PrMin", seven_as_one(global::NOUTGW), false, &global::prmin, &global::prmin_time);
    named(prmindescript, "minpr", 63);
    extremes(prmindescript, met);

    values(rsmaxdescript, 315, "RSMax", seven_as_one(global::NOUTGW), false, &global::rsnmax, &global::rsnmax_time);
    named(rsmaxdescript, "maxrs", 63);
    extremes(rsmaxdescript, global::NRS != 0);

    // The specifier is 1 whatever form the elevation takes, matching the full text form that the
    // hot start reopens for this file.
    values(spongedescript, 92, "", 1, global::outputsponge, &global::sponge);
    timed(spongedescript, GE(), global::nscougs, global::igsp);

    values(esldescript, 323, "ESLActive", 1, false, &global::eslonoff);
    named(esldescript, "ESLNodes", 63);

    const int abs_noutge = noutge < 0 ? -noutge : noutge;
    // Sparse text and code 7 become full text here: 4, -4, 7 and -7 all give 1, while 0, 1, 2, -1
    // and -2 stay as they are.
    values(bathydescript, 76, "Bathy", abs_noutge == 4 || abs_noutge == 7 ? 1 : noutge, bathy, &mesh::DP);
    timed(bathydescript, GE(), global::nscougb, global::igbp);

    values(bathystadescript, 75, "BathySta", global::NOUTE, bathy, &global::dp00);
    at_stations(bathystadescript, elevation_stations(), &mesh::DP);
    timed(bathystadescript, E(), global::nscoub, global::ibstp);

    // Without radiation stress (NRS = 0) the specifier is 0, whatever the wind output asks for.
    // The wind window is used, and the name becomes rads.64 although the unit is 164.
    values(rsdescript, 164, "RadStress", global::NRS != 0 ? global::NOUTGW : 0, global::NRS == 4, &global::rsnxout,
           &global::rsnyout);
    rsdescript.consider_wet_dry = true;
    named(rsdescript, "rads", 64);
    timed(rsdescript, GW(), global::nscours, global::igrads);

    // Without time-varying weirs the descriptor keeps the default specifier 0, and neither its
    // data array nor its counters are bound here.
    if (global::use_tvw) {
        values(weirelevdescript, 77, "weir_dz", global::nout_tvw, true, &global::tvw);
        weirelevdescript.alternate_value = 0.0;
        timed(weirelevdescript, TVW(), global::nscou_tvw, global::ig_tvw);
    }

    // Any non-zero elevation code gives full text, so -2 and 4 both become 1; 0 turns the file off
    // together with the elevation file.
    integers(nodecodeoutdescript, 101, "NodeCode", noutge != 0 ? 1 : 0, outputNodeCode, &global::nodecode);
    named(nodecodeoutdescript, "nodecode", 63);
    timed(nodecodeoutdescript, GE(), global::nodecodeoutspoolcounter, global::nodecodeoutfilepos);

    integers(noffoutdescript, 102, "NOFF", noutge != 0 ? 1 : 0, outputnoff, &global::noff);
    // The values belong to elements, not nodes, so both counts change to the element counts and
    // the node labels are dropped. Leaving either at its default would pair element flags with
    // node numbers or a wrong length.
    noffoutdescript.full_domain_points = global::ne_g;
    noffoutdescript.points = mesh::NE;
    noffoutdescript.labels = nullptr;
    named(noffoutdescript, "noff", 100);
    timed(noffoutdescript, GE(), global::noffoutspoolcounter, global::noffoutfilepos);

    values(inundationtimedescript, 400, "inundationTime", seven_as_one(noutge), false, &inundationtime,
           &inundationtime_onset);
    named(inundationtimedescript, "inundationtime", 63);
    extremes(inundationtimedescript, global::inundationOutput);

    values(maxinundepthdescript, 401, "maxInunDepth", seven_as_one(noutge), false, &maxinundepth,
           &maxinundepth_time);
    named(maxinundepthdescript, "maxinundepth", 63);
    extremes(maxinundepthdescript, global::inundationOutput);

    // The result is never positive: 7 gives -1, 4 gives -4, 1 gives -1, and 0 or a negative code
    // is kept. In the reopening code a negative specifier means a file started anew.
    integers(endrisinginundescript, 403, "endRisingInun", noutge == 7 ? -1 : (noutge > 0 ? -noutge : noutge), false,
             &endrisinginun);
    named(endrisinginundescript, "endrisinginun", 63);
    // This descriptor has no timed() call, so its position counter is bound here on its own, apart
    // from the counters of the time series.
    endrisinginundescript.position_counter = &global::fauxfileposition;

    values(everdrieddescript, 404, "everDried", seven_as_one(noutge), false, &everdried, &everdried_time);
    named(everdrieddescript, "everdried", 63);
    extremes(everdrieddescript, global::inundationOutput);

    values(winddragdescript, 173, "windDrag", global::NOUTGW, global::outputwinddrag, &global::winddragout);
    winddragdescript.alternate_value = 0.0;
    // With no number given, the naming loop appends unit 173, which yields windDrag.173, the name
    // the hot start reopens. The two must stay the same, or a continued run would look for another
    // file.
    named(winddragdescript, "windDrag", -99999);
    timed(winddragdescript, GW(), global::winddragspoolcounter, global::winddragfileposition);

    values(dynamicwaterlevelcorrectiondescript, 108, "dynamicWaterlevelCor", noutge,
           global::usingdynamicwaterlevelcorrection, &global::dynamicwaterlevelcorrection2);
    named(dynamicwaterlevelcorrectiondescript, "dynamicWaterlevelCorrection", 63);
    timed(dynamicwaterlevelcorrectiondescript, GE(), global::dynamicwaterlevelcorrectionspoolcounter,
          global::dynamicwaterlevelcorrectionfilepos);

    values(dynamicwaterlevelcorrectionstadescript, 109, "dynamicWaterlevelCor", global::NOUTE,
           global::usingdynamicwaterlevelcorrection, &global::dynamicwaterlevelcorrectionsta);
    // Interpolated from the same nodal array that the full-domain correction file writes. The
    // window is that of the elevation stations, and the base name is shared, so only the number 61
    // or 63 tells the two files apart.
    at_stations(dynamicwaterlevelcorrectionstadescript, elevation_stations(), &global::dynamicwaterlevelcorrection2);
    named(dynamicwaterlevelcorrectionstadescript, "dynamicWaterlevelCorrection", 61);
    timed(dynamicwaterlevelcorrectionstadescript, E(), global::dynamicwaterlevelcorrectionstaspoolcounter,
          global::dynamicwaterlevelcorrectionstafilepos);

    // 5. Counters that follow the companion of the same window.
    global::nscoup = global::NSCOUM;
    // Files of one window must start from the same count to write at the same steps. With an
    // interval of 10, a count of 4 is due after 6 more counted steps but a count of 0 after 10.
    // The descriptors hold the addresses of these counters, so setting them now is early enough.
    global::nscoui = global::NSCOUM;
    global::nscoub = global::NSCOUE;
    global::nscougb = global::NSCOUGE;

    // 6. Start values of the running extremes, at every node.
    fill_if_allocated(global::etamax, -99999.0);
    // Each time array starts at -99999.0, below any model time counted from zero, so a node whose
    // extreme was never updated can be told from one reached at time 0.
    fill_if_allocated(global::etamax_time, -99999.0);
    fill_if_allocated(global::umax, 0.0);
    fill_if_allocated(global::umax_time, -99999.0);
    fill_if_allocated(global::wvnoutmax, 0.0);
    fill_if_allocated(global::wvnoutmax_time, -99999.0);
    // A minimum is searched downwards, so it starts far above any pressure expected, the reverse
    // of the elevation maximum, which starts at -99999.0.
    fill_if_allocated(global::prmin, 99999.0);
    fill_if_allocated(global::prmin_time, -99999.0);
    fill_if_allocated(global::rsnmax, 0.0);
    fill_if_allocated(global::rsnmax_time, -99999.0);
    fill_if_allocated(global::eslonoff, 0.0);

    // 7. Every file name: directory, "/", base name, ".", file number (the
    //    unit when none is given). NetCDF and XDMF files would go to the
    //    global directory; this program never writes them.
    for (Descript2d_ptr_t& p : ptr) {
        D& d = *p.descript;
        // Must come before the name is built: the velocity file, given no number, takes unit 64
        // and becomes fort.64, while maxele keeps its chosen 63.
        if (d.file_number == -99999) d.file_number = d.unit;
        const bool global_file = d.specifier == 3 || d.specifier == 5 || d.specifier == 7;
        const std::string& dir = global_file ? sizes::GLOBALDIR : sizes::LOCALDIR;
        d.file_name = global::path_in(dir, global::trimmed(d.base_name) + "." + std::to_string(d.file_number));
        // The stored name, directory included, is limited to 1024 characters.
        if (d.file_name.size() > 1024) d.file_name.resize(1024);
    }

    // 8. The end-of-run rising inundation flags are written at the last
    //    step only.
    endrisinginundescript.write_switch = false;

    // 9. After a hot start, the extremes of the earlier run carry on.
    if (global::IHOT != 0) continueMinMaxRecords(time);

    // 10. The text buffer of the data sets, at its full size before the
    //    first step.
    global_io::reserve_output_buffer();
}

}  // namespace write_output
