// Number texts: display patterns, general conversion, locale reading and half-to-even integers.
#include "common/format.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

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
