// Number: tolerant comparison, biased rounding and the text conversions.
#include "Number.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "NumberTexts.h"

namespace {

const double kTolerance = 1e-6;
// The magnitude added to every rounded result, so that truncation recovers the rounded digits.
const double kRoundingNudge = 0.0000001;
// Fractions are compared in steps of this size.
const double kFractionSteps = 100000.0;
// What a positive value too large for 32 bits rounds through.
const int32_t kOverflowedTruncation = 2147483646;

// Powers of ten are single precision, as the stored rounding always was.
float powerOfTen(unsigned exponent) {
    float result = 1.0f;
    float base = 10.0f;
    while (exponent) {
        if (exponent & 1) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// Truncation toward zero into 32 bits; values out of range and NaN saturate instead of being
// undefined.
int32_t truncateToInt(double value) {
    if (!(value > -2147483649.0)) return INT32_MIN;
    if (!(value < 2147483648.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

std::mutex& decimalPointLock() {
    static std::mutex lock;
    return lock;
}
CXString& decimalPointCache() {
    static CXString cache;
    return cache;
}

int hexDigit(WCHAR ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// The language's format text when it can safely take the one integer, else the built-in one.
CXString integerFormat(bool useLanguageTexts, UINT textId, const WCHAR* builtIn) {
    if (useLanguageTexts) {
        const CXString text = NumberTexts::LanguageText(textId);
        if (Number::IsSingleIntegerFormat(text)) return text;
    }
    return CXString(builtIn);
}

}  // namespace

Number::Number() : m_value(0) {}
Number::Number(const Number& other) = default;
Number::Number(int value) : m_value(value) {}
#if defined(_WIN32)
Number::Number(LONG value) : m_value(value) {}
#endif
Number::Number(double value) : m_value(value) {}
Number::Number(const CXString& text) : m_value(0) { SetStringValue(text); }
Number& Number::operator=(const Number& other) = default;

void Number::SetValue(int value) { m_value = value; }
#if defined(_WIN32)
void Number::SetValue(LONG value) { m_value = value; }
#endif
void Number::SetValue(double value) { m_value = value; }
double Number::GetDoubleValue() const { return m_value; }
void Number::ReverseSign() { m_value *= -1; }

bool Number::operator==(const Number& other) const {
    const double d = m_value - other.m_value;
    return d > -kTolerance && d < kTolerance;
}
bool Number::operator!=(const Number& other) const {
    const double d = m_value - other.m_value;
    return d > kTolerance || d < -kTolerance;
}
bool Number::operator<(const Number& other) const { return m_value - other.m_value < -kTolerance; }
bool Number::operator>(const Number& other) const { return m_value - other.m_value > kTolerance; }
bool Number::operator<=(const Number& other) const { return m_value - other.m_value < kTolerance; }
bool Number::operator>=(const Number& other) const { return m_value - other.m_value > -kTolerance; }

double Number::Round(double value, unsigned decimals, double bias) {
    const double sign = value < 0 ? -1.0 : 1.0;
    const double scale = powerOfTen(decimals);
    const double a = std::fabs(value) * scale;
    int32_t t = a < 2147483648.0 ? static_cast<int32_t>(a) : kOverflowedTruncation;
    if (std::trunc(a * kFractionSteps) - std::trunc(double(t) * kFractionSteps) > std::trunc(bias * kFractionSteps))
        t = int32_t(int64_t(t) + 1 > INT32_MAX ? INT32_MAX : t + 1);
    if (decimals == 0) return sign * (double(t) + kRoundingNudge);
    return sign * (double(t) / scale + kRoundingNudge);
}

double Number::GetDoubleValue(unsigned decimals, double bias) const { return Round(m_value, decimals, bias); }
Number Number::GetValue(unsigned decimals, double bias) const { return Number(GetDoubleValue(decimals, bias)); }
LONG Number::GetLongValue(double bias) const { return truncateToInt(Round(m_value, 0, bias)); }
int Number::GetIntValue(double bias) const { return GetLongValue(bias); }

bool Number::IsEquivalent(const Number& a, const Number& b, unsigned decimals, double bias) {
    double scale = 1;
    for (unsigned i = 0; i < decimals; ++i) scale *= 10;
    return std::trunc(a.GetDoubleValue(decimals, bias) * scale) == std::trunc(b.GetDoubleValue(decimals, bias) * scale);
}

LONG Number::ConvertHexStringToDecimalInt(const CXString& source) {
    CXString text = source;
    text.TrimLeft();
    text.TrimRight();
    const int minus = text.Find(WCHAR('-'));
    if (minus > 0 || (minus == 0 && text.Find(WCHAR('-'), 1) >= 0)) return 0;
    const bool negative = minus == 0;
    if (negative) text = text.Mid(1);
    const int prefix = text.Find(WTEXT("0x")) >= 0 ? text.Find(WTEXT("0x")) : text.Find(WTEXT("0X"));
    if (prefix > 0) return 0;
    if (prefix == 0) {
        text = text.Mid(2);
        if (text.Find(WTEXT("0x")) >= 0 || text.Find(WTEXT("0X")) >= 0) return 0;
    }
    if (text.IsEmpty()) return 0;
    // Unsigned arithmetic: past eight digits the value wraps as 32 bits, without shifting a
    // negative number.
    uint32_t value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0) return 0;
        if (int32_t(value) > 0) value <<= 4;
        value += uint32_t(digit);
    }
    if (negative) value = 0u - value;
    return LONG(int32_t(value));
}

void Number::SetStringValue(const CXString& source) {
    CXString text = source;
    text.TrimLeft();
    text.TrimRight();
    const bool hex = text.Find(WTEXT("0x")) >= 0 || text.Find(WTEXT("0X")) >= 0;
    int point = text.Find(GetDecimalPoint(true));
    if (point < 0) point = text.Find(WCHAR('.'));
    if (point < 0) point = text.Find(WCHAR(','));
    int fractionDigits = 0;
    if (point >= 0) {
        if (hex) {
            text = WTEXT("0");
        } else {
            text.Delete(point, 1);
            fractionDigits = text.GetLength() - point;
        }
    }
    m_value = hex ? double(ConvertHexStringToDecimalInt(text)) : double(_wtoi(text));
    if (fractionDigits > 0) m_value /= powerOfTen(unsigned(fractionDigits));
}

CXString Number::GetDecimalPoint(bool useLanguageTexts) {
    std::lock_guard<std::mutex> hold(decimalPointLock());
    CXString& cache = decimalPointCache();
    if (cache.IsEmpty()) {
        if (useLanguageTexts) cache = NumberTexts::LanguageText(NumberTexts::kDecimalPointText);
        if (cache.IsEmpty()) cache = WTEXT(".");
    }
    return cache;
}

bool Number::IsSingleIntegerFormat(const CXString& format) {
    int integers = 0;
    for (int i = 0; i < format.GetLength(); ++i) {
        if (format[i] != '%') continue;
        if (++i < format.GetLength() && format[i] == '%') continue;
        while (i < format.GetLength() && (format[i] == '-' || format[i] == '+' || format[i] == ' ' ||
                                          format[i] == '#' || format[i] == '0'))
            ++i;
        while (i < format.GetLength() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.GetLength() && format[i] == '.') {
            ++i;
            while (i < format.GetLength() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        if (i >= format.GetLength() || (format[i] != 'd' && format[i] != 'i')) return false;
        ++integers;
    }
    return integers == 1;
}

CXString Number::GetStringValueHelper(unsigned decimals, double bias, bool useLanguageTexts, bool thousands,
                                      bool trim) const {
    const double v = GetDoubleValue(decimals, bias);
    const int32_t i = truncateToInt(v);
    CXString text;
    if (v < 0 && i == 0) {
        text.Format(integerFormat(useLanguageTexts, NumberTexts::kNegativeZeroFormatText, WTEXT("-%d")), i);
    } else {
        text.Format(integerFormat(useLanguageTexts, NumberTexts::kIntegerFormatText, WTEXT("%d")), i);
    }
    int integerEnd = text.GetLength();
    if (decimals > 0) {
        const CXString point = GetDecimalPoint(useLanguageTexts);
        const double scale = powerOfTen(decimals);
        const double fraction = std::fabs(std::trunc(v * scale) - double(i) * scale);
        CXString digits;
        digits.Format(WTEXT("%d"), truncateToInt(fraction));
        while (digits.GetLength() < int(decimals)) digits.Insert(0, WCHAR('0'));
        if (trim) digits.TrimRight(WCHAR('0'));
        if (!digits.IsEmpty()) text += point + digits;
    }
    if (thousands) {
        CXString separator;
        if (useLanguageTexts) separator = NumberTexts::LanguageText(NumberTexts::kThousandsSeparatorText);
        if (separator.IsEmpty()) separator = WTEXT(",");
        const int firstDigit = text.GetLength() > 0 && text[0] == '-' ? 1 : 0;
        for (int at = integerEnd - 3; at > firstDigit; at -= 3) text.Insert(at, separator);
    }
    return text;
}

CXString Number::GetStringValue(unsigned decimals, double bias, bool thousandsSeparators,
                                bool trimTrailingZeros) const {
    return GetStringValueHelper(decimals, bias, true, thousandsSeparators, trimTrailingZeros);
}

CXString Number::GetDumpDisplayString(unsigned decimals, double bias) const {
    return GetStringValueHelper(decimals, bias, false, false, false);
}
