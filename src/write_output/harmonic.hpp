// The harmonic analysis result files of write_output: the amplitudes and
// phases of every constituent at the elevation stations ("fort.51"), the
// velocity stations ("fort.52"), every node ("fort.53" elevation, "fort.54"
// velocity), and the raw and resynthesised means and variances at every
// node ("fort.55"). HYLOMA_Final calls writeHarmonicAnalysisOutput
// (write_output.hpp) once, right after harm::solveHarmonicAnalysis; each
// file is created anew and complete when it is closed.
#pragma once

#include "global/output.hpp"
#include "runtime/controls.hpp"

namespace write_output {

// One descriptor per result table, filled for the analyses that are on;
// the first descriptor of each file carries its unit and file name.
inline global::Outputdatadescript_t haelevstamagdescript;
inline global::Outputdatadescript_t haelevstaphasedescript;
inline global::Outputdatadescript_t havelstaumagdescript;
inline global::Outputdatadescript_t havelstauphasedescript;
inline global::Outputdatadescript_t havelstavmagdescript;
inline global::Outputdatadescript_t havelstavphasedescript;
inline global::Outputdatadescript_t haelevmagdescript;
inline global::Outputdatadescript_t haelevphasedescript;
inline global::Outputdatadescript_t havelumagdescript;
inline global::Outputdatadescript_t haveluphasedescript;
inline global::Outputdatadescript_t havelvmagdescript;
inline global::Outputdatadescript_t havelvphasedescript;
inline global::Outputdatadescript_t mvdescript;

// Writes the file of mag1 on unit lun by its format specifier: 0 nothing,
// 1 the text file, any other value an ERROR and no file. ncomp 1: one
// amplitude and phase per line (mag1, phase1); 2: two (mag1, phase1, then
// mag2, phase2).
void writeOutHarmonicArrays(int lun, int ncomp, global::Outputdatadescript_t& mag1,
                            global::Outputdatadescript_t& phase1, global::Outputdatadescript_t* mag2 = nullptr,
                            global::Outputdatadescript_t* phase2 = nullptr);

// Every control value above, for the tests' snapshots (runtime/controls.hpp).
inline hyloma::ControlGroup harmonic_controls{"write_output: harmonic", haelevstamagdescript,
    haelevstaphasedescript, havelstaumagdescript, havelstauphasedescript, havelstavmagdescript,
    havelstavphasedescript, haelevmagdescript, haelevphasedescript, havelumagdescript, haveluphasedescript,
    havelvmagdescript, havelvphasedescript, mvdescript};

}  // namespace write_output
