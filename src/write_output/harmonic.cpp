// The harmonic analysis result files, written once at the end of the run
// from the results of harm::solveHarmonicAnalysis (see harmonic.hpp).
//
// "fort.51" to "fort.54": the number of constituents, one line per
// constituent (frequency, nodal factor, equilibrium argument, name), the
// number of points, then for each point its label and one line per
// constituent with the amplitude and phase (u and v for velocity). Nodes
// carry their mesh labels; station i carries i. "fort.55": per node the
// raw and resynthesised mean and variance of the elevation with their
// ratios, then the same for the two velocity components.
#include "write_output/harmonic.hpp"

#include <string>

#include "global/global.hpp"
#include "harm/harm.hpp"
#include "io/format.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"
#include "write_output/write_output.hpp"

namespace write_output {

namespace {

using global::Outputdatadescript_t;

// Text is collected and handed to the file in blocks of about this size.
constexpr std::size_t block_bytes = std::size_t{1} << 20;

// What a descriptor of a result table needs, by the kind of its points.
enum class Points { elevation_stations, velocity_stations, nodes };

void describe(Outputdatadescript_t& d, const char* field, int specifier, const hyloma::Array2<double>& table,
              Points kind) {
    d.field_name = field;
    d.specifier = specifier;
    d.real_table = &table;
    d.consider_wet_dry = false;
    d.values_per_point = sizes::MNHARF;
    d.labels = nullptr;
    d.x_coordinates = d.y_coordinates = nullptr;
    const bool spherical = mesh::ICS == 2;
    switch (kind) {
    case Points::elevation_stations:
        d.points = global::NSTAE;
        d.full_domain_points = global::nstae_g;
        d.alternate_value = 0.0;
        d.x_coordinates = spherical ? &global::slel : &global::xel;
        d.y_coordinates = spherical ? &global::sfel : &global::yel;
        break;
    case Points::velocity_stations:
        d.points = global::NSTAV;
        d.full_domain_points = global::nstav_g;
        d.alternate_value = 0.0;
        d.x_coordinates = spherical ? &global::slev : &global::xev;
        d.y_coordinates = spherical ? &global::sfev : &global::yev;
        break;
    case Points::nodes:
        d.points = mesh::NP;
        d.full_domain_points = global::np_g;
        d.alternate_value = -99999.0;
        d.labels = &mesh::labels;
        break;
    }
}

void name_file(Outputdatadescript_t& d, int unit, const char* name) {
    d.unit = unit;
    d.file_name = name;
}

void open_for_writing(int unit, const std::string& name) {
    const std::string path = global::path_in(sizes::LOCALDIR, name);
    const int e = io::units::open(unit, path, io::units::Status::Replace, io::units::Action::Write);
    if (e != 0) io::units::file_error("Error opening", path);
}

void add_line(std::string& text, const std::string& line) {
    text += line;
    text += '\n';
}

void send(int unit, std::string& text, bool last) {
    if (!last && text.size() < block_bytes) return;
    io::units::write(unit, text);
    text.clear();
}

// The three parts of "fort.55".
void write_means_and_variances() {
    constexpr int unit = 55;
    static const io::Format line("(2x,3(1pE16.8E3,1x),2x,3(1pE16.8E3,1x))");
    using namespace harm;
    open_for_writing(unit, "fort.55");
    std::string text;
    add_line(text, io::list_line(mesh::NP));
    for (int i = 1; i <= mesh::NP; ++i) {
        add_line(text, io::list_line(i));
        add_line(text, io::format(line, elav(i), eav(i), eavdif(i), elva(i), esq(i), evadif(i)));
        send(unit, text, false);
    }
    for (int i = 1; i <= mesh::NP; ++i) {
        add_line(text, io::list_line(i));
        add_line(text, io::format(line, xvelav(i), uav(i), uavdif(i), xvelva(i), usq(i), uvadif(i)));
        add_line(text, io::format(line, yvelav(i), vav(i), vavdif(i), yvelva(i), vsq(i), vvadif(i)));
        send(unit, text, false);
    }
    send(unit, text, true);
    io::units::close(unit);
}

}  // namespace

void writeHarmonicAnalysisOutput(int it) {
    global::ScopedSource source("writeHarmonicAnalysisOutput");
    if (harm::iharind != 1 || !(harm::ithas < it)) return;
    // A solve that found no samples or a singular matrix has said so and
    // leaves nothing to write.
    if (!harm::solution_ready) return;

    using namespace harm;
    if (NHASE != 0) {
        describe(haelevstamagdescript, "HAElevStaMag", NHASE, emag, Points::elevation_stations);
        name_file(haelevstamagdescript, 51, "fort.51");
        describe(haelevstaphasedescript, "HAElevStaPhase", NHASE, phasede, Points::elevation_stations);
    }
    if (NHASV != 0) {
        describe(havelstaumagdescript, "HAVelStaUMag", NHASV, umag, Points::velocity_stations);
        name_file(havelstaumagdescript, 52, "fort.52");
        describe(havelstauphasedescript, "HAVelStaUPhase", NHASV, phasedu, Points::velocity_stations);
        describe(havelstavmagdescript, "HAVelStaVMag", NHASV, vmag, Points::velocity_stations);
        describe(havelstavphasedescript, "HAVelStaVPhase", NHASV, phasedv, Points::velocity_stations);
    }
    if (NHAGE != 0) {
        describe(haelevmagdescript, "HAElevMag", NHAGE, emagt, Points::nodes);
        name_file(haelevmagdescript, 53, "fort.53");
        describe(haelevphasedescript, "HAElevPhase", NHAGE, phaseden, Points::nodes);
    }
    if (NHAGV != 0) {
        describe(havelumagdescript, "HAVelUMag", NHAGV, umagt, Points::nodes);
        name_file(havelumagdescript, 54, "fort.54");
        describe(haveluphasedescript, "HAVelUPhase", NHAGV, phasedut, Points::nodes);
        describe(havelvmagdescript, "HAVelVMag", NHAGV, vmagt, Points::nodes);
        describe(havelvphasedescript, "HAVelVPhase", NHAGV, phasedvt, Points::nodes);
    }

    writeOutHarmonicArrays(51, 1, haelevstamagdescript, haelevstaphasedescript);
    writeOutHarmonicArrays(52, 2, havelstaumagdescript, havelstauphasedescript, &havelstavmagdescript,
                           &havelstavphasedescript);
    writeOutHarmonicArrays(53, 1, haelevmagdescript, haelevphasedescript);
    writeOutHarmonicArrays(54, 2, havelumagdescript, haveluphasedescript, &havelvmagdescript,
                           &havelvphasedescript);

    // The means and variances, when the check had steps to compare over.
    if (CHARMV && fmv > 0.001 && ntsteps > 0) {
        mvdescript.field_name = "HAMeansVariances";
        mvdescript.specifier = 1;
        mvdescript.real_data1 = &elav;
        mvdescript.points = mesh::NP;
        mvdescript.full_domain_points = global::np_g;
        mvdescript.labels = &mesh::labels;
        name_file(mvdescript, 55, "fort.55");
        write_means_and_variances();
    }
}

void writeOutHarmonicArrays(int lun, int ncomp, Outputdatadescript_t& mag1, Outputdatadescript_t& phase1,
                            Outputdatadescript_t* mag2, Outputdatadescript_t* phase2) {
    global::ScopedSource source("writeOutHarmonicArrays");
    switch (mag1.specifier) {
    case 0:
        return;
    case 1:
        break;
    case 3:
    case 5:
        global::allmessage(global::ERROR, "ERROR: You didn't compile with NetCDF.");
        return;
    default: {
        static const io::Format invalid("(a,i0,a)");
        global::allmessage(global::ERROR,
                           io::format(invalid, "Invalid harmonic analysis format specifier: ", mag1.specifier, "."));
        return;
    }
    }

    static const io::Format constituent("(1x,e20.10,1x,f10.7,1x,f12.8,1x,a10)");
    static const io::Format one_pair("(2x,1pE16.8E3,1x,0pf11.4)");
    static const io::Format two_pairs("(2x,1pE16.8E3,1x,0pf11.4,2x,1pE16.8E3,1x,0pf11.4)");
    using namespace harm;
    const int constituents = nf + NFREQ;

    open_for_writing(lun, global::trimmed(mag1.file_name));
    std::string text;
    add_line(text, io::list_line(constituents));
    for (int k = 1; k <= constituents; ++k) {
        std::string name = namefr(k);
        name.resize(10, ' ');
        add_line(text, io::format(constituent, hafreq(k), haff(k), haface(k), name));
    }
    add_line(text, io::list_line(mag1.points));
    const hyloma::Array2<double>& a1 = *mag1.real_table;
    const hyloma::Array2<double>& p1 = *phase1.real_table;
    for (int i = 1; i <= mag1.points; ++i) {
        add_line(text, io::list_line(mag1.labels ? (*mag1.labels)(i) : i));
        for (int k = 1; k <= constituents; ++k) {
            if (ncomp == 1) {
                add_line(text, io::format(one_pair, a1(k, i), p1(k, i)));
            } else {
                add_line(text, io::format(two_pairs, a1(k, i), p1(k, i), (*mag2->real_table)(k, i),
                                          (*phase2->real_table)(k, i)));
            }
        }
        send(lun, text, false);
    }
    send(lun, text, true);
    io::units::close(lun);
}

}  // namespace write_output
