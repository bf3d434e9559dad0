// The decoding of the model type code IM into the formulation flags and the
// mass matrix switch: every two-digit code, six-digit codes digit by digit,
// and the codes that no rule accepts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "read_input/read_input.hpp"
#include "support/log_capture.hpp"

namespace {

// Every flag the decoding may set, by name: the flags the echo lists, and
// cgwce_new, which it does not.
const std::map<std::string, bool*>& flags() {
    static const std::map<std::string, bool*> all = [] {
        std::map<std::string, bool*> m = {{"cgwce_new", &global::cgwce_new}};
        for (const hyloma::FormulationFlag& flag : hyloma::formulation_flags()) m[flag.name] = flag.value;
        return m;
    }();
    return all;
}

void clear_flags() {
    for (const auto& [name, flag] : flags()) *flag = false;
    // A value the decoding must overwrite for every accepted code.
    global::ilump = -1;
}

std::set<std::string> flags_set() {
    std::set<std::string> on;
    for (const auto& [name, flag] : flags())
        if (*flag) on.insert(name);
    return on;
}

const std::set<std::string> two_digit_defaults = {"cgwce_new",  "CGWCE_LS_KGQ", "CGWCE_Advec_NC",
                                                  "CME_New_NC", "CME_LS_IBPV",  "CME_AreaInt_Corr"};

std::set<std::string> defaults_and(std::initializer_list<std::string> more) {
    std::set<std::string> s = two_digit_defaults;
    s.insert(more);
    return s;
}

class ModelType : public testing_support::LogCapture {};

}  // namespace

TEST_F(ModelType, AcceptedCodesSetTheirFlagsAndMassMatrix) {
    struct Case {
        int im;
        std::set<std::string> on;
        int ilump;
    };
    const std::vector<Case> cases = {
        {0, defaults_and({"C2DDI"}), 0},
        {10, defaults_and({"C2DDI", "C2D_PTrans"}), 0},
        {20, defaults_and({"C2DDI", "CBaroclinic"}), 0},
        {30, defaults_and({"C2DDI", "C2D_PTrans", "CBaroclinic"}), 0},
        {1, defaults_and({"C3D", "C3DVS"}), 0},
        {11, defaults_and({"C3D", "C3DVS", "C3D_PTrans"}), 0},
        {21, defaults_and({"C3D", "C3DVS", "CBaroclinic"}), 0},
        {31, defaults_and({"C3D", "C3DVS", "C3D_PTrans", "CBaroclinic"}), 0},
        {2, defaults_and({"C3D", "C3DDSS"}), 0},
        // The six-digit code of the default formulation, with a lumped matrix.
        {111112, {"cgwce_new", "C2DDI", "CGWCE_LS_KGQ", "CGWCE_Advec_NC", "CME_LS_IBPV", "CME_New_NC",
                  "CME_AreaInt_Corr", "CGWCE_Lump"}, 1},
        {111111, {"cgwce_new", "C2DDI", "CGWCE_LS_KGQ", "CGWCE_Advec_NC", "CME_LS_IBPV", "CME_New_NC",
                  "CME_AreaInt_Corr"}, 0},
        // Digits outside their lists set nothing; the code is still accepted.
        {200000, {"cgwce_new", "C2DDI", "CGWCE_LS_2PartQ"}, 0},
        {323321, {"cgwce_new", "C2DDI", "CGWCE_LS_2PartV", "CGWCE_Advec_C1", "CME_LS_IBPSV", "CME_New_C2",
                  "CME_AreaInt_Orig"}, 0},
        {434432, {"cgwce_new", "C2DDI", "CGWCE_LS_2PartSQ", "CGWCE_Advec_C2", "CME_LS_IBPSQ", "CGWCE_Lump"}, 1},
        {515111, {"cgwce_new", "C2DDI", "CGWCE_LS_2PartSV", "CGWCE_Advec_NC", "CME_LS_2PartV", "CME_New_NC",
                  "CME_AreaInt_Corr"}, 0},
        {126111, {"cgwce_new", "C2DDI", "CGWCE_LS_KGQ", "CGWCE_Advec_C1", "CME_LS_2PartQ", "CME_New_NC",
                  "CME_AreaInt_Corr"}, 0},
        {112111, {"cgwce_new", "C2DDI", "CGWCE_LS_KGQ", "CGWCE_Advec_NC", "CME_LS_IBPQ", "CME_New_NC",
                  "CME_AreaInt_Corr"}, 0},
        // A leading 6 turns the run three-dimensional.
        {611111, {"cgwce_new", "C3D", "C3DVS", "CGWCE_LS_KGQ", "CGWCE_Advec_NC", "CME_LS_IBPV", "CME_New_NC",
                  "CME_AreaInt_Corr"}, 0},
        {634322, {"cgwce_new", "C3D", "C3DVS", "CGWCE_LS_KGQ", "CGWCE_Advec_C2", "CME_LS_IBPSQ", "CME_New_C2",
                  "CME_AreaInt_Orig", "CGWCE_Lump"}, 1},
    };
    for (const Case& c : cases) {
        clear_flags();
        EXPECT_TRUE(hyloma::decode_model_type(c.im)) << c.im;
        EXPECT_EQ(flags_set(), c.on) << c.im;
        EXPECT_EQ(global::ilump, c.ilump) << c.im;
    }
}

TEST_F(ModelType, RefusedCodesAreReported) {
    for (int im : {3, 12, 99, -1, 100, 111110, 634323, 700000}) {
        clear_flags();
        EXPECT_FALSE(hyloma::decode_model_type(im)) << im;
        // Two-digit codes set the default formulation before they are refused.
        EXPECT_EQ(flags_set(), im <= 99 ? two_digit_defaults : std::set<std::string>{}) << im;
    }
}

TEST_F(ModelType, SixDigitEchoNamesEveryChoice) {
    clear_flags();
    ASSERT_TRUE(hyloma::decode_model_type(545231));
    EXPECT_EQ(log(),
              "     HYLOMA is configured for a 2DDI run using\n"
              "     the new GWCE routine and:\n"
              "         2 Part, velocity based lateral symmetric stress in GWCE\n"
              "         2 Part, velocity based lateral stress in Momentum Eqs.\n"
              "         Conservative form 1 advection in Momentum Eqs.\n"
              "         Consistent GWCE mass matrix\n");
}
