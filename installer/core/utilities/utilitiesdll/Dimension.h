// Dimension: a length held in one of eleven units, converted, rounded and compared through
// thousandths of a millimetre.
#pragma once

#include "Number.h"

class SETUPCORE_API Dimension {
public:
    enum UnitsEnum : LONG {
        Inches = 0,
        TenthsOfInches = 1,
        HundredthsOfInches = 2,
        TenThousandthsOfInches = 3,
        Millimeters = 4,
        TenthsOfMillimeters = 5,
        HundredthsOfMillimeters = 6,
        ThousandthsOfMillimeters = 7,
        Points = 8,
        TenthsOfPoints = 9,
        HundredthsOfPoints = 10,
    };

    // 0 hundredths of a millimetre.
    Dimension();
    Dimension(const Dimension& other);
    Dimension(const Number& value, UnitsEnum units);
    Dimension(CXString text, UnitsEnum units);
    Dimension(double value, UnitsEnum units);
    Dimension& operator=(const Dimension& other);

    Number GetValue() const;
    UnitsEnum GetUnits() const;
    void SetValue(const Number& value);
    void SetDoubleValue(double value);
    void SetStringValue(CXString text);
    void SetValue(const Number& value, UnitsEnum units);
    void SetDoubleValue(double value, UnitsEnum units);
    void SetStringValue(CXString text, UnitsEnum units);
    void ReverseSign();
    // Converts the value into the new units.
    void SetUnits(UnitsEnum units);

    // The length in units; 0 for a code outside the table, on either side.
    double GetDoubleValue(UnitsEnum units) const;
    Number GetValue(UnitsEnum units) const;
    double GetDoubleValue(UnitsEnum units, unsigned decimals, double bias) const;
    Number GetValue(UnitsEnum units, unsigned decimals, double bias) const;
    CXString GetStringValue(UnitsEnum units, unsigned decimals, double bias, bool trimTrailingZeros) const;

    // Compared in whole thousandths of a millimetre.
    bool operator==(const Dimension& other) const;
    bool operator!=(const Dimension& other) const;
    bool operator<(const Dimension& other) const;
    bool operator>(const Dimension& other) const;
    bool operator<=(const Dimension& other) const;
    bool operator>=(const Dimension& other) const;
    static bool IsEquivalent(const Dimension& a, const Dimension& b, UnitsEnum units, unsigned decimals, double bias);

    static CXString GetDebugDisplayString(UnitsEnum units);
    CXString GetUnitsDebugDisplayString() const;
    CXString GetDumpDisplayString(bool verbose) const;

private:
    int WholeThousandths() const;

    Number m_value;
    UnitsEnum m_units;
};
