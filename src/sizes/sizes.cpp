// The command line: the run directories, the mesh and attribute file names
// and the per-process file switches.
#include "sizes/sizes.hpp"

#include <string_view>

#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "runtime/stop.hpp"

namespace sizes {
namespace {

// An argument as the fixed-length buffer it is read into: the first n
// characters, padded with blanks.
std::string leading_characters(const std::string& arg, std::size_t n) {
    std::string s = arg.substr(0, n);
    s.resize(n, ' ');
    return s;
}

std::string trim(std::string_view s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

std::string trim_trailing(std::string_view s) {
    std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string{} : std::string(s.substr(0, e + 1));
}

void say(const std::string& line) {
    io::units::write_line(6, line);
    io::units::flush(6);
}

// A directory goes through the 256-character working value; a longer one
// would be cut silently and the run would read or write somewhere else.
std::string checked_directory(const std::string& dir, const char* option) {
    if (dir.size() > rootdir_length) {
        say(io::list_line("ERROR: The directory given with ", option, " is longer than 256 characters: '", dir,
                          "'."));
        throw hyloma::ProgramStop{hyloma::exit_fatal};
    }
    return dir;
}

// Reads "ascii" or "xdmf" in one of its three spellings; anything else
// leaves the type as it was and warns.
void read_file_type(const std::string& value, int& type, const char* what) {
    std::string v = trim_trailing(value);
    if (v == "ASCII" || v == "Ascii" || v == "ascii") {
        type = 1;
    } else if (v == "XDMF" || v == "Xdmf" || v == "xdmf") {
        type = 7;
    } else {
        say(io::list_line("WARNING: The ", what, " file type '", v, "' is not valid. Valid types are ascii and xdmf."));
    }
}

}  // namespace

void make_dirname() {
    // 1. Defaults; the directories stay blank until they are formed below.
    ROOTDIR = ".";
    INPUTDIR.clear();
    GBLINPUTDIR.clear();
    GLOBALDIR.clear();
    LOCALDIR.clear();
    meshfilename = "fort.14";
    meshfilenamespecified = 0;
    meshtype = 1;
    nafilename = "fort.13";
    nafilenamespecified = 0;
    natype = 1;
    write_local_files = 0;
    write_local_hot_start_files = 0;
    read_local_hot_start_files = 0;
    write_local_harm_files = 0;

    const std::vector<std::string>& args = program_arguments;
    const std::size_t nargs = args.size();

    // 2. The echo of the command line.
    if (nargs > 0) {
        std::string echo;
        for (std::size_t i = 0; i < nargs; ++i) {
            if (i > 0) echo += ' ';
            echo += trim(args[i]);
        }
        if (echo.size() > echo_length) echo.resize(echo_length);
        say("ECHO: Application launched with: " + echo);
    }

    // 3. The options, each recognised by its first two characters (the mesh
    // and attribute file options by four); an option with a value takes the
    // next argument whatever it holds, or an empty value when it stands last.
    auto next_value = [&](std::size_t& i) -> std::string {
        ++i;
        return i < nargs ? args[i] : std::string{};
    };
    for (std::size_t i = 0; i < nargs; ++i) {
        const std::string two = leading_characters(args[i], 2);
        if (two == "-I" || two == "-i" || two == "-O" || two == "-o") {
            std::string value = trim_trailing(next_value(i));
            say(io::list_line("INFO: Processing '", two, " ", value, "'."));
            if (two == "-I" || two == "-i") {
                INPUTDIR = checked_directory(value, "-I");
            } else {
                GLOBALDIR = checked_directory(value, "-O");
            }
        } else if (two == "-L" || two == "-l") {
            write_local_files = 1;
            write_local_hot_start_files = 1;
            say(io::list_line("INFO: Processing '", two, "'."));
        } else if (two == "-U" || two == "-u") {
            write_local_files = 1;
            say(io::list_line("INFO: Processing '", two, "'."));
        } else if (two == "-S" || two == "-s") {
            write_local_hot_start_files = 1;
            say(io::list_line("INFO: Processing '", two, "'."));
        } else if (two == "-R" || two == "-r") {
            read_local_hot_start_files = 1;
            say(io::list_line("INFO: Processing '", two, "'."));
        } else if (two == "-M" || two == "-m" || two == "-N" || two == "-n") {
            const std::string four = leading_characters(args[i], 4);
            if (four == "-MFN" || four == "-mfn") {
                meshfilename = next_value(i).substr(0, dirname_length);
                meshfilenamespecified = 1;
            } else if (four == "-MFT" || four == "-mft") {
                read_file_type(next_value(i), meshtype, "mesh");
            } else if (four == "-NFN" || four == "-nfn") {
                nafilename = next_value(i).substr(0, dirname_length);
                nafilenamespecified = 1;
                // The attribute file is always read as fort.13 in the input
                // directory; say so rather than let the name look honoured.
                say(io::list_line("WARNING: The nodal attributes file name '", trim_trailing(nafilename),
                                  "' is recorded but not used; the nodal attributes are read from fort.13 in the "
                                  "input directory."));
            } else if (four == "-NFT" || four == "-nft") {
                read_file_type(next_value(i), natype, "nodal attributes");
            } else if ((two == "-M" || two == "-m") && args[i].size() == 2) {
                write_local_harm_files = 1;
                say("INFO: Processing " + two + ".");
            } else {
                say(io::list_line("WARNING: The command line option '", four, "' is not valid and will be ignored."));
            }
        } else if (two == "-H" || two == "-W") {
            next_value(i);
        } else {
            say(io::list_line("WARNING: The command line option '", two, "' is not valid and will be ignored."));
        }
    }

    // 4. The input directory, defaulting to ".".
    if (!trim(INPUTDIR).empty()) ROOTDIR = INPUTDIR;
    GBLINPUTDIR = ROOTDIR;
    INPUTDIR = trim_trailing(ROOTDIR);

    // 5. The output directory, defaulting to the input directory.
    if (!trim(GLOBALDIR).empty()) ROOTDIR = GLOBALDIR;
    GLOBALDIR = trim_trailing(ROOTDIR);
    LOCALDIR = trim_trailing(ROOTDIR);

    // 6. Default mesh and attribute file names, in the local directory.
    if (meshfilenamespecified == 0) meshfilename = (LOCALDIR + "/fort.14").substr(0, dirname_length);
    if (nafilenamespecified == 0) nafilename = (LOCALDIR + "/fort.13").substr(0, dirname_length);

    // 7. The directories settled on.
    say(io::list_line("INFO: The ROOTDIR is  '", trim_trailing(ROOTDIR), "'."));
    say(io::list_line("INFO: The INPUTDIR is '", trim_trailing(INPUTDIR), "'."));
    say(io::list_line("INFO: The GBLINPUTDIR is '", trim_trailing(GBLINPUTDIR), "'."));
    say(io::list_line("INFO: The GLOBALDIR is '", trim_trailing(GLOBALDIR), "'."));
    say(io::list_line("INFO: The LOCALDIR is '", trim_trailing(LOCALDIR), "'."));
}

void get_numwriters() {
    const std::vector<std::string>& args = program_arguments;
    mnwproc = 0;
    isplit = 0;
    if (args.empty()) {
        mnwproh = 0;
        return;
    }
    // A value that is not an integer is a read error of the argument.
    auto read_count = [](const std::string& text, int& value) {
        io::ListTarget target = &value;
        io::ReadResult r = io::try_read_string(text, std::span<const io::ListTarget>(&target, 1));
        if (r.status != 0) {
            io::TextReader reader = io::TextReader::from_text(text, "command line argument");
            io::report_read_error(reader, r);
        }
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("-W", 0) == 0) {
            if (args[i].rfind("-Ws", 0) == 0) isplit = 1;
            if (i + 1 < args.size()) read_count(args[i + 1], mnwproc);
        }
    }
    mnwproh = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("-H", 0) == 0 && i + 1 < args.size()) read_count(args[i + 1], mnwproh);
    }
}

}  // namespace sizes
