// The vertical grids of every grid code, their weights, the prompts and
// keyboard answers of the codes that ask (answered through a pipe standing
// for standard input), their refusals, and the allocation of the 3D state.
#include "vertical/fegrids.hpp"
#include "vertical/sigma_grid.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "io/standard_input.hpp"
#include "sizes/sizes.hpp"
#include "support/fresh_state.hpp"
#include "support/log_capture.hpp"
#include "support/stops.hpp"

namespace {

using vertical::GridRefusal;

// The stretched coordinate of the log-linear grid at height zeta.
double log_linear_s(double zeta, double so, double s_star) { return std::log(1.0 + zeta / so) + zeta / s_star; }

// One grid to form and test. The common rules run in the test's loop, and check adds what is
// particular to the shape.
struct GridCase {
    const char* name;
    int nfen;
    // Fills the span with the levels from bed to surface. An empty result means the grid was
    // formed, otherwise the result holds the reason for refusal.
    std::function<GridRefusal(std::span<double>)> make;
    // What the grid must satisfy beyond the common rules.
    std::function<void(const std::vector<double>&)> check;
    // The expected last level. Cases that leave it at 1.0 must hit the surface exactly, while the
    // sine grid with A = 1 ends about 1.06e-6 above 1 and is compared within a tolerance.
    double top = 1.0;
};

// The size check guards the indexing below. A failed ASSERT here leaves just this helper, so the
// calling test goes on.
void expect_levels(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << "level " << k + 1;
}

// Needs n >= 2, since the step divides by n - 1. For n = 5 the levels are -1, -0.5, 0, 0.5, 1.
std::vector<double> uniform(int n) {
    std::vector<double> s(n);
    for (int k = 0; k < n; ++k) s[k] = -1.0 + 2.0 * k / (n - 1);
    return s;
}

// IGC 3: every level meets its target of the stretched coordinate.
auto meets_log_linear(double depth, double so, double s_star) {
    // The closure copies depth, so and s_star because it runs after this function has returned.
    return [=](const std::vector<double>& s) {
        const int n = static_cast<int>(s.size());
        // The stretched coordinate at the surface, shared out in equal steps. For depth 10, so 1
        // and s_star 2 it is ln 11 + 5 = 7.398, so with 11 levels level 2 must sit at 0.7398.
        const double total = log_linear_s(depth, so, s_star);
        // The two end levels are left out because the loop over the cases tests them for every
        // grid.
        for (int k = 1; k < n - 1; ++k)
            EXPECT_NEAR(log_linear_s((s[k] + 1.0) * depth / 2.0, so, s_star), k * total / (n - 1), 1e-7)
                << "level " << k + 1;
    };
}

// Runs each case through the same sequence: form the grid, test its ends and order, apply its own
// check, then derive the weights and the mass matrix from the levels just formed.
TEST(VerticalGrid, EveryGridCodeGivesAnIncreasingGridWithItsOwnShape) {
    const double D = 10.0;
    const GridCase cases[] = {
        {"uniform, 3 levels", 3, [](auto s) { return vertical::uniform_levels(s); },
         [](const auto& s) { EXPECT_EQ(s, (std::vector<double>{-1.0, 0.0, 1.0})); }},
        {"uniform, 4 levels", 4, [](auto s) { return vertical::uniform_levels(s); },
         [](const auto& s) { expect_levels(s, {-1.0, -1.0 / 3.0, 1.0 / 3.0, 1.0}, 1e-15); }},
        {"uniform, 2 levels", 2, [](auto s) { return vertical::uniform_levels(s); },
         [](const auto& s) { EXPECT_EQ(s, (std::vector<double>{-1.0, 1.0})); }},
        {"logarithmic", 11, [=](auto s) { return vertical::log_levels(s, D, 0.05); },
         [=](const auto& s) {
             // Equal steps of ln(1 + zeta / z0b).
             for (int k = 0; k < 11; ++k)
                 EXPECT_NEAR(std::log(1.0 + (s[k] + 1.0) * D / 2.0 / 0.05), k * std::log((D + 0.05) / 0.05) / 10.0,
                             1e-12);
             // The first step is 0.05 (201^0.1 - 1) = 0.035 m, or 0.0070 in sigma, against 0.2 for
             // a uniform grid of 11 levels.
             EXPECT_LT(s[1] + 1.0, 0.01);  // fine at the bottom
         }},
        {"logarithmic, 2 levels", 2, [=](auto s) { return vertical::log_levels(s, D, 0.05); },
         [](const auto& s) { EXPECT_EQ(s, (std::vector<double>{-1.0, 1.0})); }},
        // The fixed-point iteration converges inside the column here ...
        {"log-linear, iteration", 11, [=](auto s) { return vertical::log_linear_levels(s, D, 0.1, -1.0); },
         meets_log_linear(D, 0.1, -1.0)},
        // ... leaves it for level 2 here ...
        {"log-linear, mixed", 11, [=](auto s) { return vertical::log_linear_levels(s, D, 1.0, 2.0); },
         meets_log_linear(D, 1.0, 2.0)},
        // ... and for every level with the defaults So = Z0B, S* = -D - So,
        // where it goes to the root above the surface.
        {"log-linear, defaults", 11, [=](auto s) { return vertical::log_linear_levels(s, D, 0.1, -D - 0.1); },
         meets_log_linear(D, 0.1, -D - 0.1)},
        {"double log, odd, equal roughness", 9, [=](auto s) { return vertical::double_log_levels(s, D, 0.2, 0.2); },
         [](const auto& s) {
             // With 9 levels index 4 is the middle one, and equal roughness at both ends puts it
             // exactly at mid-depth.
             EXPECT_EQ(s[4], 0.0);
             for (int k = 0; k < 9; ++k) EXPECT_NEAR(s[8 - k], -s[k], 1e-15);
         }},
        {"double log, even, equal roughness", 8, [=](auto s) { return vertical::double_log_levels(s, D, 0.2, 0.2); },
         [](const auto& s) {
             // With 8 levels there is no middle one, so indices 3 and 4 must lie on either side of
             // 0.
             EXPECT_LT(s[3], 0.0);
             EXPECT_GT(s[4], 0.0);
             for (int k = 0; k < 8; ++k) EXPECT_NEAR(s[7 - k], -s[k], 1e-15);
         }},
        {"double log, rougher surface", 7, [=](auto s) { return vertical::double_log_levels(s, D, 0.01, 1.0); },
         [](const auto& s) { EXPECT_GT(1.0 - s[5], s[1] + 1.0); }},
        {"P-grid, P = 2", 6, [](auto s) { return vertical::p_levels(s, 2.0); },
         [](const auto& s) {
             // The square root makes the bottom step the widest: level 2 is at 2 sqrt(0.2) - 1 =
             // -0.106, where a uniform grid has -0.6.
             for (int k = 0; k < 6; ++k) EXPECT_NEAR(s[k], 2.0 * std::sqrt(k / 5.0) - 1.0, 1e-15);
         }},
        {"P-grid, P = 1", 5, [](auto s) { return vertical::p_levels(s, 1.0); },
         [](const auto& s) { expect_levels(s, uniform(5), 1e-15); }},
        {"sine, A = 0", 7, [=](auto s) { return vertical::sine_levels(s, D, 0.0); },
         [](const auto& s) { expect_levels(s, uniform(7), 1e-7); }},
        {"sine, A = 1", 7, [=](auto s) { return vertical::sine_levels(s, D, 1.0); },
         [=](const auto& s) {
             // The fraction of the column is formed in single precision and then widened. Here f =
             // 1/3 gives 0.2 (3.3333 - 0.8660) - 1 = -0.5065, well below the uniform -0.3333, so
             // the loose tolerance still tells the two apart.
             const double f = static_cast<float>(2) / static_cast<float>(6);
             EXPECT_NEAR(s[2], (2.0 / D) * (f * D - std::sin(2.0 * M_PI * f)) - 1.0, 1e-4);
         },
         1.0 + 1.0614e-5 * 1.0 / D},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler lies outside the range of sigma, so a level the grid code failed to write
        // breaks the end or ordering checks below.
        std::vector<double> s(c.nfen, 99.0);
        const GridRefusal r = c.make(s);
        // A refusal ends the whole test here, because the checks below would otherwise read levels
        // that were not formed.
        ASSERT_FALSE(r.has_value()) << *r;
        EXPECT_EQ(s.front(), -1.0);
        EXPECT_NEAR(s.back(), c.top, 1e-9);
        // The exact comparison applies where the surface is expected at 1; the tolerance above
        // would let a rounding error through.
        if (c.top == 1.0) {
            EXPECT_EQ(s.back(), 1.0);
        }
        // Strictly increasing, since two equal levels would make an element of zero thickness.
        for (int k = 1; k < c.nfen; ++k) EXPECT_GT(s[k], s[k - 1]) << "level " << k + 1;
        c.check(s);

        // The weights of the grid: lvn sums to 2 and each row of the mass
        // matrix sums to its level's weight.
        std::vector<double> lvn(c.nfen);
        vertical::lumped_weights(s, lvn);
        // Compared with the extent of the grid itself and not with a literal 2, because the sine
        // grid with A = 1 reaches slightly past 1.
        EXPECT_NEAR(std::accumulate(lvn.begin(), lvn.end(), 0.0), s.back() - s.front(), 1e-14);
        // Each pass allocates an array under the same name, "inm", so the allocation and the last
        // read of it stay between this reset and the one that closes the pass.
        testing_support::reset_shared_state();
        hyloma::Array2<double> inm;
        hyloma::allocate(inm, "inm", c.nfen, 3, 0.0);
        vertical::mass_matrix(s, inm);
        // Column 1 couples a level to the one below and column 3 to the one above, so the bed has
        // no entry in the first and the surface none in the third.
        EXPECT_EQ(inm(1, 1), 0.0);
        EXPECT_EQ(inm(c.nfen, 3), 0.0);
        // The matrix is indexed from 1 and the vector from 0, hence lvn[k - 1].
        for (int k = 1; k <= c.nfen; ++k) EXPECT_NEAR(inm(k, 1) + inm(k, 2) + inm(k, 3), lvn[k - 1], 1e-15);
        testing_support::reset_shared_state();
    }
}

// The smallest grid has one element of height 2, so each level carries half of it, 1.0.
TEST(VerticalGrid, TwoLevelsGiveTheOneElementsWeights) {
    const std::vector<double> s{-1.0, 1.0};
    std::vector<double> lvn(2);
    vertical::lumped_weights(s, lvn);
    EXPECT_EQ(lvn, (std::vector<double>{1.0, 1.0}));
    hyloma::Array2<double> inm;
    // Filled with 9 so that an entry mass_matrix leaves unwritten shows up, the two corners that
    // must become 0 included.
    hyloma::allocate(inm, "inm", 2, 3, 9.0);
    vertical::mass_matrix(s, inm);
    const double h = 2.0;
    // The linear element's matrix, h/3 on the diagonal and h/6 beside it; each row sums to h/2 =
    // 1, the weight found above.
    const double want[2][3] = {{0.0, h / 3.0, h / 6.0}, {h / 6.0, h / 3.0, 0.0}};
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(inm(k, j), want[k - 1][j - 1]) << k << ", " << j;
    testing_support::reset_shared_state();
}

TEST(VerticalGrid, ParametersThatGiveNoGridAreRefusedNamingTheValue) {
    struct Case {
        const char* name;
        std::function<GridRefusal(std::span<double>)> make;
        // The text the refusal must contain: the parameter's name with the value it was given.
        const char* names;
    };
    // Each case spoils one parameter and keeps the others usable, so the message can be tied to
    // that value.
    const Case cases[] = {
        {"no depth", [](auto s) { return vertical::log_levels(s, -2.0, 0.1); }, "D = -2"},
        {"no bottom roughness", [](auto s) { return vertical::log_levels(s, 10.0, 0.0); }, "Z0B = 0"},
        {"no So", [](auto s) { return vertical::log_linear_levels(s, 10.0, -0.5, 3.0); }, "So = -0.5"},
        {"S* of 0", [](auto s) { return vertical::log_linear_levels(s, 10.0, 0.5, 0.0); }, "S* = 0"},
        {"no surface roughness", [](auto s) { return vertical::double_log_levels(s, 10.0, 0.1, -1.0); }, "Z0S = -1"},
        {"P of 0", [](auto s) { return vertical::p_levels(s, 0.0); }, "P = 0"},
        {"P not a number", [](auto s) { return vertical::p_levels(s, std::nan("")); }, "P = NaN"},
        {"sine folds over", [](auto s) { return vertical::sine_levels(s, 10.0, 2.0); }, "A = 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eleven levels are enough for any of these grids, so a refusal can come from the
        // parameter alone.
        std::vector<double> s(11);
        const GridRefusal r = c.make(s);
        // Must be an ASSERT: the next check looks inside the refusal, which is undefined when
        // there is none.
        ASSERT_TRUE(r.has_value());
        EXPECT_NE(r->find(c.names), std::string::npos) << *r;
    }
}

// --- The prompts and the keyboard ---------------------------------------------

// Text handed to the program as its standard input through a pipe.
class PipedInput {
public:
    // The whole text is written before anyone reads, so it has to fit in the pipe's buffer or the
    // write would block. The checks are EXPECTs because a constructor cannot hold a fatal
    // assertion.
    explicit PipedInput(const std::string& text) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        EXPECT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // Closing the write end is what lets the reader meet the end of the input after the last
        // byte instead of waiting for more.
        close(fds[1]);
        // The stream takes over the read descriptor, so the fclose in the destructor closes both.
        stream_ = fdopen(fds[0], "r");
        io::set_standard_input(stream_);
    }
    ~PipedInput() {
        // Detached before the stream is closed, so the input module is not left holding a closed
        // stream.
        io::set_standard_input(nullptr);
        std::fclose(stream_);
    }
    // A copy would close the same stream a second time.
    PipedInput(const PipedInput&) = delete;
    PipedInput& operator=(const PipedInput&) = delete;

private:
    std::FILE* stream_ = nullptr;
};

// A test here calls state() to size the arrays, then grid() to answer the prompts, and compares
// levels() with expected() and the captured text with the wording it wants.
class VerticalGridPrompts : public testing_support::LogCapture {
protected:
    // The 3D state of a small mesh with nfen levels and the roughness
    // lengths of the run.
    void state(int nfen, double z0b = 0.1, double z0s = 0.1) {
        // The sizes have to be set before alloc_3dvs, which dimensions the arrays from them.
        sizes::MNP = 3;
        global_3dvs::NFEN = nfen;
        global_3dvs::Z0B = z0b;
        global_3dvs::Z0S = z0s;
        global_3dvs::alloc_3dvs(0, 0);
    }
    std::vector<double> levels() const {
        return {global_3dvs::sigma.begin(), global_3dvs::sigma.end()};
    }
    // fegrids with the answers on standard input: the stop status, -1 when
    // it returned.
    int grid(int igc, double depth, const std::string& answers) {
        // The pipe lives until this function returns, so it covers the whole run of fegrids, and
        // each call starts with fresh input.
        PipedInput input(answers);
        return testing_support::stop_status([&] { global_3dvs::fegrids(igc, depth); });
    }
    // Forms the grid by calling the grid code directly. Comparing with it shows that fegrids
    // passed on the right parameters; the shapes themselves are tested above.
    std::vector<double> expected(std::function<GridRefusal(std::span<double>)> make, int n) {
        std::vector<double> s(n);
        EXPECT_FALSE(make(s).has_value());
        return s;
    }
};

TEST_F(VerticalGridPrompts, LogLinearShowsItsDefaultsAndASlashKeepsThem) {
    state(5);
    // A slash is a null answer that leaves the value as it was: So stays at Z0B = 0.1 and S* at
    // -10 - 0.1 = -10.1.
    ASSERT_EQ(grid(3, 10.0, "/\n/\n"), -1);
    EXPECT_EQ(screen(),
              "    \n"
              " ********** Depth =    10.000000000000000       ***********\n"
              " ********** So =   0.10000000000000001       ****\n"
              " ********** S* =   -10.100000000000000       **********\n"
              " ******** Enter So from the keyboard *******\n"
              "    \n"
              " ******** Enter S* from the keyboard *******\n"
              "    \n");
    EXPECT_EQ(levels(), expected([](auto s) { return vertical::log_linear_levels(s, 10.0, 0.1, -10.1); }, 5));
    EXPECT_EQ(log(), "");
}

TEST_F(VerticalGridPrompts, TypedAnswersReplaceTheDefaultsAcrossEmptyLines) {
    struct Case {
        int igc;
        std::string answers;
        std::function<GridRefusal(std::span<double>)> make;
    };
    // In turn: the rest of a line after the number is dropped and blank lines are skipped; a
    // leading comma keeps the default So = 0.1; blank lines may come before the first answer; and
    // a d exponent is accepted, 0.75d0 being 0.75.
    const Case cases[] = {
        {3, "0.5 trailing words\n\n2.0\n", [](auto s) { return vertical::log_linear_levels(s, 10.0, 0.5, 2.0); }},
        {3, ",\n-1.0\n", [](auto s) { return vertical::log_linear_levels(s, 10.0, 0.1, -1.0); }},
        {5, "\n\n2\n", [](auto s) { return vertical::p_levels(s, 2.0); }},
        {6, "0.75d0\n", [](auto s) { return vertical::sine_levels(s, 10.0, 0.75); }},
    };
    // The mark is taken before any call of state(), so each pass allocates its arrays from the
    // same starting point.
    mark_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        state(7);
        ASSERT_EQ(grid(c.igc, 10.0, c.answers), -1) << log();
        EXPECT_EQ(levels(), expected(c.make, 7));
        back_to_mark();
    }
}

// Both grids run on one state, the second over the first, as only the wording of the questions is
// tested.
TEST_F(VerticalGridPrompts, PAndSineGridsAskForTheirValue) {
    state(3);
    ASSERT_EQ(grid(5, 10.0, "2\n"), -1);
    ASSERT_EQ(grid(6, 10.0, "0\n"), -1);
    EXPECT_EQ(screen(), "\n  Enter P value for P - grid\n\n\n  Enter A value for sine grid\n\n");
}

TEST_F(VerticalGridPrompts, DoubleLogAsksOnlyWithAnEvenNumberOfLevels) {
    const std::string banner = "    \n"
                               " ********** Depth =    10.000000000000000       ***********\n"
                               " ********** So bottom =   0.10000000000000001       ***********\n"
                               " ********** So surface =   0.10000000000000001       ***********\n"
                               "    \n";
    const std::string question = " **********************************WARNING*****" "******************************\n"
                                 " **** You have specified a double log grid with an even number of nodes. ****\n"
                                 " **** Much better results are obtained using an an odd number of nodes.  ****\n"
                                 " **** Do you want to terminate now or continue?  0=Terminate/1=continue. ****\n"
                                 "   \n";
    mark_state();
    // Odd: nothing is read, not even the end of the input.
    state(5);
    // The empty input is the probe: an attempt to read an answer would end in a stop with status
    // 2, not in -1.
    ASSERT_EQ(grid(4, 10.0, ""), -1);
    EXPECT_EQ(screen(), banner);
    back_to_mark();
    // Even, continued: the two middle levels straddle 0.
    state(6);
    ASSERT_EQ(grid(4, 10.0, "1\n"), -1);
    // The captured screen is not cleared by back_to_mark, so the expected text begins with the
    // banner of the odd run.
    EXPECT_EQ(screen(), banner + banner + question);
    EXPECT_EQ(levels(), expected([](auto s) { return vertical::double_log_levels(s, 10.0, 0.1, 0.1); }, 6));
    back_to_mark();
    // Even, 0: the run stops at once, with no message.
    state(6);
    // Status 1 is the stop the user asked for, unlike the 2 that input which cannot be read gives.
    EXPECT_EQ(grid(4, 10.0, "0\n"), 1);
    EXPECT_EQ(screen(), banner + banner + question + banner + question);
    EXPECT_EQ(log(), "");
}

TEST_F(VerticalGridPrompts, EndOfInputOrAWordInsteadOfANumberStopsTheRun) {
    state(4);
    // The input ends before any answer, so P has no value to go on with.
    EXPECT_EQ(grid(5, 10.0, ""), 2);
    EXPECT_EQ(log(), "ERROR: fegrids: Unexpectedly reached end-of-file.\n"
                     "ERROR: fegrids: I/O error during file access.\n"
                     "ERROR: fegrids: Standard input ended before the value of P was given.\n"
                     "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n");
    // Logging is set up again after the stop. The source is set to "caller", yet the messages
    // below must still carry the name fegrids.
    global::initlogging();
    global::setmessagesource("caller");
    EXPECT_EQ(grid(3, 10.0, "0.2\nyes\n"), 2);
    EXPECT_NE(log().find("ERROR: fegrids: I/O error during file access.\n"
                         "ERROR: fegrids: At line 2 of standard input, the value of S*: cannot read 'yes' as"),
              std::string::npos)
        << log();
    // An answer to the double log question must be a whole number.
    global::initlogging();
    global::setmessagesource("caller");
    // An even number of levels, so that the double log grid asks its question.
    global_3dvs::NFEN = 4;
    // 1.0 is refused although its value is whole, because the answer is read as an integer. The
    // line count starts again at 1 with the new input.
    EXPECT_EQ(grid(4, 10.0, "1.0\n"), 2);
    EXPECT_NE(log().find("At line 1 of standard input, the answer to terminate (0) or continue (1): cannot read "
                         "'1.0' as"),
              std::string::npos)
        << log();
}

TEST_F(VerticalGridPrompts, GridsThatCannotBeFormedAreInvalidEntries) {
    const std::string frame = "\n\n  ***** INVALID ENTRY IN THE 3D INPUT SECTION OF  FILE (UNIT 15) ****\n"
                              "****** RUN TERMINATED ******\n\n";
    const std::string end = "INFO: HYLOMA_Terminate: HYLOMA Terminating.\n";
    struct Case {
        int nfen;
        int igc;
        double z0b;
        std::string answers;
        // The line expected between the frame and the closing message; it names the rule and,
        // where a parameter broke it, the value.
        std::string rule;
    };
    // The first two are refused without any answer being supplied. In the last, the slash keeps P
    // at its initial 0, which the rule P > 0 refuses.
    const Case cases[] = {
        {1, 1, 0.1, "", "      NFEN MUST BE > 1\n"},
        {5, 2, -0.25, "", "      IGC 2 needs a bottom roughness Z0B > 0; Z0B = -0.25000000000000000\n"},
        {5, 3, 0.1, "0\n/\n", "      IGC 3 needs a shape length So > 0; So = 0.0000000000000000\n"},
        {5, 5, 0.1, "/\n", "      IGC 5 needs a finite P > 0; P = 0.0000000000000000\n"},
    };
    mark_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        state(c.nfen, c.z0b);
        global::initlogging();
        global::setmessagesource("caller");
        // The log can already hold text from earlier cases, so its length is noted and just what
        // this run adds is compared, in full.
        const std::string before = log();
        EXPECT_EQ(grid(c.igc, 10.0, c.answers), 1);
        EXPECT_EQ(log().substr(before.size()), frame + c.rule + end);
        back_to_mark();
    }
}

// --- The 3D state -----------------------------------------------------------------

class ThreeDState : public testing_support::FreshState {};

TEST_F(ThreeDState, EveryArrayStartsAtZeroWithTheSizesOfTheRun) {
    // Four nodes, three levels and the argument 2 below all differ, so an array with its
    // dimensions swapped or taken from the wrong size is caught.
    sizes::MNP = 4;
    global_3dvs::NFEN = 3;
    global_3dvs::alloc_3dvs(2, 0);
    // A columns value of 0 marks a one-dimensional array, whose second bound is not tested.
    struct Shape {
        const char* name;
        int rows, columns;
    };
    const Shape shapes[] = {
        {"duu1", 4, 0}, {"bsy1", 4, 0}, {"sigma", 3, 0}, {"lvn", 3, 0}, {"inm", 3, 3}, {"gamma", 3, 0},
        {"q", 4, 3}, {"qkp1", 4, 3}, {"l", 4, 3}, {"dv", 4, 3}, {"bpg", 4, 3}, {"qsurf", 4, 0},
        {"biharmonic_auxiliary_var_salortemp", 4, 3}, {"ressal", 2, 3}, {"restemp2", 2, 3},
        {"bcrivsal", 0, 3}, {"bcrivtempn2", 0, 3},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        // Arrays are looked up by the name they were allocated under; a null result means no such
        // array and has to stop the test before it is used.
        const hyloma::ArrayRecord* r = hyloma::find_array(s.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->hi[0], s.rows);
        if (s.columns > 0) {
            EXPECT_EQ(r->hi[1], s.columns);
        }
        // Arrays with no rows, such as bcrivsal here, hold no bytes, and memcmp must not be given
        // a null pointer even for length 0.
        if (r->bytes == 0) continue;
        // A bytewise comparison works for any element type, since 0.0 and a complex zero are all
        // zero bytes; a negative zero would fail it.
        const std::vector<unsigned char> zeros(r->bytes, 0);
        EXPECT_EQ(std::memcmp(r->data, zeros.data(), r->bytes), 0);
    }
    // The 2D names are the 2D arrays themselves.
    EXPECT_EQ(&global_3dvs::duu, &global::duu1);
    // Addresses are compared, not values: both names must refer to one object, so a write through
    // either is seen by the other.
    EXPECT_EQ(&global_3dvs::btp, &global::mom_lv_x);
    EXPECT_EQ(&global_3dvs::delt, &global::dtdp);

    // The number of stations must be set before alloc_3dsv, which takes it for the rows of qsta;
    // the three columns come from NFEN above.
    global_3dvs::mnsta3dv = 1;
    global_3dvs::alloc_3dsv();
    EXPECT_EQ(global_3dvs::statnamev3d(1), std::string(50, ' '));
    EXPECT_EQ(global_3dvs::qsta.size(1), 1);
    EXPECT_EQ(global_3dvs::qsta.size(2), 3);
    EXPECT_EQ(global_3dvs::qsta(1, 3), std::complex<double>(0.0, 0.0));
}

TEST_F(ThreeDState, TheWeightsOfTheGridFollowIt) {
    sizes::MNP = 1;
    global_3dvs::NFEN = 4;
    global_3dvs::alloc_3dvs(0, 0);
    // Unequal steps of 0.5, 0.75 and 0.75, so a weight taken from the wrong neighbour shows.
    const double s[] = {-1.0, -0.5, 0.25, 1.0};
    // The levels are set by hand before the two calls below, which take no arguments and work from
    // the shared sigma into inm and lvn.
    for (int k = 1; k <= 4; ++k) global_3dvs::sigma(k) = s[k - 1];
    InmINT();
    LVnInt();
    // Half the height of the elements that meet at each level: 0.5/2 = 0.25, (0.5 + 0.75)/2 =
    // 0.625, 0.75 and 0.375, which add up to 2.
    const double lvn[] = {0.25, 0.625, 0.75, 0.375};
    // A sixth of the element below, a third of both together, a sixth of the element above. Row 2
    // is 0.5/6 = 1/12, 1.25/3 = 5/12 and 0.75/6 = 0.125, which sum to its weight 0.625.
    const double inm[4][3] = {{0.0, 1.0 / 6, 1.0 / 12}, {1.0 / 12, 5.0 / 12, 0.125}, {0.125, 0.5, 0.125},
                              {0.125, 0.25, 0.0}};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_DOUBLE_EQ(global_3dvs::lvn(k), lvn[k - 1]) << k;
        for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(global_3dvs::inm(k, j), inm[k - 1][j - 1]) << k << ", " << j;
    }
}

}  // namespace
