#include "power/power_file.h"

#include "common/constants.h"
#include "common/message.h"
#include "common/safe_file.h"
#include "common/sim_control.h"
#include "power/power_domains.h"
#include "power/power_records.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

namespace {

// Everything the project holds, read into a copy and applied only when the whole file is valid.
using pow_project = pow_params;

pow_project current_project()
{
    return current_pow_params();
}

void apply_project(const pow_project& p)
{
    restore_pow_params(p);
    g_sim_control.sim_date_start = p.date_start;
    g_sim_control.sim_date_end = p.date_end;
    derive_cel_eff();
}

// A 16-bit Boolean (true = -1), written 255 / 0.
struct flag_ref {
    int16_t& v;
};

// Lateral face tables of the body shape read; a file of any other shape than a prism has no face.
void derive_read_face_tables(pan_geometry_rec& pan)
{
    if (pan.pan_body_shape != 0 && pan.pan_body_shape != 1) {
        pan.pan_body_face_count = 0;
    }
    derive_pan_face_tables(pan);
}

// The 279 lines in file order. V provides comment(text), value(var, label) with label nullptr for a
// bare line, luminosity(var, label), date(var) (lines 277, 278), after_body_shape(p) and step(var).
template <class V>
bool visit_lines(V& v, pow_project& p)
{
    cel_rec& c = p.cel;
    thex_rec& x = p.thex;
    thbd_rec& b = p.thbd;
    gst_rec& g = p.gst;
    bat_rec& t = p.bat;
    pan_geometry_rec& n = p.pan;
    bool ok = true;
    auto com = [&](const char* s) { ok = ok && v.comment(s); };
    auto val = [&](auto&& var, const char* label) { ok = ok && v.value(var, label); };
    auto arr = [&](auto& a, int count) {
        for (int i = 0; i < count; ++i) {
            val(a[i], nullptr);
        }
    };

    com("! ---------------");
    com("! Système énergie");
    com("! ---------------");
    com("!");
    com("! Panneaux solaires");
    com("! -----------------");
    val(c.cel_type, "Type cellules");
    val(c.cel_isc, "Isc");
    val(c.cel_imp, "Imp");
    val(c.cel_voc, "Voc");
    val(c.cel_vmp, "Vmp");
    val(c.cel_disc_dt, "dIsc/dT");
    val(c.cel_dimp_dt, "dImp/dT");
    val(c.cel_dvoc_dt, "dVoc/dT");
    val(c.cel_dvmp_dt, "dVmp/dT");
    val(c.cel_isc_ratio, "Isc/Isc0");
    val(c.cel_imp_ratio, "Imp/Imp0");
    val(c.cel_voc_ratio, "Voc/Voc0");
    val(c.cel_vmp_ratio, "Vmp/Vmp0");
    val(c.cel_nb_series, "Nb série");
    val(c.cel_nb_parallel, "Nb parallèle");
    val(c.cel_surface, "Surface cellules");
    val(c.cel_temp_ref, "Température de référence");
    val(c.cel_incidence_div, "Incidence divergence");
    val(c.cel_incidence_max, "Incidence max");
    com("!");
    com("! Thermique modèle panneaux externes");
    com("! ----------------------------------");
    val(x.thex_panel_area, "Aire panneau externe");
    val(x.thex_body_face_area, "Aire face corps central");
    val(x.th_date_init, "Date initiale cellules");
    com("! Absorptivités initiales");
    arr(x.thex_alpha_init, 8);
    com("! Absorptivités limites");
    arr(x.thex_alpha_lim, 8);
    com("! Emissivités");
    arr(x.thex_epsilon, 8);
    com("! Temps 99%");
    arr(x.thex_t99, 8);
    com("! Couplages conductifs");
    arr(x.thex_cond, 6);
    com("! Couplages radiatifs");
    arr(x.thex_rad, 6);
    com("! Masses panneaux et faces");
    arr(x.thex_mass, 9);  // [kg/m2] the panels and faces, [kg] the inside node (the last)
    com("! Chaleurs spécifiques");
    arr(x.thex_cspec, 9);
    com("! Températures initiales");
    arr(x.thex_temp_init, 9);
    com("!");
    com("! Thermique modèle panneaux sur faces");
    com("! -----------------------------------");
    com("! Conductivités");
    arr(b.thbd_cond, 3);
    com("! Températures initiales faces");
    arr(b.thbd_temp_init, 3);
    com("! Absorptivités initiales faces");
    arr(b.thbd_alpha_init, 3);
    com("! Absorptivités limites faces");
    arr(b.thbd_alpha_lim, 3);
    com("! Temps 99%");
    arr(b.thbd_t99, 3);
    com("! Emissivités");
    arr(b.thbd_epsilon, 3);
    com("! Chaleurs spécifiques faces");
    arr(b.thbd_cspec, 3);
    com("! Masses faces");
    arr(b.thbd_mass, 3);  // [kg/m2] lateral faces, upper and lower end faces
    arr(b.thbd_rad, 3);
    val(b.thbd_int_mass, "Masse noeud interne");  // [kg]
    val(b.thbd_int_cspec, "Chaleur spécifique noeud interne");
    val(b.thbd_int_temp_init, "Température initiale noeud interne");
    val(b.thbd_cond_cyl, "");
    com("!");
    com("! Environnement");
    com("! -------------");
    com("! Albedo");
    arr(p.env.env_albedo_month, 12);
    com("! Infrarouge terre");
    arr(p.env.env_ir_month, 12);
    ok = ok && v.luminosity(p.env.env_solar_luminosity, "Flux solaire");
    com("!");
    com("! Gestion énergie");
    com("! ---------------");
    val(g.bat_charge_init, "Charge initiale batterie");
    val(g.bat_charge_vmax, "Tension de charge max");
    val(g.bat_trickle_current, "Courant d'entretien");
    val(g.bat_charge_imax, "Courant de charge max");
    val(g.bat_recharge_coef, "Coefficient de recharge");
    val(g.gst_eff_bat_cu, "Rendement batterie/CU");
    val(g.gst_eff_gs_cu, "Rendement GS/CU");
    val(g.gst_bus_voltage, "Tension régulée");
    val(g.gst_power_demand[0], "Puissance demandée jour");
    val(g.gst_power_dissip_pct[0], "Puissance dissipée jour");
    val(g.gst_power_demand[1], "Puissance demandée nuit");
    val(g.gst_power_dissip_pct[1], "Puissance dissipée nuit");
    val(g.gst_regulated, "Gestion régulée (1) ou non régulée (0)");
    com("! Batterie");
    com("! --------");
    val(t.bat_type, "Type batterie");
    val(t.bat_cells_series, "Nombre de cellules série");
    val(t.bat_cells_parallel, "Nombre de cellules parallèle");
    val(t.bat_capacity_nom, "Capacité nominale par accu");
    com("! Donnée pour tracé courbes de charge");
    for (int i = 0; i < 6; ++i) {
        val(t.bat_ch_pt0[i], nullptr);
        val(t.bat_ch_pt1[i], nullptr);
        val(t.bat_ch_pt2[i], nullptr);
        val(t.bat_ch_pt3[i], nullptr);
    }
    com("! Donnée pour tracé courbes de décharge");
    for (int i = 0; i < 6; ++i) {
        val(t.bat_dch_pt0[i], nullptr);
        val(t.bat_dch_pt1[i], nullptr);
        val(t.bat_dch_pt2[i], nullptr);
        val(t.bat_dch_pt3[i], nullptr);
    }
    val(t.bat_cmax_ratio, "Influence courant de décharge : Cmax/Cnom");
    val(t.bat_c10_ratio, "Influence courant de décharge : C10/Cnom à courant 10C");
    val(t.bat_cmin_pct, "Influence température : Cmin % à Tref");
    val(t.bat_temp_999, "Influence température : Température 99.9%");
    val(t.bat_temp_min, "Influence température : Température min");
    val(t.bat_selfdis_tau0, "Autodécharge : constante de temps à 0° jours");
    val(t.bat_selfdis_tau50, "Autodécharge : constante de temps à 50° jours");
    com("! Géométrie");
    com("! ---------");
    val(flag_ref{n.pan_external}, "Option panneaux externes");
    val(n.pan_body_shape, "Option 4/6 faces ou cylindre");
    if (ok) {
        v.after_body_shape(p);
    }
    val(n.pan_body_height, "Hauteur");
    val(n.pan_body_width, "Largeur");
    val(flag_ref{n.pan_ext_fixed}, "Panneaux externes : Liberté de basculement");
    val(n.pan_ext_angle_init, "Panneaux externes : Orientation initiale");
    val(n.pan_ext_gap, "Panneaux externes : Décalage admissible");
    val(n.pan_ext_lag, "Panneaux externes : Retard réponse");
    val(n.pan_ext_omega, "Panneaux externes : Vitesse angulaire");
    com("!");
    com("! Données de simulation");
    com("! ---------------------");
    ok = ok && v.date(p.date_start);
    ok = ok && v.date(p.date_end);
    ok = ok && v.step(p.step);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Number texts of the file ("." whatever the locale).

// Significand digits and decimal exponent of v rounded to at most max_digits significant digits:
// the fewest digits that read back as the same value in its own type T.
template <class T>
void shortest_digits(T v, int max_digits, std::string& digits, int& exponent)
{
    char buf[64];
    for (int p = 1; p <= max_digits; ++p) {
        auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, p - 1);
        T back{};
        std::from_chars(buf, res.ptr, back);
        if (back == v || p == max_digits) {
            const std::string s(buf, res.ptr);
            const auto e = s.find('e');
            digits.clear();
            for (std::size_t i = 0; i < e; ++i) {
                if (s[i] >= '0' && s[i] <= '9') {
                    digits += s[i];
                }
            }
            exponent = std::stoi(s.substr(e + 1));
            while (digits.size() > 1 && digits.back() == '0') {
                digits.pop_back();
            }
            return;
        }
    }
}

// General notation of |v|: plain decimals with a leading zero, or "d.dddE-05" below 1e-4 and from
// 10^exp_from (two exponent digits at least).
template <class T>
std::string general_magnitude(T v, int max_digits, int exp_from)
{
    if (v == 0) {
        return "0";
    }
    std::string digits;
    int e = 0;
    shortest_digits(static_cast<T>(std::fabs(v)), max_digits, digits, e);
    std::string out;
    if (e < -4 || e >= exp_from) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += e < 0 ? '-' : '+';
        const std::string ed = std::to_string(std::abs(e));
        out += ed.size() < 2 ? "0" + ed : ed;
    } else if (e < 0) {
        out = "0." + std::string(-e - 1, '0') + digits;
    } else if (static_cast<int>(digits.size()) <= e + 1) {
        out = digits + std::string(e + 1 - digits.size(), '0');
    } else {
        out = digits.substr(0, e + 1) + "." + digits.substr(e + 1);
    }
    return out;
}

// Value text: a blank (or the minus sign) in front, the number, one blank behind.
std::string signed_text(bool negative, const std::string& magnitude)
{
    return (negative ? "-" : " ") + magnitude + " ";
}

// The reader takes the first 14 characters of a value, its sign included: a single is written with the
// fewest digits that read back to the same single, or, where those do not fit, with as many as fit.
constexpr int value_width = 14;

std::string value_text(float v)
{
    const int room = value_width - (v < 0 ? 1 : 0);
    std::string magnitude;
    for (int digits = 9; digits >= 1; --digits) {
        magnitude = general_magnitude(v, digits, 7);
        if (static_cast<int>(magnitude.size()) <= room) {
            break;
        }
    }
    return signed_text(v < 0, magnitude);
}
std::string value_text(double v)
{
    return signed_text(v < 0, general_magnitude(v, 15, 15));
}
std::string value_text(int32_t v)
{
    return signed_text(v < 0, std::to_string(std::abs(static_cast<int64_t>(v))));
}
std::string value_text(int16_t v)
{
    return value_text(static_cast<int32_t>(v));
}
std::string value_text(uint8_t v)
{
    return value_text(static_cast<int32_t>(v));
}
std::string value_text(flag_ref f)
{
    return value_text(static_cast<int32_t>(f.v != 0 ? 255 : 0));
}

// The pattern "0.0000E+00": five significant digits, halves rounded away from zero on the
// 15-significant-digit decimal value.
std::string exponent_4_text(double v)
{
    if (v == 0) {
        return "0.0000E+00";
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    const std::string s(buf, res.ptr);
    const auto epos = s.find('e');
    std::string digits;
    for (std::size_t i = 0; i < epos; ++i) {
        if (s[i] >= '0' && s[i] <= '9') {
            digits += s[i];
        }
    }
    int e = std::stoi(s.substr(epos + 1));
    std::string five = digits.substr(0, 5);
    if (digits[5] >= '5') {
        int i = 4;
        while (i >= 0 && five[i] == '9') {
            five[i] = '0';
            --i;
        }
        if (i >= 0) {
            five[i] = static_cast<char>(five[i] + 1);
        } else {
            five = "10000";
            ++e;
        }
    }
    std::string out = v < 0 ? "-" : "";
    out += five.substr(0, 1) + "." + five.substr(1) + "E" + (e < 0 ? "-" : "+");
    const std::string ed = std::to_string(std::abs(e));
    out += ed.size() < 2 ? "0" + ed : ed;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Writer.

class line_writer {
public:
    QByteArray out;

    bool comment(const char* text)
    {
        line(QString::fromUtf8(text).toLatin1());
        return true;
    }
    // A value that is not a finite number has no text the reader takes back: the save stops.
    template <class T>
    bool value(T var, const char* label)
    {
        if (!finite_value(var)) {
            return false;
        }
        put(value_text(var), label);
        return true;
    }
    bool luminosity(double v, const char* label)
    {
        if (!std::isfinite(v)) {
            return false;
        }
        put(exponent_4_text(v), label);
        return true;
    }
    bool date(double v)
    {
        if (!std::isfinite(v)) {
            return false;
        }
        put(value_text(v), nullptr);
        return true;
    }
    bool step(int32_t v)
    {
        put(value_text(v), nullptr);
        return true;
    }
    void after_body_shape(pow_project&) {}

private:
    template <class T>
    static bool finite_value(T v)
    {
        if constexpr (std::is_floating_point_v<T>) {
            return std::isfinite(v);
        } else {
            return true;
        }
    }
    void line(const QByteArray& text)
    {
        out += text;
        out += "\r\n";
    }
    // A bare value, or the value padded to column 15 followed by its label from column 16.
    void put(const std::string& text, const char* label)
    {
        QByteArray l = QByteArray::fromStdString(text);
        if (label) {
            while (l.size() < 15) {
                l += ' ';
            }
            l += QString::fromUtf8(label).toLatin1();
        }
        line(l);
    }
};

// ---------------------------------------------------------------------------------------------
// Reader.

// Plain decimal reading with ".": optional sign, digits with an optional point (leading or trailing
// digits may be absent, not both), optional exponent "E"/"e" with optional sign and digits.
bool parse_number(const std::string& raw, double& out, std::string* cleaned = nullptr)
{
    std::size_t a = 0;
    std::size_t z = raw.size();
    while (a < z && (raw[a] == ' ' || raw[a] == '\t')) {
        ++a;
    }
    while (z > a && (raw[z - 1] == ' ' || raw[z - 1] == '\t')) {
        --z;
    }
    std::string s = raw.substr(a, z - a);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t mant_start = i;
    std::size_t int_digits = 0;
    std::size_t frac_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        ++i;
        ++int_digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++frac_digits;
        }
    }
    if (int_digits + frac_digits == 0) {
        return false;
    }
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        std::size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            ++i;
            ++exp_digits;
        }
        if (exp_digits == 0) {
            return false;
        }
    }
    if (i != s.size()) {
        return false;
    }
    std::string body = (negative ? "-" : "") + s.substr(mant_start);
    double d = 0.0;
    auto res = std::from_chars(body.data(), body.data() + body.size(), d);
    if (res.ec != std::errc() || res.ptr != body.data() + body.size() || !std::isfinite(d)) {
        return false;
    }
    out = d;
    if (cleaned) {
        *cleaned = body;
    }
    return true;
}

bool convert(const std::string& text, float& target)
{
    double d = 0.0;
    std::string body;
    if (!parse_number(text, d, &body) || std::fabs(d) > FLT_MAX) {
        return false;
    }
    float f = 0.0f;
    auto res = std::from_chars(body.data(), body.data() + body.size(), f);
    if (res.ec != std::errc() || !std::isfinite(f)) {
        f = static_cast<float>(d);
    }
    target = f;
    return true;
}
bool convert(const std::string& text, double& target)
{
    return parse_number(text, target);
}
// Whole types take the nearest whole number, halves to even, and must hold it.
template <class I>
bool convert_whole(const std::string& text, I& target, double lo, double hi)
{
    double d = 0.0;
    if (!parse_number(text, d)) {
        return false;
    }
    const double r = std::nearbyint(d);
    if (r < lo || r > hi) {
        return false;
    }
    target = static_cast<I>(r);
    return true;
}
bool convert(const std::string& text, int16_t& target)
{
    return convert_whole(text, target, -32768.0, 32767.0);
}
bool convert(const std::string& text, int32_t& target)
{
    return convert_whole(text, target, -2147483648.0, 2147483647.0);
}
bool convert(const std::string& text, uint8_t& target)
{
    return convert_whole(text, target, 0.0, 255.0);
}
bool convert(const std::string& text, flag_ref target)
{
    double d = 0.0;
    if (!parse_number(text, d)) {
        return false;
    }
    target.v = d != 0.0 ? -1 : 0;
    return true;
}

// Sequential field reading as the comma-separated input of the original format: a field skips its
// leading blanks and ends at a comma or at the end of the line. The end of the data also ends the
// line it is on, so a last line without its line break is read; a line that is not there at all (the
// data ended before it) fails the reading.
class line_reader {
public:
    explicit line_reader(const QByteArray& data) : data_(data) {}

    int failed_line = 0;  // physical line (1-based) where reading stopped, 0 while all is well

    bool comment(const char*)
    {
        std::string f;
        return next_field(f);  // anything stands where a comment is expected; it is skipped
    }
    template <class T>
    bool value(T&& var, const char*)
    {
        std::string f;
        if (!next_field(f)) {
            return false;
        }
        note_line(var);
        if (!f.empty() && f[0] == '!') {
            return true;  // a comment where a value is expected leaves the value as it was
        }
        if (!convert(f.substr(0, 14), var)) {
            return fail();
        }
        return true;
    }
    bool luminosity(double& var, const char* label)
    {
        return value(var, label);
    }
    bool date(double& var)
    {
        std::string l;
        if (!next_line(l)) {
            return false;
        }
        note_line(var);
        if (!convert(l, var)) {
            return fail();
        }
        return true;
    }
    bool step(int32_t& var)
    {
        int32_t s = var;
        if (!value(s, nullptr)) {
            return false;
        }
        note_line(var);
        if (s <= 0) {
            return fail();
        }
        var = s;
        return true;
    }
    void after_body_shape(pow_project& p)
    {
        derive_read_face_tables(p.pan);
    }
    // A value read whole but outside its domain: the reading fails at the line that brought it.
    bool fail_at(const void* var)
    {
        const auto it = var_lines_.find(var);
        failed_line = it != var_lines_.end() ? it->second : line_;
        return false;
    }

private:
    template <class T>
    void note_line(const T& var)
    {
        var_lines_[&var] = field_line_;
    }
    void note_line(flag_ref f)
    {
        var_lines_[&f.v] = field_line_;
    }
    bool fail()
    {
        failed_line = field_line_;
        return false;
    }
    bool at_end() const
    {
        return pos_ >= data_.size();
    }
    // Consumes the line break at pos_; the end of the data ends the line as well.
    bool end_of_line()
    {
        if (at_end()) {
            ++line_;
            return true;
        }
        if (data_[pos_] == '\r') {
            ++pos_;
            if (!at_end() && data_[pos_] == '\n') {
                ++pos_;
            }
        } else {
            ++pos_;  // '\n'
        }
        ++line_;
        return true;
    }
    bool next_field(std::string& f)
    {
        field_line_ = line_;
        if (at_end()) {
            return fail();
        }
        while (!at_end() && (data_[pos_] == ' ' || data_[pos_] == '\t')) {
            ++pos_;
        }
        f.clear();
        while (!at_end() && data_[pos_] != ',' && data_[pos_] != '\r' && data_[pos_] != '\n') {
            f += data_[pos_];
            ++pos_;
        }
        if (!at_end() && data_[pos_] == ',') {
            ++pos_;
            return true;
        }
        return end_of_line();
    }
    bool next_line(std::string& l)
    {
        field_line_ = line_;
        if (at_end()) {
            return fail();
        }
        l.clear();
        while (!at_end() && data_[pos_] != '\r' && data_[pos_] != '\n') {
            l += data_[pos_];
            ++pos_;
        }
        return end_of_line();
    }

    const QByteArray& data_;
    std::map<const void*, int> var_lines_;  // physical line of each value read
    qsizetype pos_ = 0;
    int line_ = 1;
    int field_line_ = 1;
};

}  // namespace

bool write_pow_file(const QString& path)
{
    pow_project p = current_project();
    line_writer w;
    // A file larger than any project is not one, and is not replaced by one. The message says why, naming
    // the file, after the writer's own words.
    QString reason;
    if (!visit_lines(w, p) || !safe_write_file(path, w.out, &reason, max_project_file_bytes)) {
        show_message(project_write_failure + (reason.isEmpty() ? QString() : QChar(13) + reason), msg_icon::critical);
        return false;
    }
    return true;
}

bool read_pow_file(const QString& path)
{
    // Only a regular file no larger than any project is read (a FIFO is not waited on).
    QByteArray data;
    if (!read_whole_regular_file(path, max_project_file_bytes, data)) {
        show_message(QStringLiteral("Erreur de lecture du fichier de configuration.") + QChar(13) +
                         QStringLiteral("Fichier non trouvable !!"),
                     msg_icon::critical);
        return false;
    }

    pow_project p = current_project();
    line_reader r(data);
    bool ok = visit_lines(r, p);
    if (ok) {
        if (const void* fault = pow_domain_fault(p)) {
            ok = r.fail_at(fault);
        } else if (const std::vector<pow_rule_fault> rules = pow_rules_faults(p); !rules.empty()) {
            // A project whose values each lie in their domain but break a rule together: the rule says
            // what to change.
            r.fail_at(rules.front().field);
            show_message(QStringLiteral("Erreur de lecture du fichier de configuration à la ligne %1.")
                                 .arg(r.failed_line) +
                             QChar(13) + QStringLiteral("Règle entre paramètres non respectée : ") +
                             rules.front().text + QChar(13) + QStringLiteral("La configuration est inchangée !!"),
                         msg_icon::critical);
            return false;
        }
    }
    if (!ok) {
        show_message(QStringLiteral("Erreur de lecture du fichier de configuration à la ligne %1.")
                             .arg(r.failed_line) +
                         QChar(13) + QStringLiteral("Format non valable, la configuration est inchangée !!"),
                     msg_icon::critical);
        return false;
    }
    apply_project(p);
    return true;
}

float pow_file_value(float v)
{
    // As the reader takes it: leading blanks skipped, then the first 14 characters.
    std::string text = value_text(v);
    text.erase(0, text.find_first_not_of(' '));
    float back = v;
    convert(text.substr(0, value_width), back);
    return back;
}

double pow_file_luminosity(double v)
{
    double back = v;
    convert(exponent_4_text(v), back);
    return back;
}
