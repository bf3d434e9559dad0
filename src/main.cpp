// Program entry: runs the three phases of a run and turns every stop into the
// process exit status. Whatever way the run ends, every unit is flushed and
// closed before the status is returned.
#include <new>

#include "hyloma/hyloma.hpp"
#include "io/units.hpp"
#include "sizes/sizes.hpp"
#include "runtime/stop.hpp"

int main(int argc, char** argv) {
    int status = hyloma::exit_normal;
    try {
        sizes::program_arguments.assign(argv + 1, argv + argc);
        hyloma_mod::HYLOMA_Init();
        hyloma_mod::HYLOMA_Run();
        hyloma_mod::HYLOMA_Final();
    } catch (const hyloma::ProgramStop& stop) {
        status = stop.status;
    } catch (const std::bad_alloc&) {
        io::units::write_line(io::units::error_unit, "Allocation would exceed memory limit");
        status = hyloma::exit_fatal;
    }
    // A file that cannot be written when the units are closed is an I/O
    // error even after an otherwise normal end.
    int closing = io::units::close_all();
    return status != hyloma::exit_normal ? status : closing;
}
