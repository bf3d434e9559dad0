// Whole runs of the program on its command line: the version query, the
// echo of the arguments and the run directories it settles on, and the stop
// that follows when the mesh or the run control file is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.hpp"

using testing_support::run_program;
using testing_support::TempDir;

namespace {

// The stop that follows the echo: the mesh file is looked for in the local
// directory that the echo names, and it is not there.
std::string stop_lines(const std::string& echo) {
    const std::string key = " INFO: The LOCALDIR is '";
    const auto at = echo.rfind(key) + key.size();
    const std::string local = echo.substr(at, echo.find('\'', at) - at);
    return "INFO: openFileForRead: The file '" + local + "/fort.14' was not found.\n"
           "INFO: terminate: HYLOMA Terminating.\n";
}

std::string directory_lines(const std::string& in, const std::string& out) {
    return " INFO: The ROOTDIR is  '" + out + "'.\n" + " INFO: The INPUTDIR is '" + in + "'.\n" +
           " INFO: The GBLINPUTDIR is '" + in + "'.\n" + " INFO: The GLOBALDIR is '" + out + "'.\n" +
           " INFO: The LOCALDIR is '" + out + "'.\n";
}

}  // namespace

TEST(VersionQuery, PrintsOnlyTheVersionAndCreatesNoLog) {
    for (std::vector<std::string> args : {std::vector<std::string>{"-v"}, {"-I", "x", "-v"}, {"-Vanything"},
                                          {"-I", "-v"}, {"-O", "out", "-V"}}) {
        TempDir dir;
        auto r = run_program(dir.path(), args);
        EXPECT_EQ(r.status, 0) << args.back();
        EXPECT_EQ(r.out, "v54.00\n") << args.back();
        EXPECT_FALSE(std::filesystem::exists(dir / "fort.16"));
    }
}

TEST(CommandLine, EchoesArgumentsAndDirectories) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, directory_lines(".", ".")},
        {{"-I", "in"},
         "ECHO: Application launched with: -I in\n INFO: Processing '-I in'.\n" + directory_lines("in", "in")},
        {{"-I", "in", "-O", "out"},
         "ECHO: Application launched with: -I in -O out\n INFO: Processing '-I in'.\n INFO: Processing '-O out'.\n" +
             directory_lines("in", "out")},
        {{"-i", "a", "-o", "b"},
         "ECHO: Application launched with: -i a -o b\n INFO: Processing '-i a'.\n INFO: Processing '-o b'.\n" +
             directory_lines("a", "b")},
        // An option is known by its first two characters; the next argument is its value.
        {{"-Iin", "run"},
         "ECHO: Application launched with: -Iin run\n INFO: Processing '-I run'.\n" + directory_lines("run", "run")},
        // -H and -W skip their value silently; lower case is not recognised.
        {{"-H", "4", "-W", "2"}, "ECHO: Application launched with: -H 4 -W 2\n" + directory_lines(".", ".")},
        {{"-h", "4"},
         "ECHO: Application launched with: -h 4\n"
         " WARNING: The command line option '-h' is not valid and will be ignored.\n"
         " WARNING: The command line option '4 ' is not valid and will be ignored.\n" +
             directory_lines(".", ".")},
        {{"run5"},
         "ECHO: Application launched with: run5\n"
         " WARNING: The command line option 'ru' is not valid and will be ignored.\n" +
             directory_lines(".", ".")},
        {{"-Mx"},
         "ECHO: Application launched with: -Mx\n"
         " WARNING: The command line option '-Mx ' is not valid and will be ignored.\n" +
             directory_lines(".", ".")},
        {{"-M", "-L", "-U", "-S", "-R"},
         "ECHO: Application launched with: -M -L -U -S -R\nINFO: Processing -M.\n INFO: Processing '-L'.\n"
         " INFO: Processing '-U'.\n INFO: Processing '-S'.\n INFO: Processing '-R'.\n" +
             directory_lines(".", ".")},
        {{"-MFT", "ascii", "-NFT", "XDMF", "-MFT", "aScii"},
         "ECHO: Application launched with: -MFT ascii -NFT XDMF -MFT aScii\n"
         " WARNING: The mesh file type 'aScii' is not valid. Valid types are ascii and xdmf.\n" +
             directory_lines(".", ".")},
        // The option standing last takes an empty value: the default directory stays.
        {{"-I"}, "ECHO: Application launched with: -I\n INFO: Processing '-I '.\n" + directory_lines(".", ".")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        auto r = run_program(dir.path(), c.args);
        // No mesh file in the empty directory: a file error.
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, c.expected + stop_lines(c.expected)) << (c.args.empty() ? "(no arguments)" : c.args[0]);
        EXPECT_TRUE(std::filesystem::exists(dir / "fort.16"));
        EXPECT_TRUE(std::filesystem::exists(dir / "fort.33"));
    }
}

TEST(CommandLine, StopIsLoggedThroughTheCommonExit) {
    // The mesh is found in the output directory, the run control file is
    // missing from the input directory.
    TempDir dir;
    testing_support::copy_case("control_tiny", dir / "out");
    auto r = run_program(dir.path(), {"-I", "in", "-O", "out"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(testing_support::read_file(dir / "fort.16")
                    .ends_with("INFO: openFileForRead: Searching for file to open on unit 15...\n"
                               "INFO: openFileForRead: The file 'in/fort.15' was not found.\n"
                               "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n"));
    EXPECT_EQ(testing_support::read_file(dir / "fort.33"), "");
}

TEST(CommandLine, RefusesADirectoryLongerThanItsVariable) {
    TempDir dir;
    const std::string long_dir(300, 'd');
    auto r = run_program(dir.path(), {"-I", long_dir});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(" ERROR: The directory given with -I is longer than 256 characters: '" + long_dir + "'."),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "fort.16"));
}

TEST(CommandLine, WarnsThatTheAttributeFileNameIsNotUsed) {
    TempDir dir;
    auto r = run_program(dir.path(), {"-NFN", "my.13"});
    EXPECT_NE(r.out.find(" WARNING: The nodal attributes file name 'my.13' is recorded but not used; the nodal "
                         "attributes are read from fort.13 in the input directory.\n"),
              std::string::npos);
}
