// Fixture files of the E-grid wind input: records framed by their length
// in bytes (4-byte little-endian) before and after, and the datasets of the
// 181 x 271 grid (a header record of four integers, then ue, ve and pe of
// every grid point), with values given as functions of the grid index.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr int eta_points = 181 * 271;

inline std::string little_endian_bytes(std::uint64_t u, int n) {
    std::string s;
    for (int b = 0; b < n; ++b) s += static_cast<char>((u >> (8 * b)) & 0xff);
    return s;
}

inline std::string int_bytes(const std::vector<std::int32_t>& values) {
    std::string s;
    for (std::int32_t v : values) s += little_endian_bytes(static_cast<std::uint32_t>(v), 4);
    return s;
}

inline std::string real_bytes(const std::vector<double>& values) {
    std::string s;
    for (double v : values) {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        s += little_endian_bytes(u, 8);
    }
    return s;
}

// A record framed by the given lengths (by default its own).
inline std::string framed(const std::string& payload, std::int64_t before = -1, std::int64_t after = -1) {
    const auto n = static_cast<std::uint64_t>(payload.size());
    return little_endian_bytes(before < 0 ? n : static_cast<std::uint64_t>(before), 4) + payload +
           little_endian_bytes(after < 0 ? n : static_cast<std::uint64_t>(after), 4);
}

using GridField = std::function<double(int k)>;

// The data record's payload: ue, ve and pe of grid points 1 to 49051, and
// extra reals after them.
inline std::string eta_data(const GridField& ue, const GridField& ve, const GridField& pe, int extra = 0) {
    std::vector<double> v;
    v.reserve(3 * eta_points + extra);
    for (const GridField* f : {&ue, &ve, &pe})
        for (int k = 1; k <= eta_points; ++k) v.push_back((*f)(k));
    for (int e = 0; e < extra; ++e) v.push_back(-1.0e30);
    return real_bytes(v);
}

// One whole dataset: the header record and the data record.
inline std::string eta_dataset(const GridField& ue, const GridField& ve, const GridField& pe) {
    return framed(int_bytes({1, 2, 3, 4})) + framed(eta_data(ue, ve, pe));
}

}  // namespace testing_support
