// Number: the installer library's real number, compared with a tolerance, rounded with an
// explicit bias and converted to and from text (decimal or hexadecimal, with the language's
// decimal point and thousands separator when asked).
#pragma once

#include "CXString.h"

class SETUPCORE_API Number {
public:
    Number();
    Number(const Number& other);
    Number(int value);
#if defined(_WIN32)
    // LONG is its own type there; here it is int.
    Number(LONG value);
#endif
    Number(double value);
    // 0, then SetStringValue.
    Number(const CXString& text);
    Number& operator=(const Number& other);

    void SetValue(int value);
#if defined(_WIN32)
    void SetValue(LONG value);
#endif
    void SetValue(double value);
    double GetDoubleValue() const;
    void ReverseSign();
    // Decimal text (either decimal point or a comma) or hexadecimal text with "0x"; malformed
    // text gives 0.
    void SetStringValue(const CXString& text);

    // Equal within 1e-6.
    bool operator==(const Number& other) const;
    bool operator!=(const Number& other) const;
    bool operator<(const Number& other) const;
    bool operator>(const Number& other) const;
    bool operator<=(const Number& other) const;
    bool operator>=(const Number& other) const;

    // Rounded to decimals places: the fraction beyond them goes up when it exceeds bias (in
    // steps of 0.00001), halves away from zero with bias 0.499999; the result carries 1e-7 more
    // magnitude so that truncating it gives the rounded integer.
    static double Round(double value, unsigned decimals, double bias);
    double GetDoubleValue(unsigned decimals, double bias) const;
    Number GetValue(unsigned decimals, double bias) const;
    LONG GetLongValue(double bias) const;
    int GetIntValue(double bias) const;
    static bool IsEquivalent(const Number& a, const Number& b, unsigned decimals, double bias);

    // The 32-bit value of hexadecimal text with an optional leading minus and "0x"; 0 for any
    // malformed text. More than eight digits wrap.
    static LONG ConvertHexStringToDecimalInt(const CXString& text);

    CXString GetStringValue(unsigned decimals, double bias, bool thousandsSeparators, bool trimTrailingZeros) const;
    // Built-in texts, no separators, no trimming.
    CXString GetDumpDisplayString(unsigned decimals, double bias) const;

    // Whether a language format text may stand for "%d": exactly one integer conversion and
    // nothing else that takes an argument.
    static bool IsSingleIntegerFormat(const CXString& format);

private:
    CXString GetStringValueHelper(unsigned decimals, double bias, bool useLanguageTexts, bool thousandsSeparators,
                                  bool trimTrailingZeros) const;
    // The process-wide decimal point, filled once by the first user that needs it.
    static CXString GetDecimalPoint(bool useLanguageTexts);

    double m_value;
};
