// The normal flow of the flow boundaries at each step. With q the normal
// flux per unit width (m^2/s, positive into the domain) of entry I:
//
//   periodic:   qn2(I) = sum over constituents j of
//                 qnam(j,I) fff(j) rampextflux cos(famig(j) (TimeH - NCYC fper(j)) + fface(j) - qnph(j,I))
//   aperiodic:  qn2(I) = (qnin1(I) + W (qnin2(I) - qnin1(I))) rampextflux,
//                 W = (TimeLoc - qtime1) / ftiminc
//   radiation:  qn1(I) = (uu1 csii(I) + vv1 siii(I)) H,  H = ifnlfa eta2 + DP
//
// where NCYC is the number of whole periods in TimeH. The record sets of
// "fort.20" move on while the model time is past the newer set, so a step
// longer than the record interval never leaves the file behind. River
// boundaries of type 52 keep, from the end of the flux settling period on,
// the elevation of that moment as the reference of their radiation part in
// the continuity equation.
#include "boundaries/flux_forcing.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "boundaries/boundaries.hpp"
#include "global/input_files.hpp"
#include "fem/element.hpp"
#include "global/global.hpp"
#include "global/records.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"

namespace boundaries {

namespace {

constexpr int flux_unit = 20;

// One record set of "fort.20" into values: a line for each entry that reads
// an aperiodic flux, in entry order.
void read_flux_record_set(hyloma::Array1<double>& values) {
    io::TextReader& in = io::units::reader(flux_unit);
    for (int I = 1; I <= NVEL; ++I)
        if (reads_aperiodic_flux(lbcodei(I))) io::read_values(in, values(I));
}

// The specified fluxes of the periodic constituents, added to the zero the
// level shift left.
void add_periodic_fluxes() {
    using namespace global;
    for (int j = 1; j <= nffr; ++j) {
        // Whole periods, truncated toward zero; kept as a real so that a
        // long time over a short period cannot overflow an integer.
        double ncyc = 0.0;
        if (fper(j) != 0.0) ncyc = std::trunc(TimeH / fper(j));
        const double arg = famig(j) * (TimeH - ncyc * fper(j)) + fface(j);
        const double R = fff(j) * rampextflux;
        for (int I = 1; I <= NVEL; ++I) qn2(I) = std::cos(arg - qnph(j, I)) * qnam(j, I) * R + qn2(I);
    }
}

// The specified fluxes interpolated between the two record sets that
// bracket the model time.
void set_aperiodic_fluxes() {
    using namespace global;
    advance_flux_records(TimeLoc);
    const double W = (TimeLoc - qtime1) / ftiminc;
    for (int I = 1; I <= NVEL; ++I) qn2(I) = (qnin1(I) + W * (qnin2(I) - qnin1(I))) * rampextflux;
}

// The reference elevations of the type-52 rivers, once per run: at the end
// of the settling period the elevation at the start of that step, or, in a
// run that starts after it, the snapshot kept in etadisc.
void capture_river_elevations(int it) {
    using namespace global;
    if (it == fluxsettlingit) {
        etadisc_fill = false;
        for (int n = 1; n <= mesh::NP; ++n) etadisc(n) = eta2(n);
        for (int I = 1; I <= NVEL; ++I)
            if (lbcodei(I) == 52) elevdisc(I) = eta2(nbv(I));
    } else if (etadisc_fill && it > fluxsettlingit) {
        etadisc_fill = false;
        for (int I = 1; I <= NVEL; ++I)
            if (lbcodei(I) == 52) elevdisc(I) = etadisc(nbv(I));
    }
}

// The current flux of each radiation entry: the transport of the current
// flow through the boundary.
void set_radiation_fluxes() {
    using namespace global;
    for (int I = 1; I <= NVEL; ++I) {
        if (lbcodei(I) != 30) continue;
        const int n = nbv(I);
        qn1(I) = (uu1(n) * csii(I) + vv1(n) * siii(I)) * fem::total_depth(eta2(n), mesh::DP(n));
    }
}

}  // namespace

bool reads_aperiodic_flux(int code) { return code == 2 || code == 12 || code == 22; }

void advance_flux_records(double t) {
    using namespace global;
    while (t > qtime2) {
        qtime1 = qtime2;
        qtime2 = qtime2 + ftiminc;
        for (int I = 1; I <= NVEL; ++I)
            if (reads_aperiodic_flux(lbcodei(I))) qnin1(I) = qnin2(I);
        read_flux_record_set(qnin2);
    }
}

void read_first_flux_records() {
    static const io::Format title("(/,1X,'NORMAL FLOW INFORMATION READ FROM UNIT 20',/)");
    coldstart_heading(title);
    open_flux_records(86400.0 * global::STATIM);
}

void open_flux_records(double first_time) {
    using namespace global;
    const std::string path = input_file_path("fort.20");
    const int status = io::units::open(flux_unit, path, io::units::Status::Old, io::units::Action::Read);
    if (status != 0) io::units::file_error("Cannot open the normal flow boundary file", path, std::strerror(status));
    read_record_interval(io::units::reader(flux_unit), path, "normal flow boundary file", ftiminc);
    for (int I = 1; I <= NVEL; ++I) qnin1(I) = 0.0;
    read_flux_record_set(qnin1);
    for (int I = 1; I <= NVEL; ++I) qnin2(I) = 0.0;
    read_flux_record_set(qnin2);
    qtime1 = first_time;
    qtime2 = qtime1 + ftiminc;
}

void set_specified_fluxes() {
    using namespace global;
    if (nffr >= 1) add_periodic_fluxes();
    if (nffr == 0 || nffr == -1) set_aperiodic_fluxes();
}

void set_normal_flow_boundary_fluxes(int it) {
    using namespace global;
    if (nfluxf == 1) {
        set_specified_fluxes();
        capture_river_elevations(it);
    }
    if (nfluxrbc == 1) set_radiation_fluxes();
}

}  // namespace boundaries
