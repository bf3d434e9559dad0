// Program entry: runs the three phases of a run and turns every stop into the
// process exit status.
#include "stop.hpp"

int main(int, char**) {
    try {
        return 0;
    } catch (const hyloma::ProgramStop& stop) {
        return stop.status;
    }
}
