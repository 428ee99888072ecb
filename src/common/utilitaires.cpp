#include "common/utilitaires.h"

#include "common/format.h"
#include "common/message.h"

#include <QFile>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace {

// Days before each month of a common year, indexed by month 1..13 (13: the length of the year).
constexpr int days_before_month[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

int days_before(int month)
{
    return days_before_month[std::clamp(month, 0, 13)];
}

int16_t to_int16_saturated(double v)
{
    if (!(v > -32768.0)) {
        return -32768;
    }
    if (v > 32767.0) {
        return 32767;
    }
    return static_cast<int16_t>(v);
}

}  // namespace

double conv_date_to_jj(const date_rec& rec)
{
    // Four-year blocks of 1461 days from 1900 (a leap year opening each block), then the days of the
    // common years before this one, the month and the day; 18263 days separate 1900-01-01 from 1950-01-01.
    const int16_t y = static_cast<int16_t>(rec.year - 1900);
    const int q = y / 4;
    const int r = y & 3;
    double days = 1461.0 * q + days_before(rec.month) + rec.day - 1 - 18263;
    if (r != 0) {
        days = days + 365 * r + 1;
    } else if (rec.month >= 3) {
        days = days + 1;
    }
    const double time =
        (((static_cast<double>(rec.millisecond) / 1000 + rec.second) / 60 + rec.minute) / 60 + rec.hour) / 24;
    return days + time;
}

namespace {

// The whole days are held to the span the 16-bit year can show, 01/01/-32768 to 31/12/32767: a count
// beyond gives the nearest end of that span (a count that is not a number gives the first day).
double held_whole_day(double whole)
{
    constexpr double first_whole_day = -12680750.0;
    constexpr double last_whole_day = 11256273.0;
    if (!(whole >= first_whole_day)) {
        whole = first_whole_day;
    } else if (whole > last_whole_day) {
        whole = last_whole_day;
    }
    return whole;
}

// Year, month and day of the whole day count `whole` (held to the span above).
void calendar_of_day(const double& whole, date_rec& rec)
{
    const double d = whole + 18263 + 1;  // 1 on 1900-01-01
    rec.year = to_int16_saturated(std::floor((d - 1) / 365.25) + 1900);
    const int y = rec.year - 1900;
    const int q4 = 4 * (y / 4);
    const int r = y & 3;
    double rest = d - 365.25 * q4;
    if (r != 0) {
        rest = rest - (365 * r + 1);
    }

    int month = 1;
    do {
        ++month;
    } while (!(rest - days_before(month) <= 0 || month == 13));
    --month;
    int day = static_cast<int>(std::floor(rest - days_before(month)));
    if (r == 0 && month >= 3) {
        --day;
        if (day == 0) {
            --month;
            if (month == 2) {
                day = static_cast<int>(std::floor(rest - 31));
            } else {
                day = static_cast<int>(std::floor(rest - days_before(month))) - 1;
            }
        }
    }
    rec.month = static_cast<int16_t>(month);
    rec.day = static_cast<int16_t>(day);
}

}  // namespace

void conv_jj_to_date(const double& jj, date_rec& rec)
{
    // The time of day is that of the count itself; a count that is not a number gives 00:00.
    const double whole = std::floor(jj);
    double f = jj - whole;
    if (!(f >= 0.0 && f < 1.0)) {
        f = 0.0;
    }

    // Time of day: each field truncated, from its own chain of fractions.
    const double h24 = 24 * f;
    const double fh = h24 - std::floor(h24);
    const double m60 = 60 * fh;
    const double fm = m60 - std::floor(m60);
    const double s86400 = 86400 * f;
    rec.hour = static_cast<int16_t>(std::min(std::floor(h24), 23.0));
    rec.minute = static_cast<int16_t>(std::min(std::floor(m60), 59.0));
    rec.second = static_cast<int16_t>(std::min(std::floor(60 * fm), 59.0));
    rec.millisecond = static_cast<int32_t>(std::min(std::floor(1000 * (s86400 - std::floor(s86400))), 999.0));

    calendar_of_day(held_whole_day(whole), rec);
}

void conv_jj_to_year_month(const double& jj, int16_t& year, int16_t& month)
{
    date_rec rec;
    calendar_of_day(held_whole_day(std::floor(jj)), rec);
    year = rec.year;
    month = rec.month;
}

QString conv_jj_to_str(const double& jj)
{
    date_rec rec;
    conv_jj_to_date(jj, rec);
    const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(rec.day) + QLatin1Char('/') + two(rec.month) + QLatin1Char('/') +
           QString::number(rec.year).rightJustified(4, QLatin1Char('0')) + QLatin1Char(' ') + two(rec.hour) +
           QLatin1Char(':') + two(rec.minute) + QLatin1Char(':') + two(rec.second);
}

void conv_jj_to_display_date(const double& jj, date_rec& rec)
{
    // The whole milliseconds are counted in integers: divided back into a day count they could fall
    // below the whole second again.
    constexpr int64_t ms_per_day = 86400000;
    const double ms = std::nearbyint(jj * static_cast<double>(ms_per_day));
    if (!(std::fabs(ms) < 9.0e15)) {
        conv_jj_to_date(jj, rec);
        return;
    }
    int64_t day = static_cast<int64_t>(ms) / ms_per_day;
    int64_t in_day = static_cast<int64_t>(ms) % ms_per_day;
    if (in_day < 0) {
        in_day += ms_per_day;
        --day;
    }
    conv_jj_to_date(static_cast<double>(day), rec);
    rec.hour = static_cast<int16_t>(in_day / 3600000);
    rec.minute = static_cast<int16_t>(in_day / 60000 % 60);
    rec.second = static_cast<int16_t>(in_day / 1000 % 60);
    rec.millisecond = static_cast<int32_t>(in_day % 1000);
}

date_rec date_of(const QDateTime& v)
{
    date_rec rec;
    rec.year = static_cast<int16_t>(v.date().year());
    rec.month = static_cast<int16_t>(v.date().month());
    rec.day = static_cast<int16_t>(v.date().day());
    rec.hour = static_cast<int16_t>(v.time().hour());
    rec.minute = static_cast<int16_t>(v.time().minute());
    rec.second = static_cast<int16_t>(v.time().second());
    return rec;
}

bool file_exists(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- Commit helpers ----

QString loose_num::text() const
{
    return single_ ? general_text(static_cast<float>(value_)) : general_text(value_);
}

namespace {

template <class T>
T conversion_failed(field_ctrl& ctrl, T def, const QString& def_text)
{
    show_message(QStringLiteral("Type de donnée non valide"), msg_icon::critical, msg_buttons::ok);
    ctrl.set_text(def_text);
    ctrl.set_focus();
    return def;
}

double refuse(field_ctrl& ctrl, const QString& text, const loose_num& def)
{
    show_message(text, msg_icon::exclamation, msg_buttons::ok);
    ctrl.set_text(def.text());
    ctrl.set_focus();
    return def.value();
}

// A refusal's text, with the note of its bound on a line of its own.
QString with_note(const QString& text, const QString& note)
{
    return note.isEmpty() ? text : text + QChar(13) + note;
}

}  // namespace

QString bound_note(loose_num bound, const QString& parameter, const QString& where, const QString& way)
{
    return QStringLiteral("La borne ") + bound.text() + QStringLiteral(" est ") + parameter +
           QStringLiteral(", fixée dans ") + where + (way.isEmpty() ? QString() : QStringLiteral(" : ") + way) +
           QStringLiteral(".");
}

QString field_on_tab(const QString& label, const QString& tab, const QString& row)
{
    return QStringLiteral("le champ « ") + label + QStringLiteral(" »") +
           (row.isEmpty() ? QString() : QLatin1Char(' ') + row) + QStringLiteral(" de l'onglet « ") + tab +
           QStringLiteral(" »");
}

QString field_in_frame(const QString& label, const QString& frame)
{
    return QStringLiteral("le champ « ") + label + QStringLiteral(" » du cadre « ") + frame + QStringLiteral(" »");
}

double conv_dbl(field_ctrl& ctrl, const QString& value, double def)
{
    double v = 0;
    if (!parse_locale_number(value, v)) {
        return conversion_failed(ctrl, def, general_text(def));
    }
    return v;
}

float conv_sng(field_ctrl& ctrl, const QString& value, float def)
{
    double v = 0;
    if (!parse_locale_number(value, v) || std::fabs(v) > FLT_MAX) {
        return conversion_failed(ctrl, def, general_text(def));
    }
    return static_cast<float>(v);
}

int32_t conv_lng(field_ctrl& ctrl, const QString& value, int32_t def)
{
    double v = 0;
    if (parse_locale_number(value, v)) {
        const double r = std::nearbyint(v);
        if (r >= -2147483648.0 && r <= 2147483647.0) {
            return static_cast<int32_t>(r);
        }
    }
    return conversion_failed(ctrl, def, QString::number(def));
}

double check_range(field_ctrl& ctrl, loose_num value, loose_num vmax, bool incl_max, loose_num vmin, bool incl_min,
                   loose_num def, const QString& bound_note)
{
    const double v = value.value();
    const bool refused = std::isnan(v) || v > vmax.value() || v < vmin.value() || (v == vmax.value() && !incl_max) ||
                         (v == vmin.value() && !incl_min);
    if (!refused) {
        return v;
    }
    const QString text = QStringLiteral("Valeur hors limite !! Saisissez une valeur : ") + QChar(13) +
                         QString(22, QLatin1Char(' ')) + vmin.text() +
                         (incl_min ? QStringLiteral(" <=") : QStringLiteral(" <")) +
                         (incl_max ? QStringLiteral(" Valeur <= ") : QStringLiteral(" Valeur < ")) + vmax.text();
    return refuse(ctrl, with_note(text, bound_note), def);
}

double check_max(field_ctrl& ctrl, loose_num value, loose_num vmax, bool incl, loose_num def, const QString& bound_note)
{
    const double v = value.value();
    const bool refused = std::isnan(v) || v > vmax.value() || (v == vmax.value() && !incl);
    if (!refused) {
        return v;
    }
    const QString text = QStringLiteral("Valeur excessive !! Saisissez une valeur ") +
                         (incl ? QStringLiteral("<= ") : QStringLiteral("< ")) + vmax.text();
    return refuse(ctrl, with_note(text, bound_note), def);
}

double check_min(field_ctrl& ctrl, loose_num value, loose_num vmin, bool incl, loose_num def, const QString& bound_note)
{
    const double v = value.value();
    const bool refused = std::isnan(v) || v < vmin.value() || (v == vmin.value() && !incl);
    if (!refused) {
        return v;
    }
    const QString text = QStringLiteral("Valeur insuffisante! Saisissez une valeur ") +
                         (incl ? QStringLiteral(">= ") : QStringLiteral("> ")) + vmin.text();
    return refuse(ctrl, with_note(text, bound_note), def);
}

double check_domain(field_ctrl& ctrl, loose_num value, const num_domain& d, loose_num def, const QString& note)
{
    const auto bound = [&d](double b) { return d.single ? loose_num(static_cast<float>(b)) : loose_num(b); };
    if (d.has_min() && d.has_max()) {
        return check_range(ctrl, value, bound(d.vmax), d.incl_max, bound(d.vmin), d.incl_min, def, note);
    }
    if (d.has_min()) {
        return check_min(ctrl, value, bound(d.vmin), d.incl_min, def, note);
    }
    if (d.has_max()) {
        return check_max(ctrl, value, bound(d.vmax), d.incl_max, def, note);
    }
    return value.value();
}

double clamp(double& x, const double& vmin, const double& vmax)
{
    if (x > vmax) {
        x = vmax;
    } else if (x < vmin) {
        x = vmin;
    }
    return x;
}
