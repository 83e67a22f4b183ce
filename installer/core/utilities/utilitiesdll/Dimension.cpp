// Dimension: the unit table and the conversions through thousandths of a millimetre.
#include "Dimension.h"

namespace {

struct UnitRow {
    double thousandthsOfMm;
    const WCHAR* display;
};

const UnitRow kUnits[] = {
    {25400, WTEXT("[Inches]")},
    {2540, WTEXT("[10ths of Inches]")},
    {254, WTEXT("[100ths of Inches]")},
    {2.54, WTEXT("[10,000ths of Inches]")},
    {1000, WTEXT("[MMs]")},
    {100, WTEXT("[10ths of MMs]")},
    {10, WTEXT("[100ths of MMs]")},
    {1, WTEXT("[1,000ths of MMs]")},
    {25400.0 / 72, WTEXT("[Pts]")},
    {2540.0 / 72, WTEXT("[10ths of Pts]")},
    {254.0 / 72, WTEXT("[100ths of Pts]")},
};

const UnitRow* row(Dimension::UnitsEnum units) {
    return units >= 0 && size_t(units) < sizeof(kUnits) / sizeof(kUnits[0]) ? &kUnits[units] : nullptr;
}

double perUnit(Dimension::UnitsEnum units) {
    const UnitRow* r = row(units);
    return r ? r->thousandthsOfMm : 0;
}

// The bias that rounds halves away from zero.
const double kHalfAwayBias = 0.499999;

}  // namespace

Dimension::Dimension() : m_value(0), m_units(HundredthsOfMillimeters) {}
Dimension::Dimension(const Dimension& other) = default;
Dimension::Dimension(const Number& value, UnitsEnum units) : m_value(value), m_units(units) {}
Dimension::Dimension(CXString text, UnitsEnum units) : m_value(text), m_units(units) {}
Dimension::Dimension(double value, UnitsEnum units) : m_value(value), m_units(units) {}
Dimension& Dimension::operator=(const Dimension& other) = default;

Number Dimension::GetValue() const { return m_value; }
Dimension::UnitsEnum Dimension::GetUnits() const { return m_units; }
void Dimension::SetValue(const Number& value) { m_value = value; }
void Dimension::SetDoubleValue(double value) { m_value.SetValue(value); }
void Dimension::SetStringValue(CXString text) { m_value.SetStringValue(text); }
void Dimension::SetValue(const Number& value, UnitsEnum units) {
    m_value = value;
    m_units = units;
}
void Dimension::SetDoubleValue(double value, UnitsEnum units) {
    m_value.SetValue(value);
    m_units = units;
}
void Dimension::SetStringValue(CXString text, UnitsEnum units) {
    m_value.SetStringValue(text);
    m_units = units;
}
void Dimension::ReverseSign() { m_value.ReverseSign(); }
void Dimension::SetUnits(UnitsEnum units) {
    m_value.SetValue(GetDoubleValue(units));
    m_units = units;
}

double Dimension::GetDoubleValue(UnitsEnum units) const {
    const double target = perUnit(units);
    if (target == 0) return 0;
    return m_value.GetDoubleValue() * perUnit(m_units) / target;
}
Number Dimension::GetValue(UnitsEnum units) const { return Number(GetDoubleValue(units)); }
double Dimension::GetDoubleValue(UnitsEnum units, unsigned decimals, double bias) const {
    return Number::Round(GetDoubleValue(units), decimals, bias);
}
Number Dimension::GetValue(UnitsEnum units, unsigned decimals, double bias) const {
    return Number(GetDoubleValue(units, decimals, bias));
}
CXString Dimension::GetStringValue(UnitsEnum units, unsigned decimals, double bias, bool trimTrailingZeros) const {
    return GetValue(units).GetStringValue(decimals, bias, false, trimTrailingZeros);
}

int Dimension::WholeThousandths() const { return GetValue(ThousandthsOfMillimeters).GetIntValue(kHalfAwayBias); }
bool Dimension::operator==(const Dimension& other) const { return WholeThousandths() == other.WholeThousandths(); }
bool Dimension::operator!=(const Dimension& other) const { return WholeThousandths() != other.WholeThousandths(); }
bool Dimension::operator<(const Dimension& other) const { return WholeThousandths() < other.WholeThousandths(); }
bool Dimension::operator>(const Dimension& other) const { return WholeThousandths() > other.WholeThousandths(); }
bool Dimension::operator<=(const Dimension& other) const { return WholeThousandths() <= other.WholeThousandths(); }
bool Dimension::operator>=(const Dimension& other) const { return WholeThousandths() >= other.WholeThousandths(); }

bool Dimension::IsEquivalent(const Dimension& a, const Dimension& b, UnitsEnum units, unsigned decimals, double bias) {
    return Number::IsEquivalent(a.GetValue(units), b.GetValue(units), decimals, bias);
}

CXString Dimension::GetDebugDisplayString(UnitsEnum units) {
    const UnitRow* r = row(units);
    return CXString(r ? r->display : WTEXT("UNKNOWN!"));
}
CXString Dimension::GetUnitsDebugDisplayString() const { return GetDebugDisplayString(m_units); }
CXString Dimension::GetDumpDisplayString(bool) const {
    CXString text;
    text.Format(WTEXT("%s %s"), static_cast<const WCHAR*>(m_value.GetDumpDisplayString(2, kHalfAwayBias)),
                static_cast<const WCHAR*>(GetUnitsDebugDisplayString()));
    return text;
}
