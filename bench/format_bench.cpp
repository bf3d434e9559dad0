// Time to format the lines of a full-domain time-series file.
//
// Writes one million lines "(2x, i8, 2x, 1pE20.10E3)" (node number and value,
// the layout of the ASCII full-domain records) into one buffer, as the output
// writer does, and prints the time per line. A second pass times the
// free-form layout of a line with an integer and two reals.
#include <chrono>
#include <cstdio>
#include <string>

#include "io/format.hpp"
#include "io/list_output.hpp"

int main() {
    constexpr int lines = 1'000'000;
    static const io::Format fmt("(2x, i8, 2x, 1pE20.10E3)");

    std::string out;
    out.reserve(static_cast<std::size_t>(lines) * 33);
    auto t0 = std::chrono::steady_clock::now();
    for (int n = 1; n <= lines; ++n) {
        io::format_append(out, fmt, n, 0.001 * n - 123.456);
        out.push_back('\n');
    }
    auto t1 = std::chrono::steady_clock::now();
    const double ns_format = std::chrono::duration<double, std::nano>(t1 - t0).count() / lines;

    std::size_t bytes = 0;
    t0 = std::chrono::steady_clock::now();
    for (int n = 1; n <= lines; ++n) bytes += io::list_line(n, 0.5 * n, 1.0e-3 / n).size();
    t1 = std::chrono::steady_clock::now();
    const double ns_list = std::chrono::duration<double, std::nano>(t1 - t0).count() / lines;

    std::printf("format \"(2x, i8, 2x, 1pE20.10E3)\": %.1f ns per line (%zu bytes)\n", ns_format, out.size());
    std::printf("free-form int + 2 reals:          %.1f ns per line (%zu bytes)\n", ns_list, bytes);
    return 0;
}
