/*
 * The reset comes first, so both file reads start from the start values.
 */
#include "basics/startup.h"

#include "basics/language.h"
#include "basics/settings.h"

namespace basics {

void initialise_program_settings()
{
    reset_settings();
    create_language_table();
    read_default_values();
    read_vcf132();
}

}  // namespace basics
