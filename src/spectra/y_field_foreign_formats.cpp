// Instrument and vendor formats that this build cannot read yet: each import leaves
// the spectrum as it is.
#include "spectra/nv_generic_y_field.h"

namespace spectra {

// Each of these imports returns unsupported without opening the file or changing the spectrum,
// which is the same result import_file gives for an unknown format index.
import_result nv_generic_y_field::import_hitachi(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_jcamp(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_minolta(const QString&, int) { return import_result::unsupported; }
import_result nv_generic_y_field::import_jasco(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_spc(const QString&) { return import_result::unsupported; }
// The subfile index is ignored as well.
import_result nv_generic_y_field::import_spc_subfile(const QString&, int) { return import_result::unsupported; }
import_result nv_generic_y_field::import_perkin_elmer(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_perkin_elmer_ascii(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_opus(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_zeiss(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_customer_1(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_customer_2(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_customer_3(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_nanospec(const QString&) { return import_result::unsupported; }
import_result nv_generic_y_field::import_nanocalc(const QString&) { return import_result::unsupported; }
// import_file passes its column argument to this import and to the three below it that take an
// int; here it has no effect.
import_result nv_generic_y_field::import_ultrascan(const QString&, int) { return import_result::unsupported; }
import_result nv_generic_y_field::import_customer_4(const QString&, int) { return import_result::unsupported; }
import_result nv_generic_y_field::import_customer_5(const QString&, int) { return import_result::unsupported; }
// import_file reaches this import with an empty second string and -1.0; all of the arguments are
// ignored.
import_result nv_generic_y_field::import_wvase32(const QString&, const QString&, float)
{
    return import_result::unsupported;
}

}  // namespace spectra
