// Which telephone country codes use the English (Letter) paper sizes: the United States and
// Canada (0 to 2), Central America (50 to 59) and South America's 500 range.
#pragma once

inline bool IsEnglishPaperCountryCode(long country) {
    return (country >= 0 && country <= 2) || (country >= 50 && country <= 59) || (country >= 500 && country <= 599);
}
