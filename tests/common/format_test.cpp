// Number texts: display patterns, general conversion, locale reading and half-to-even integers.
#include "common/format.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {
class LocaleFixture : public ::testing::Test {
protected:
    void SetUp() override { saved_ = QLocale(); }
    void TearDown() override { QLocale::setDefault(saved_); }
    static void use(QLocale::Language lang)
    {
        QLocale l(lang);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(l);
    }

private:
    QLocale saved_;
};
using FormatNumber = LocaleFixture;
using GeneralText = LocaleFixture;
using ParseNumber = LocaleFixture;
}  // namespace

TEST(RoundToInt, HalvesToEven)
{
    struct row {
        double v;
        int expected;
    } rows[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {-0.6, -1}, {7, 7}};
    for (const auto& r : rows) {
        EXPECT_EQ(round_to_int16(r.v), r.expected) << r.v;
        EXPECT_EQ(round_to_int32(r.v), r.expected) << r.v;
    }
    EXPECT_EQ(round_to_int16(40000.0), 32767);
    EXPECT_EQ(round_to_int16(-40000.0), -32768);
    EXPECT_EQ(round_to_int32(1e12), 2147483647);
    EXPECT_EQ(round_to_int32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST_F(FormatNumber, FixedPatternsFrench)
{
    use(QLocale::French);
    struct row {
        double v;
        const char* pattern;
        const char* text;
    } rows[] = {
        {2.5, "0", "3"},                 // half away from zero
        {-2.5, "0", "-3"},
        {0.5, "0", "1"},
        {0.49, "0", "0"},
        {-0.4, "0", "0"},                // rounds to zero: no minus
        {0.125, "0.00", "0,13"},         // exact binary half
        {2.675, "0.00", "2,68"},         // 15-digit decimal value 2.67500000000000
        {-0.004, "0.00", "0,00"},
        {-0.005, "0.00", "-0,01"},
        {1.0, "0.0", "1,0"},
        {-12.34, "0.0", "-12,3"},
        {0.9996, "0.000", "1,000"},      // carry into the units
        {999.96, "0.0", "1000,0"},
        {1234567.891, "0.00", "1234567,89"},  // no group separator
        {1234.5678, "#0.00", "1234,57"},
        {0.5, "#0.00", "0,50"},
        {0.5, "#.00", ",50"},            // no units digit when "#" only
        {7, "00", "07"},
        {42, "0000", "0042"},
        {12345, "0000", "12345"},
        {3.5, "00.00", "03,50"},
        {3.14159265358979, "##0.0000000000", "3,1415926536"},
        {0.25, "0.00C", "0,25C"},
        {0.00001, "0.00", "0,00"},
        {0.004, "0.00", "0,00"},
        {0.005, "0.00", "0,01"},
        {0.0, "0.000", "0,000"},
        {0.0, "#", ""},
        {0.0, "###0", "0"},
        {1e20, "0", "100000000000000000000"},
        {123456789.987654321, "0.0000", "123456789,9877"},  // 15 significant digits, then rounded
    };
    for (const auto& r : rows) {
        EXPECT_EQ(format_number(r.v, QString::fromLatin1(r.pattern)), QString::fromUtf8(r.text))
            << r.v << " " << r.pattern;
    }
}

TEST_F(FormatNumber, ExponentPatterns)
{
    use(QLocale::French);
    struct row {
        double v;
        const char* pattern;
        const char* text;
    } rows[] = {
        {12345, "0.0e+00", "1,2e+04"},
        {0.00012345, "0.000E+00", "1,235E-04"},   // 1.2345 rounds half away
        {0.0, "0.000E+00", "0,000E+00"},
        {9.9996, "0.000E+00", "1,000E+01"},        // carry moves the exponent
        {1e100, "0.0e+00", "1,0e+100"},
        {-1.5e-7, "0.00e+00", "-1,50e-07"},
        {6378.137, "0.0000E+00", "6,3781E+03"},
        {1.0, "0.000E+00", "1,000E+00"},
        {-0.0, "0.0e+00", "0,0e+00"},
        {1234, "0.0E-00", "1,2E03"},      // "E-": a sign only when negative
        {0.001234, "0.0E-00", "1,2E-03"},
        {1234, "00.0e+00", "12,3e+02"},   // two units digits shift the exponent
        {1.5, "0e+0", "2e+0"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(format_number(r.v, QString::fromLatin1(r.pattern)), QString::fromUtf8(r.text))
            << r.v << " " << r.pattern;
    }
}

TEST_F(FormatNumber, CLocaleUsesPoint)
{
    use(QLocale::C);
    EXPECT_EQ(format_number(1.5, QStringLiteral("0.00")), QStringLiteral("1.50"));
    EXPECT_EQ(format_number(1234567.0, QStringLiteral("0.0")), QStringLiteral("1234567.0"));
    EXPECT_EQ(format_number(1.3615e3, QStringLiteral("0.0000E+00")), QStringLiteral("1.3615E+03"));
    EXPECT_EQ(format_number(0.1, QString()), QStringLiteral("0.1"));  // empty pattern: general text
}

TEST_F(GeneralText, DoublesAndSingles)
{
    use(QLocale::French);
    struct row {
        double v;
        const char* text;
    } rows[] = {
        {0, "0"},
        {0.1, "0,1"},
        {-2.5, "-2,5"},
        {100, "100"},
        {6378.137, "6378,137"},
        {1.0 / 3, "0,333333333333333"},       // 15 significant digits
        {2.0 / 3, "0,666666666666667"},
        {0.0001, "0,0001"},
        {1e-5, "1E-05"},
        {1.5e-5, "1,5E-05"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {-2.5e20, "-2,5E+20"},
        {1e-100, "1E-100"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(general_text(r.v), QString::fromUtf8(r.text)) << r.v;
    }
    // Singles keep 7 significant digits: 0.1f is 0.100000001490116 as a double.
    EXPECT_EQ(general_text(0.1f), QStringLiteral("0,1"));
    EXPECT_EQ(general_text(1.0f / 3), QStringLiteral("0,3333333"));
    EXPECT_EQ(general_text(0.05f), QStringLiteral("0,05"));
    EXPECT_EQ(general_text(static_cast<double>(0.05f)), QStringLiteral("0,0500000007450581"));
    EXPECT_EQ(general_text(1e-5f), QStringLiteral("1E-05"));
    // Whole singles beyond 7 digits take the exponent form, as C's printf("%.7G") writes them:
    // 16777216 -> "1.677722E+07", 1e7 -> "1E+07", 9999999 -> "9999999".
    EXPECT_EQ(general_text(16777216.0f), QStringLiteral("1,677722E+07"));
    EXPECT_EQ(general_text(1e7f), QStringLiteral("1E+07"));
    EXPECT_EQ(general_text(9999999.0f), QStringLiteral("9999999"));
    use(QLocale::C);
    EXPECT_EQ(general_text(1.25), QStringLiteral("1.25"));
}

TEST_F(ParseNumber, LocaleReading)
{
    use(QLocale::French);
    double v = -7;
    EXPECT_TRUE(parse_locale_number(QStringLiteral("1,5"), v));
    EXPECT_EQ(v, 1.5);
    EXPECT_TRUE(parse_locale_number(QStringLiteral(" -2,25 "), v));
    EXPECT_EQ(v, -2.25);
    v = -7;
    for (const char* bad : {"", "abc", "1,5x", "nan", "inf", "1e400"}) {
        EXPECT_FALSE(parse_locale_number(QString::fromLatin1(bad), v)) << bad;
        EXPECT_EQ(v, -7) << bad;
    }
    use(QLocale::C);
    EXPECT_TRUE(parse_locale_number(QStringLiteral("1.5e3"), v));
    EXPECT_EQ(v, 1500.0);
}

// Reference conversion built on Qt's own correctly rounded 'e' conversion and QString operations; the
// formatter above must give the same text for every value, pattern and locale.
namespace ref {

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



QString ref_general_text(double v)
{
    return trim_general(v, 15);
}

QString ref_general_text(float v)
{
    return trim_general(static_cast<double>(v), 7);
}

QString ref_format_number(double value, const QString& pattern)
{
    if (pattern.isEmpty()) {
        return ref_general_text(value);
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


}  // namespace ref

namespace {
std::vector<double> sample_values()
{
    std::vector<double> v = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 2.675, 0.125, 0.0005, 0.00049999, 0.9995, 0.99949,
                             9.9999999, 99.995, 999.9996, -999.9996, 1e-5, 1.5e-5, 1e-4, 9.99999e-5, 1e15,
                             999999999999999.0, 1e16, 1.234e300, -1e-300, 4.9e-324, 1.7976931348623157e308,
                             // 16 significant digits ending in 5: exact halves at the 15th digit.
                             1234567890123455.0, -1234567890123445.0, 4503599627370495.0,
                             // 9 significant digits ending in 5 as floats: halves at a float's 7th digit.
                             16777215.0, 1677721.5, 0.1, 1.0 / 3, 2.0 / 3, 6378.137, 273.15, -273.15,
                             std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    std::mt19937_64 gen(20261212);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> expo(-22, 22);
    std::uniform_int_distribution<int> places(0, 4);
    for (int i = 0; i < 3000; ++i) {
        v.push_back(mant(gen) * std::pow(10.0, expo(gen)));
    }
    // Decimal halves and near-halves at 0 to 4 places, as sampled state values tend to be.
    for (int i = 0; i < 1500; ++i) {
        const double scale = std::pow(10.0, places(gen));
        const double h = (std::floor(mant(gen) * 1000.0) + 0.5) / scale;
        v.push_back(h);
        v.push_back(std::nextafter(h, 0.0));
        v.push_back(std::nextafter(h, 1e300));
    }
    for (int i = 0; i < 500; ++i) {
        double d = 0;
        const uint64_t bits = gen();
        std::memcpy(&d, &bits, sizeof d);
        v.push_back(d);
    }
    return v;
}
}  // namespace

TEST_F(FormatNumber, SameTextAsReferenceConversion)
{
    const char* patterns[] = {"",        "0",         "0.0",        "0.00",     "0.000",  "#0.00", "00.00",
                              "#.00",    "0.0e+00",   "0.000E+00",  "0.00E-00", "0E+0",   "0000",  "#",
                              "0.00C",   "0.0 W",     "0.###",      "##0.0000000000",   "\\$0.00", "\"T=\"0.0",
                              "0.0000000000000000000"};
    const std::vector<double> values = sample_values();
    for (QLocale::Language lang : {QLocale::French, QLocale::C, QLocale::German}) {
        use(lang);
        for (const char* p : patterns) {
            const QString pattern = QString::fromUtf8(p);
            for (double v : values) {
                ASSERT_EQ(format_number(v, pattern), ref::ref_format_number(v, pattern))
                    << p << " " << std::hexfloat << v;
            }
        }
        for (double v : values) {
            ASSERT_EQ(general_text(v), ref::ref_general_text(v)) << std::hexfloat << v;
            const float f = static_cast<float>(v);
            ASSERT_EQ(general_text(f), ref::ref_general_text(f)) << std::hexfloat << f;
        }
    }
}

TEST_F(ParseNumber, SameValueAsLocaleReader)
{
    const std::vector<double> values = sample_values();
    // Texts off the formatter's forms, exponents included: beyond three digits, out of range, below
    // the normal range, without digits, with a sign and no digit, lower case.
    const char* odd[] = {"05", "-0", "+1", "1,", ",5", "1.", ".5", " 1,5", "1 000,5", "1e5", "-", "--1",
                         "0,50", "1,5E+03", "00", "1.000,5", "١٢", "1E+0005", "1,5E+400", "-1E+308", "1E+309",
                         "1E-310", "2,2250738585072014E-308", "2,225073858507201E-308", "1E-400", "0E-400",
                         "0,000E+00", "-0,000E+00", "1E", "1E+", "1E-", "1,E+05", "1,5e-03", "1.5e-03", "1,5E3",
                         "1,5E+3 ", "1,5 E+3", "1,5E+03x", "E+03", "-,5E+01", "9,999E+99", "1,5E+1,5"};
    for (QLocale::Language lang : {QLocale::French, QLocale::C, QLocale::German}) {
        use(lang);
        QStringList texts;
        for (const char* t : odd) {
            texts << QString::fromUtf8(t);
        }
        for (double v : values) {
            texts << format_number(v, QStringLiteral("0.000")) << format_number(v, QStringLiteral("0.0000000000"))
                  << format_number(v, QStringLiteral("0.000E+00")) << format_number(v, QStringLiteral("0.0e-00"))
                  << format_number(v, QStringLiteral("0.00000000000000E+000"))
                  << general_text(v) << general_text(static_cast<float>(v));
        }
        for (const QString& t : texts) {
            bool ok = false;
            const double expected = QLocale().toDouble(t.trimmed(), &ok);
            const bool expected_ok = ok && std::isfinite(expected);
            double got = -7.0;
            ASSERT_EQ(parse_locale_number(t, got), expected_ok) << qPrintable(t);
            if (expected_ok) {
                ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << qPrintable(t);
            } else {
                ASSERT_EQ(got, -7.0) << qPrintable(t);
            }
        }
    }
}

TEST_F(FormatNumber, ValueIsWhatTheTextReads)
{
    // The number a results cell keeps without its text: bit for bit the reading of the text, for the
    // patterns with a shortcut and for those without one.
    const char* patterns[] = {"", "0", "0.0", "0.00", "0.000", "#0.00", "00.00", "#.00", "0.0e+00", "0.000E+00",
                              "0.00E-00", "0E+0", "0.00C", "0.0000000000000000000"};
    std::vector<double> values = sample_values();
    values.insert(values.end(), {0.0, -0.0, -0.004, 0.005, -0.005, 1.005, 2.675, 1e13, 9999999999999.5, 1e300,
                                 -1e-300, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()});
    for (QLocale::Language lang : {QLocale::French, QLocale::C}) {
        use(lang);
        for (const char* p : patterns) {
            const QString pattern = QString::fromUtf8(p);
            for (double v : values) {
                double read = std::numeric_limits<double>::quiet_NaN();
                parse_locale_number(format_number(v, pattern), read);
                const double got = format_number_value(v, pattern);
                ASSERT_TRUE(std::memcmp(&got, &read, sizeof got) == 0 || (std::isnan(got) && std::isnan(read)))
                    << p << " " << std::hexfloat << v << " read " << read << " got " << got;
            }
        }
    }
}

TEST_F(FormatNumber, ExponentEdgesSameAsReference)
{
    // The first digit's place of an exponent form is found from the binary exponent, at most one place
    // short: texts and read numbers stay those of the reference conversion at every power of ten and its
    // neighbours (1e-323 to 1e308), at the roundings that carry into a new place (9.9995e-5 shows as
    // 1.000E-04), for negatives, zeros, subnormals and the largest doubles; the reader of a pattern made
    // once gives what format_number_value gives.
    std::vector<double> values = {0.0, -0.0, 9.9995e-5, 9.99949999e-5, -9.9995e-5, 9.9994999999999e-5,
                                  0.99995, 9.9995, 99995.0, 999949.99999, 4.9e-324, -4.9e-324,
                                  2.2250738585072009e-308, std::numeric_limits<double>::min(),
                                  1e308, -1e308, std::numeric_limits<double>::max(), 1.0, -1.0, 0.1, 10.0};
    for (int n = -323; n <= 308; ++n) {
        // The double nearest 10^n, read as the reader of a file reads it.
        const std::string text = "1e" + std::to_string(n);
        double p10 = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), p10);
        for (double v : {p10, std::nextafter(p10, 0.0), std::nextafter(p10, 2.0 * p10), -p10, 0.99995 * p10,
                         0.9999499999 * p10}) {
            values.push_back(v);
        }
    }
    const char* patterns[] = {"0.000E+00", "0.0e+00", "0.00E-00", "0E+0", "0.0000000000000E+00", "0.00"};
    for (QLocale::Language lang : {QLocale::French, QLocale::C}) {
        use(lang);
        for (const char* p : patterns) {
            const QString pattern = QString::fromUtf8(p);
            const shown_number_reader reader(pattern);
            for (double v : values) {
                const QString expected = ref::ref_format_number(v, pattern);
                ASSERT_EQ(format_number(v, pattern), expected) << p << " " << std::hexfloat << v;
                double read = std::numeric_limits<double>::quiet_NaN();
                parse_locale_number(expected, read);
                const double got = reader(v);
                ASSERT_TRUE(std::memcmp(&got, &read, sizeof got) == 0 || (std::isnan(got) && std::isnan(read)))
                    << p << " " << std::hexfloat << v << " read " << read << " got " << got;
                const double value = format_number_value(v, pattern);
                ASSERT_EQ(std::memcmp(&got, &value, sizeof got), 0) << p << " " << std::hexfloat << v;
            }
        }
    }
    use(QLocale::French);
    EXPECT_EQ(format_number(9.9995e-5, QStringLiteral("0.000E+00")), QStringLiteral("1,000E-04"));
    EXPECT_EQ(format_number(-9.9995e-5, QStringLiteral("0.000E+00")), QStringLiteral("-1,000E-04"));
    EXPECT_EQ(format_number(1e308, QStringLiteral("0.000E+00")), QStringLiteral("1,000E+308"));
    EXPECT_EQ(format_number(4.9e-324, QStringLiteral("0.000E+00")), QStringLiteral("4,941E-324"));
}

TEST(FormatDuration, HoursMinutesSeconds)
{
    // 3725 s = 1 h 2 min 5 s; 3 600 000 s = 1000 h; a negative duration shows as zero.
    const struct {
        int32_t s;
        const char* text;
    } rows[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {90061, "25:01:01"},
                {3600000, "1000:00:00"}, {-5, "00:00:00"}};
    for (const auto& r : rows)
        EXPECT_EQ(format_duration(r.s), QString::fromLatin1(r.text)) << r.s;
}
