#pragma once
// Number texts: display patterns, the general number-to-text conversion, the locale reading of typed
// numbers and the half-to-even integer conversions. All follow the current QLocale() (decimal separator,
// never a group separator).

#include <QString>
#include <cstdint>

// Formats value with a display pattern: "0" digit always shown, "#" digit shown when significant,
// "." the locale decimal separator, "E+00" / "e+00" / "E-00" exponent (sign, at least as many digits as
// zeros), other characters copied as they stand (e.g. "0.00C"). Halves are rounded away from zero
// (on the 15-significant-digit decimal value), a result that rounds to zero has no minus sign.
// The empty pattern gives general_text(value).
QString format_number(double value, const QString& pattern);

// The number the text format_number(value, pattern) reads as (parse_locale_number), NaN when it reads
// as none; for the plain fixed and exponent patterns without forming the text.
double format_number_value(double value, const QString& pattern);

// format_number_value for the values of one pattern, with what the pattern needs made ready once: the
// default locale must not change while it is used.
class shown_number_reader {
public:
    explicit shown_number_reader(const QString& pattern);
    double operator()(double value) const;
    const QString& pattern() const { return pattern_; }
    // Whether the numbers are read without forming their texts (a plain fixed or exponent pattern):
    // the reading then never decreases as the value grows, and reading a number read gives it back.
    bool plain() const { return plain_; }

private:
    QString pattern_;
    bool plain_ = false;     // read without forming the text
    bool exponent_ = false;  // exponent form, else fixed
    int places_ = 0;         // [digits] decimals (fixed form) or significant digits (exponent form)
};

// A number with the pattern it is shown with (a pattern that outlives it; empty: the general
// conversion), as a results cell keeps it.
struct shown_number {
    double value = 0.0;
    const QString* pattern = nullptr;
};

// The text of a shown number (empty without a pattern).
inline QString shown_text(const shown_number& n)
{
    return n.pattern != nullptr ? format_number(n.value, *n.pattern) : QString();
}

// "hh:mm:ss" of a duration in whole seconds, each field on at least two digits (hours in full past 99);
// a negative duration shows as "00:00:00".
QString format_duration(int32_t seconds);

// General number-to-text conversion: shortest text with at most 15 (double) or 7 (float) significant
// digits, whole numbers in full while they fit in those digits, exponent form "1E-05" / "1.5E+15" for
// magnitudes below 1e-4 or from 1e15 (1e7 for a float), locale decimal separator.
QString general_text(double v);
QString general_text(float v);

// Keeps the current locale's number conventions for the conversions made while it lives, so that a
// run of conversions reads the locale once; the default locale must not change meanwhile.
class number_locale_batch {
public:
    number_locale_batch();
    ~number_locale_batch();
    number_locale_batch(const number_locale_batch&) = delete;
    number_locale_batch& operator=(const number_locale_batch&) = delete;
};

// Reads a typed number with the current locale; false (out untouched) when the text is not a number.
bool parse_locale_number(const QString& text, double& out);

// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2); out-of-range values saturate,
// NaN gives 0.
int16_t round_to_int16(double v);
int32_t round_to_int32(double v);
