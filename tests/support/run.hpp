// Support for whole-run tests: a fresh temporary run directory, the built
// program run in it with given arguments, and its standard output, error
// stream and exit status.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
    // The signal that ended the run, 0 when it exited by itself.
    int signal = 0;
    // Set when the run was still going at its time limit and was killed.
    bool timed_out = false;
};

// A directory under the system's temporary directory, removed at the end of
// the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Runs the program in dir with the arguments; stdin is empty.
RunResult run_program(const std::filesystem::path& dir, const std::vector<std::string>& args);

// Runs the program once in each directory, with the same arguments, at most
// parallel runs at a time; a run still going after time_limit is killed
// (timed_out, signal SIGKILL). The results come in the order of dirs. Each
// run works in its own directory, so the runs share no log.
std::vector<RunResult> run_programs(const std::vector<std::filesystem::path>& dirs,
                                    const std::vector<std::string>& args, std::chrono::milliseconds time_limit,
                                    int parallel);

// The program started in dir and left running, so that a test can act on it
// (send it a signal, watch its files) before collecting its end. It leads
// its own process group, and signals go to the whole group. A run still
// going when the object goes is killed and collected.
class BackgroundRun {
public:
    BackgroundRun(const std::filesystem::path& dir, const std::vector<std::string>& args);
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;
    void send(int signal_number);
    // True once the run has ended (it is collected then).
    bool ended();
    // Waits for the end; a run still going after time_limit is killed.
    RunResult wait(std::chrono::milliseconds time_limit);

private:
    int pid_ = 0;
    std::filesystem::path out_file_;
    std::filesystem::path err_file_;
    bool collected_ = false;
    int wstatus_ = 0;
};

std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& text);
// Fails the test when a time-series, maxima or harmonic output file of dir
// ("fort.51" to "fort.55", "fort.61" to "fort.64", "fort.71" to "fort.74",
// "fort.81", "fort.83", "max*.63", "min*.63") holds a value that is not a
// number or an infinity after its two header lines.
void expect_finite_output(const std::filesystem::path& dir);
// Copies a bundled case directory (tests/cases/<name>) into dir.
void copy_case(const std::string& name, const std::filesystem::path& dir);

}  // namespace testing_support
