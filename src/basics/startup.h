#pragma once

namespace basics {

// Start values, the language table, then default_values.ini and vcf132.ini.
void initialise_program_settings();

}  // namespace basics
