// Benchmark of the whole 3D step against the 2D step on the same mesh: the
// tidal basin of the speed figures (100 km by 50 km, 10 m deep, open to a
// 0.5 m M2 tide along x = 0, linear friction, advection on), run three
// ways, each in a process of its own:
//   2d          the 2D run (IM 0);
//   barotropic  the barotropic 3D run (IM 1) of NFEN uniform levels, a
//               log-law bed and the chosen eddy viscosity;
//   baroclinic  the baroclinic 3D run (IM 21, IDEN 2) of the same levels,
//               salinity alone: a front across the basin at mid-length
//               (35 seaward, 30 landward, 5 km wide), the seaward salinity
//               held at the mouth, equation of state 1, lateral and
//               vertical diffusion of salinity.
// Each run goes through its start-up and first steps untimed, then its
// steps are timed one by one (the step and its step report, in processor
// time of the thread, which leaves out the time the thread waits for its
// core on a shared machine). Prints the microseconds per node per step of
// each run, the ratios of the 3D steps to the 2D step, checksums of the last
// state and the allocations in the timed loops.
//
// Usage: step_3d_bench [NFEN] [steps] [nx ny] [IEVC]
// (defaults: 21 levels, 20 timed steps after 5 untimed ones, 160 x 80
// nodes, IEVC 1: a constant eddy viscosity; 50 takes the turbulence
// closure). With --run MODE first it runs the one case and prints its
// figures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "basin_files.hpp"
#include "bench/allocation_count.hpp"
#include "boundaries/boundaries.hpp"
#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "hyloma/hyloma.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "runtime/stop.hpp"
#include "timestep/timestep.hpp"
#include "write_output/write_output.hpp"

namespace {

struct Setup {
    int nfen = 21;
    int timed = 20;
    int nx = 160;
    int ny = 80;
    int ievc = 1;
};

constexpr int warm = 5;
constexpr double dt = 30.0;
constexpr double length = 100000.0;

double thread_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The salinity of the front at x (m).
double front_salinity(double x) { return 32.5 - 2.5 * std::tanh((x - 0.5 * length) / 2500.0); }

// The 3D section after the solver line. The barotropic run ends it after
// the 3D outputs; the baroclinic run goes on with its boundary records, the
// sponge, the equation of state and the diffusivities.
std::string section_3d(const Setup& s, bool baroclinic) {
    std::ostringstream out;
    out << (baroclinic ? 2 : 0) << " ! IDEN\n"
        << "2 0.0 ! ISLIP KP\n"
        << "0.001 0.001 ! Z0S Z0B\n"
        << "0.5 0.5 0.5 ! ALP1 ALP2 ALP3\n"
        << "1 " << s.nfen << " ! IGC NFEN\n"
        << s.ievc << " 1.0e-6 0.001 ! IEVC EVMIN EVCON\n";
    if (s.ievc >= 50) out << "0.1 0.1 ! THETA1 THETA2\n";
    out << "0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n0 0.0 0.0 0\n0\n"
        << "0 0.0 0.0 0 ! I3DGD\n0 0.0 0.0 0 ! I3DGV\n0 0.0 0.0 0 ! I3DGT\n";
    if (baroclinic)
        out << "2 0 0 ! RES_BC_FLAG BCFLAG_LNM BCFLAG_TEMP\n"
            << "86400.0 86400.0 ! RBCTIMEINC SBCTIMEINC\n"
            << "0.0 0.0 ! BCSTATIM SBCSTATIM\n"
            << "-1.0 ! SPONGEDIST\n"
            << "1 ! Eqnstate\n"
            << "1.0 1.0e-5 ! NLSD NVSD\n"
            << "1.0 1.0e-5 ! NLTD NVTD\n"
            << "0.5 ! ALP4\n";
    return out.str();
}

// The run directory of one case.
void write_case(const std::filesystem::path& dir, const Setup& s, const std::string& mode) {
    const double dx = length / (s.nx - 1);
    bench::write_basin_mesh(dir / "fort.14", s.nx, s.ny, dx, 50000.0 / (s.ny - 1), [](double) { return 10.0; });
    bench::BasinControl control = bench::speed_basin_control(dt, mode == "2d" ? 0 : (mode == "barotropic" ? 1 : 21));
    control.advection = 1;
    bench::write_basin_control(dir / "fort.15", s.ny, warm + s.timed, control);
    if (mode == "2d") return;

    // The IDEN row follows the model type (the eighth line) in a
    // baroclinic run; the 3D section follows the solver line.
    std::ifstream in(dir / "fort.15");
    std::ostringstream text;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        text << line << "\n";
        if (n == 8 && mode == "baroclinic") text << "2\n";
    }
    in.close();
    std::ofstream(dir / "fort.15") << text.str() << section_3d(s, mode == "baroclinic");
    if (mode != "baroclinic") return;

    std::ofstream fort11(dir / "fort.11");
    fort11 << "salinity front\nsalinity\n" << s.nfen << " 0\n";
    for (int i = 0; i < s.nx; ++i)
        for (int j = 0; j < s.ny; ++j) {
            char value[64];
            std::snprintf(value, sizeof value, " %.6f\n", front_salinity(dx * i));
            for (int k = 1; k <= s.nfen; ++k) fort11 << bench::basin_node(i, j, s.ny) << " " << k << value;
        }
    // The mouth: no level-of-no-motion correction, the seaward salinity.
    std::ofstream lnm(dir / "fort.35"), salinity(dir / "fort.36");
    for (int set = 1; set <= 3; ++set) {
        lnm << "level of no motion\n";
        salinity << "boundary salinity\n";
        for (int j = s.ny - 1; j >= 0; --j) {
            lnm << bench::basin_node(0, j, s.ny) << " 0.0\n";
            salinity << bench::basin_node(0, j, s.ny);
            for (int k = 1; k <= s.nfen; ++k) salinity << " " << front_salinity(0.0);
            salinity << "\n";
        }
    }
}

// Runs one case in this process and prints "MODE us checksum allocations".
int run_case(const Setup& s, const std::string& mode) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("step_3d_bench_" + mode + "_" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(dir);
    write_case(dir, s, mode);
    std::filesystem::current_path(dir);
    double cpu = 0.0, checksum = 0.0;
    long allocations = 0;
    try {
        bench::start_and_warm_up(warm);
        const long before = allocation_count::allocations;
        for (global::itime = warm + 1; global::itime <= warm + s.timed; ++global::itime) {
            const double start = thread_seconds();
            timestep(global::itime);
            write_output::writeOutput2D(global::itime, global::TimeLoc);
            cpu += thread_seconds() - start;
        }
        allocations = allocation_count::allocations - before;
        for (int i = 1; i <= mesh::NP; ++i)
            checksum += (global::eta2(i) + global::uu2(i) + global::vv2(i)) * i;
        if (global::C3D)
            for (int i = 1; i <= mesh::NP; ++i)
                checksum += (global_3dvs::q(i, 1).real() + global_3dvs::q(i, s.nfen).imag() +
                             global_3dvs::sal(i, 1)) * i;
    } catch (const hyloma::ProgramStop& stop) {
        std::fprintf(stderr, "the %s run stopped with status %d; see %s\n", mode.c_str(), stop.status,
                     (dir / "fort.16").c_str());
        return 1;
    }
    io::units::close_all();
    std::printf("%s %.6f %.17g %ld %d\n", mode.c_str(), 1e6 * cpu / s.timed / mesh::NP, checksum, allocations,
                mesh::NP);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}

struct Figures {
    double us = 0.0;
    double checksum = 0.0;
    long allocations = 0;
    int np = 0;
};

// Runs one case in a child process of this program and reads its figures.
bool child_figures(const char* self, const Setup& s, const std::string& mode, Figures& f) {
    const std::string command = std::string("'") + self + "' --run " + mode + " " + std::to_string(s.nfen) + " " +
                                std::to_string(s.timed) + " " + std::to_string(s.nx) + " " + std::to_string(s.ny) +
                                " " + std::to_string(s.ievc);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    // The run's own messages come first; the figures are on the line that
    // starts with the name of the case.
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char name[32] = {};
        if (std::sscanf(line, "%31s %lf %lf %ld %d", name, &f.us, &f.checksum, &f.allocations, &f.np) == 5 &&
            mode == name)
            found = true;
    }
    const int status = ::pclose(pipe);
    return found && status == 0;
}

bool read_setup(int argc, char** argv, int first, Setup& s) {
    if (argc > first) s.nfen = std::atoi(argv[first]);
    if (argc > first + 1) s.timed = std::atoi(argv[first + 1]);
    if (argc > first + 3) {
        s.nx = std::atoi(argv[first + 2]);
        s.ny = std::atoi(argv[first + 3]);
    }
    if (argc > first + 4) s.ievc = std::atoi(argv[first + 4]);
    return s.nfen >= 2 && s.timed >= 1 && s.nx >= 2 && s.ny >= 2;
}

}  // namespace

int main(int argc, char** argv) {
    Setup s;
    if (argc > 2 && std::strcmp(argv[1], "--run") == 0) {
        const std::string mode = argv[2];
        if (!read_setup(argc, argv, 3, s) || (mode != "2d" && mode != "barotropic" && mode != "baroclinic")) return 1;
        return run_case(s, mode);
    }
    if (!read_setup(argc, argv, 1, s)) {
        std::fprintf(stderr, "usage: step_3d_bench [NFEN] [steps] [nx ny] [IEVC]\n");
        return 1;
    }
    Figures f2, fb, fc;
    if (!child_figures(argv[0], s, "2d", f2) || !child_figures(argv[0], s, "barotropic", fb) ||
        !child_figures(argv[0], s, "baroclinic", fc)) {
        std::fprintf(stderr, "a run of the benchmark failed\n");
        return 1;
    }
    std::printf("basin: %d nodes, %d levels, IEVC %d, DTDP %g s, %d timed steps (processor time)\n", f2.np, s.nfen,
                s.ievc, dt, s.timed);
    std::printf("2D step:               %9.4f us per node per step\n", f2.us);
    std::printf("barotropic 3D step:    %9.4f us per node per step, %6.1f times the 2D step\n", fb.us, fb.us / f2.us);
    std::printf("baroclinic 3D step:    %9.4f us per node per step, %6.1f times the 2D step\n", fc.us, fc.us / f2.us);
    std::printf("checksums of the last states: %.17g %.17g %.17g\n", f2.checksum, fb.checksum, fc.checksum);
    std::printf("allocations in the timed loops: 2D %ld, barotropic %ld, baroclinic %ld\n", f2.allocations,
                fb.allocations, fc.allocations);
    return f2.allocations == 0 && fb.allocations == 0 && fc.allocations == 0 ? 0 : 1;
}
