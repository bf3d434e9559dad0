// The solution of the harmonic analysis at the end of the run.
// HYLOMA_Final calls solveHarmonicAnalysis once, with the step after the last
// one run, and then the result writer of write_output. The normal matrix
// shared by every fit is factorised once, A = U^T D U with U unit upper
// triangular (no row exchanges: the matrix is symmetric and, when the
// samples separate the constituents, positive definite); each point then
// costs two triangular sweeps. Each constituent's cosine and sine
// coefficients C, S become the amplitude sqrt(C^2 + S^2) / f, f the nodal
// factor, and the phase atan2(S, C) plus the equilibrium argument, in
// [0, 360) degrees. With the mean and variance check on, the raw sums become
// means and variances, and each node's fitted series over the summed steps
// is compared with them; the extremes of the ratios go to the log.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "harm/harm.hpp"
#include "io/format.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "sizes/sizes.hpp"

namespace harm {

namespace {

constexpr int log_unit = 16;
constexpr double degrees_per_radian = 57.29577951308232;
// A pivot below this fraction of its diagonal entry before the elimination
// means that the basis function of its row is, within rounding, a
// combination of the earlier ones: the samples cannot separate them.
constexpr double smallest_pivot_fraction = 1.0e-10;

// Set by solveHarmonicAnalysis: whether the all-node solves compare their
// fitted series with the raw means and variances.
bool check_means = false;

// The means over the summed steps of the basis functions (mean_basis) and
// of their pairwise products (mean_products, MM x MM), from which the mean
// and the mean square of a fitted series follow without rebuilding it
// step by step.
std::vector<double> mean_basis;
std::vector<double> mean_products;

// The fitted coefficients of one point turned into an amplitude and a phase
// per constituent, written into column point of mag and phase.
void convert(int point, hyloma::Array2<double>& mag, hyloma::Array2<double>& phase) {
    for (int k = 1; k <= nf + NFREQ; ++k) {
        double amplitude, raw;
        if (k == 1 && nf == 1) {
            // The steady term keeps its sign: a negative mean stays negative.
            amplitude = hax(1) / haff(1);
            raw = 0.0;
        } else {
            const int j = k - nf;
            const double C = hax(2 * j - NZ);
            const double S = hax(2 * j + 1 - NZ);
            amplitude = std::sqrt(C * C + S * S) / haff(k);
            raw = (C != 0.0 || S != 0.0) ? std::atan2(S, C) * degrees_per_radian : 0.0;
        }
        double p = raw + haface(k);
        if (p < 0.0) p = p + 360.0;
        if (p >= 360.0) p = p - 360.0;
        mag(k, point) = amplitude;
        phase(k, point) = p;
    }
}

// Solves the fit of column point of the right-hand sides into hax.
void solve_point(const hyloma::Array2<double>& rhs, int point) {
    for (int r = 1; r <= MM; ++r) hap(r) = rhs(r, point);
    fulsol(point);
}

// The basis of harmonic time t, in the row order of the coefficients.
void basis_at(double t, std::vector<double>& phi) {
    if (nf == 1) phi[0] = 1.0;
    for (int j = 1; j <= NFREQ; ++j) {
        const double w = hafreq(nf + j);
        phi[static_cast<std::size_t>(2 * j - NZ - 1)] = std::cos(w * t);
        phi[static_cast<std::size_t>(2 * j - NZ)] = std::sin(w * t);
    }
}

// The means of the basis and of its products over the summed steps, at the
// harmonic times timebeg + j dtdp, j = 1..ntsteps.
void prepare_resynthesis() {
    const auto m = static_cast<std::size_t>(MM);
    mean_basis.assign(m, 0.0);
    mean_products.assign(m * m, 0.0);
    std::vector<double> phi(m, 0.0);
    // After a hot start with a changed step the summed steps before and
    // after it are of two sizes.
    const double first = harmonic_time(itmv);
    for (int j = 1; j <= ntsteps; ++j) {
        const double after = global::choths ? harmonic_time(itmv + j) - first : j * global::dtdp;
        basis_at(after + static_cast<double>(timebeg), phi);
        for (std::size_t q = 0; q < m; ++q) {
            mean_basis[q] += phi[q];
            for (std::size_t r = 0; r < m; ++r) mean_products[q * m + r] += phi[r] * phi[q];
        }
    }
    const double N = ntsteps;
    for (double& v : mean_basis) v = v / N;
    for (double& v : mean_products) v = v / N;
}

// The mean and the variance, over the summed steps, of the series fitted
// with the coefficients hax.
void fitted_mean_and_variance(double& mean, double& variance) {
    const auto m = static_cast<std::size_t>(MM);
    const double* x = &hax(1);
    double sum = 0.0, square = 0.0;
    for (std::size_t q = 0; q < m; ++q) {
        sum += mean_basis[q] * x[q];
        double row = 0.0;
        for (std::size_t r = 0; r < m; ++r) row += mean_products[q * m + r] * x[r];
        square += x[q] * row;
    }
    mean = sum;
    variance = square - mean * mean;
}

// The ratio of a fitted to a raw mean or variance; where the raw value is
// 0 the ratio is 1 when the fitted one is 0 too, else the sentinel.
double ratio(double fitted, double raw, double sentinel) {
    if (raw != 0.0) return fitted / raw;
    return fitted == 0.0 ? 1.0 : sentinel;
}
constexpr double sentinel_double = 9.9e20;
const double sentinel_single = static_cast<double>(9.9e20f);

// The largest and the smallest value of a ratio over the nodes and where;
// on ties the lower node stays.
struct Extremes {
    double largest = -999.0;
    int largest_node = 0;
    double smallest = 999.0;
    int smallest_node = 0;
    void take(double v, int node) {
        if (v > largest) {
            largest = v;
            largest_node = node;
        }
        if (v < smallest) {
            smallest = v;
            smallest_node = node;
        }
    }
};

void write_log(const io::Format& f, double value, int node) {
    io::units::write_line(log_unit, io::format(f, value, node));
}

// The fit of one field at every node: amplitudes and phases, and with the
// check on the fitted mean and variance with their ratios to the raw ones.
void solve_nodes(const hyloma::Array2<double>& rhs, hyloma::Array2<double>& mag, hyloma::Array2<double>& phase,
                 const hyloma::Array1<double>& raw_mean, const hyloma::Array1<double>& raw_variance,
                 hyloma::Array1<double>& mean, hyloma::Array1<double>& variance, hyloma::Array1<double>& mean_ratio,
                 hyloma::Array1<double>& variance_ratio, double mean_sentinel, Extremes& of_mean,
                 Extremes& of_variance) {
    for (int n = 1; n <= mesh::NP; ++n) {
        solve_point(rhs, n);
        convert(n, mag, phase);
        if (!check_means) continue;
        fitted_mean_and_variance(mean(n), variance(n));
        mean_ratio(n) = ratio(mean(n), raw_mean(n), mean_sentinel);
        variance_ratio(n) = ratio(variance(n), raw_variance(n), sentinel_single);
        of_mean.take(mean_ratio(n), n);
        of_variance.take(variance_ratio(n), n);
    }
}

// The name of row r of the coefficients, for the report of a singular
// matrix.
std::string row_name(int r) {
    if (nf == 1 && r == 1) {
        return "the steady term (constituent 1, " + global::trimmed(namefr(1)) + ")";
    }
    const int j = (r + NZ) / 2;
    const int k = nf + j;
    const char* term = (r + NZ) % 2 == 0 ? "the cosine term" : "the sine term";
    return std::string(term) + " of constituent " + std::to_string(k) + " (" +
           global::trimmed(namefr(k)) + ")";
}

}  // namespace

void solveHarmonicAnalysis(int it) {
    global::ScopedSource source("solveHarmonicAnalysis");
    solution_ready = false;
    singular = false;
    if (iharind != 1 || !(ithas < it)) return;

    // Without a sample there is nothing to fit.
    if (icall == 0) {
        global::allmessage(global::WARNING,
                           "No harmonic analysis samples were taken; harmonic results are not written.");
        return;
    }

    // The raw sums become means and variances. The check needs steps to
    // compare over; its series start at the harmonic time of step itmv.
    check_means = false;
    if (CHARMV && fmv > 0.001) {
        if (ntsteps == 0) {
            global::allmessage(global::WARNING,
                               "No time steps fell in the mean and variance period; the resynthesis check is "
                               "skipped and \"fort.55\" is not written.");
        } else {
            const double N = ntsteps;
            for (int n = 1; n <= mesh::NP; ++n) {
                elav(n) = elav(n) / N;
                xvelav(n) = xvelav(n) / N;
                yvelav(n) = yvelav(n) / N;
                elva(n) = elva(n) / N - elav(n) * elav(n);
                xvelva(n) = xvelva(n) / N - xvelav(n) * xvelav(n);
                yvelva(n) = yvelva(n) / N - yvelav(n) * yvelav(n);
            }
            const double start = std::trunc(harmonic_time(itmv));
            if (start >= INT32_MIN && start <= INT32_MAX) {
                timebeg = static_cast<std::int32_t>(start);
                check_means = true;
            } else {
                global::allmessage(global::WARNING,
                                   "The mean and variance period starts at a harmonic time beyond the range of "
                                   "whole seconds held; the resynthesis check is skipped.");
            }
        }
    }

    // One factorisation serves every fit.
    fulsol(0);
    if (singular) return;
    if (check_means) prepare_resynthesis();

    if (NHAGE != 0) LSQSOLEG();
    if (NHAGV != 0) LSQSOLVG();
    if (NHASE != 0) LSQSOLES();
    if (NHASV != 0) LSQSOLVS();
    solution_ready = true;
}

void fulsol(int point) {
    if (point == 0) {
        // The accumulated upper triangle mirrored into the lower one.
        for (int i = 1; i <= MM; ++i) {
            for (int j = i; j <= MM; ++j) ha(j, i) = ha(i, j);
        }
        std::vector<double> diagonal(static_cast<std::size_t>(MM) + 1, 0.0);
        for (int e = 1; e <= MM; ++e) diagonal[static_cast<std::size_t>(e)] = ha(e, e);

        // Elimination without row exchanges: row e divided by its pivot,
        // the trailing block reduced by it, the column below it cleared.
        for (int e = 1; e <= MM - 1; ++e) {
            const double d = ha(e, e);
            for (int k = e + 1; k <= MM; ++k) ha(e, k) = ha(e, k) / d;
            for (int k = e + 1; k <= MM; ++k) {
                for (int l = e + 1; l <= MM; ++l) ha(l, k) = ha(l, k) - ha(e, k) * ha(l, e);
            }
            for (int l = e + 1; l <= MM; ++l) ha(l, e) = 0.0;
        }

        // A pivot that is not a number, not positive, or lost to rounding
        // leaves the fit undetermined: say which row, and write nothing.
        for (int e = 1; e <= MM; ++e) {
            const double d = ha(e, e);
            if (std::isfinite(d) && d > smallest_pivot_fraction * diagonal[static_cast<std::size_t>(e)]) continue;
            singular = true;
            global::allmessage(global::ERROR,
                               "The normal matrix of the harmonic analysis is singular at row " + std::to_string(e) +
                                   ", " + row_name(e) +
                                   ": a repeated or zero frequency, or a window too short to separate the "
                                   "constituents. No harmonic results are written.");
            return;
        }
        return;
    }

    // Forward with U^T, scale by D, backward with U.
    const auto size = static_cast<std::size_t>(2 * sizes::MNHARF) + 1;
    std::vector<double> y(size, 0.0), z(size, 0.0);
    y[1] = hap(1);
    for (int k = 2; k <= MM; ++k) {
        double sum = 0.0;
        for (int i = 1; i < k; ++i) sum += ha(i, k) * y[static_cast<std::size_t>(i)];
        y[static_cast<std::size_t>(k)] = hap(k) - sum;
    }
    for (int k = 1; k <= MM; ++k) z[static_cast<std::size_t>(k)] = y[static_cast<std::size_t>(k)] / ha(k, k);
    hax(MM) = z[static_cast<std::size_t>(MM)];
    for (int i = MM - 1; i >= 1; --i) {
        double sum = 0.0;
        for (int j = i + 1; j <= MM; ++j) sum += ha(i, j) * hax(j);
        hax(i) = z[static_cast<std::size_t>(i)] - sum;
    }
}

void LSQSOLEG() {
    Extremes of_mean, of_variance;
    solve_nodes(gloelv, emagt, phaseden, elav, elva, eav, esq, eavdif, evadif, sentinel_double, of_mean, of_variance);
    if (!check_means) return;
    static const io::Format largest("(///,5X,'THE LARGEST VALUES OF THE RATIO ',              'RESYNTHESIZED ELEV "
                                    "TIME SERIES/RAW TIME SERIES:',/)");
    static const io::Format lowest("(/,5X,'THE LOWEST VALUES OF THE RATIO ',            'RESYNTHESIZED ELEV TIME "
                                   "SERIES/RAW TIME SERIES:',/)");
    static const io::Format average("(9X,'  AVERAGE ELEVATION RATIO = ',E15.7,' AT NODE ',I8)");
    static const io::Format variance("(9X,' VARIANCE ELEVATION RATIO = ',E15.7,' AT NODE ',I8)");
    io::units::write_line(log_unit, io::format(largest));
    write_log(average, of_mean.largest, of_mean.largest_node);
    write_log(variance, of_variance.largest, of_variance.largest_node);
    io::units::write_line(log_unit, io::format(lowest));
    write_log(average, of_mean.smallest, of_mean.smallest_node);
    write_log(variance, of_variance.smallest, of_variance.smallest_node);
}

void LSQSOLVG() {
    Extremes u_mean, u_variance, v_mean, v_variance;
    solve_nodes(glovlv, vmagt, phasedvt, yvelav, yvelva, vav, vsq, vavdif, vvadif, sentinel_single, v_mean,
                v_variance);
    solve_nodes(gloulv, umagt, phasedut, xvelav, xvelva, uav, usq, uavdif, uvadif, sentinel_single, u_mean,
                u_variance);
    if (!check_means) return;
    static const io::Format largest("(///,5X,'THE LARGEST VALUES OF THE RATIO ',              'RESYNTHESIZED VEL "
                                    "TIME SERIES/RAW TIME SERIES:',/)");
    static const io::Format lowest("(//,5X,'THE LOWEST VALUES OF THE RATIO ',             'RESYNTHESIZED VEL TIME "
                                   "SERIES/RAW TIME SERIES:',/)");
    static const io::Format u_average("(9X,' AVERAGE U VELOCITY RATIO = ',E15.7,' AT NODE ',I8)");
    static const io::Format u_variance_line("(9X,'VARIANCE U VELOCITY RATIO = ',E15.7,' AT NODE ',I8)");
    static const io::Format v_average("(9X,' AVERAGE V VELOCITY RATIO = ',E15.7,' AT NODE ',I8)");
    static const io::Format v_variance_line("(9X,'VARIANCE V VELOCITY RATIO = ',E15.7,' AT NODE ',I8)");
    io::units::write_line(log_unit, io::format(largest));
    write_log(u_average, u_mean.largest, u_mean.largest_node);
    write_log(u_variance_line, u_variance.largest, u_variance.largest_node);
    write_log(v_average, v_mean.largest, v_mean.largest_node);
    write_log(v_variance_line, v_variance.largest, v_variance.largest_node);
    io::units::write_line(log_unit, io::format(lowest));
    write_log(u_average, u_mean.smallest, u_mean.smallest_node);
    write_log(u_variance_line, u_variance.smallest, u_variance.smallest_node);
    write_log(v_average, v_mean.smallest, v_mean.smallest_node);
    write_log(v_variance_line, v_variance.smallest, v_variance.smallest_node);
}

void LSQSOLES() {
    for (int s = 1; s <= global::NSTAE; ++s) {
        solve_point(staelv, s);
        convert(s, emag, phasede);
    }
}

void LSQSOLVS() {
    for (int s = 1; s <= global::NSTAV; ++s) {
        solve_point(stavlv, s);
        convert(s, vmag, phasedv);
        solve_point(staulv, s);
        convert(s, umag, phasedu);
    }
}

void writeHA(double time, int it) {
    constexpr int unit = 56;
    const std::string path = global::path_in(sizes::GLOBALDIR, "fort.56");
    const int e = io::units::open(unit, path, io::units::Status::Append, io::units::Action::Write);
    if (e != 0) io::units::file_error("Error opening", path);
    static const io::Format head("(2X,1pE20.10E3,5X,I10)");
    static const io::Format entry("('ha(',I2,',',I2,')=',1pE20.10E3)");
    io::units::write_line(unit, io::format(head, time, it));
    for (int i = 1; i <= 2 * sizes::MNHARF; ++i) {
        for (int j = 1; j <= 2 * sizes::MNHARF; ++j) io::units::write_line(unit, io::format(entry, i, j, ha(i, j)));
    }
    io::units::close(unit);
}

}  // namespace harm
