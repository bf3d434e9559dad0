// Line-by-line access to a text held in memory.
#include "io/text_reader.hpp"

#include <cstdio>

namespace io {

std::optional<TextReader> TextReader::from_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    TextReader r;
    r.name_ = path;
    char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) r.buf_.append(chunk, got);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return r;
}

namespace {
constexpr std::size_t block_size = std::size_t{1} << 16;
}  // namespace

std::optional<TextReader> TextReader::streamed(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    TextReader r;
    r.name_ = path;
    r.file_ = std::shared_ptr<std::FILE>(f, [](std::FILE* g) { std::fclose(g); });
    // Room for a block and a line carried over from the one before, so that
    // reading on allocates nothing while lines are shorter than a block.
    r.buf_.reserve(2 * block_size);
    return r;
}

bool TextReader::fill() {
    buf_.erase(0, pos_);
    pos_ = 0;
    const std::size_t held = buf_.size();
    buf_.resize(held + block_size);
    const std::size_t got = std::fread(buf_.data() + held, 1, block_size, file_.get());
    buf_.resize(held + got);
    return got > 0;
}

void TextReader::rewind() {
    pos_ = 0;
    line_ = 0;
    if (file_) {
        buf_.clear();
        std::fseek(file_.get(), 0, SEEK_SET);
    }
}

TextReader TextReader::from_text(std::string text, std::string name) {
    TextReader r;
    r.buf_ = std::move(text);
    r.name_ = std::move(name);
    return r;
}

bool TextReader::next_line(std::string_view& line) {
    std::size_t end = buf_.find('\n', pos_);
    // A streamed file: more blocks until the line is whole.
    if (file_)
        while (end == std::string::npos) {
            const std::size_t scanned = buf_.size() - pos_;
            if (!fill()) break;
            end = buf_.find('\n', scanned);
        }
    if (pos_ >= buf_.size()) {
        line = {};
        return false;
    }
    std::size_t next = (end == std::string::npos) ? buf_.size() : end + 1;
    if (end == std::string::npos) end = buf_.size();
    std::size_t len = end - pos_;
    if (len > 0 && buf_[pos_ + len - 1] == '\r') --len;
    line = std::string_view(buf_).substr(pos_, len);
    pos_ = next;
    ++line_;
    return true;
}

long TextReader::lines_left() const {
    long lines = 0;
    for (std::size_t i = pos_; i < buf_.size(); ++i)
        if (buf_[i] == '\n') ++lines;
    bool open_line = pos_ < buf_.size() && buf_.back() != '\n';
    if (file_) {
        // The rest of a streamed file, counted from where the window ends
        // and then left where it was.
        std::FILE* f = file_.get();
        const long at = std::ftell(f);
        char chunk[1 << 16];
        std::size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            for (std::size_t i = 0; i < got; ++i)
                if (chunk[i] == '\n') ++lines;
            open_line = chunk[got - 1] != '\n';
        }
        std::clearerr(f);
        std::fseek(f, at, SEEK_SET);
    }
    if (open_line) ++lines;
    return lines;
}

}  // namespace io
