// Namelist groups: finding a group, the item syntax, value types, and the
// status and message of each kind of fault.
#include "io/namelist.hpp"

#include <gtest/gtest.h>

#include "support/run.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "io/text_reader.hpp"

namespace nl = io::namelist;

namespace {

// A group with one key of each type, as a caller binds it to its variables.
struct MetVars {
    // The starting values double as marks for "not stored": the table below expects -1, 0.0035,
    // false or "default" wherever the group gave no usable value for that key. A row that read one
    // of these same values would not show whether anything was written, so the .false. row sets T
    // first.
    std::int32_t domains = -1;
    double drag_limit = 0.0035;
    bool output_drag = false;
    std::string draglaw = "default";

    // The keys hold pointers into this object, so it must outlive them and stay where it is; a
    // copy of the object would not receive the values. The 10 is the length of the text variable:
    // '0123456789AB' arrives as "0123456789".
    std::vector<nl::Key> keys() {
        return {{"nPowellSearchDomains", &domains},
                {"WindDragLimit", &drag_limit},
                {"outputWindDrag", &output_drag},
                {"DragLawString", &draglaw, 10}};
    }
};

// One row pairs a text with the status and the four variables as they stand after the call. The
// variables are checked for faulty texts too, because items stored before a fault keep their
// values.
struct Case {
    const char* what;
    const char* text;
    // Named constants of the reader. Their sign matters as well: the loop that runs the table
    // expects a message exactly for the statuses above zero.
    int status;
    std::int32_t domains;
    double drag_limit;
    bool output_drag;
    const char* draglaw;
};

// Rows with several items show where reading stops. With an unknown rhoWater in the middle,
// WindDragLimit=0.002 before it is stored, but nPowellSearchDomains=3 after it is not, so domains
// stays -1. For "nPowellSearchDomains=1 2" the 1 is already stored when the stray 2 makes the item
// malformed, so domains is 1.
const Case cases[] = {
    {"absent", "title line\n1 ! NFOVER\n", nl::not_found, -1, 0.0035, false, "default"},
    {"present", "&metControl WindDragLimit=0.002, nPowellSearchDomains=3 /\n", nl::found, 3, 0.002, false,
     "default"},
    {"upper-case group name and keys", "&METCONTROL WINDDRAGLIMIT = 0.002 /\n", nl::found, -1, 0.002, false,
     "default"},
    {"unknown key keeps the keys before it",
     "&metControl WindDragLimit=0.002, rhoWater=1.0, nPowellSearchDomains=3 /\n", nl::unknown_key, -1, 0.002,
     false, "default"},
    // Read, but told apart: nothing follows the closing slash.
    {"slash as the last byte of the file", "&metControl outputWindDrag=T /", nl::found_at_end_of_file, -1, 0.0035,
     true, "default"},
    {"slash right after the name, ending the file", "&metControl/", nl::found_at_end_of_file, -1, 0.0035, false,
     "default"},
    {"slash right after the name", "&metControl/\n", nl::found, -1, 0.0035, false, "default"},
    {"comments, also holding = and /",
     "&metControl ! the group\n WindDragLimit = 0.002 ! drag = 5 /\n! nPowellSearchDomains = 9 /\n"
     " nPowellSearchDomains = 4 /\n",
     nl::found, 4, 0.002, false, "default"},
    {"quoted text with blanks, ! and /", "&metControl DragLawString = 'Ga ! /', outputWindDrag=T /\n",
     nl::found, -1, 0.0035, true, "Ga ! /"},
    {"double quotes and a doubled quote", "&metControl DragLawString = \"it\"\"s\" /\n", nl::found, -1, 0.0035,
     false, "it\"s"},
    {"doubled apostrophe", "&metControl DragLawString='it''s' /\n", nl::found, -1, 0.0035, false, "it's"},
    {"text longer than its variable is cut", "&metControl DragLawString='0123456789AB' /\n", nl::found, -1,
     0.0035, false, "0123456789"},
    {"trailing blanks of a text carry no meaning", "&metControl DragLawString='null   ' /\n", nl::found, -1,
     0.0035, false, "null"},
    {"last value wins", "&metControl nPowellSearchDomains=1 nPowellSearchDomains=2,\n nPowellSearchDomains=5 /\n",
     nl::found, 5, 0.0035, false, "default"},
    {"items spanning lines", "&metControl WindDragLimit =\n  0.002\n nPowellSearchDomains\n = 7\n/\n", nl::found,
     7, 0.002, false, "default"},
    {"group amid other text",
     "run title\n0 ! NFOVER\n&other x=1 /\n  &metControl nPowellSearchDomains=3 /\n2.5 ! later line\n",
     nl::found, 3, 0.0035, false, "default"},
    {"name must match whole", "&metControlX nPowellSearchDomains=3 /\n", nl::not_found, -1, 0.0035, false,
     "default"},
    {"longer name passed over, the exact one read",
     "&metControlX nPowellSearchDomains=3 /\n&metcontrol nPowellSearchDomains=8 /\n", nl::found, 8, 0.0035, false,
     "default"},
    {"& not first on its line opens no group", "x &metControl nPowellSearchDomains=3 /\n", nl::not_found, -1,
     0.0035, false, "default"},
    {"empty values keep the variables", "&metControl WindDragLimit = , nPowellSearchDomains = 2, outputWindDrag=/\n",
     nl::found, 2, 0.0035, false, "default"},
    {"no slash before the end of the file", "&metControl nPowellSearchDomains=3\n WindDragLimit=0.002\n",
     nl::not_closed, 3, 0.002, false, "default"},
    {"no slash before the next group", "&metControl nPowellSearchDomains=3\n&wetDryControl /\n", nl::not_closed,
     3, 0.0035, false, "default"},
    {"integer with a point", "&metControl nPowellSearchDomains=1.5 /\n", nl::unreadable_value, -1, 0.0035, false,
     "default"},
    {"integer with an exponent", "&metControl nPowellSearchDomains=1e3 /\n", nl::unreadable_value, -1, 0.0035,
     false, "default"},
    {"integer beyond 32 bits", "&metControl nPowellSearchDomains=2147483648 /\n", nl::unreadable_value, -1,
     0.0035, false, "default"},
    {"smallest 32-bit integer", "&metControl nPowellSearchDomains=-2147483648 /\n", nl::found, -2147483647 - 1,
     0.0035, false, "default"},
    {"integer with a plus sign", "&metControl nPowellSearchDomains=+12 /\n", nl::found, 12, 0.0035, false,
     "default"},
    {"quoted integer", "&metControl nPowellSearchDomains='3' /\n", nl::unreadable_value, -1, 0.0035, false,
     "default"},
    {"real with D exponent", "&metControl WindDragLimit=1.5D2 /\n", nl::found, -1, 150.0, false, "default"},
    {"real with plus sign and e exponent", "&metControl WindDragLimit=+2.5e-1 /\n", nl::found, -1, 0.25, false,
     "default"},
    {"real in integer form", "&metControl WindDragLimit=3/\n", nl::found, -1, 3.0, false, "default"},
    {"real with two points", "&metControl WindDragLimit=1.5.3 /\n", nl::unreadable_value, -1, 0.0035, false,
     "default"},
    {"real written as infinity", "&metControl WindDragLimit=inf /\n", nl::unreadable_value, -1, 0.0035, false,
     "default"},
    {"real beyond range", "&metControl WindDragLimit=1e999 /\n", nl::unreadable_value, -1, 0.0035, false,
     "default"},
    {"logical .TRUE.", "&metControl outputWindDrag=.TRUE. /\n", nl::found, -1, 0.0035, true, "default"},
    {"logical .t", "&metControl outputWindDrag=.t /\n", nl::found, -1, 0.0035, true, "default"},
    {"logical true", "&metControl outputWindDrag=true /\n", nl::found, -1, 0.0035, true, "default"},
    {"logical .false. after T",
     "&metControl outputWindDrag=T outputWindDrag=.false. /\n", nl::found, -1, 0.0035, false, "default"},
    {"logical 1", "&metControl outputWindDrag=1 /\n", nl::unreadable_value, -1, 0.0035, false, "default"},
    {"unquoted text", "&metControl DragLawString=Garratt /\n", nl::unreadable_value, -1, 0.0035, false,
     "default"},
    {"unclosed text", "&metControl DragLawString='Garratt /\n", nl::unreadable_value, -1, 0.0035, false,
     "default"},
    {"two values for one key", "&metControl nPowellSearchDomains=1 2 /\n", nl::malformed_item, 1, 0.0035, false,
     "default"},
    {"value without a key", "&metControl 'x' nPowellSearchDomains=3 /\n", nl::malformed_item, -1, 0.0035, false,
     "default"},
    {"key without =", "&metControl nPowellSearchDomains 3 /\n", nl::malformed_item, -1, 0.0035, false,
     "default"},
    {"subscript on a scalar key", "&metControl nPowellSearchDomains(1)=3 /\n", nl::malformed_item, -1, 0.0035,
     false, "default"},
};

}  // namespace

// Runs the whole table through the overload that takes the text itself. The checks are EXPECT, not
// ASSERT, so one wrong row still lets the later ones run, and the trace names the row that failed.
TEST(Namelist, GroupStatusAndValues) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh variables for each row, otherwise a value read by one row would pass for a kept
        // default in the next.
        MetVars v;
        auto keys = v.keys();
        nl::Result r = nl::read_group(c.text, "metControl", keys);
        EXPECT_EQ(r.status, c.status) << r.message;
        EXPECT_EQ(v.domains, c.domains);
        // Exact comparison of doubles is meant: the reader has to give the same double as the
        // compiler gives for the literal, also for 1.5D2 against 150.0.
        EXPECT_EQ(v.drag_limit, c.drag_limit);
        EXPECT_EQ(v.output_drag, c.output_drag);
        EXPECT_EQ(v.draglaw, c.draglaw);
        // Ties message and status together in both directions: a status of zero or below comes
        // with an empty message, a positive one with some text.
        EXPECT_EQ(r.message.empty(), r.status <= 0) << r.message;
    }
}

// Two groups are read from one text in both orders. Each call has to search from the start, since
// in one of the two orders the group wanted second stands before the one just read. The bogus key
// in the third group must not matter to either call, as neither asks for that group.
TEST(Namelist, GroupsInOneFileAreReadIndependently) {
    const char* text =
        "&wetDryControl outputNodeCode=T, How2FixStatPartWet=2 /\n"
        "&metControl nPowellSearchDomains=6 /\n"
        "&tvwControl bogus_key = 1 /\n";
    for (bool met_first : {true, false}) {
        SCOPED_TRACE(met_first ? "metControl first" : "wetDryControl first");
        MetVars met;
        auto met_keys = met.keys();
        bool node_code = false;
        std::int32_t how2fix = 0;
        // A plain array of keys is accepted just like the vector from keys(), and its pointers
        // lead to the two locals above.
        const nl::Key wet_keys[] = {{"outputNodeCode", &node_code}, {"How2FixStatPartWet", &how2fix}};
        nl::Result a, b;
        if (met_first) {
            a = nl::read_group(text, "metControl", met_keys);
            b = nl::read_group(text, "wetDryControl", wet_keys);
        } else {
            b = nl::read_group(text, "wetDryControl", wet_keys);
            a = nl::read_group(text, "metControl", met_keys);
        }
        EXPECT_EQ(a.status, nl::found);
        // The metControl group stands on the second line of the text and wetDryControl on the
        // first, whichever call came first.
        EXPECT_EQ(a.line, 2);
        EXPECT_EQ(met.domains, 6);
        EXPECT_EQ(b.status, nl::found);
        EXPECT_EQ(b.line, 1);
        EXPECT_TRUE(node_code);
        EXPECT_EQ(how2fix, 2);
    }
}

// Checks the parts of a message that help a user find the fault, not its full wording, so the
// sentences can be rephrased as long as these words stay.
TEST(Namelist, FaultMessagesNameLineKeyAndValue) {
    struct Fault {
        const char* text;
        long line;
        std::vector<std::string> words;
    };
    const Fault faults[] = {
        {"x\n&metControl\n WindDragLimit=0.002\n  rhoWater=1.0 /\n", 4, {"line 4", "\"rhoWater\"", "metControl"}},
        {"&metControl\n\n nPowellSearchDomains =\n 1.5 /\n", 4, {"line 4", "nPowellSearchDomains", "\"1.5\""}},
        {"\n&metControl nPowellSearchDomains=3\n", 2, {"line 2", "metControl", "\"/\"", "end of the file"}},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.text);
        MetVars v;
        auto keys = v.keys();
        // The name given here is what the message has to start with, although no file of that name
        // is opened.
        io::TextReader file = io::TextReader::from_text(f.text, "fort.15");
        nl::Result r = nl::read_group(file, "metControl", keys);
        EXPECT_GT(r.status, 0);
        EXPECT_EQ(r.line, f.line);
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(r.message.rfind("fort.15, ", 0), 0u) << r.message;
        for (const std::string& w : f.words) EXPECT_NE(r.message.find(w), std::string::npos) << r.message;
    }
}

// Cutting a text is no fault but is listed by key name. Twelve characters for a variable of ten
// are reported; exactly ten fit and are not, which fixes the limit as inclusive.
TEST(Namelist, CutTextsAreReported) {
    MetVars v;
    auto keys = v.keys();
    nl::Result r = nl::read_group("&metControl DragLawString='0123456789AB' /", "metControl", keys);
    EXPECT_EQ(r.cut_texts, std::vector<std::string>{"DragLawString"});
    r = nl::read_group("&metControl DragLawString='0123456789' /", "metControl", keys);
    EXPECT_TRUE(r.cut_texts.empty());
}

TEST(Namelist, ReadsFromAFileByName) {
    testing_support::TempDir dir;
    auto path = (dir / "fort.15").string();
    testing_support::write_file(path, "title\r\n&metControl nPowellSearchDomains=4\r\n rhoWater=2 /\r\n");
    MetVars v;
    auto keys = v.keys();
    nl::Result r = nl::read_group_file(path, "metControl", keys);
    EXPECT_EQ(r.status, nl::unknown_key);
    EXPECT_EQ(r.line, 3);
    // The item before the unknown key was stored, as with a text in memory.
    EXPECT_EQ(v.domains, 4);
    EXPECT_NE(r.message.find(path), std::string::npos) << r.message;

    // The same path without its file gives a status of its own, and the message still has to name
    // the path.
    std::filesystem::remove(path);
    r = nl::read_group_file(path, "metControl", keys);
    EXPECT_EQ(r.status, nl::unreadable_file);
    EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
}
