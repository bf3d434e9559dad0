// Corrupted input files: copies of the bundled example's mesh and run
// control files with one random fault each (a byte changed, a line deleted,
// doubled or swapped, the file cut short, a number made huge or given a
// letter), each run as a whole program. Whatever the fault, the run must end
// by itself with status 0, 1 or 2, never by a signal, a sanitizer report or
// at its time limit; a run that fails says why, and a run that succeeds
// reaches the time-step loop. The faults come from a fixed seed, so every
// run of the test makes the same files. HYLOMA_FUZZ_CASES sets the number of
// files (200 when it is not set); the test prints how the runs ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/run.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

struct Corruption {
    std::string file;  // which file of the run directory
    std::string text;  // its corrupted content
    std::string what;  // the fault, for the failure report
};

// The random source. Only the engine's raw output is used, never a
// distribution, so the faults are the same with every standard library.
class Faults {
public:
    explicit Faults(std::uint64_t seed) : engine_(seed) {}
    std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(engine_() % n); }

    Corruption corrupt(const std::string& file, const std::string& text) {
        std::vector<std::string> lines = split(text);
        const std::size_t line = pick(lines.size());
        const std::string at = " at line " + std::to_string(line + 1);
        switch (pick(8)) {
            case 0: {
                std::string t = text;
                const std::size_t pos = pick(t.size());
                static const std::string syntax = "0123456789.-+eEdD/,*!'\" \t\n&=x";
                const char c = pick(2) == 0 ? syntax[pick(syntax.size())] : static_cast<char>(pick(256));
                t[pos] = c;
                return {file, t,
                        "byte " + std::to_string(pos) + " set to " + std::to_string(static_cast<unsigned char>(c))};
            }
            case 1:
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(line));
                return {file, join(lines), "line deleted" + at};
            case 2: {
                const std::size_t keep = pick(text.size());
                return {file, text.substr(0, keep), "cut after " + std::to_string(keep) + " bytes"};
            }
            case 3:
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line), lines[line]);
                return {file, join(lines), "line doubled" + at};
            case 4:
                if (line + 1 < lines.size()) std::swap(lines[line], lines[line + 1]);
                return {file, join(lines), "line swapped with the next" + at};
            case 5:
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(line), "");
                return {file, join(lines), "empty line inserted" + at};
            case 6: {
                static const char* const huge[] = {"2147483648", "-2147483649", "99999999999999999999", "1e308",
                                                   "-1e308",     "1e-308",      "2147483647",           "-2147483648",
                                                   "0",          "-1",          "nan",                  "inf",
                                                   "1e999",      "-0",          "99999",                "1000000000"};
                const std::string value = huge[pick(std::size(huge))];
                return {file, join(replace_number(lines, line, [&](const std::string&) { return value; })),
                        "a number made " + value + at};
            }
            default: {
                const char letter = static_cast<char>('a' + pick(26));
                return {file, join(replace_number(lines, line,
                                                  [&](std::string n) {
                                                      n[pick(n.size())] = letter;
                                                      return n;
                                                  })),
                        std::string("a letter ") + letter + " in a number" + at};
            }
        }
    }

private:
    static std::vector<std::string> split(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            if (end == std::string::npos) {
                lines.push_back(text.substr(start));
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    static std::string join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }
    // Replaces one number of the first line from `line` on that has one.
    template <class Change>
    std::vector<std::string> replace_number(std::vector<std::string> lines, std::size_t line, Change change) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::string& l = lines[(line + k) % lines.size()];
            std::vector<std::pair<std::size_t, std::size_t>> numbers;
            std::size_t i = 0;
            while (i < l.size()) {
                const std::size_t start = i;
                while (i < l.size() && std::string_view("0123456789.-+eE").find(l[i]) != std::string_view::npos) ++i;
                const std::string token = l.substr(start, i - start);
                if (std::any_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    numbers.emplace_back(start, i - start);
                if (i == start) ++i;
            }
            if (numbers.empty()) continue;
            const auto [start, length] = numbers[pick(numbers.size())];
            l.replace(start, length, change(l.substr(start, length)));
            return lines;
        }
        return lines;
    }

    std::mt19937_64 engine_;
};

// The run-time heading comes right before the time-step loop and is in the
// log whatever its threshold.
bool reached_time_steps(const std::string& log) {
    return log.find("\n\n LIMITED RUNTIME INFORMATION SECTION \n\n\n") != std::string::npos;
}

bool says_why(const testing_support::RunResult& r, const std::string& log) {
    return !r.err.empty() || log.find("ERROR") != std::string::npos || log.find("!!!!!!") != std::string::npos;
}

// The example runs for days; a corrupted copy only has to reach and pass a
// few time steps, so its run length is cut to a few minutes of model time
// before the faults are made.
std::string shortened(const std::string& control) {
    const std::size_t mark = control.find("! RNDAY");
    if (mark == std::string::npos) return {};
    const std::size_t start = control.rfind('\n', mark) + 1;
    return control.substr(0, start) + "0.002 " + control.substr(mark);
}

int case_count() {
    const char* given = std::getenv("HYLOMA_FUZZ_CASES");
    if (given == nullptr || *given == '\0') return 200;
    return std::max(1, std::atoi(given));
}

// How a run ended, for the tally: the exit status and its first report (a
// read error on the error stream, a framed input error, or the source of
// the first ERROR line of the log).
std::string ending(const testing_support::RunResult& r, const std::string& log) {
    std::string kind;
    const std::size_t framed = log.find("!!!!!!!!!! INPUT ERROR");
    std::size_t error = log.find("\nERROR: ");
    if (r.timed_out) kind = "stopped at the time limit";
    else if (r.status == 0) kind = "ran its steps";
    else if (r.status == 2 && !r.err.empty()) kind = "read or file error on the error stream";
    else if (framed != std::string::npos && (error == std::string::npos || framed < error)) kind = "framed INPUT ERROR";
    else if (error != std::string::npos) {
        error += 8;
        const std::size_t end = log.find_first_of(":\n", error);
        kind = "ERROR from " + log.substr(error, end - error);
    } else if (!r.err.empty()) kind = "report on the error stream";
    else kind = "other report in the log";
    return "status " + std::to_string(r.status) + ", " + kind;
}

}  // namespace

TEST(FuzzInput, CorruptedMeshAndControlFilesNeverCrashOrHang) {
    const int runs = case_count();
    const fs::path example = fs::path(HYLOMA_EXAMPLES_DIR) / "bay";
    const std::string mesh = read_file(example / "fort.14");
    const std::string control = shortened(read_file(example / "fort.15"));
    ASSERT_FALSE(mesh.empty());
    ASSERT_FALSE(control.empty());

    Faults faults(20240611);
    std::vector<Corruption> corruptions;
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<fs::path> paths;
    for (int k = 0; k < runs; ++k) {
        const bool in_mesh = k % 2 == 1;
        corruptions.push_back(in_mesh ? faults.corrupt("fort.14", mesh) : faults.corrupt("fort.15", control));
        dirs.push_back(std::make_unique<TempDir>());
        write_file(*dirs.back() / "fort.14", in_mesh ? corruptions.back().text : mesh);
        write_file(*dirs.back() / "fort.15", in_mesh ? control : corruptions.back().text);
        paths.push_back(dirs.back()->path());
    }

    const int parallel = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const auto results = testing_support::run_programs(paths, {}, std::chrono::seconds(60), parallel);

    std::map<std::string, int> tally;
    for (int k = 0; k < runs; ++k) {
        const auto& r = results[static_cast<std::size_t>(k)];
        const Corruption& c = corruptions[static_cast<std::size_t>(k)];
        const std::string log = read_file(*dirs[static_cast<std::size_t>(k)] / "fort.16");
        const std::string what = "run " + std::to_string(k) + ", " + c.file + ": " + c.what;
        const bool sanitizer = r.err.find("Sanitizer") != std::string::npos ||
                               r.err.find("runtime error") != std::string::npos;
        const bool ok = !r.timed_out && r.signal == 0 && !sanitizer && r.status >= 0 && r.status <= 2 &&
                        (r.status == 0 ? reached_time_steps(log) : says_why(r, log));
        ++tally[ending(r, log)];
        EXPECT_TRUE(ok) << what << "\nstatus " << r.status << ", signal " << r.signal
                        << (r.timed_out ? ", timed out" : "") << "\nstderr: " << r.err.substr(0, 2000)
                        << "\nlog ends: " << log.substr(log.size() > 600 ? log.size() - 600 : 0);
    }
    std::cout << runs << " corrupted inputs:\n";
    for (const auto& [how, count] : tally) std::cout << "  " << count << "  " << how << "\n";
}
