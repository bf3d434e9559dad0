// Runs the built program in a temporary directory for whole-run tests.
#include "support/run.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

// Starts the built program with posix_spawn, standard output and error going to files in the run
// directory, and turns the wait status and those files into a RunResult. run_program changes
// directory and blocks until its one child ends; run_programs and BackgroundRun start theirs
// through start_in, poll with waitpid and pass the ended child to finish. The output files are
// read and removed only after the child has been reaped. Around this sit helpers that make and
// fill run directories and check the output files. Each child gets this process's environment.
extern char** environ;

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path p = fs::temp_directory_path() / ("hyloma-test-" + std::to_string(rd()));
        // create_directory returns false when the directory already exists, so a name in use leads
        // to another attempt and the directory held is one this object made.
        if (fs::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal in ec instead of throwing, which a
    // destructor must not do.
    fs::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are, so tests can compare exact text.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

void copy_case(const std::string& name, const fs::path& dir) {
    // Files already in dir under the same names are replaced; others there stay.
    fs::copy(fs::path(HYLOMA_CASES_DIR) / name, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

RunResult run_program(const fs::path& dir, const std::vector<std::string>& args) {
    const fs::path out_file = dir / ".stdout";
    const fs::path err_file = dir / ".stderr";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output goes to files, not pipes, so a child that writes a lot cannot block on a full pipe
    // while this process sits in waitpid.
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> argv_store;
    argv_store.push_back(HYLOMA_EXE);
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken only once argv_store is complete, because growing the vector could
    // move the strings and leave them dangling.
    for (std::string& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The child runs in dir: change there around the spawn.
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, HYLOMA_EXE, &actions, nullptr, argv.data(), environ);
    // Going back comes before the check of rc, so a failed start also leaves this process in its
    // old directory.
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start the program");

    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    RunResult r;
    // A run ended by a signal gets 128 plus its number, as in a shell: SIGKILL, 9, gives status
    // 137 and signal 9, while exit code 3 gives status 3 and signal 0.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    r.out = read_file(out_file);
    r.err = read_file(err_file);
    fs::remove(out_file);
    fs::remove(err_file);
    return r;
}

namespace {

// A run of run_programs under way: its process and where its output goes.
struct Started {
    pid_t pid = 0;
    std::chrono::steady_clock::time_point deadline;
    fs::path out_file;
    fs::path err_file;
    bool timed_out = false;
};

// Starts the program in dir without changing this process's working
// directory, which other runs going at the same time rely on. With
// own_group the program leads a process group of its own, so that a signal
// meant for it also reaches any process it runs under or starts.
Started start_in(const fs::path& dir, const std::vector<std::string>& args, std::chrono::milliseconds time_limit,
                 bool own_group = false) {
    Started s;
    s.out_file = dir / ".stdout";
    s.err_file = dir / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions are carried out in the child in the order added, so the output paths opened
    // after this one are resolved from dir. An absolute dir makes them the same files finish
    // reads.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, s.out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, s.err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> argv_store;
    argv_store.push_back(HYLOMA_EXE);
    argv_store.insert(argv_store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_store) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (own_group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose id is the child's own pid, which is why BackgroundRun
        // can signal the group as -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    int rc = posix_spawn(&s.pid, HYLOMA_EXE, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start the program");
    s.deadline = std::chrono::steady_clock::now() + time_limit;
    return s;
}

RunResult finish(Started& s, int wstatus) {
    RunResult r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    r.timed_out = s.timed_out;
    r.out = read_file(s.out_file);
    r.err = read_file(s.err_file);
    fs::remove(s.out_file);
    fs::remove(s.err_file);
    return r;
}

}  // namespace

BackgroundRun::BackgroundRun(const fs::path& dir, const std::vector<std::string>& args) {
    // The zero time limit has no effect here, since only run_programs looks at the deadline; wait
    // takes a limit of its own.
    Started s = start_in(dir, args, std::chrono::milliseconds(0), true);
    pid_ = s.pid;
    out_file_ = s.out_file;
    err_file_ = s.err_file;
}

BackgroundRun::~BackgroundRun() {
    // Once collected, the pid may belong to another process, so nothing is signalled or waited
    // for.
    if (collected_) return;
    kill(-pid_, SIGKILL);
    waitpid(pid_, &wstatus_, 0);
}

void BackgroundRun::send(int signal_number) {
    if (!collected_) kill(-pid_, signal_number);
}

bool BackgroundRun::ended() {
    // WNOHANG makes waitpid return 0 while the child still runs. After the one successful call
    // wstatus_ holds the result and later calls only report collected_.
    if (!collected_ && waitpid(pid_, &wstatus_, WNOHANG) == pid_) collected_ = true;
    return collected_;
}

// Call this once per run, because finish removes the output files it reads. After a kill the loop
// goes on until the child is reaped, and timed_out keeps the signal from being sent again.
RunResult BackgroundRun::wait(std::chrono::milliseconds time_limit) {
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    bool timed_out = false;
    while (!ended()) {
        if (!timed_out && std::chrono::steady_clock::now() > deadline) {
            kill(-pid_, SIGKILL);
            timed_out = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Started s;
    s.out_file = out_file_;
    s.err_file = err_file_;
    s.timed_out = timed_out;
    return finish(s, wstatus_);
}

std::vector<RunResult> run_programs(const std::vector<fs::path>& dirs, const std::vector<std::string>& args,
                                    std::chrono::milliseconds time_limit, int parallel) {
    std::vector<RunResult> results(dirs.size());
    std::vector<std::pair<std::size_t, Started>> running;
    std::size_t next = 0;
    while (next < dirs.size() || !running.empty()) {
        // Tops up the running set, so parallel must be at least 1 for the loop to get anywhere.
        // With five directories and parallel 2, runs 0 and 1 start first, and run 2 starts once
        // either has been collected.
        while (next < dirs.size() && static_cast<int>(running.size()) < parallel) {
            running.emplace_back(next, start_in(dirs[next], args, time_limit));
            ++next;
        }
        // Collect whatever has ended; kill what has run out of time (it is
        // collected on a later pass, once it has gone).
        bool progressed = false;
        for (auto it = running.begin(); it != running.end();) {
            int wstatus = 0;
            if (waitpid(it->second.pid, &wstatus, WNOHANG) == it->second.pid) {
                // The index stored with the run puts the result in its directory's place, whatever
                // order the runs end in.
                results[it->first] = finish(it->second, wstatus);
                it = running.erase(it);
                progressed = true;
                continue;
            }
            if (!it->second.timed_out && std::chrono::steady_clock::now() > it->second.deadline) {
                kill(it->second.pid, SIGKILL);
                it->second.timed_out = true;
            }
            ++it;
        }
        // Sleeps only after a pass that collected nothing, so a freed place is filled at once.
        if (!progressed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return results;
}

void expect_finite_output(const std::filesystem::path& dir) {
    static const std::set<std::string> series = {"fort.51", "fort.52", "fort.53", "fort.54", "fort.55",
                                                 "fort.61", "fort.62", "fort.63", "fort.64", "fort.71",
                                                 "fort.72", "fort.73", "fort.74", "fort.81", "fort.83"};
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // Takes in names such as maxele.63, which the fixed list does not hold.
        const bool extremes = (name.starts_with("max") || name.starts_with("min")) && name.ends_with(".63");
        if (!entry.is_regular_file() || (!series.contains(name) && !extremes)) continue;
        std::string text = read_file(entry.path());
        std::size_t body = 0;
        for (int k = 0; k < 2 && body != std::string::npos; ++k) body = text.find('\n', body) + 1;
        // find returns npos when no newline is left, and adding 1 wraps it to 0, so a file with
        // fewer than two complete lines is skipped.
        if (body == 0 || body == std::string::npos) continue;
        // Lowering the case lets one search find NaN, nan or Infinity. It keeps the length, so
        // body still marks the same place.
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const char* word : {"nan", "inf"}) {
            // The search starts at body, so a header word such as "information" does not count as
            // a hit.
            const std::size_t at = text.find(word, body);
            if (at == std::string::npos) continue;
            const std::size_t start = text.rfind('\n', at) + 1;
            ADD_FAILURE() << name << " holds a value that is not finite: " << text.substr(start, text.find('\n', at) - start);
            // One failure per file is enough, so a hit on the first word skips the second.
            break;
        }
    }
}

}  // namespace testing_support
