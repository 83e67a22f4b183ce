// The language texts that number formatting reads: the decimal point, the thousands separator
// and the two integer formats, by their ids in the language resource library.
#pragma once

#include "CXString.h"

namespace NumberTexts {

const UINT kDecimalPointText = 311;
const UINT kThousandsSeparatorText = 10235;
const UINT kIntegerFormatText = 34606;
const UINT kNegativeZeroFormatText = 34607;

// The text of id, empty when the language texts have none.
CXString LanguageText(UINT id);

}  // namespace NumberTexts
