// The unit table: open files by unit number, each with its own write buffer
// and, for reading, the whole file in memory.
#include "io/units.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "runtime/stop.hpp"

namespace io::units {

namespace {

// A unit's buffer is written out once it holds this much, so large outputs
// leave in big blocks and memory stays bounded.
constexpr std::size_t flush_threshold = std::size_t{1} << 20;

// Has no destructor, so whoever drops a Unit must fclose its file first; moving one into the table
// only copies the pointer. While cut_pending is set the buffer is empty: open sets it on a new
// unit, and rewind sets it after a flush.
struct Unit {
    std::string path;
    Action action = Action::Write;
    std::FILE* file = nullptr;          // null for a unit that only reads
    std::string buffer;                 // bytes not yet in the file
    std::uint64_t file_pos = 0;         // file offset of buffer[0]
    bool cut_pending = false;           // next write first cuts the file at file_pos
    std::optional<io::TextReader> text; // for Read and ReadWrite
};

// A function-local static, built on first use, so units can be used before the rest of this
// source's globals are initialised. Map entries keep their address while other units open and
// close, so a Unit pointer or reference holds until its own unit is erased.
std::map<int, Unit>& table() {
    static std::map<int, Unit> units;
    return units;
}

std::string& screen_buffer() {
    static std::string buffer;
    return buffer;
}

// Bytes stdout has accepted so far; position adds what is still in the buffer.
std::uint64_t screen_bytes = 0;

const std::string& empty_path() {
    static const std::string empty;
    return empty;
}

std::string implicit_name(int unit) { return "fort." + std::to_string(unit); }

// Callers set errno to 0 before the operation, because a library call may fail without setting it.
// The fallback then keeps the status nonzero, so a failure can't be returned as 0.
int error_or(int fallback) { return errno != 0 ? errno : fallback; }

[[noreturn]] void errno_error(std::string_view what, std::string_view path, int error_number) {
    file_error(what, path, std::strerror(error_number));
}

// The buffer is cleared before the result is checked, so after a failure the flush in close_all
// does not send the same bytes again.
void flush_screen() {
    std::string& b = screen_buffer();
    if (b.empty()) return;
    std::size_t n = b.size();
    errno = 0;
    std::size_t put = std::fwrite(b.data(), 1, n, stdout);
    b.clear();
    screen_bytes += put;
    if (put != n || std::fflush(stdout) != 0) errno_error("Error writing", "standard output", error_or(EIO));
}

void flush_unit(Unit& u) {
    if (u.buffer.empty()) return;
    std::string pending;
    pending.swap(u.buffer);  // a failed write must not be retried at close_all
    errno = 0;
    // file_pos, not the stream's own position, says where the bytes go: rewind and cut_file change
    // only file_pos, so the seek is needed at each flush.
    if (std::fseek(u.file, static_cast<long>(u.file_pos), SEEK_SET) != 0)
        errno_error("Error writing", u.path, error_or(EIO));
    std::size_t put = std::fwrite(pending.data(), 1, pending.size(), u.file);
    if (put != pending.size()) errno_error("Error writing", u.path, error_or(EIO));
    u.file_pos += put;
    pending.clear();
    u.buffer.swap(pending);  // keep the grown capacity for the next lines
}

// Resizes through the path, not the stream, and moves file_pos. The buffer must be empty here, or
// its bytes would land at the new offset: write cuts before it appends, truncate flushes first.
void cut_file(Unit& u, std::uint64_t offset) {
    std::error_code ec;
    std::filesystem::resize_file(u.path, offset, ec);
    if (ec) errno_error("Error cutting", u.path, ec.value());
    u.file_pos = offset;
    u.cut_pending = false;
}

Unit* find(int unit) {
    auto it = table().find(unit);
    return it == table().end() ? nullptr : &it->second;
}

// Unknown keeps an existing "fort.<unit>" at the open; its old content goes at the first write,
// through cut_pending.
Unit& writable(int unit) {
    Unit* u = find(unit);
    if (!u) {
        std::string name = implicit_name(unit);
        int status = open(unit, name, Status::Unknown, Action::Write);
        if (status != 0) errno_error("Error opening", name, status);
        u = find(unit);
    }
    if (!u->file) file_error("Cannot write to a unit opened for reading only: file", u->path);
    return *u;
}

}  // namespace

// The message goes to the error stream, whose write path reports no failures, so this can't call
// itself. Example: "Error writing 'fort.16': No space left on device".
void file_error(std::string_view what, std::string_view path, std::string_view reason) {
    std::string message(what);
    message += " '";
    message += path;
    message += "'";
    if (!reason.empty()) {
        message += ": ";
        message += reason;
    }
    write_line(error_unit, message);
    throw hyloma::ProgramStop{hyloma::exit_io};
}

int rename_file(const std::string& from, const std::string& to) {
    errno = 0;
    if (std::rename(from.c_str(), to.c_str()) != 0) return error_or(EIO);
    return 0;
}

int remove_file(const std::string& path) {
    errno = 0;
    if (std::remove(path.c_str()) != 0) return error_or(EIO);
    return 0;
}

// Syncs the directory itself, since syncing a file does not by itself secure its name in the
// folder. "out/fort.67" gives "out", "/fort.67" gives "/", and a bare "fort.67" gives ".".
int sync_folder_of(const std::string& path) {
    // The folder's name in a buffer of its own: no allocation at each write.
    char folder[4096];
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        std::strcpy(folder, ".");
    } else if (slash == 0) {
        std::strcpy(folder, "/");
    } else {
        // A folder name of 4095 characters is the longest that leaves room for the closing zero.
        if (slash >= sizeof folder) return ENAMETOOLONG;
        std::memcpy(folder, path.data(), slash);
        folder[slash] = '\0';
    }
    errno = 0;
    // The leading :: picks the system call; a plain open here would find the unit function of this
    // namespace.
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return error_or(EIO);
    // The error number is taken before ::close, which could overwrite errno.
    const int status = ::fsync(fd) != 0 ? error_or(EIO) : 0;
    ::close(fd);
    return status;
}

int open(int unit, const std::string& path, Status status, Action action) {
    if (unit < 0 || unit == error_unit || unit == screen_unit) return EINVAL;
    // Closing comes first, so bytes still buffered for the same file are on file before it is
    // examined or loaded. The old connection is gone even if this open then fails.
    if (find(unit)) close(unit);

    std::error_code ec;
    bool exists = std::filesystem::exists(path, ec);
    if (status == Status::New && exists) return EEXIST;
    if (status == Status::Old && !exists) return ENOENT;

    Unit u;
    u.path = path;
    u.action = action;
    bool emptied = status == Status::New || status == Status::Replace || !exists;

    errno = 0;
    if (emptied) {
        std::FILE* f = std::fopen(path.c_str(), action == Action::Write ? "wb" : "w+b");
        if (!f) return error_or(EIO);
        // A unit that only reads needs the file just to exist; the reader below then loads it as
        // an empty text.
        if (action == Action::Read) std::fclose(f);
        else u.file = f;
    } else if (action != Action::Read) {
        // "r+b" leaves the content alone. A file opened and closed without a write therefore stays
        // as it was; the cut waits for the first write.
        u.file = std::fopen(path.c_str(), "r+b");
        if (!u.file) return error_or(EIO);
    }

    if (action != Action::Write) {
        u.text = io::TextReader::from_file(path);
        if (!u.text) {
            int e = error_or(EIO);
            // The unit is not in the table yet, so close_all would never see this stream; each
            // early return must close it.
            if (u.file) std::fclose(u.file);
            return e;
        }
    }

    if (u.file) {
        // Our own buffer does the buffering; the stream writes straight through.
        std::setvbuf(u.file, nullptr, _IONBF, 0);
        if (status == Status::Append) {
            if (std::fseek(u.file, 0, SEEK_END) != 0) {
                int e = error_or(EIO);
                std::fclose(u.file);
                return e;
            }
            // Appending to a 250-byte file starts at offset 250, with no cut pending.
            u.file_pos = static_cast<std::uint64_t>(std::ftell(u.file));
        } else {
            u.cut_pending = !emptied;
        }
    }
    table().emplace(unit, std::move(u));
    return 0;
}

int open_streamed(int unit, const std::string& path) {
    if (unit < 0 || unit == error_unit || unit == screen_unit) return EINVAL;
    if (find(unit)) close(unit);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ENOENT;
    Unit u;
    u.path = path;
    // file stays null, so writable refuses this unit and flush and close have nothing to write.
    u.action = Action::Read;
    errno = 0;
    u.text = io::TextReader::streamed(path);
    if (!u.text) return error_or(EIO);
    table().emplace(unit, std::move(u));
    return 0;
}

bool is_open(int unit) { return unit == error_unit || unit == screen_unit || find(unit) != nullptr; }

const std::string& path(int unit) {
    Unit* u = find(unit);
    return u ? u->path : empty_path();
}

void write(int unit, std::string_view text) {
    if (unit == error_unit) {
        // The error stream is never buffered and its failures are not
        // reported: there is nowhere left to report them.
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
        return;
    }
    if (unit == screen_unit) {
        screen_buffer().append(text);
        if (screen_buffer().size() >= flush_threshold) flush_screen();
        return;
    }
    Unit& u = writable(unit);
    if (u.cut_pending) cut_file(u, u.file_pos);
    u.buffer.append(text);
    if (u.buffer.size() >= flush_threshold) flush_unit(u);
}

void write_line(int unit, std::string_view text) {
    if (unit == error_unit) {
        // Joined first so that text and line end leave in a single write; the error stream has no
        // buffer to join them.
        std::string line(text);
        line += '\n';
        write(unit, line);
        return;
    }
    write(unit, text);
    write(unit, "\n");
}

void flush(int unit) {
    if (unit == screen_unit) {
        flush_screen();
        return;
    }
    if (unit == error_unit) {
        std::fflush(stderr);
        return;
    }
    if (Unit* u = find(unit); u && u->file) flush_unit(*u);
}

// The stream and name are copied because erasing the entry destroys the Unit. The entry goes on
// every path, so a failed flush or fclose never leaves a closed stream in the table for close_all
// to close again.
void close(int unit) {
    if (unit == screen_unit || unit == error_unit) {
        flush(unit);
        return;
    }
    Unit* u = find(unit);
    if (!u) return;
    std::FILE* f = u->file;
    std::string name = u->path;
    try {
        if (f) flush_unit(*u);
    } catch (...) {
        std::fclose(f);
        table().erase(unit);
        throw;
    }
    table().erase(unit);
    if (f && std::fclose(f) != 0) errno_error("Error closing", name, error_or(EIO));
}

void rewind(int unit) {
    Unit* u = find(unit);
    if (!u) return;
    if (u->file) {
        // Flushed while file_pos still belongs to the buffered bytes; resetting it first would put
        // them at the start of the file.
        flush_unit(*u);
        u->file_pos = 0;
        u->cut_pending = true;
    }
    if (u->text) u->text->rewind();
}

void truncate(int unit, std::uint64_t byte_offset) {
    Unit& u = writable(unit);
    flush_unit(u);
    cut_file(u, byte_offset);
}

std::uint64_t position(int unit) {
    if (unit == screen_unit) return screen_bytes + screen_buffer().size();
    Unit* u = find(unit);
    if (!u) return 0;
    // With 100 bytes written out and 20 buffered the result is 120. A unit that only reads stays
    // at 0, however far its reader has gone.
    return u->file_pos + u->buffer.size();
}

// The reference lives inside the table entry, so it ends when the unit is closed or opened again.
io::TextReader& reader(int unit) {
    Unit* u = find(unit);
    if (!u) {
        std::string name = implicit_name(unit);
        int status = open(unit, name, Status::Old, Action::Read);
        if (status != 0) errno_error("Error opening", name, status);
        u = find(unit);
    }
    if (!u->text) file_error("Cannot read from a unit opened for writing only: file", u->path);
    return *u->text;
}

// Failures are caught unit by unit, so one bad file does not keep the others from being written
// and closed. A stream is closed even when its flush failed, and the screen is flushed last.
int close_all() noexcept {
    int status = hyloma::exit_normal;
    for (auto& [number, u] : table()) {
        try {
            if (u.file) flush_unit(u);
        } catch (const hyloma::ProgramStop& stop) {
            status = stop.status;
        }
        if (u.file && std::fclose(u.file) != 0) {
            try {
                errno_error("Error closing", u.path, error_or(EIO));
            } catch (const hyloma::ProgramStop& stop) {
                status = stop.status;
            }
        }
        u.file = nullptr;
    }
    table().clear();
    try {
        flush_screen();
    } catch (const hyloma::ProgramStop& stop) {
        status = stop.status;
    }
    std::fflush(stderr);
    return status;
}

}  // namespace io::units
