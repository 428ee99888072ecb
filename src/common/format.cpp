#include "common/format.h"

#include <QLocale>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// Decimal separator of the current QLocale(), re-read only when the default locale changes.
struct locale_cache {
    QLocale locale{QLocale::c()};
    char16_t point[4] = {u'.'};
    int point_len = 1;
    bool plain_digits = true;  // '0'..'9', '-' and '+' are the locale's own; "1,50" is accepted
    bool plain_exponent = true;  // the exponent mark is 'e' (read as 'e' or 'E')
    bool valid = false;
};

thread_local int locale_batch_depth = 0;

const locale_cache& current_locale()
{
    thread_local locale_cache cache;
    if (locale_batch_depth > 0 && cache.valid) {
        return cache;
    }
    const QLocale now;
    if (!cache.valid || !(now == cache.locale) || now.numberOptions() != cache.locale.numberOptions()) {
        cache.locale = now;
        const QString dp = now.decimalPoint();
        cache.point_len = static_cast<int>(std::min<qsizetype>(dp.size(), 4));
        for (int i = 0; i < cache.point_len; ++i) {
            cache.point[i] = dp.at(i).unicode();
        }
        cache.plain_digits = now.zeroDigit() == QStringLiteral("0") && now.negativeSign() == QStringLiteral("-") &&
                             now.positiveSign() == QStringLiteral("+") &&
                             !(now.numberOptions() & QLocale::RejectTrailingZeroesAfterDot);
        cache.plain_exponent = now.exponential().compare(QStringLiteral("e"), Qt::CaseInsensitive) == 0 &&
                               !(now.numberOptions() & QLocale::RejectLeadingZeroInExponent);
        cache.valid = true;
    }
    return cache;
}

// Growable UTF-16 text with its first kilobyte on the stack.
class text_buf {
public:
    explicit text_buf(qsizetype capacity)
    {
        if (capacity > static_cast<qsizetype>(sizeof(local_) / sizeof(local_[0]))) {
            heap_ = std::make_unique<char16_t[]>(static_cast<size_t>(capacity));
            p_ = heap_.get();
        }
    }
    void put(char16_t c) { p_[n_++] = c; }
    void put(char c) { p_[n_++] = static_cast<char16_t>(static_cast<unsigned char>(c)); }
    void put(const char* s, int len)
    {
        for (int i = 0; i < len; ++i) {
            put(s[i]);
        }
    }
    void put_repeat(char c, int count)
    {
        for (int i = 0; i < count; ++i) {
            put(c);
        }
    }
    void put(const QString& s)
    {
        std::memcpy(p_ + n_, s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
        n_ += s.size();
    }
    void put_point(const locale_cache& lc)
    {
        for (int i = 0; i < lc.point_len; ++i) {
            put(lc.point[i]);
        }
    }
    // Non-negative whole number, left-padded with zeros to at least `width` digits.
    void put_int(int v, int width)
    {
        char tmp[16];
        const auto r = std::to_chars(tmp, tmp + sizeof(tmp), v);
        const int len = static_cast<int>(r.ptr - tmp);
        put_repeat('0', width - len);
        put(tmp, len);
    }
    QString text(qsizetype from = 0) const { return QString(reinterpret_cast<const QChar*>(p_ + from), n_ - from); }
    void set(qsizetype i, char16_t c) { p_[i] = c; }

private:
    char16_t local_[1024];
    std::unique_ptr<char16_t[]> heap_;
    char16_t* p_ = local_;
    qsizetype n_ = 0;
};

// Correctly rounded significant digits of a = |v| > 0 (half up on exact ties), first digit non-zero,
// and the exponent of the first digit: a = d1.d2d3... x 10^exp10. `out` receives `significant` digits.
int to_digits(double a, int significant, char* out)
{
    // One more digit than needed, then rounding on it, except when the extra digits read "50": the
    // rounded text may then hide which side of the half the value lies on, and the exact conversion decides.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof(buf), a, std::chars_format::scientific, significant + 1);
    const char* e = buf + significant + 3;  // "d." then significant + 1 more digits
    char dig[40];
    int n = 0;
    dig[n++] = buf[0];
    for (const char* p = buf + 2; p < e; ++p) {
        dig[n++] = *p;
    }
    int exp10 = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exp10);
    if (dig[significant] == '5' && dig[significant + 1] == '0') {
        const QString q = QString::number(a, 'e', significant - 1);
        const qsizetype epos = q.indexOf(QLatin1Char('e'));
        int k = 0;
        for (qsizetype i = 0; i < epos; ++i) {
            if (q.at(i) != QLatin1Char('.')) {
                out[k++] = static_cast<char>(q.at(i).unicode());
            }
        }
        return q.mid(epos + 1).toInt();
    }
    std::memcpy(out, dig, static_cast<size_t>(significant));
    if (dig[significant] >= '5') {
        int i = significant - 1;
        for (; i >= 0 && out[i] == '9'; --i) {
            out[i] = '0';
        }
        if (i >= 0) {
            ++out[i];
        } else {
            out[0] = '1';
            ++exp10;
        }
    }
    return exp10;
}

// Rounds a digit string of length n half away from zero to its first `keep` digits (padding with
// zeros when shorter); returns true when a carry adds a leading digit (the string is then "10..0").
bool round_digits(char* digits, int& n, int keep)
{
    if (keep >= n) {
        std::memset(digits + n, '0', static_cast<size_t>(keep - n));
        n = keep;
        return false;
    }
    const bool up = digits[keep] >= '5';
    n = keep;
    if (!up) {
        return false;
    }
    for (int i = keep - 1; i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    digits[0] = '1';
    if (keep > 0) {
        std::memset(digits + 1, '0', static_cast<size_t>(keep - 1));
    }
    n = keep > 0 ? keep : 1;
    return true;
}

// Powers of ten a double holds exactly.
constexpr double exact_pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// x = a 10^k with one rounding; false when 10^k is not exact.
bool scale_pow10(double a, int k, double& x)
{
    if (k > 22 || k < -22) {
        return false;
    }
    x = k >= 0 ? a * exact_pow10[k] : a / exact_pow10[-k];
    return true;
}

// floor(log10(a)) or one less, for a finite a > 0, from its binary exponent e: a lies in [2^e, 2^(e+1)),
// so log10(a) lies in [e log10(2), (e + 1) log10(2)), less than one apart; floor(e log10(2)) is
// (e x 78913) >> 18 for 0 <= e <= 1650 (78913 / 2^18 lies within 8e-7 of log10(2), and no multiple
// e log10(2) of that range comes nearer a whole number), and e log10(2) is never whole for e != 0.
inline int decimal_exponent_estimate(double a)
{
    int e = static_cast<int>((std::bit_cast<uint64_t>(a) >> 52) & 0x7ff) - 1023;
    if (e == -1023) {
        std::frexp(a, &e);  // subnormal: a = f 2^e with f in [0.5, 1)
        --e;
    }
    return e >= 0 ? (e * 78913) >> 18 : -((-e * 78913) >> 18) - 1;
}

// Rounds the value a (> 0) to `places` decimals (fixed form) or to `significant` digits (exponent form,
// exp10 the exponent of the first digit) straight from the binary value, giving the digits of the
// rounded whole number of units of the last place (none for zero). The 15-significant-digit decimal
// value the display patterns round lies within 5e-15 relative of a, and the scaled value within 2^-53
// more: both round to the same whole number unless a half unit lies within 1e-14 relative of the
// scaled value. False there, or when the scaling is not a single rounding, and the decimal value is
// rounded instead. Saves the 17-digit conversion of each pattern-formatted value.
// The rounded whole number of units of round_binary and the power of ten k of its scaling (the value
// a 10^k rounds to units).
inline bool round_binary_units(double a, bool exponent, int places, int64_t& units, int& k)
{
    k = places;
    double x = 0.0;
    if (exponent) {
        if (places > 13) {
            return false;
        }
        k = places - 1 - decimal_exponent_estimate(a);
        if (!scale_pow10(a, k, x)) {
            return false;
        }
        // An estimate one short leaves a digit too many before the point.
        if (x >= exact_pow10[places] && !scale_pow10(a, --k, x)) {
            return false;
        }
        if (x < exact_pow10[places - 1] || x >= exact_pow10[places]) {
            return false;
        }
    } else if (!scale_pow10(a, k, x)) {
        return false;
    }
    if (!(x < 1e13)) {
        return false;
    }
    const double whole = std::floor(x);
    const double frac = x - whole;
    if (std::fabs(frac - 0.5) <= x * 1e-14) {
        return false;
    }
    units = static_cast<int64_t>(whole) + (frac > 0.5 ? 1 : 0);
    if (exponent && units == static_cast<int64_t>(exact_pow10[places])) {
        units /= 10;
        --k;
    }
    return true;
}

bool round_binary(double a, bool exponent, int places, char* digits, int& n, int& exp10)
{
    int64_t units = 0;
    int k = 0;
    if (!round_binary_units(a, exponent, places, units, k)) {
        return false;
    }
    if (units == 0) {
        n = 0;
        exp10 = 0;
        return true;
    }
    const auto r = std::to_chars(digits, digits + 24, units);
    n = static_cast<int>(r.ptr - digits);
    exp10 = n - 1 - k;
    return true;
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

// A display pattern split into its literal prefix, digit placeholders, exponent and literal suffix.
struct pattern_parts {
    QString pattern;
    QString prefix;
    QString suffix;
    int int_places = 0;
    int int_zeros = 0;
    int dec_places = 0;
    int dec_zeros = 0;
    bool has_point = false;
    bool exponent = false;
    bool exp_upper = true;
    bool exp_always_sign = true;
    int exp_digits = 0;
};

pattern_parts parse_pattern(const QString& pattern)
{
    pattern_parts pp;
    pp.pattern = pattern;
    qsizetype start = 0;
    while (start < pattern.size() && !is_placeholder(pattern.at(start)) && pattern.at(start) != QLatin1Char('.')) {
        if (pattern.at(start) == QLatin1Char('\\')) {
            ++start;
        }
        ++start;
    }
    qsizetype pos = start;
    for (; pos < pattern.size(); ++pos) {
        const QChar c = pattern.at(pos);
        if (c == QLatin1Char('.') && !pp.has_point) {
            pp.has_point = true;
        } else if (is_placeholder(c)) {
            const bool zero = c == QLatin1Char('0');
            if (pp.has_point) {
                ++pp.dec_places;
                pp.dec_zeros += zero ? 1 : 0;
            } else {
                ++pp.int_places;
                pp.int_zeros += zero ? 1 : 0;
            }
        } else if (c != QLatin1Char(',')) {
            break;
        }
    }
    if (pos + 1 < pattern.size() && (pattern.at(pos) == QLatin1Char('E') || pattern.at(pos) == QLatin1Char('e')) &&
        (pattern.at(pos + 1) == QLatin1Char('+') || pattern.at(pos + 1) == QLatin1Char('-'))) {
        pp.exponent = true;
        pp.exp_upper = pattern.at(pos) == QLatin1Char('E');
        pp.exp_always_sign = pattern.at(pos + 1) == QLatin1Char('+');
        pos += 2;
        while (pos < pattern.size() && is_placeholder(pattern.at(pos))) {
            pp.exp_digits += pattern.at(pos) == QLatin1Char('0') ? 1 : 0;
            ++pos;
        }
    }
    pp.prefix = literal_text(pattern.left(start));
    pp.suffix = literal_text(pattern.mid(pos));
    return pp;
}

// The parts of a pattern, from a small cache of the patterns last used.
const pattern_parts& pattern_of(const QString& pattern)
{
    constexpr int cache_size = 8;
    thread_local pattern_parts cache[cache_size];
    thread_local int used = 0;
    thread_local int next = 0;
    for (int i = 0; i < used; ++i) {
        // The same characters where the kept copy shares the pattern's storage (the patterns of a
        // catalogue, formatted row after row), compared otherwise.
        if (cache[i].pattern.size() == pattern.size() &&
            (cache[i].pattern.constData() == pattern.constData() || cache[i].pattern == pattern)) {
            return cache[i];
        }
    }
    const int slot = next;
    next = (next + 1) % cache_size;
    used = std::min(used + 1, cache_size);
    cache[slot] = parse_pattern(pattern);
    return cache[slot];
}

QString trim_general(double v, int significant)
{
    if (v == 0.0 || !std::isfinite(v)) {
        return QStringLiteral("0");
    }
    const locale_cache& lc = current_locale();
    char digits[24];
    const int exp10 = to_digits(std::fabs(v), significant, digits);
    int n = significant;
    while (n > 1 && digits[n - 1] == '0') {
        --n;
    }
    text_buf out(64);
    if (v < 0) {
        out.put('-');
    }
    if (exp10 < -4 || exp10 >= significant) {
        out.put(digits[0]);
        if (n > 1) {
            out.put_point(lc);
            out.put(digits + 1, n - 1);
        }
        out.put('E');
        out.put(exp10 < 0 ? '-' : '+');
        out.put_int(std::abs(exp10), 2);
    } else if (exp10 < 0) {
        out.put('0');
        out.put_point(lc);
        out.put_repeat('0', -exp10 - 1);
        out.put(digits, n);
    } else {
        const int int_len = exp10 + 1;
        if (n <= int_len) {
            out.put(digits, n);
            out.put_repeat('0', int_len - n);
        } else {
            out.put(digits, int_len);
            out.put_point(lc);
            out.put(digits + int_len, n - int_len);
        }
    }
    return out.text();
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

// Reads -?(0|[1-9][0-9]*)(point[0-9]+)?([eE][-+]?[0-9]{1,3})? with the locale's point, to a finite
// value that is zero or normal; false for any other text, which the locale's own reader then decides.
// The texts the formatter writes all take this path, which is many times faster than QLocale's.
bool parse_plain_number(const QString& text, const locale_cache& lc, double& out)
{
    if (!lc.plain_digits || lc.point_len != 1 || text.size() == 0 || text.size() > 40) {
        return false;
    }
    char buf[48];
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype len = text.size();
    qsizetype i = 0;
    int k = 0;
    // The digits as a whole number and the power of ten it is to be scaled by.
    uint64_t mantissa = 0;
    int digit_count = 0;
    int scale = 0;
    const auto take_digit = [&](char16_t c) {
        buf[k++] = static_cast<char>(c);
        if (++digit_count <= 15) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - u'0');
        }
    };
    const bool negative = s[i] == u'-';
    if (negative) {
        buf[k++] = '-';
        ++i;
    }
    const qsizetype int_start = i;
    while (i < len && s[i] >= u'0' && s[i] <= u'9') {
        take_digit(s[i++]);
    }
    const qsizetype int_len = i - int_start;
    if (int_len == 0 || (int_len > 1 && s[int_start] == u'0')) {
        return false;
    }
    if (i < len && s[i] == lc.point[0]) {
        if (i + 1 >= len) {
            return false;
        }
        buf[k++] = '.';
        ++i;
        const qsizetype frac_start = i;
        while (i < len && s[i] >= u'0' && s[i] <= u'9') {
            take_digit(s[i++]);
        }
        if (i == frac_start) {
            return false;
        }
        scale = -static_cast<int>(i - frac_start);
    }
    if (i < len && (s[i] == u'E' || s[i] == u'e')) {
        if (!lc.plain_exponent) {
            return false;
        }
        buf[k++] = 'e';
        ++i;
        bool exp_negative = false;
        if (i < len && (s[i] == u'-' || s[i] == u'+')) {
            exp_negative = s[i] == u'-';
            buf[k++] = static_cast<char>(s[i++]);
        }
        const qsizetype exp_start = i;
        int exp10 = 0;
        while (i < len && s[i] >= u'0' && s[i] <= u'9' && i - exp_start < 3) {
            exp10 = exp10 * 10 + (s[i] - u'0');
            buf[k++] = static_cast<char>(s[i++]);
        }
        if (i == exp_start) {
            return false;
        }
        scale += exp_negative ? -exp10 : exp10;
    }
    if (i < len) {
        return false;
    }
    double v = 0.0;
    if (digit_count <= 15 && scale >= -22 && scale <= 22) {
        // At most 15 digits are a whole number below 2^53 and 10^|scale| is exact: one correctly
        // rounded multiplication or division gives the nearest double, as the full conversion does.
        const double m = static_cast<double>(mantissa);
        v = scale >= 0 ? m * exact_pow10[scale] : m / exact_pow10[-scale];
        if (negative) {
            v = -v;
        }
    } else {
        const auto r = std::from_chars(buf, buf + k, v);
        if (r.ec != std::errc() || r.ptr != buf + k) {
            return false;
        }
    }
    if (!std::isfinite(v) || (v != 0.0 && std::fabs(v) < std::numeric_limits<double>::min())) {
        return false;
    }
    out = v;
    return true;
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
    const pattern_parts& pp = pattern_of(pattern);
    const locale_cache& lc = current_locale();

    // Digits: the 15-significant-digit decimal value, then room for the rounded places (at most
    // 309 whole digits of a double plus the pattern's places).
    const qsizetype room = 400 + 2 * pattern.size();
    std::unique_ptr<char[]> heap_digits;
    char local_digits[1024];
    char* digits = local_digits;
    if (room > static_cast<qsizetype>(sizeof(local_digits))) {
        heap_digits = std::make_unique<char[]>(static_cast<size_t>(room));
        digits = heap_digits.get();
    }
    int n = 15;
    int e10 = 0;
    const int lead = std::max(pp.int_places, 1);
    // Digits already rounded to the pattern's places (exponent form: lead + dec_places digits).
    const bool rounded = value != 0.0 && round_binary(std::fabs(value), pp.exponent,
                                                      pp.exponent ? lead + pp.dec_places : pp.dec_places,
                                                      digits, n, e10);
    if (value == 0.0) {
        std::memset(digits, '0', 15);
    } else if (!rounded) {
        e10 = to_digits(std::fabs(value), 15, digits);
    }

    text_buf out(room + 16);
    out.put(u'\0');  // sign slot, filled or dropped at the end
    out.put(pp.prefix);
    bool is_zero = true;

    if (pp.exponent) {
        const int significant = lead + pp.dec_places;
        if (!rounded && value != 0.0 && round_digits(digits, n, significant)) {
            ++e10;
        } else if (value == 0.0) {
            std::memset(digits, '0', static_cast<size_t>(significant));
            n = significant;
        }
        for (int i = 0; i < n; ++i) {
            if (digits[i] != '0') {
                is_zero = false;
                break;
            }
        }
        const int shown_exp = is_zero ? 0 : e10 - (lead - 1);
        int frac_len = std::max(n - lead, 0);
        while (frac_len > pp.dec_zeros && digits[lead + frac_len - 1] == '0') {
            --frac_len;
        }
        out.put(digits, std::min(lead, n));
        if (pp.has_point) {
            out.put_point(lc);
            out.put(digits + lead, frac_len);
        }
        out.put(pp.exp_upper ? 'E' : 'e');
        if (shown_exp < 0) {
            out.put('-');
        } else if (pp.exp_always_sign) {
            out.put('+');
        }
        out.put_int(std::abs(shown_exp), pp.exp_digits);
    } else {
        // Fixed form: digits before the point are exp10 + 1; keep those plus dec_places decimals.
        const int dec_places = pp.dec_places;
        const int keep = e10 + 1 + dec_places;
        if (rounded) {
            is_zero = n == 0;
        } else if (value == 0.0 || keep < 0) {
            is_zero = true;
        } else if (keep == 0) {
            // Only the rounding digit is left: it rounds up to one unit of the last place, or to zero.
            is_zero = digits[0] < '5';
            if (!is_zero) {
                digits[0] = '1';
                n = 1;
                e10 += 1;
            }
        } else {
            if (round_digits(digits, n, keep)) {
                ++e10;
                digits[n++] = '0';
            }
            is_zero = true;
            for (int i = 0; i < n; ++i) {
                if (digits[i] != '0') {
                    is_zero = false;
                    break;
                }
            }
        }
        // Whole part [int_begin, int_end) of digits, and the fraction: `frac_zeros` zeros then
        // digits [frac_begin, frac_begin + frac_digits), cut or padded to dec_places.
        int int_begin = 0;
        int int_end = 0;
        int frac_zeros = 0;
        int frac_begin = 0;
        int frac_digits = 0;
        if (is_zero) {
            frac_zeros = dec_places;
        } else {
            const int int_len = e10 + 1;
            if (int_len > 0) {
                int_end = std::min(int_len, n);
                frac_begin = int_end;
                frac_digits = n - int_end;
            } else {
                frac_zeros = -int_len;
                frac_digits = n;
            }
            if (frac_zeros >= dec_places) {
                frac_zeros = dec_places;
                frac_digits = 0;
            } else {
                frac_digits = std::min(frac_digits, dec_places - frac_zeros);
            }
        }
        while (int_end - int_begin > 1 && digits[int_begin] == '0') {
            ++int_begin;
        }
        if (int_end - int_begin == 1 && digits[int_begin] == '0') {
            int_begin = int_end;
        }
        // Trailing zeros beyond the "0" places are dropped.
        int frac_len = dec_places;
        auto frac_char = [&](int i) -> char {
            if (i < frac_zeros) {
                return '0';
            }
            if (i < frac_zeros + frac_digits) {
                return digits[frac_begin + i - frac_zeros];
            }
            return '0';
        };
        while (frac_len > pp.dec_zeros && frac_char(frac_len - 1) == '0') {
            --frac_len;
        }
        out.put_repeat('0', pp.int_zeros - (int_end - int_begin));
        out.put(digits + int_begin, int_end - int_begin);
        if (pp.has_point) {
            out.put_point(lc);
            for (int i = 0; i < frac_len; ++i) {
                out.put(frac_char(i));
            }
        }
    }
    out.put(pp.suffix);
    if (value < 0 && !is_zero) {
        out.set(0, u'-');
        return out.text();
    }
    return out.text(1);
}

namespace {

// Whether the texts of the pattern, in the locale lc, read as their rounded number without being
// formed (a plain fixed or exponent form: no literal text, a digit before the point, the locale's own
// digits and signs); the form and its rounding places when they do.
bool plain_reading(const pattern_parts& pp, const locale_cache& lc, bool& exponent, int& places)
{
    exponent = pp.exponent;
    places = pp.exponent ? std::max(pp.int_places, 1) + pp.dec_places : pp.dec_places;
    return pp.prefix.isEmpty() && pp.suffix.isEmpty() && pp.int_zeros >= 1 && lc.plain_digits && lc.point_len == 1 &&
           (!pp.exponent || lc.plain_exponent);
}

// The number a plain pattern's text of value reads as: the text is the rounded whole number of units
// of its last place (round_binary's digits) and reads back as that number scaled by an exact power of
// ten, one correctly rounded operation, as the reader computes it. False where the rounding must be
// done on the decimal value.
inline bool read_plain(double value, bool exponent, int places, double& read)
{
    if (!std::isfinite(value) || value == 0.0) {
        read = 0.0;  // shown as zero
        return true;
    }
    int64_t units = 0;
    int k = 0;
    if (!round_binary_units(std::fabs(value), exponent, places, units, k)) {
        return false;
    }
    if (units == 0) {
        read = 0.0;
        return true;
    }
    // The units (below 1e13 + 1, so at most 14 digits) of the last place, 10^-k.
    double x = 0.0;
    if (!scale_pow10(static_cast<double>(units), -k, x)) {
        return false;
    }
    read = value < 0 ? -x : x;
    return true;
}

// The number the formed text reads as, NaN when none.
double read_formed(double value, const QString& pattern)
{
    double read = 0.0;
    return parse_locale_number(format_number(value, pattern), read) ? read
                                                                    : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

double format_number_value(double value, const QString& pattern)
{
    if (!pattern.isEmpty()) {
        bool exponent = false;
        int places = 0;
        double read = 0.0;
        if (plain_reading(pattern_of(pattern), current_locale(), exponent, places) &&
            read_plain(value, exponent, places, read)) {
            return read;
        }
    }
    return read_formed(value, pattern);
}

shown_number_reader::shown_number_reader(const QString& pattern) : pattern_(pattern)
{
    plain_ = !pattern.isEmpty() && plain_reading(pattern_of(pattern), current_locale(), exponent_, places_);
}

double shown_number_reader::operator()(double value) const
{
    double read = 0.0;
    if (plain_ && read_plain(value, exponent_, places_, read)) {
        return read;
    }
    return read_formed(value, pattern_);
}

number_locale_batch::number_locale_batch()
{
    current_locale();
    ++locale_batch_depth;
}

number_locale_batch::~number_locale_batch()
{
    --locale_batch_depth;
}

bool parse_locale_number(const QString& text, double& out)
{
    const locale_cache& lc = current_locale();
    if (parse_plain_number(text, lc, out)) {
        return true;
    }
    bool ok = false;
    const double v = lc.locale.toDouble(text.trimmed(), &ok);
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

QString format_duration(int32_t seconds)
{
    const int32_t n = seconds < 0 ? 0 : seconds;
    const int32_t h = n / 3600;
    const int32_t m = (n - 3600 * h) / 60;
    const int32_t s = n - 3600 * h - 60 * m;
    const QString two = QStringLiteral("00");
    return format_number(h, two) + QLatin1Char(':') + format_number(m, two) + QLatin1Char(':') + format_number(s, two);
}
