#include "common/format.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// Decimal digits of |v| at the given number of significant digits: v = 0.d1d2...dn x 10^(exp10 + 1).
struct decimal_digits {
    QString digits;  // exactly n digits, first non-zero (all zeros for 0)
    int exp10 = 0;   // exponent of the first digit
};

decimal_digits to_digits(double v, int significant)
{
    decimal_digits r;
    if (v == 0.0) {
        r.digits = QString(significant, QLatin1Char('0'));
        return r;
    }
    // 'e' conversion is locale-independent and correctly rounded.
    const QString e = QString::number(std::fabs(v), 'e', significant - 1);
    const qsizetype epos = e.indexOf(QLatin1Char('e'));
    QString mant = e.left(epos);
    mant.remove(QLatin1Char('.'));
    r.digits = mant;
    r.exp10 = e.mid(epos + 1).toInt();
    return r;
}

// Rounds a digit string half away from zero to its first `keep` digits; returns true when a carry
// adds a leading digit (the string then starts with "1" and exp10 must grow by one).
bool round_digits(QString& digits, int keep)
{
    if (keep >= digits.size()) {
        digits = digits.leftJustified(keep, QLatin1Char('0'));
        return false;
    }
    const bool up = digits.at(keep) >= QLatin1Char('5');
    digits.truncate(keep);
    if (!up) {
        return false;
    }
    for (int i = keep - 1; i >= 0; --i) {
        if (digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return false;
        }
    }
    digits.prepend(QLatin1Char('1'));
    digits.truncate(keep > 0 ? keep : 1);
    return true;
}

QString decimal_point()
{
    return QLocale().decimalPoint();
}

bool is_placeholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Literal text of a pattern: quoted strings and backslash escapes are copied without their marks.
QString literal_text(const QString& s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            out += s.at(++i);
        } else if (c != QLatin1Char('"')) {
            out += c;
        }
    }
    return out;
}

QString trim_general(double v, int significant)
{
    if (v == 0.0 || !std::isfinite(v)) {
        return QStringLiteral("0");
    }
    decimal_digits d = to_digits(v, significant);
    QString digits = d.digits;
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
    }
    const QString dp = decimal_point();
    QString body;
    if (d.exp10 < -4 || d.exp10 >= significant) {
        body = digits.left(1);
        if (digits.size() > 1) {
            body += dp + digits.mid(1);
        }
        const int ae = std::abs(d.exp10);
        body += QString(QLatin1Char('E')) + QLatin1Char(d.exp10 < 0 ? '-' : '+') +
                QString::number(ae).rightJustified(2, QLatin1Char('0'));
    } else if (d.exp10 < 0) {
        body = QLatin1Char('0') + dp + QString(-d.exp10 - 1, QLatin1Char('0')) + digits;
    } else {
        const int int_len = d.exp10 + 1;
        if (digits.size() <= int_len) {
            body = digits + QString(int_len - digits.size(), QLatin1Char('0'));
        } else {
            body = digits.left(int_len) + dp + digits.mid(int_len);
        }
    }
    return (v < 0 ? QStringLiteral("-") : QString()) + body;
}

// Nearest whole number of type T, halves to even; saturates at T's bounds, NaN gives 0.
template <class T>
T round_to_int(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    const double r = std::nearbyint(v);
    if (r >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    if (r <= static_cast<double>(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    return static_cast<T>(r);
}

}  // namespace

QString general_text(double v)
{
    return trim_general(v, 15);
}

QString general_text(float v)
{
    return trim_general(static_cast<double>(v), 7);
}

QString format_number(double value, const QString& pattern)
{
    if (pattern.isEmpty()) {
        return general_text(value);
    }
    if (!std::isfinite(value)) {
        value = 0.0;
    }

    // Split the pattern: literal prefix, digit placeholders, optional exponent, literal suffix.
    qsizetype start = 0;
    while (start < pattern.size() && !is_placeholder(pattern.at(start)) && pattern.at(start) != QLatin1Char('.')) {
        if (pattern.at(start) == QLatin1Char('\\')) {
            ++start;
        }
        ++start;
    }
    int int_places = 0, int_zeros = 0, dec_places = 0, dec_zeros = 0;
    bool has_point = false;
    qsizetype pos = start;
    for (; pos < pattern.size(); ++pos) {
        const QChar c = pattern.at(pos);
        if (c == QLatin1Char('.') && !has_point) {
            has_point = true;
        } else if (is_placeholder(c)) {
            const bool zero = c == QLatin1Char('0');
            if (has_point) {
                ++dec_places;
                dec_zeros += zero ? 1 : 0;
            } else {
                ++int_places;
                int_zeros += zero ? 1 : 0;
            }
        } else if (c != QLatin1Char(',')) {
            break;
        }
    }
    bool exponent = false, exp_upper = true, exp_always_sign = true;
    int exp_digits = 0;
    if (pos + 1 < pattern.size() && (pattern.at(pos) == QLatin1Char('E') || pattern.at(pos) == QLatin1Char('e')) &&
        (pattern.at(pos + 1) == QLatin1Char('+') || pattern.at(pos + 1) == QLatin1Char('-'))) {
        exponent = true;
        exp_upper = pattern.at(pos) == QLatin1Char('E');
        exp_always_sign = pattern.at(pos + 1) == QLatin1Char('+');
        pos += 2;
        while (pos < pattern.size() && is_placeholder(pattern.at(pos))) {
            exp_digits += pattern.at(pos) == QLatin1Char('0') ? 1 : 0;
            ++pos;
        }
    }
    const QString prefix = literal_text(pattern.left(start));
    const QString suffix = literal_text(pattern.mid(pos));
    const QString dp = decimal_point();

    const decimal_digits d15 = to_digits(value, 15);
    QString body;
    bool is_zero = true;

    if (exponent) {
        const int lead = std::max(int_places, 1);
        const int significant = lead + dec_places;
        QString digits = d15.digits;
        int e10 = d15.exp10;
        if (value != 0.0 && round_digits(digits, significant)) {
            ++e10;
        } else if (value == 0.0) {
            digits = QString(significant, QLatin1Char('0'));
        }
        is_zero = digits.count(QLatin1Char('0')) == digits.size();
        const int shown_exp = is_zero ? 0 : e10 - (lead - 1);
        QString frac = digits.mid(lead);
        while (frac.size() > dec_zeros && frac.endsWith(QLatin1Char('0'))) {
            frac.chop(1);
        }
        body = digits.left(lead);
        if (has_point) {
            body += dp + frac;
        }
        body += QLatin1Char(exp_upper ? 'E' : 'e');
        if (shown_exp < 0) {
            body += QLatin1Char('-');
        } else if (exp_always_sign) {
            body += QLatin1Char('+');
        }
        body += QString::number(std::abs(shown_exp)).rightJustified(exp_digits, QLatin1Char('0'));
    } else {
        // Fixed form: digits before the point are exp10 + 1; keep those plus dec_places decimals.
        QString digits = d15.digits;
        int e10 = d15.exp10;
        const int keep = e10 + 1 + dec_places;
        QString int_part, frac_part;
        if (value == 0.0 || keep < 0) {
            is_zero = true;
        } else if (keep == 0) {
            // Only the rounding digit is left: it rounds up to one unit of the last place, or to zero.
            is_zero = digits.at(0) < QLatin1Char('5');
            if (!is_zero) {
                digits = QStringLiteral("1");
                e10 += 1;
            }
        } else {
            if (round_digits(digits, keep)) {
                ++e10;
                digits += QLatin1Char('0');
            }
            is_zero = digits.count(QLatin1Char('0')) == digits.size();
        }
        if (is_zero) {
            int_part.clear();
            frac_part = QString(dec_places, QLatin1Char('0'));
        } else {
            // digits hold the value from 10^e10 down to 10^-dec_places.
            const int int_len = e10 + 1;
            if (int_len > 0) {
                int_part = digits.left(int_len);
                frac_part = digits.mid(int_len);
            } else {
                frac_part = QString(-int_len, QLatin1Char('0')) + digits;
            }
            frac_part = frac_part.leftJustified(dec_places, QLatin1Char('0')).left(dec_places);
        }
        while (int_part.size() > 1 && int_part.startsWith(QLatin1Char('0'))) {
            int_part.remove(0, 1);
        }
        if (int_part == QLatin1String("0")) {
            int_part.clear();
        }
        if (int_part.size() < int_zeros) {
            int_part = int_part.rightJustified(int_zeros, QLatin1Char('0'));
        }
        while (frac_part.size() > dec_zeros && frac_part.endsWith(QLatin1Char('0'))) {
            frac_part.chop(1);
        }
        body = int_part;
        if (has_point) {
            body += dp + frac_part;
        }
    }
    const QString sign = (value < 0 && !is_zero) ? QStringLiteral("-") : QString();
    return sign + prefix + body + suffix;
}

bool parse_locale_number(const QString& text, double& out)
{
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

int16_t round_to_int16(double v)
{
    return round_to_int<int16_t>(v);
}

int32_t round_to_int32(double v)
{
    return round_to_int<int32_t>(v);
}
