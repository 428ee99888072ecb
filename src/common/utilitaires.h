#pragma once
// Day counts and calendar, file test and the commit helpers of numeric input fields.
// A day count is a double holding the days since 1950-01-01 00:00, its fraction the time of day.
// The calendar counts every year whose offset from 1900 is a multiple of 4 as a leap year
// (civil calendar from 1900-03-01 to 2100-02-28); day counts are supported from 1900-01-01 (-18263).

#include "common/domain.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <type_traits>

struct date_rec {
    int16_t year = 0;         // calendar year
    int16_t month = 0;        // 1..12
    int16_t day_of_week = 0;  // day of the week, never read or written by the conversions
    int16_t day = 0;          // day of month, 1..31
    int16_t hour = 0;         // [h] 0..23
    int16_t minute = 0;       // [min] 0..59
    int16_t second = 0;       // [s] 0..59
    int32_t millisecond = 0;  // [ms] 0..999
};

// Day counts the conversions and the date pickers hold: 1900-01-01 00:00 (-18263) up to the end of
// 9999-12-31 (10000-01-01 is 2940262).
constexpr num_domain day_count_domain = dom_range(-18263.0, true, 2940262.0, false);

// Calendar record -> day count. Fields are not range-checked: a day, hour or minute past its range
// adds on (30 February 2001 is 2 March 2001). day_of_week is ignored.
double conv_date_to_jj(const date_rec& rec);
// Day count -> calendar record; time-of-day fields truncated, never rounded. day_of_week is not written.
// Whole days beyond 01/01/-32768 .. 31/12/32767 (the 16-bit years) give the nearer of those two days.
void conv_jj_to_date(const double& jj, date_rec& rec);
// Year and month of a day count, as conv_jj_to_date gives them.
void conv_jj_to_year_month(const double& jj, int16_t& year, int16_t& month);
// "dd/mm/yyyy hh:mm:ss" of a day count (seconds truncated), whatever the locale.
QString conv_jj_to_str(const double& jj);
// Calendar record of a held date as a display shows it (the date pickers filled after a project is
// opened, the time labels of the results chart, the live clock): the day count rounded to the nearest
// millisecond, then split, so that a count a hair below a whole second shows that second. day_of_week
// is not written.
void conv_jj_to_display_date(const double& jj, date_rec& rec);
// Calendar record of a date and time to the second, as the date-time holds it (no zone change);
// milliseconds and day of the week 0.
date_rec date_of(const QDateTime& v);

// True when path names an existing regular file, symbolic links followed (false for a folder, a FIFO,
// a device, an empty or missing path, any error).
bool file_exists(const QString& path);

// ---- Commit helpers of numeric input fields ----

// The input field as the helpers see it: its text and its focus.
class field_ctrl {
public:
    virtual ~field_ctrl() = default;
    virtual void set_text(const QString& text) = 0;
    virtual void set_focus() = 0;
};

// A loosely typed number (16/32-bit integer, single or double) as the helpers receive values, bounds
// and defaults: compared as a double, turned into text in its own type (7 digits for a single).
class loose_num {
public:
    loose_num(double v) : value_(v) {}
    loose_num(float v) : value_(v), single_(true) {}
    template <class I, std::enable_if_t<std::is_integral_v<I>, int> = 0>
    loose_num(I v) : value_(static_cast<double>(v)) {}
    double value() const { return value_; }
    bool is_single() const { return single_; }
    QString text() const;  // general number-to-text conversion in its own type

private:
    double value_;
    bool single_ = false;
};

// Text -> number with the current locale. On failure (not a number, empty, out of the type's range):
// message "Type de donnée non valide" (critical icon, OK), then the field shows def, gets the focus,
// and def is returned. conv_lng rounds halves to even.
double conv_dbl(field_ctrl& ctrl, const QString& value, double def);
float conv_sng(field_ctrl& ctrl, const QString& value, float def);
int32_t conv_lng(field_ctrl& ctrl, const QString& value, int32_t def);

// Bound checks (exclamation icon, OK). On refusal: message, the field shows def, gets the focus, and def
// is returned; otherwise value is returned unchanged. Note the order of check_range: maximum first; a
// bound set by another parameter has its note (bound_note: which parameter, where) on a line after the
// accepted values, as has the name of the field refused where a window gives it (field_in_frame).
double check_range(field_ctrl& ctrl, loose_num value, loose_num vmax, bool incl_max, loose_num vmin,
                   bool incl_min, loose_num def, const QString& bound_note = QString());
double check_max(field_ctrl& ctrl, loose_num value, loose_num vmax, bool incl, loose_num def,
                 const QString& bound_note = QString());
double check_min(field_ctrl& ctrl, loose_num value, loose_num vmin, bool incl, loose_num def,
                 const QString& bound_note = QString());

// The note of a bound that another parameter sets: "La borne <bound> est <parameter>, fixée dans <where>",
// then " : <way>" when a change of that parameter would let the value refused be taken, and ".".
// E.g. "La borne 0,77 est l'absorptivité limite de la surface, fixée dans son champ « Absorptivité limite » :
// relevez-la d'abord pour une absorptivité initiale plus forte."
QString bound_note(loose_num bound, const QString& parameter, const QString& where, const QString& way = QString());
// A field of another tab as bound_note names where it is: "le champ « <label> »[ <row>] de l'onglet « <tab> »"
// (row: the line of a grid of fields, e.g. "du point 2").
QString field_on_tab(const QString& label, const QString& tab, const QString& row = QString());

// A field of a window's frame as a refusal names it: "le champ « <label> » du cadre « <frame> »".
QString field_in_frame(const QString& label, const QString& frame);

// The bound check of a parameter's domain, with the message of its bounds: check_range when it has
// both, check_min or check_max when it has one, nothing when it has none; a note goes on a line after
// the accepted values as with those checks.
double check_domain(field_ctrl& ctrl, loose_num value, const num_domain& d, loose_num def,
                    const QString& note = QString());

// Silent limiter: x > vmax -> vmax, else x < vmin -> vmin (maximum tested first). Returns the new x.
double clamp(double& x, const double& vmin, const double& vmax);
