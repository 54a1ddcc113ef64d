// basic/wavelength_queries.hpp — what the rest of the kernel reads of a frequency
// object: the number of frequencies, the wavelength and wave number of one of
// them, the shortest and longest wavelength, the list text, the frequency axis
// as output-file meta data and the factors of the field exchange.
//
// freq_n, wavelen_val and wavenum_val are called from inside parallel loops:
// their success path takes no lock, allocates nothing and writes nothing shared.
// A failure inside a parallel region is reported by the first failing thread
// only (until wavelength_query_reports_rearm), under a named critical section,
// and every caller gets status 1. A new parallel loop checks its frequency
// object and indices on the main thread before it starts (they stay valid while
// it runs), so that this failure path is never taken inside the loop; what a
// loop body finds wrong goes to a core::LoopErrors (core/loop_errors.hpp).
#pragma once
#include <string>

namespace vexil::basic {

// Number of frequencies; object number <= 0: 0 with status 0 and no message.
int freq_n(int obj_no, int& status);
// Wavelength i (1-based) in metres; failure: status 1 and 1.0, which callers must not use.
double wavelen_val(int obj_no, int i, int& status);
// Wave number i in rad/m; failure: status 1 and 0.0.
double wavenum_val(int obj_no, int i, int& status);
// Shortest / longest wavelength; the largest finite double (or its negative) for no frequencies.
double wavelen_min_val(int obj_no, int& status);
double wavelen_max_val(int obj_no, int& status);
// The list text, cut or blank padded to length characters (0: as it is).
int wavelength_string(int obj_no, std::string& text, int length = 0);
// first_value, step and count of the list.
int wavelength_indices(int obj_no, double& first, double& step, int& count);
// Frequency i as text with its unit ("10.0000 GHz").
int wavelength_freq_n_print(int obj_no, int i, std::string& text);
// Adds the "Frequency" parameter of the object to the pending meta-data lines
// (object number 0: "No frequency").
int wavelength_meta_data(int obj_no, std::string& pending);
// Field-exchange factors of frequency i: sqrt(2 eta0) k and k / sqrt(eta0 / 2).
int wavelength_si_conversion(int obj_no, int i, double& factor1, double& factor2);
// Lets the next failure inside a parallel region be reported again; the owner of
// a loop calls it before the loop (every create, set and delete of the class does).
void wavelength_query_reports_rearm();

}  // namespace vexil::basic
