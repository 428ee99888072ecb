// Day counts (days since 1950-01-01 00:00) and the calendar of every fourth year from 1900.
#include "common/utilitaires.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <limits>

#include <sys/stat.h>

namespace {

date_rec make_date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    date_rec r;
    r.year = static_cast<int16_t>(y);
    r.month = static_cast<int16_t>(mo);
    r.day = static_cast<int16_t>(d);
    r.hour = static_cast<int16_t>(h);
    r.minute = static_cast<int16_t>(mi);
    r.second = static_cast<int16_t>(s);
    r.millisecond = ms;
    return r;
}

// Civil day count from the C++ calendar library, independent of the code under test.
double civil_count(int y, unsigned mo, unsigned d)
{
    using namespace std::chrono;
    const sys_days t = year_month_day{year{y}, month{mo}, day{d}};
    const sys_days epoch = year_month_day{year{1950}, January, day{1}};
    return static_cast<double>((t - epoch).count());
}

}  // namespace

TEST(DayCount, DateToCount)
{
    struct row {
        date_rec rec;
        double expected;
        const char* source;
    } rows[] = {
        {make_date(1950, 1, 1), 0, "origin"},
        {make_date(2000, 1, 1), 18262, "50 x 365 + 12 leap days 1952..1996"},
        {make_date(1900, 1, 1), -18263, "50 x 365 + 13 leap days 1900..1948"},
        {make_date(1952, 2, 29), 789, "730 + 31 + 28"},
        {make_date(1952, 3, 1), 790, "789 + 1"},
        {make_date(1952, 12, 31), 1095, "730 + 366 - 1"},
        {make_date(1900, 2, 29), -18204, "-18263 + 31 + 28 (1900 leap here)"},
        {make_date(2100, 3, 1), 54847, "civil 54846 + the 2100 leap day"},
        {make_date(2001, 1, 1), 18628, "python datetime"},
        {make_date(2024, 2, 29), 27087, "python datetime"},
        {make_date(1949, 12, 31, 18), -0.25, "-1 + 18/24"},
        {make_date(1950, 1, 1, 12), 0.5, "noon"},
        {make_date(2001, 2, 30), 18628 + 31 + 28 + 1, "30 Feb 2001 = 2 Mar 2001"},
        {make_date(2001, 3, 0), 18628 + 31 + 28 - 1, "day 0 = last day of February"},
        {make_date(2001, 3, 21, 24), 18708, "hour 24 = next day 00:00"},
    };
    for (const auto& r : rows) {
        EXPECT_NEAR(conv_date_to_jj(r.rec), r.expected, 1e-9) << r.source;
    }
}

TEST(DayCount, CountToDate)
{
    struct row {
        double jj;
        int y, mo, d, h, mi, s, ms;
        const char* source;
    } rows[] = {
        {0, 1950, 1, 1, 0, 0, 0, 0, "origin"},
        {-18263, 1900, 1, 1, 0, 0, 0, 0, "earliest supported count"},
        {-18204, 1900, 2, 29, 0, 0, 0, 0, "1900 is leap in this calendar"},
        {789, 1952, 2, 29, 0, 0, 0, 0, "29 Feb 1952"},
        {790, 1952, 3, 1, 0, 0, 0, 0, "1 Mar 1952"},
        {1095, 1952, 12, 31, 0, 0, 0, 0, "last day of a leap year"},
        {1096, 1953, 1, 1, 0, 0, 0, 0, "first day after it"},
        {-0.25, 1949, 12, 31, 18, 0, 0, 0, "-1 + 0.75 day"},
        {-1.5, 1949, 12, 30, 12, 0, 0, 0, "-2 + 0.5 day"},
        {54847, 2100, 3, 1, 0, 0, 0, 0, "2100 leap here"},
        // 0.5 day minus 1e-9 day (86.4 us): truncated to the previous second, never rounded up.
        {18707.5 - 1e-9, 2001, 3, 21, 11, 59, 59, 999, "a hair below noon"},
    };
    for (const auto& r : rows) {
        date_rec rec;
        rec.day_of_week = 77;
        conv_jj_to_date(r.jj, rec);
        EXPECT_EQ(rec.year, r.y) << r.source;
        EXPECT_EQ(rec.month, r.mo) << r.source;
        EXPECT_EQ(rec.day, r.d) << r.source;
        EXPECT_EQ(rec.hour, r.h) << r.source;
        EXPECT_EQ(rec.minute, r.mi) << r.source;
        EXPECT_EQ(rec.second, r.s) << r.source;
        EXPECT_EQ(rec.millisecond, r.ms) << r.source;
        EXPECT_EQ(rec.day_of_week, 77) << "day_of_week is never written";
    }
}

TEST(DayCount, AgreesWithCivilCalendarAndRoundTrips)
{
    // Civil calendar from 1900-03-01 to 2100-02-28; every whole count back and forth.
    using namespace std::chrono;
    const sys_days first = year_month_day{year{1900}, March, day{1}};
    const sys_days last = year_month_day{year{2100}, February, day{28}};
    for (sys_days t = first; t <= last; t += days{1}) {
        const year_month_day ymd{t};
        const int y = static_cast<int>(ymd.year());
        const unsigned mo = static_cast<unsigned>(ymd.month());
        const unsigned d = static_cast<unsigned>(ymd.day());
        const double jj = conv_date_to_jj(make_date(y, static_cast<int>(mo), static_cast<int>(d)));
        ASSERT_EQ(jj, civil_count(y, mo, d)) << y << "-" << mo << "-" << d;
        date_rec rec;
        conv_jj_to_date(jj, rec);
        ASSERT_EQ(rec.year, y);
        ASSERT_EQ(rec.month, static_cast<int>(mo));
        ASSERT_EQ(rec.day, static_cast<int>(d));
    }
    // Whole-day part comes back exactly from the earliest count on, at any time of day.
    for (double jj = -18263; jj < 60000; jj += 0.75) {
        date_rec rec;
        conv_jj_to_date(jj, rec);
        ASSERT_EQ(std::floor(conv_date_to_jj(rec)), std::floor(jj)) << jj;
    }
}

TEST(DayCount, YearAndMonthFollowTheDayAskedFor)
{
    // Counts from the civil calendar, asked for out of order so that the kept day changes: the last
    // instant of a month, the first of the next, a day asked for again, one not a number.
    struct Case { double jj; int year, month; };
    const double jan2008 = civil_count(2008, 1, 1);
    const double mar2000 = civil_count(2000, 3, 1);
    const Case cases[] = {
        {jan2008 - 1e-9, 2007, 12}, {jan2008, 2008, 1},         {jan2008 - 0.5, 2007, 12},
        {jan2008 + 0.999, 2008, 1}, {mar2000 - 0.25, 2000, 2},  {mar2000 + 0.25, 2000, 3},
        {mar2000 - 0.75, 2000, 2},  {-18263.0, 1900, 1},        {jan2008, 2008, 1},
    };
    for (const Case& c : cases) {
        int16_t year = 0;
        int16_t month = 0;
        conv_jj_to_year_month(c.jj, year, month);
        EXPECT_EQ(year, c.year) << c.jj;
        EXPECT_EQ(month, c.month) << c.jj;
    }
    int16_t year = 0;
    int16_t month = 0;
    conv_jj_to_year_month(std::numeric_limits<double>::quiet_NaN(), year, month);
    date_rec rec;
    conv_jj_to_date(std::numeric_limits<double>::quiet_NaN(), rec);
    EXPECT_EQ(year, rec.year);
    EXPECT_EQ(month, rec.month);
}

TEST(DayCount, TimeOfDayIsTruncated)
{
    // 06:30:00 is 0.2708333... day: beside 18707 the double holds a hair less (23399.99999989 s).
    const double jj = conv_date_to_jj(make_date(2001, 3, 21, 6, 30, 0));
    date_rec rec;
    conv_jj_to_date(jj, rec);
    EXPECT_EQ(rec.hour, 6);
    EXPECT_EQ(rec.minute, 29);
    EXPECT_EQ(rec.second, 59);
    EXPECT_EQ(rec.millisecond, 999);
    EXPECT_EQ(conv_jj_to_str(jj), QStringLiteral("21/03/2001 06:29:59"));
    // Adding 0.1 s, as displays do, shows the intended second.
    EXPECT_EQ(conv_jj_to_str(jj + 0.1 / 86400), QStringLiteral("21/03/2001 06:30:00"));
}

TEST(DayCount, DisplayedDateIsRoundedToTheMillisecond)
{
    // A displayed date is the day count rounded to the nearest millisecond, then split; the
    // truncating conversion shows the second below for the counts a hair below a whole second.
    const double ms = 1.0 / 86400000;
    struct row {
        double jj;
        date_rec shown;
        const char* source;
    } rows[] = {
        {conv_date_to_jj(make_date(2001, 3, 21, 13, 12, 0)), make_date(2001, 3, 21, 13, 12, 0),
         "start-up start: 18707.55 lies a hair below 13:12:00"},
        {conv_date_to_jj(make_date(2001, 3, 21, 6, 30, 0)), make_date(2001, 3, 21, 6, 30, 0),
         "23399.99999989 s of the day"},
        {18707.0 + 47520863.4 * ms, make_date(2001, 3, 21, 13, 12, 0, 863), "863.4 ms rounds down"},
        {18707.0 + 47520863.6 * ms, make_date(2001, 3, 21, 13, 12, 0, 864), "863.6 ms rounds up"},
        {18708.0 - 0.4 * ms, make_date(2001, 3, 22, 0, 0, 0), "0.4 ms before midnight: the next day"},
        {18708.5, make_date(2001, 3, 22, 12, 0, 0), "noon, exact"},
        {-0.25, make_date(1949, 12, 31, 18, 0, 0), "-1 + 18/24"},
        {789.75, make_date(1952, 2, 29, 18, 0, 0), "leap day of 1952"},
    };
    for (const auto& r : rows) {
        date_rec got;
        conv_jj_to_display_date(r.jj, got);
        EXPECT_EQ(got.year, r.shown.year) << r.source;
        EXPECT_EQ(got.month, r.shown.month) << r.source;
        EXPECT_EQ(got.day, r.shown.day) << r.source;
        EXPECT_EQ(got.hour, r.shown.hour) << r.source;
        EXPECT_EQ(got.minute, r.shown.minute) << r.source;
        EXPECT_EQ(got.second, r.shown.second) << r.source;
        EXPECT_EQ(got.millisecond, r.shown.millisecond) << r.source;
    }
    // The start-up start as the truncating conversions keep showing it.
    date_rec cut;
    conv_jj_to_date(rows[0].jj, cut);
    EXPECT_EQ(cut.second, 59);
    EXPECT_EQ(conv_jj_to_str(rows[0].jj), QStringLiteral("21/03/2001 13:11:59"));
    // Counts that are not numbers or lie beyond the calendar give what the truncating conversion gives.
    for (double jj : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
        date_rec a;
        date_rec b;
        conv_jj_to_display_date(jj, a);
        conv_jj_to_date(jj, b);
        EXPECT_EQ(a.year, b.year);
        EXPECT_EQ(a.day, b.day);
        EXPECT_EQ(a.hour, b.hour);
    }
}

TEST(DayCount, TextOfCount)
{
    struct row {
        double jj;
        const char* text;
    } rows[] = {
        {conv_date_to_jj(make_date(2001, 3, 21, 13, 12, 0, 900)), "21/03/2001 13:12:00"},
        {0, "01/01/1950 00:00:00"},
        {-0.25, "31/12/1949 18:00:00"},
        {-18263, "01/01/1900 00:00:00"},
        {789.75, "29/02/1952 18:00:00"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(conv_jj_to_str(r.jj), QString::fromUtf8(r.text));
    }
}

TEST(DayCount, EpochDayOfYearAndOneOrbitLater)
{
    // Day 80.55001 of 2001: 1 January (18628) + 79.55001; 0.55001 day = 13 h 12 min 0.864 s.
    const double epoch = conv_date_to_jj(make_date(2001, 1, 1)) + 80.55001 - 1;
    EXPECT_EQ(conv_jj_to_str(epoch), QStringLiteral("21/03/2001 13:12:00"));
    date_rec rec;
    conv_jj_to_date(epoch, rec);
    // 18707.55001 holds 47520.86399991531 s of the day (exact double, worked out in Python): 863 ms.
    EXPECT_EQ(rec.millisecond, 863);
    // Cut to the whole second, then one period of 1/15 day (96 min): 14:48:00 less a hair.
    rec.millisecond = 0;
    const double start = conv_date_to_jj(rec);
    EXPECT_EQ(conv_jj_to_str(start + 0.1 / 86400), QStringLiteral("21/03/2001 13:12:00"));
    date_rec end;
    conv_jj_to_date(start + 1.0 / 15, end);
    EXPECT_EQ(end.hour, 14);
    EXPECT_EQ(end.minute, 47);
    EXPECT_EQ(end.second, 59);
    EXPECT_EQ(conv_jj_to_str(start + 1.0 / 15), QStringLiteral("21/03/2001 14:47:59"));
}

TEST(DayCount, YearsBefore1900DoNotFail)
{
    for (int y : {0, 1, 1000, 1899}) {
        const double jj = conv_date_to_jj(make_date(y, 1, 1));
        EXPECT_TRUE(std::isfinite(jj)) << y;
    }
}

TEST(DayCount, CountsBeyondTheSixteenBitYearsGiveTheEndsOfTheCalendar)
{
    // 31/12/32767 by hand: y = 30867 = 4 x 7716 + 3, so 1461 x 7716 + 334 + 31 - 1 - 18263 + 365 x 3 + 1
    // = 11256273. 01/01/-32768: y = -34668 = 4 x (-8667), so 1461 x (-8667) - 18263 = -12680750.
    EXPECT_EQ(conv_date_to_jj(make_date(32767, 12, 31)), 11256273.0);
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    struct row {
        double jj;
        int y, mo, d, h;
    } rows[] = {
        {11256273.5, 32767, 12, 31, 12},  // the last day itself, at noon
        {11256274.0, 32767, 12, 31, 0},
        {1e12, 32767, 12, 31, 0},
        {1e12 + 0.25, 32767, 12, 31, 6},
        {big, 32767, 12, 31, 0},
        {inf, 32767, 12, 31, 0},
        {-12680750.0, -32768, 1, 1, 0},  // the first day itself
        {-12680751.0, -32768, 1, 1, 0},
        {-1e12, -32768, 1, 1, 0},
        {-big, -32768, 1, 1, 0},
        {-inf, -32768, 1, 1, 0},
        {std::numeric_limits<double>::quiet_NaN(), -32768, 1, 1, 0},
    };
    for (const auto& r : rows) {
        date_rec rec;
        conv_jj_to_date(r.jj, rec);
        EXPECT_EQ(rec.year, r.y) << r.jj;
        EXPECT_EQ(rec.month, r.mo) << r.jj;
        EXPECT_EQ(rec.day, r.d) << r.jj;
        EXPECT_EQ(rec.hour, r.h) << r.jj;
        EXPECT_EQ(rec.minute, 0) << r.jj;
    }
    // Every whole day of the span converts into a calendar day: sampled across the span.
    for (double jj = -12680750.0; jj <= 11256273.0; jj += 997.0) {
        date_rec rec;
        conv_jj_to_date(jj, rec);
        ASSERT_GE(rec.month, 1) << jj;
        ASSERT_LE(rec.month, 12) << jj;
        if (jj >= -18263.0) {
            ASSERT_GE(rec.day, 1) << jj;
            ASSERT_LE(rec.day, 31) << jj;
            ASSERT_EQ(conv_date_to_jj(rec), jj) << jj;
        }
    }
}

TEST(FileExists, FilesFoldersAndEmptyPaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.pwr"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(file_exists(file));
    EXPECT_FALSE(file_exists(dir.path()));
    EXPECT_FALSE(file_exists(QString()));
    EXPECT_FALSE(file_exists(dir.filePath(QStringLiteral("missing.pwr"))));
    // A FIFO is no file the program can open.
    const QString fifo = dir.filePath(QStringLiteral("fifo.pwr"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(file_exists(fifo));
}
