// Time per unknown per iteration of the Jacobi conjugate-gradient solver.
//
// Builds a 2D Poisson-like system on a regular triangulated grid in the
// continuity equation's fixed-width row layout (8 slots: the node, its six
// neighbours, one spare slot as a mesh with six elements around a node
// gives), solves it from a zero guess with the model's tolerance, and prints
// the time per unknown per iteration and the bytes per unknown of matrix and
// workspace, for 1e5 and 1e6 unknowns.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "itpackv/itpackv.hpp"

namespace {

struct System {
    int n = 0;
    int nslot = 8;
    std::vector<std::int32_t> jcoef;
    std::vector<double> coef;
    std::vector<double> rhs;
};

// Axis neighbours couple by -1, the two neighbours across the triangles'
// diagonals by -0.1; the diagonal is slightly dominant, as the mass terms
// make the continuity matrix.
System grid(int nx, int ny) {
    System s;
    s.n = nx * ny;
    const std::size_t cells = static_cast<std::size_t>(s.n) * s.nslot;
    s.jcoef.assign(cells, 0);
    s.coef.assign(cells, 0.0);
    s.rhs.resize(static_cast<std::size_t>(s.n));
    const int dx[6] = {1, -1, 0, 0, 1, -1};
    const int dy[6] = {0, 0, 1, -1, 1, -1};
    const double w[6] = {-1.0, -1.0, -1.0, -1.0, -0.1, -0.1};
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            const int i = y * nx + x;
            int slot = 0;
            auto put = [&](int col, double v) {
                const std::size_t at = static_cast<std::size_t>(slot) * s.n + i;
                s.jcoef[at] = col;
                s.coef[at] = v;
                ++slot;
            };
            put(i + 1, 4.25);
            for (int k = 0; k < 6; ++k) {
                const int xx = x + dx[k];
                const int yy = y + dy[k];
                if (xx >= 0 && xx < nx && yy >= 0 && yy < ny) put(yy * nx + xx + 1, w[k]);
            }
            s.rhs[static_cast<std::size_t>(i)] = 1.0 + 0.5 * ((i * 7919) % 13) / 13.0;
        }
    return s;
}

}  // namespace

int main() {
    for (int side : {317, 1000}) {
        System s = grid(side, side);
        const int itmax = 2000;
        itpackv::IntParams iparm;
        itpackv::RealParams rparm;
        itpackv::dfault(iparm, rparm);
        iparm[3] = 33;
        std::vector<double> wksp(itpackv::workspace_size(s.n, itmax));
        std::vector<double> u(static_cast<std::size_t>(s.n));
        double best = 1e300;
        int iterations = 0;
        int ier = 0;
        for (int rep = 0; rep < 3; ++rep) {
            std::fill(u.begin(), u.end(), 0.0);
            itpackv::set_limits(iparm, rparm, itmax, 5e-6);
            const auto t0 = std::chrono::steady_clock::now();
            itpackv::jcg(s.n, s.n, s.nslot, s.jcoef, s.coef, s.rhs, u, {}, wksp, iparm, rparm, ier);
            const auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count());
            iterations = iparm[0];
        }
        const double per = best / (static_cast<double>(s.n) * (iterations + 1));
        const double bytes =
            (static_cast<double>(s.jcoef.size()) * 4 + static_cast<double>(s.coef.size()) * 8 +
             static_cast<double>(wksp.size()) * 8 + 2.0 * s.n * 8) /
            s.n;
        std::printf(
            "%8d unknowns: %4d iterations (ier %d), %.2f ns per unknown per iteration, "
            "%.0f bytes per unknown\n",
            s.n, iterations, ier, per, bytes);
    }
    return 0;
}
