// edx/frequency_export.cpp — frequency axis export to an EDI file.
#include "edx/frequency_export.hpp"

#include "EDI/edi_files.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "edx/kal_edi_store.hpp"
#include "numlib/temporary_storage.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::edx {
namespace {
// Turns the wavelengths of an object into frequencies in a shared scratch array, then passes that
// array to the real 1-d writer of the EDI store. Once the scratch array is allocated, each way out
// frees it, and the name is settled before the store is called. Failures end with status 1.
constexpr const char* tag = "WAVELENGTH_EDI_PUT";
void fail(int obj_no, const std::string& text, int& status) {
  core::internal_error = true;
  objman::om_error(obj_no, tag, "FATAL", text);
  status = 1;
}
}  // namespace

void wavelength_edi_put(int obj_no, int descriptor, int& status, const std::optional<std::string>& var_name,
                        std::string* name_out) {
  status = 0;
  int slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) return fail(obj_no, "Object number does not exist", status);
  int st = 0;
  const int n = basic::freq_n(obj_no, st);
  if (st != 0) {
    status = 1;
    return;
  }
  numlib::storage_alloc_real_i(std::max(n, 1), st);
  if (st != 0) {
    objman::om_error(obj_no, tag, "FATAL", "No scratch memory for the frequencies");
    status = 1;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    const double wl = basic::wavelen_val(obj_no, i, st);
    if (st != 0) {
      numlib::storage_free_real();
      status = 1;
      return;
    }
    // Frequency is the speed of light over the wavelength; the 1-based index i lands in element i
    // - 1.
    numlib::rt1[static_cast<std::size_t>(i - 1)] = core::kSpeedOfLight / wl;
  }
  std::string name;
  if (var_name) {
    name = core::trim_right(*var_name);
  } else if (objman::om_get_name(obj_no, name) != 0) {
    numlib::storage_free_real();
    return fail(obj_no, "Object not found", status);
  }
  name = core::trim_right(name);
  int edi_status = 0;
  // Class 2 is "Frequency" in the store's table. The scratch array must stay allocated until this
  // call returns. An object with n = 0 is refused here with -1, since sizes below 1 fail.
  kal_edi_store_real_1d_array(descriptor, name, 2, numlib::rt1.data(), n, edi_status);
  numlib::storage_free_real();
  if (edi_status >= 0) {
    if (name_out) *name_out = name;
    return;
  }
  std::string text(80, ' ');
  int text_len = 0;
  edi_error(&descriptor, &edi_status, text.data(), &text_len, 80);
  // The reported length is capped at 80, the room given to the call.
  text.resize(static_cast<std::size_t>(std::min(text_len, 80)));
  fail(obj_no, text, status);
}

}  // namespace vexil::edx
