#pragma once
// JCAMP-DX files in the ##NTUPLES form (NMR and other multi-page data): variables named
// by ##SYMBOL= with their ##UNITS=, ##FIRST=, ##LAST=, ##FACTOR= and ##VAR_DIM= lists,
// then pages (##PAGE=), each with a ##DATA TABLE= in (X++(Y..Y)) or (XY..XY) form.

#include "spectra/formats/spectrum_format.h"

#include <QByteArrayView>

namespace spectra::jcamp {

// Whether the file's first spectrum is an ##NTUPLES block (the label comes before any
// ##XYDATA or ##XYPOINTS table).
bool holds_ntuples(QByteArrayView bytes);

// Page `page` (from 1; 0 the first) of the first ##NTUPLES block.
import_data read_ntuples(QByteArrayView bytes, int page);

}  // namespace spectra::jcamp
