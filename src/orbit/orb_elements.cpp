#include "orbit/orb_elements.h"

#include "common/constants.h"
#include "common/format.h"
#include "common/utilitaires.h"
#include "orbit/orb_ephemeris.h"

#include <QByteArray>

#include <cmath>
#include <string>

double orb_semi_major_axis_from_mean_motion(const double& n)
{
    const double w = (n + n) * pi / seconds_per_day;
    return std::exp(std::log(orb_mu_earth / w / w) / 3.0);
}

double orb_mean_motion_from_semi_major_axis(const double& a)
{
    return std::sqrt(orb_mu_earth / std::exp(3.0 * std::log(a))) * seconds_per_day / 2.0 / pi;
}

double orb_epoch_day_count(const orb_rec& orb)
{
    date_rec d;
    d.year = orb.orb_epoch_year;
    d.month = 1;
    d.day = 1;
    return conv_date_to_jj(d) + orb.orb_epoch_day - 1.0;
}

double orb_apogee_altitude(const orb_rec& orb)
{
    return (1.0 + orb.orb_eccentricity) * orb.orb_semi_major_axis - earth_equatorial_radius;
}

double orb_perigee_altitude(const orb_rec& orb)
{
    return (1.0 - orb.orb_eccentricity) * orb.orb_semi_major_axis - earth_equatorial_radius;
}

double orb_period_days(const double& n)
{
    return n == 0.0 ? 0.0 : 1.0 / n;
}

QString orb_period_text(const double& period_days)
{
    const double days = std::floor(period_days);
    double seconds = std::floor((period_days - days) * seconds_per_day + 0.5);
    if (!(seconds >= 0.0) || seconds >= seconds_per_day)
        seconds = 0.0;
    const int s = static_cast<int>(seconds);
    return format_number(days, QStringLiteral("00")) + QStringLiteral("  ") +
           format_number(s / 3600, QStringLiteral("00")) + QLatin1Char(':') +
           format_number(s / 60 % 60, QStringLiteral("00")) + QLatin1Char(':') +
           format_number(s % 60, QStringLiteral("00"));
}

double read_plain_number(const QString& text)
{
    std::string s;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x01');
    }
    std::string num;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        num.push_back(s[i++]);
    bool digits = false;
    bool point = false;
    while (i < s.size()) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            num.push_back(c);
        } else if (c == '.' && !point) {
            point = true;
            num.push_back(c);
        } else {
            break;
        }
        ++i;
    }
    if (!digits)
        return 0.0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::string exp = "e";
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exp.push_back(s[j++]);
        bool exp_digits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            exp_digits = true;
            exp.push_back(s[j++]);
        }
        if (exp_digits)
            num += exp;
    }
    // Digits, "." and an exponent only: the C-locale conversion of QByteArray reads it whatever the locale.
    bool ok = false;
    const double v = QByteArray::fromStdString(num).toDouble(&ok);
    if (ok)
        return v;
    // Out of the double range: toDouble reports a failure; the magnitude says which way.
    const bool negative = !num.empty() && num[0] == '-';
    const bool tiny = num.find("e-") != std::string::npos;
    if (tiny)
        return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
}
