// Rows 1 to 14 of the run control file: the run description and
// identification, how non-fatal input errors are handled, the log threshold,
// the screen output, the start mode, the coordinate system, the model type
// code IM decoded into the formulation flags, the density forcing of a
// baroclinic run, the four physics switches and the number of nodal
// attribute names, each checked and echoed to the log.
//
// read_input runs this stretch right after the namelist groups, from the
// first line of "fort.15"; the next row, NCOR, is left unread.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "global/global.hpp"
#include "global_3dvs/global_3dvs.hpp"
#include "harm/harm.hpp"
#include "runtime/stop.hpp"
#include "io/format.hpp"
#include "io/list_input.hpp"
#include "io/list_output.hpp"
#include "io/units.hpp"
#include "mesh/mesh.hpp"
#include "nodalattr/nodalattr.hpp"
#include "read_input/read_input.hpp"
#include "read_input/steps.hpp"
#include "sizes/sizes.hpp"

namespace {

// Unit of the run log. Every line that goes through write_log lands here, and
// read_nodal_attribute_count flushes this same unit before it hands over to the nodal attribute
// reader.
constexpr int log_unit = 16;
// Unit given to hyloma.log when NSCREEN is negative. It is stored in global::screenunit, so code
// that writes to the screen unit reaches the file without knowing the difference.
constexpr int screen_output_file_unit = 999;

void write_log(const std::string& text) { io::units::write_line(log_unit, text); }

// A value outside the allowed set: the frame with the parameter's own
// "not an allowable value" message, then the end of the run.
void refuse_selection(std::string_view name, int value) {
    // The name is used twice: once in the label that shows the value as read, and once to look up
    // the message for that parameter. It must therefore be the spelling
    // hyloma::not_allowable_message expects, such as "ICS" or "NOLIBF".
    hyloma::report_input_error(io::list_line(std::string(name) + " =", value), hyloma::not_allowable_message(name));
}

// --- Rows 1 and 2 ----------------------------------------------------------

void read_run_identity(io::TextReader& in) {
    // Rows are found by position alone. Each reader takes its values from the same TextReader and
    // leaves it at the next row, so the description has to be taken before the identification, and
    // both before anything numeric.
    global::rundes = io::read_text(in, global::run_text_length);
    global::runid = io::read_text(in, global::run_text_length);
    static const io::Format description("(//,1X,'RUN DESCRIPTION : ',A80)");
    static const io::Format identification("(/,1X,'RUN IDENTIFICATION : ',A80)");
    write_log(io::format(description, global::rundes));
    write_log(io::format(identification, global::runid));
    global::rdes4 = global::rundes;
    global::rdes8 = global::rundes;
    global::rid4 = global::runid;
    global::rid8 = global::runid;

    // Starting values for the elevation warning and error settings. They come from constants here,
    // not from rows 1 and 2, so anything that sets them from input has to run after this function
    // or its values are overwritten.
    global::WarnElev = 20.0;
    global::iwarnelevdump = 0;
    global::warnelevdump = false;
    global::WarnElevDumpLimit = 50;
    global::warnelevdumpcounter = 0;
    global::errorelev = 1000.0;
}

// --- Rows 3 to 5 -------------------------------------------------------------

void read_error_handling_and_logging(io::TextReader& in) {
    // NFOVER has to be known before the later rows are checked. read_finite_amplitude tests it
    // directly, and the NOLICAT consistency reports pass a frame end that depends on it.
    io::read_values(in, global::NFOVER);
    static const io::Format rule("(/,1X,79('_'))");
    static const io::Format general("(//,1X,'GENERAL RUN INFORMATION',/)");
    static const io::Format corrected("(5X,'NFOVER = ',I2,        /,9X,'IF NON-FATAL INPUT ERRORS ARE DETECTED, "
                                      "THEY WILL ',        'BE CORRECTED AND EXECUTION CONTINUED')");
    static const io::Format stopping("(/,5X,'NFOVER = ',I3,        /,9X,'NON-FATAL INPUT ERRORS WILL STOP "
                                     "EXECUTION ',/)");
    write_log(io::format(rule));
    write_log(io::format(general));
    // Only the value 1 selects the "corrected" text. Any other number, for example 0 or 2, is
    // logged as stopping on non-fatal errors, and no value is refused here.
    write_log(io::format(global::NFOVER == 1 ? corrected : stopping, global::NFOVER));

    // From here on the value read is the log threshold.
    io::read_values(in, global::NABOUT);
    static const io::Format abbreviated("(5X,'NABOUT = ',I2,        /,9X,'ABREVIATED OUTPUT WILL BE PROVIDED TO "
                                        "UNIT 16',/,9X,        'UNIT 14, 21, 22 INPUT DATA WILL NOT BE ECHO "
                                        "PRINTED',/)");
    static const io::Format detailed("(/,5X,'NABOUT = ',I3,        /,9X,'DETAILED OUTPUT WILL BE PROVIDED TO UNIT "
                                     "16',/,9X,        'UNIT 14, 15, 21, 22 INPUT DATA WILL BE ECHO PRINTED',/)");
    // As with NFOVER, 1 is the special case and every other value is logged as detailed output.
    // The number itself is kept and later passed to readnodalattr.
    write_log(io::format(global::NABOUT == 1 ? abbreviated : detailed, global::NABOUT));
}

void read_screen_output(io::TextReader& in) {
    io::read_values(in, global::NSCREEN);
    // Zero means no screen output. It stays that way on every process other than 0 and when
    // NSCREEN is 0, so the unit must be reset before the branches below choose one.
    global::screenunit = 0;
    static const io::Format to_screen("(5X,'NSCREEN = ',I6,        /,9X,'SCREEN OUTPUT WILL BE PROVIDED TO UNIT 6',"
                                      "        /,9X,'EVERY NSCREEN TIME STEPS.',/)");
    static const io::Format to_file("(/,5X,'NSCREEN = ',I6,        /,9X,'SCREEN OUTPUT WILL BE PROVIDED TO "
                                    "hyloma.log',/)");
    static const io::Format none("(/,5X,'NSCREEN = ',I6,        /,9X,'SCREEN OUTPUT WILL NOT BE PROVIDED',/)");
    // The sign of NSCREEN picks the destination and process 0 alone gets one. With NSCREEN = 100,
    // process 0 takes the screen unit, while process 1 falls to the last branch and logs that no
    // screen output is provided, although its NSCREEN is also 100.
    if (global::NSCREEN > 0 && sizes::MyPROC == 0) {
        global::screenunit = io::units::screen_unit;
        write_log(io::format(to_screen, global::NSCREEN));
    } else if (global::NSCREEN < 0 && sizes::MyPROC == 0) {
        global::screenunit = screen_output_file_unit;
        write_log(io::format(to_file, global::NSCREEN));
        const std::string path = global::path_in(sizes::GLOBALDIR, "hyloma.log");
        // The file must be open before the banner below is written to this unit. Status Replace
        // means a hyloma.log left in the global directory by an earlier run is not kept. A nonzero
        // status is treated as an errno value, which strerror turns into text.
        const int status =
            io::units::open(screen_output_file_unit, path, io::units::Status::Replace, io::units::Action::Write);
        if (status != 0) io::units::file_error("Cannot create the screen output file", path, std::strerror(status));
    } else {
        write_log(io::format(none, global::NSCREEN));
    }
    // This condition is true exactly when one of the first two branches above ran, so the banner
    // is never sent to the zero unit. The screen and the log file share the code because both are
    // reached through screenunit.
    if (sizes::MyPROC == 0 && global::NSCREEN != 0) {
        static const io::Format rule("(/,1X,79('_'))");
        io::units::write_line(global::screenunit, io::format(rule));
        read_input_steps::write_banner(global::screenunit);
        io::units::write_line(global::screenunit, io::format(rule));
        // Pushes the heading out now, so that it is visible even if a later row ends the run.
        io::units::flush(global::screenunit);
    }
}

// --- Rows 6 and 7 ------------------------------------------------------------

void read_start_mode(io::TextReader& in) {
    io::read_values(in, global::IHOT);
    static const io::Format echo("(\"IHOT=\",I3,\".\")");
    global::scratchmessage = io::format(echo, global::IHOT);
    global::logmessage(global::ECHO, global::scratchmessage);

    switch (global::IHOT) {
    // The complete set of accepted start modes. A new code must be added here and also considered
    // in the two tests below, which choose the first hot start file and the NetCDF switch from
    // explicit lists of values.
    case 0: case 17: case 67: case 68: case 367: case 368: case 567: case 568:
        break;
    default: {
        static const io::Format invalid("(\"IHOT=\",i0,\" is not valid.\")");
        global::scratchmessage = io::format(invalid, global::IHOT);
        global::allmessage(global::ERROR, global::scratchmessage);
        hyloma_mod::HYLOMA_Terminate();
    }
    }

    // The run writes its hot start files alternately, beginning with the one
    // it did not start from.
    const bool from_68_first = global::IHOT == 67 || global::IHOT == 367 || global::IHOT == 567;
    // Name and unit must stay a pair. IHOT = 567 gives fort.68 on unit 68. IHOT = 568 gives
    // fort.67 on unit 67, and so do 0 and 17, which started from neither of the two files.
    global::hss.name = from_68_first ? "fort.68" : "fort.67";
    global::hss.unit = from_68_first ? 68 : 67;

    // The three-digit codes turn NetCDF on. The other codes leave usenetcdf as it was instead of
    // clearing it, so a value set earlier survives.
    if (global::IHOT == 367 || global::IHOT == 368 || global::IHOT == 567 || global::IHOT == 568) {
        global::usenetcdf = true;
    }
    if (global::IHOT != 0) {
        static const io::Format hot("(/,5X,'HYLOMA will be hot started using information ',        'on UNIT ',I3,"
                                    "'.')");
        write_log(io::format(hot, global::IHOT));
    } else {
        global::logmessage(global::INFO, "HYLOMA will be cold started.");
    }
}

void read_coordinate_system(io::TextReader& in) {
    io::read_values(in, mesh::ICS);
    static const io::Format cartesian("(/,5X,'ICS = ',I2,        /,9X,'Governing equations are in Cartesian "
                                      "coordinates')");
    static const io::Format spherical("(/,5X,'ICS = ',I2,        /,9X,'Governing equations are in Spherical "
                                      "coordinates',        /,9X,'mapped using a CPP projection')");
    // The check comes before the echo because the echo tests only for 1 and takes everything else
    // as spherical. Without it, ICS = 3 would be logged as a spherical run.
    if (mesh::ICS != 1 && mesh::ICS != 2) refuse_selection("ICS", mesh::ICS);
    write_log(io::format(mesh::ICS == 1 ? cartesian : spherical, mesh::ICS));
}

// --- Rows 8 and 9 ------------------------------------------------------------

void read_density_forcing(io::TextReader& in) {
    // The sign and the size of IDEN carry separate meanings: the sign chooses diagnostic or
    // prognostic, the absolute value chooses the forcing. IDEN = -3 in a 2D run is logged as "2DDI
    // prognostic baroclinic with temperature forcing". The model type must be decoded first, since
    // C3D and C2DDI are used below.
    io::read_values(in, global::IDEN);
    static const io::Format echo("(\"IDEN is set to \",i0,\".\")");
    global::scratchmessage = io::format(echo, global::IDEN);
    global::logmessage(global::ECHO, global::scratchmessage);

    const char* dimension = global::C3D ? " 3D" : " 2DDI";
    const char* mode = global::IDEN >= 0 ? " diagnostic" : " prognostic";
    const char* forcing = nullptr;
    switch (std::abs(global::IDEN)) {
    case 1: forcing = " sigmaT"; break;
    case 2: forcing = " salinity"; break;
    case 3: forcing = " temperature"; break;
    case 4: forcing = " salinity and temperature"; break;
    default:
        // This also catches IDEN = 0, which a baroclinic run may not have. The pointer forcing is
        // still null here, so the message built after the switch depends on the terminate call not
        // returning.
        global::allmessage(global::ERROR, "The absolute value of IDEN must be 1, 2, 3, or 4.");
        hyloma_mod::HYLOMA_Terminate();
    }
    global::logmessage(global::INFO, std::string("This run will be") + dimension + mode + " baroclinic with" +
                                         forcing + " forcing.");
    // Baroclinic transport in 2D is switched on here and not by the model type decoder, so
    // C2D_BTrans has its final value only after this row is read. In a 3D run the flag is left
    // alone.
    if (global::C2DDI) global::C2D_BTrans = true;
}

// A six-digit IM: each digit picks one form from its own table, and a digit
// outside it would leave that part of the equations with no form at all (a
// fourth digit 7 solves no momentum equation). The last digit has none to
// leave out: every digit but 2 means the consistent mass matrix.
void refuse_unknown_model_digit(int IM) {
    // Codes outside the six-digit range are let through without a message, because
    // decode_model_type deals with them. The same two bounds appear in warn_of_terms_left_out and
    // decode_model_type, and the three places must change together.
    if (IM < 111111 || IM > 634322) return;
    struct Digit {
        const char* place;
        const char* part;
        // Highest digit accepted at this place. The lowest is 1 for each row of the table, so a
        // zero digit is refused everywhere the table reaches.
        int largest;
        const char* allowed;
    };
    // The rows must run from the leftmost digit to the right, because the loop pairs them with a
    // scale that drops by ten each time. The limits must also match the cases of the switches in
    // decode_six_digit.
    static const Digit digits[] = {
        {"1st", "the lateral stress in the GWCE", 6, "1 to 6"},
        {"2nd", "the advection in the GWCE", 3, "1, 2 or 3"},
        {"3rd", "the lateral stress in the momentum equations", 6, "1 to 6"},
        {"4th", "the advection in the momentum equations", 3, "1, 2 or 3"},
        {"5th", "the area integration in the momentum equations", 2, "1 or 2"},
    };
    int scale = 100000;
    for (const Digit& d : digits) {
        // Dividing by the scale moves the wanted digit to the units place and the remainder
        // isolates it. For IM = 111411 the scales 100000, 10000 and 1000 each give 1, then 111411
        // / 100 = 1114 gives 4. That is above the limit of 3, so the fourth digit is reported.
        const int digit = IM / scale % 10;
        scale /= 10;
        if (digit >= 1 && digit <= d.largest) continue;
        static const io::Format which("(1X,'The ',A,' digit of IM, ',I0,', names no form of ',A,': it must be ',A)");
        hyloma::report_input_error(io::list_line("IM =", IM),
                                   hyloma::not_allowable_message("IM") + "\n" +
                                       io::format(which, d.place, digit, d.part, d.allowed));
    }
}

// Forms that the input accepts but whose terms this version leaves out.
void warn_of_terms_left_out(int IM) {
    if (IM < 111111 || IM > 634322) return;
    // Third digit from the left: 115111 / 1000 = 115, which leaves 5. Digits 5 and 6 are the two
    // codes for which decode_six_digit sets a CME_LS_2Part flag. That flag stays true in the log
    // listing, and this warning is what tells the user that it brings no stress term.
    const int C = IM / 1000 % 10;
    if (C != 5 && C != 6) return;
    global::allmessage(global::WARNING, "IM = " + std::to_string(IM) +
                                            " asks for a 2 Part lateral stress in the momentum equations (3rd digit " +
                                            std::to_string(C) +
                                            "), which this version does not have: the momentum equations of this run "
                                            "have no lateral stress term.");
}

void read_model_type(io::TextReader& in) {
    io::read_values(in, global::IM);
    write_log(io::list_line(" "));
    // IM is echoed before any check, so the log shows the value even when the run is stopped
    // because of it.
    write_log(io::list_line("    IM = ", global::IM));
    write_log(io::list_line(" "));
    // The digit check has to come before decoding. decode_six_digit skips a digit it does not know
    // and decode_model_type still returns true for it, so the return value alone would not reveal
    // the gap.
    refuse_unknown_model_digit(global::IM);
    if (!hyloma::decode_model_type(global::IM)) refuse_selection("IM", global::IM);
    warn_of_terms_left_out(global::IM);

    // The IDEN row exists only in a baroclinic run. Reading it in other cases would consume the
    // NOLIBF row and shift all later values by one, so other runs get 0 instead. The decision
    // needs CBaroclinic, which the decoding above has just set.
    global::IDEN = 0;
    if (global::CBaroclinic) read_density_forcing(in);

    write_log(io::list_line(" "));
    write_log(io::list_line("     The HYLOMA logical variables are set to:"));
    // The listing comes after the density row because that row can still change C2D_BTrans. The
    // values are read through pointers, so what is printed is the state at this moment.
    for (const hyloma::FormulationFlag& flag : hyloma::formulation_flags()) {
        std::string label = "         " + std::string(flag.name);
        // Pads the name to 17 characters after the 9 leading blanks so that the equals signs line
        // up. The longest names have 16 characters, which leaves one blank. A name longer than 17
        // would be cut, so the width must grow with it.
        label.resize(9 + 17, ' ');
        label += "= ";
        write_log(io::list_line(label, *flag.value));
    }
}

// --- Rows 10 to 14 -------------------------------------------------------------

void read_bottom_friction(io::TextReader& in) {
    io::read_values(in, nodalattributes::nolibf);
    const int nolibf = nodalattributes::nolibf;
    // Refusing other values first lets the echo below treat "neither 0 nor 1" as the hybrid form.
    if (nolibf < 0 || nolibf > 2) refuse_selection("NOLIBF", nolibf);
    static const io::Format value("(/,5X,'NOLIBF = ',I3)");
    static const io::Format linear("(9X,'THE MODEL WILL USE LINEAR BOTTOM FRICTION')");
    static const io::Format nonlinear("(9X,'THE MODEL WILL USE NONLINEAR BOTTOM FRICTION')");
    static const io::Format hybrid("(9X,'THE MODEL WILL USE STANDARD QUADRATIC BOTTOM FRICTION',     'IN DEEP "
                                   "WATER ',     /,9X,'AND A FRICTION FACTOR THAT INCREASES AS THE DEPTH ',     "
                                   "'DECREASES IN SHALLOW WATER')");
    write_log(io::format(value, nolibf));
    write_log(io::format(nolibf == 0 ? linear : nolibf == 1 ? nonlinear : hybrid));
}

void read_finite_amplitude(io::TextReader& in) {
    io::read_values(in, global::NOLIFA);
    if (global::NOLIFA < 0 || global::NOLIFA > 2) {
        // The error report is written in pieces here, instead of through refuse_selection, because
        // one bad value can be corrected and the run continued. The head comes first, then an
        // explanation for the value 3, then either the correction or the closing part that ends
        // the run.
        hyloma::write_input_error_head(io::list_line("NOLIFA =", global::NOLIFA),
                                       hyloma::not_allowable_message("NOLIFA"));
        static const io::Format replaced(
            "(/,1X,'WARNING: The StartDry file was replaced ',           'by surface_submergence_state in ',      "
            "     /,1X,'the Nodal Attributes file (unit 13).'           //,1X,'ACTION: NOLIFA will be corrected to "
            "2; the ',           'loading of StartDry data will not ',           /,1X,'be triggered now, although ', "
            "          'it may be triggered later in the NWP section.',/)");
        static const io::Format refused(
            "(/,1X,'ERROR: NOLIFA=3 formerly triggered the ',           'loading of StartDry data.'           "
            "/,1X,'However, the StartDry file was replaced ',           'by surface_submergence_state in ',        "
            "   /,1X,'the Nodal Attributes file (unit 13). Please ',           'use NWP to load this data.',/)");
        // Correction is possible for the value 3 alone, and only when NFOVER is 1. A value such as
        // -1 or 5 goes to the other branch and ends the run whatever NFOVER says.
        if (global::NOLIFA == 3 && global::NFOVER == 1) {
            const std::string text = io::format(replaced);
            write_log(text);
            hyloma::write_to_screen(text);
            // The replacement has to happen before the echo and before the NOLICAT checks, which
            // use the corrected value. An input of 3 is therefore logged as NOLIFA = 2 with
            // wetting and drying.
            global::NOLIFA = 2;
        } else {
            if (global::NOLIFA == 3 && global::NFOVER == 0) {
                const std::string text = io::format(refused);
                write_log(text);
                hyloma::write_to_screen(text);
            }
            hyloma::close_input_error(hyloma::FrameEnd::terminate);
        }
    }
    static const io::Format value("(/,5X,'NOLIFA = ',I3)");
    static const io::Format none("(9X,'THE MODEL WILL NOT USE FINITE AMPLITUDE TERMS OR ',     'WETTING AND "
                                 "DRYING')");
    static const io::Format amplitude("(9X,'THE MODEL WILL USE FINITE AMPLITUDE TERMS BUT NO ',     'WETTING AND "
                                      "DRYING')");
    static const io::Format wetting("(9X,'THE MODEL WILL USE FINITE AMPLITUDE TERMS AND ',     'WETTING AND "
                                    "DRYING')");
    write_log(io::format(value, global::NOLIFA));
    write_log(io::format(global::NOLIFA == 0 ? none : global::NOLIFA == 1 ? amplitude : wetting));
}

void read_advection(io::TextReader& in) {
    io::read_values(in, global::NOLICA);
    // As for the other switches, the range is settled first, so that the echo can take any nonzero
    // value as "on" and the comparison with NOLICAT is between two values of 0 or 1.
    if (global::NOLICA != 0 && global::NOLICA != 1) refuse_selection("NOLICA", global::NOLICA);
    static const io::Format value("(/,5X,'NOLICA = ',I3)");
    static const io::Format off("(9X,'THE MODEL WILL NOT USE SPATIAL DERIVATIVE ',     'COMPONENTS OF THE "
                                "ADVECTIVE TERMS')");
    static const io::Format on("(9X,'THE MODEL WILL USE SPATIAL DERIVATIVE ',     'COMPONENTS OF THE ADVECTIVE "
                               "TERMS')");
    write_log(io::format(value, global::NOLICA));
    write_log(io::format(global::NOLICA == 0 ? off : on));
}

void read_advection_time_derivative(io::TextReader& in) {
    io::read_values(in, global::NOLICAT);
    if (global::NOLICAT != 0 && global::NOLICAT != 1) refuse_selection("NOLICAT", global::NOLICAT);

    // Disagreeing switches are reported; with NFOVER = 1 the run goes on with
    // the values as read.
    static const io::Format with_nolifa("(/,1X,'Your selection of NOLICAT (a UNIT 15 input ',        'parameter) is "
                                        "inconsistent with your ',        /,1X,'selection of NOLIFA and may lead "
                                        "to mass ',        'balance problems')");
    static const io::Format with_nolica("(/,1X,'Your selection of NOLICAT (a UNIT 15 input ',        'parameter) is "
                                        "inconsistent with your ',        /,1X,'selection of NOLICA and may lead "
                                        "to mass ',        'balance problems')");
    // One label serves both consistency reports, since each names NOLICAT as the parameter in
    // question and only the explanation differs.
    const std::string label = io::list_line("NOLICAT =", global::NOLICAT);
    // The two checks are independent and can both fire. NOLIFA = 0, NOLICA = 0 and NOLICAT = 1
    // gives two reports. These checks need NOLIFA and NOLICA, so their rows must have been read
    // before this one.
    if (global::NOLIFA == 0 && global::NOLICAT == 1) {
        hyloma::report_input_error(label, io::format(with_nolifa), hyloma::FrameEnd::continue_when_nfover);
    }
    if (global::NOLICA != global::NOLICAT) {
        hyloma::report_input_error(label, io::format(with_nolica), hyloma::FrameEnd::continue_when_nfover);
    }

    // The finite amplitude terms without the time derivative part of the
    // advective terms: the continuity equation then loses water steadily.
    if (global::NOLIFA >= 1 && global::NOLICAT == 0) {
        global::allmessage(global::WARNING,
                           "NOLIFA = " + std::to_string(global::NOLIFA) +
                               " with NOLICAT = 0: the continuity equation of this run leaves out the time derivative "
                               "part U d(eta)/dt of its advective terms, so it does not conserve the volume of water "
                               "(a steady loss against the boundary inflow).");
    }

    static const io::Format value("(/,5X,'NOLICAT = ',I3)");
    static const io::Format off("(9X,'THE MODEL WILL NOT USE TIME DERIVATIVE COMPONENTS ',     /,9X,'OF THE "
                                "ADVECTIVE TERMS IN THE GWCE')");
    static const io::Format on("(9X,'THE MODEL WILL USE TIME DERIVATIVE COMPONENTS ',     /,9X,'OF THE ADVECTIVE "
                               "TERMS IN THE GWCE')");
    write_log(io::format(value, global::NOLICAT));
    write_log(io::format(global::NOLICAT == 0 ? off : on));
}

void read_nodal_attribute_count(io::TextReader& in) {
    io::read_values(in, nodalattributes::NWP);
    // Empties the log buffer before control passes to the nodal attribute code, so that everything
    // echoed so far is on file if that step ends the run.
    io::units::flush(log_unit);
    // The arguments are results of earlier rows: screenunit is settled in read_screen_output and
    // NABOUT in the row before it. This call cannot move ahead of them.
    nodalattributes::readnodalattr(global::NSCREEN, global::screenunit, sizes::MyPROC, global::NABOUT);
}

}  // namespace

namespace read_input_steps {

// The sequence of calls is the sequence of rows in the file, so it cannot be rearranged. Later
// steps also rely on earlier results: NFOVER guides the error handling, the model type decides
// whether a density row follows, and the NOLICAT checks compare with NOLIFA and NOLICA.
void read_identity_and_formulation(io::TextReader& in) {
    read_run_identity(in);
    read_error_handling_and_logging(in);
    read_screen_output(in);
    read_start_mode(in);
    read_coordinate_system(in);
    read_model_type(in);
    read_bottom_friction(in);
    read_finite_amplitude(in);
    read_advection(in);
    read_advection_time_derivative(in);
    read_nodal_attribute_count(in);
}

}  // namespace read_input_steps

namespace hyloma {

// Returns a view of a static table, so the span stays valid after the call. The entries hold
// addresses of the flags, not copies, and a caller sees later changes without asking again. The
// table order is the order of the log listing.
std::span<const FormulationFlag> formulation_flags() {
    // The size must equal the number of entries. Too small a number does not compile, while too
    // large a number leaves empty entries at the end, which the listing in read_model_type would
    // then try to read through.
    static const std::array<FormulationFlag, 31> flags = {{
        {"C2DDI", &global::C2DDI},
        {"C3D", &global::C3D},
        {"C3DDSS", &global::C3DDSS},
        {"C3DVS", &global::C3DVS},
        {"C2D_BTrans", &global::C2D_BTrans},
        {"C2D_PTrans", &global::C2D_PTrans},
        {"C3D_PTrans", &global_3dvs::C3D_PTrans},
        {"CBaroclinic", &global::CBaroclinic},
        {"CGWCE_Lump", &global::CGWCE_Lump},
        {"CGWCE_LS_KGQ", &global::CGWCE_LS_KGQ},
        {"CGWCE_LS_2PartQ", &global::CGWCE_LS_2PartQ},
        {"CGWCE_LS_2PartV", &global::CGWCE_LS_2PartV},
        {"CGWCE_LS_2PartSQ", &global::CGWCE_LS_2PartSQ},
        {"CGWCE_LS_2PartSV", &global::CGWCE_LS_2PartSV},
        {"CGWCE_Advec_NC", &global::CGWCE_Advec_NC},
        {"CGWCE_Advec_C1", &global::CGWCE_Advec_C1},
        {"CGWCE_Advec_C2", &global::CGWCE_Advec_C2},
        {"CME_Orig", &global::CME_Orig},
        {"CME_New_NC", &global::CME_New_NC},
        {"CME_New_C1", &global::CME_New_C1},
        {"CME_New_C2", &global::CME_New_C2},
        {"CME_LS_IBPQ", &global::CME_LS_IBPQ},
        {"CME_LS_IBPV", &global::CME_LS_IBPV},
        {"CME_LS_IBPSQ", &global::CME_LS_IBPSQ},
        {"CME_LS_IBPSV", &global::CME_LS_IBPSV},
        {"CME_LS_2PartQ", &global::CME_LS_2PartQ},
        {"CME_LS_2PartV", &global::CME_LS_2PartV},
        {"CME_AreaInt_Orig", &global::CME_AreaInt_Orig},
        {"CME_AreaInt_Corr", &global::CME_AreaInt_Corr},
        {"CTIP", &global::CTIP},
        {"CHARMV", &harm::CHARMV},
    }};
    return flags;
}

namespace {

// Shorthand for log lines of one or two parts. Messages with three parts call io::list_line
// directly.
void echo(std::string_view first, std::string_view second = {}) { write_log(io::list_line(first, second)); }

// The default formulation of every two-digit code.
void set_two_digit_defaults() {
    // These settings describe the same formulation as the six-digit code 111111, apart from the
    // dimension flags and the mass matrix setting, which the decoders add themselves.
    global::cgwce_new = true;
    global::CGWCE_LS_KGQ = true;
    global::CGWCE_Advec_NC = true;
    global::CME_New_NC = true;
    global::CME_LS_IBPV = true;
    global::CME_AreaInt_Corr = true;
}

// In the accepted codes the units digit gives the dimension: 0 for 2D, 1 for velocity based 3D, 2
// for stress based 3D. The tens digit adds passive transport (1), baroclinic forcing (2) or both
// (3). For example, 31 sets C3D, C3DVS, C3D_PTrans and CBaroclinic. The cases only set flags to
// true, so the flags are expected to be false beforehand.
bool decode_two_digit(int IM) {
    set_two_digit_defaults();
    constexpr const char* barotropic_2d = "    HYLOMA is configured for a Barotropic 2DDI ";
    constexpr const char* baroclinic_2d = "    HYLOMA is configured for a Baroclinic 2DDI ";
    constexpr const char* barotropic_3d = "    HYLOMA is configured for a Barotropic 3D ";
    constexpr const char* baroclinic_3d = "    HYLOMA is configured for a Baroclinic 3D ";
    constexpr const char* new_2d = "run using: New GWCE and Momentum Eq formulations";
    constexpr const char* new_2d_start = "run using: New GWCE and Momentum Eq ";
    constexpr const char* scalar_2d = "          formulations + Passive Scalar Transport";
    constexpr const char* velocity_3d = "run using: New GWCE and velocity based ";
    constexpr const char* scalar_3d = "          Momentum Eqs + Passive Scalar Transport";
    switch (IM) {
    case 0:
        global::C2DDI = true;
        echo(barotropic_2d, new_2d);
        break;
    case 10:
        global::C2DDI = true;
        global::C2D_PTrans = true;
        echo(barotropic_2d, new_2d_start);
        echo(scalar_2d);
        break;
    case 20:
        global::C2DDI = true;
        global::CBaroclinic = true;
        echo(baroclinic_2d, new_2d);
        break;
    case 30:
        global::C2DDI = true;
        global::C2D_PTrans = true;
        global::CBaroclinic = true;
        echo(baroclinic_2d, new_2d_start);
        echo(scalar_2d);
        break;
    case 1:
        global::C3D = true;
        global::C3DVS = true;
        write_log(io::list_line(barotropic_3d, velocity_3d, "Momentum Eqs."));
        break;
    case 11:
        global::C3D = true;
        global::C3DVS = true;
        global_3dvs::C3D_PTrans = true;
        echo(barotropic_3d, velocity_3d);
        echo(scalar_3d);
        break;
    case 21:
        global::C3D = true;
        global::C3DVS = true;
        global::CBaroclinic = true;
        write_log(io::list_line(baroclinic_3d, velocity_3d, "Momentum Eqs."));
        break;
    case 31:
        global::C3D = true;
        global::C3DVS = true;
        global_3dvs::C3D_PTrans = true;
        global::CBaroclinic = true;
        echo(baroclinic_3d, velocity_3d);
        echo(scalar_3d);
        break;
    // The stress based form stands alone: there are no codes 12, 22 or 32 to combine it with
    // transport or baroclinic forcing.
    case 2:
        global::C3D = true;
        global::C3DDSS = true;
        echo("    HYLOMA is configured for a 3D run using", ": New GWCE and stress based Momentum Eqs.");
        break;
    default:
        // Reached by values such as 3, 12 or -1. The defaults have already been set by then, so
        // after a false return the flags do not describe a usable model and the caller must not go
        // on with them.
        return false;
    }
    // Every accepted two-digit code uses the consistent mass matrix. Lumping can be requested only
    // through the last digit of a six-digit code.
    global::ilump = 0;
    return true;
}

void decode_six_digit(int IM) {
    // Integer division and remainder split the code from left to right. IM = 111221 gives 1, 1, 1,
    // 2, 2, 1: Kolar-Gray stress, non conservative GWCE advection, velocity based stress by parts,
    // conservative form 1 momentum advection, original area integration and a consistent matrix.
    const int A = IM / 100000;
    const int B = IM / 10000 % 10;
    const int C = IM / 1000 % 10;
    const int D = IM / 100 % 10;
    const int E = IM / 10 % 10;
    const int F = IM % 10;

    // Six-digit codes start as 2D, and a first digit of 6 reverses this below. None of the digits
    // sets CBaroclinic or a transport flag, so these codes do not lead to an IDEN row.
    global::C2DDI = true;
    global::cgwce_new = true;
    echo("    HYLOMA is configured for a 2DDI run using");
    echo("    the new GWCE routine and:");

    // Lateral stress in the GWCE.
    switch (A) {
    case 1:
        global::CGWCE_LS_KGQ = true;
        echo("        Kolar-Gray, flux based lateral ", "stress in GWCE");
        break;
    case 2:
        global::CGWCE_LS_2PartQ = true;
        echo("        2 Part, flux based lateral ", "stress in GWCE");
        break;
    case 3:
        global::CGWCE_LS_2PartV = true;
        echo("        2 Part, velocity based lateral ", "stress in GWCE");
        break;
    case 4:
        global::CGWCE_LS_2PartSQ = true;
        echo("        2 Part, flux based lateral ", "symmetric stress in GWCE");
        break;
    case 5:
        global::CGWCE_LS_2PartSV = true;
        echo("        2 Part, velocity based lateral ", "symmetric stress in GWCE");
        break;
    case 6:
        // The first digit 6 selects 3D and the lateral stress together. It has to undo the C2DDI
        // set above, since otherwise both dimension flags would be true. The stress form is the
        // one of digit 1, so 611111 ends with the same formulation flags as the two-digit code 1.
        global::C2DDI = false;
        global::ilump = 0;
        global::CGWCE_LS_KGQ = true;
        global::C3D = true;
        global::C3DVS = true;
        write_log(io::list_line("    HYLOMA is configured for a Barotropic 3D ",
                                "run using: New GWCE and velocity based ", "Momentum Eqs."));
        echo("        Kolar-Gray, flux based lateral ", "stress in GWCE");
        break;
    // An unknown digit sets no flag and gives no sign of failure, here and in the switches that
    // follow. Callers have to check the digits first, as read_model_type does.
    default:
        break;
    }

    // Advection in the GWCE.
    switch (B) {
    case 1:
        global::CGWCE_Advec_NC = true;
        echo("        Non conservative advection in GWCE");
        break;
    case 2:
        global::CGWCE_Advec_C1 = true;
        echo("        Conservative form 1 advection in GWCE");
        break;
    case 3:
        global::CGWCE_Advec_C2 = true;
        echo("        Conservative form 2 advection in GWCE");
        break;
    default:
        break;
    }

    // Lateral stress in the momentum equations.
    switch (C) {
    case 1:
        global::CME_LS_IBPV = true;
        echo("        Integration by parts, velocity based ", "lateral stress in Momentum Eqs.");
        break;
    case 2:
        global::CME_LS_IBPQ = true;
        echo("        Integration by parts, flux based ", "lateral stress in Momentum Eqs.");
        break;
    case 3:
        global::CME_LS_IBPSV = true;
        echo("        Integration by parts, velocity based ", "symmetric lateral stress in Momentum Eqs.");
        break;
    case 4:
        global::CME_LS_IBPSQ = true;
        echo("        Integration by parts, flux based ", "symmetric lateral stress in Momentum Eqs.");
        break;
    case 5:
        global::CME_LS_2PartV = true;
        echo("        2 Part, velocity based lateral ", "stress in Momentum Eqs.");
        break;
    case 6:
        global::CME_LS_2PartQ = true;
        echo("        2 Part, flux based lateral ", "stress in Momentum Eqs.");
        break;
    default:
        break;
    }

    // Advection in the momentum equations.
    switch (D) {
    case 1:
        global::CME_New_NC = true;
        echo("        Non conservative advection in ", "Momentum Eqs.");
        break;
    case 2:
        global::CME_New_C1 = true;
        echo("        Conservative form 1 advection in ", "Momentum Eqs.");
        break;
    case 3:
        global::CME_New_C2 = true;
        echo("        Conservative form 2 advection in ", "Momentum Eqs.");
        break;
    default:
        break;
    }

    // Area integration in the momentum equations.
    switch (E) {
    case 1:
        global::CME_AreaInt_Corr = true;
        echo("        Corrected Area Integration in ", "Momentum Eqs.");
        break;
    case 2:
        global::CME_AreaInt_Orig = true;
        echo("        Original Area Integration in ", "Momentum Eqs.");
        break;
    default:
        break;
    }

    // The GWCE mass matrix.
    if (F == 2) {
        global::ilump = 1;
        global::CGWCE_Lump = true;
        echo("        Lumped GWCE mass matrix");
    } else {
        global::ilump = 0;
        echo("        Consistent GWCE mass matrix");
    }
}

}  // namespace

bool decode_model_type(int IM) {
    // Negative values also go this way and are turned down by the default case there.
    if (IM <= 99) return decode_two_digit(IM);
    // The bounds apply to the number as a whole, not to its digits. A value such as 200000 passes
    // and decodes with several parts unset, while everything from 100 to 111110 and above 634322
    // gets false with no flag touched.
    if (IM >= 111111 && IM <= 634322) {
        decode_six_digit(IM);
        return true;
    }
    return false;
}

}  // namespace hyloma
