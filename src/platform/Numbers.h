#pragma once
// Number reading and writing as the host framework did it: Val, Str, Format, Round and the
// truncating Double-to-Int32 store. All functions are pure, locale-independent ("." is always the
// decimal separator) and safe on any thread. None of them throws.

#include <QString>

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace platform {

// The decimal number at the start of text: blanks (spaces, tabs, line ends) skipped, an optional
// "+" or "-", digits with an optional "." fraction (".5" counts), and an optional exponent
// ("1e3" = 1000; a bare "e" without digits ends the number). 0 when the text starts with none.
// Text after the number is ignored: "12.5px" = 12.5, "1,5" = 1, ",5" = 0. No "&h" hex forms.
// Out-of-range exponents give +-infinity, which toInt32 clamps.
double Val(const QString& text);

// A Double stored into a whole-number value: the fraction dropped toward zero, NaN as 0, values
// beyond the Int32 range clamped to its ends (never undefined behaviour).
std::int32_t toInt32(double v);

// The nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3), as a Double.
double Round(double v);

// Default text form of a number. Whole numbers in plain digits; Doubles with up to 7 significant
// digits, switching to exponent form ("1.234568e+07") for very large or small magnitudes.
QString Str(double v);
template <std::integral T> QString Str(T v) {
    if constexpr (std::is_signed_v<T>)
        return QString::number(static_cast<long long>(v));
    else
        return QString::number(static_cast<unsigned long long>(v));
}

// Formats v with a pattern of digit placeholders: "0" always writes a digit, "#" writes one only
// when significant, "." places the decimal point (written only when fraction digits follow),
// "," in the integer part groups thousands. "-" writes the sign only for negatives, "+" always;
// without either a negative number gets a leading "-". "%" multiplies by 100. Other characters,
// and any character after "\", are copied. Rounds halves away from zero on the decimal digits.
// Format(0.5, "#.0") = ".5", Format(3.14159, "00.00") = "03.14", Format(1.5, "#.##") = "1.5".
QString Format(double v, const QString& pattern);

} // namespace platform
