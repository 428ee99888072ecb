// Every field of a saved parameter, at each end of the parameter's domain as the domain tables give it:
// a value just inside is kept, saved and opened again to the same bits; a value just outside is refused
// with a message (energy and orbit), limited to the end or kept silently (attitude), and a project file
// holding it is refused whole. The other parameters are held where the rules between fields let the
// field reach its end. Typed as the user types: the text of the value in the French locale, then Tab.

#include "attitude/att_file.h"
#include "attitude/att_mass_balance.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orb_file.h"
#include "orbit/orbito_env_tab_widget.h"
#include "power/power_domains.h"
#include "power/power_env.h"
#include "power/power_file.h"
#include "support/message_capture.h"
#include "support/parameter_fields.h"
#include "support/typing.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <charconv>
#include <cmath>
#include <type_traits>

using namespace param_fields;

namespace {

QByteArray bytes_of(const member_ptr& m)
{
    return std::visit([](auto* p) { return QByteArray(reinterpret_cast<const char*>(p), sizeof *p); }, m);
}

double value_of(const member_ptr& m)
{
    return std::visit([](auto* p) { return static_cast<double>(*p); }, m);
}

// The value of type T nearest to an end of d, on its inner side (inside) or its outer side.
template <class T>
double end_value(const num_domain& d, bool up, bool inside)
{
    const double b = up ? d.vmax : d.vmin;
    const bool incl = up ? d.incl_max : d.incl_min;
    const auto in = [&](double x) { return up ? (incl ? x <= b : x < b) : (incl ? x >= b : x > b); };
    if constexpr (std::is_integral_v<T>) {
        const double first = up ? (incl ? std::floor(b) : std::ceil(b) - 1) : (incl ? std::ceil(b) : std::floor(b) + 1);
        return inside ? first : (up ? first + 1 : first - 1);
    } else {
        const T outward = up ? std::numeric_limits<T>::max() : -std::numeric_limits<T>::max();
        const T inward = -outward;
        T v = static_cast<T>(b);
        if (inside) {
            while (!in(v)) {
                v = std::nextafter(v, inward);
            }
            while (in(std::nextafter(v, outward))) {
                v = std::nextafter(v, outward);
            }
        } else {
            while (in(v)) {
                v = std::nextafter(v, outward);
            }
            while (!in(std::nextafter(v, inward))) {
                v = std::nextafter(v, inward);
            }
        }
        return static_cast<double>(v);
    }
}

// Shortest text of v in its own type, with the French decimal comma.
template <class T>
QString typed_text(double v)
{
    char buf[64];
    std::to_chars_result r;
    if constexpr (std::is_integral_v<T>) {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    } else {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<T>(v));
    }
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf)).replace(QLatin1Char('.'), QLatin1Char(','));
}

template <class T>
bool fits(double v)
{
    if constexpr (std::is_integral_v<T>) {
        return v >= static_cast<double>(std::numeric_limits<T>::min()) &&
               v <= static_cast<double>(std::numeric_limits<T>::max());
    } else {
        return std::isfinite(static_cast<T>(v));
    }
}

void store(const member_ptr& m, double v)
{
    std::visit([v](auto* p) { *p = static_cast<std::remove_pointer_t<decltype(p)>>(v); }, m);
}

}  // namespace

class domain_fields_uitest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    message_capture messages;
    int cases = 0;
    int rule_refusals = 0;  // ends inside the domain that a rule between parameters refuses
    int out_of_reach = 0;   // ends no project keeping the rules between parameters can hold

    QString file(project k) const
    {
        return dir.filePath(k == project::energy ? QStringLiteral("p.pwr")
                            : k == project::attitude ? QStringLiteral("p.att") : QStringLiteral("p.orb"));
    }

    bool save(project k)
    {
        switch (k) {
        case project::energy: return write_pow_file(file(k));
        case project::attitude: return write_att_file(file(k));
        default: return write_orb_file(file(k), g_orb);
        }
    }

    bool open(project k)
    {
        switch (k) {
        case project::energy: return read_pow_file(file(k));
        case project::attitude: return read_att_file(file(k));
        default: {
            orb_rec r;
            if (!read_orb_file(file(k), r)) {
                return false;
            }
            g_orb = r;
            return true;
        }
        }
    }

    // Everything the project of kind k holds, as its writer puts it.
    QByteArray image(project k)
    {
        switch (k) {
        case project::energy: {
            const QString other = dir.filePath(QStringLiteral("image.pwr"));
            write_pow_file(other);
            QFile f(other);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }
        case project::attitude: return att_record_image();
        default: return orb_record_image(g_orb);
        }
    }

    static void unload_all()
    {
        unload_window<power_conf>();
        unload_window<orbito_conf>();
        unload_window<att_conf>();
        unload_window<att_sim>();
    }

    // The window as the user opens it, on its tab.
    static QWidget* open_window(window_id id, int tab)
    {
        unload_all();
        QWidget* w = nullptr;
        switch (id) {
        case window_id::power_conf: {
            auto* p = window_instance<power_conf>();
            p->Onglet_power->setCurrentIndex(tab);
            w = p;
            break;
        }
        case window_id::orbito_conf: {
            auto* o = window_instance<orbito_conf>();
            o->Onglet_orbite->setCurrentIndex(tab);
            w = o;
            break;
        }
        case window_id::att_conf: {
            auto* a = window_instance<att_conf>();
            a->Onglet_att->setCurrentIndex(tab);
            w = a;
            break;
        }
        case window_id::att_sim: w = window_instance<att_sim>(); break;
        }
        w->show();
        w->activateWindow();
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowActive(w)) {
            return nullptr;
        }
        return w;
    }

    void start(const field& f)
    {
        set_model_defaults();
        if (f.prepare) {
            f.prepare();
        }
        if (f.kind == project::attitude) {
            calc_att_mass_balance();  // the totals the model derives from the prepared values
        }
    }

    // Types text into the field and leaves it with Tab.
    static void type_and_tab(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        type_text(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }

    // One end of one field: typed just inside or just outside.
    template <class T>
    void try_end(const field& f, int i, bool up, bool inside)
    {
        const QString where = QStringLiteral("%1 %2 %3").arg(f.box_name(i), up ? QStringLiteral("max") : QStringLiteral("min"),
                                                             inside ? QStringLiteral("inside") : QStringLiteral("outside"));
        const num_domain& d = *f.domain;
        start(f);
        if (f.kind == project::energy && !pow_rules_faults(current_pow_params()).empty()) {
            // The values this end needs around it break a rule between parameters (the external panels'
            // cells need a first absorptivity above 0): no valid project holds this end.
            ++out_of_reach;
            return;
        }
        QWidget* w = open_window(f.win, f.tab);
        QVERIFY2(w, qPrintable(where));
        choose_element(f, w, i);
        auto* box = w->findChild<QLineEdit*>(f.box_name(i));
        QVERIFY2(box && box->isEnabled() && box->isVisible(), qPrintable(where));
        const member_ptr m = f.member(i);
        const QByteArray before = bytes_of(m);

        // The value in stored units, and the text typed for it (through the field's unit).
        double v = end_value<T>(d, up, inside);
        QString text;
        if (f.to_stored == 1.0) {
            if (!fits<T>(v)) {
                return;  // the type itself cannot hold the value (a count above 255): nothing to type
            }
            text = typed_text<T>(v);
        } else {
            const double outward = up ? HUGE_VAL : -HUGE_VAL;
            double typed = v / f.to_stored;
            const auto side_ok = [&](double t) { return d.contains(t * f.to_stored) == inside; };
            while (!side_ok(typed)) {
                typed = std::nextafter(typed, inside ? -outward : outward);
            }
            v = typed * f.to_stored;
            text = typed_text<double>(typed);
        }
        messages.clear();
        type_and_tab(box, text);
        ++cases;

        // An end inside the domain that a rule between parameters forbids with the other values held (a
        // cell's current at 10 A makes its efficiency exceed 100 %) is refused with the rule's message,
        // the value kept as it was.
        if (inside && messages.size() == 1 && messages.value(0).text.contains(QStringLiteral("Paramètres en cause"))) {
            QVERIFY2(bytes_of(m) == before, qPrintable(where + QStringLiteral(" (rule)")));
            ++rule_refusals;
            return;
        }
        if (inside || f.outside != answer::refuses) {
            QVERIFY2(messages.isEmpty(), qPrintable(where + QStringLiteral(": ") + messages.value(0).text));
            if (inside && !f.moves) {
                QVERIFY2(value_of(m) == v, qPrintable(where + QStringLiteral(" kept ") + QString::number(value_of(m), 'g', 17)));
            } else if (!inside && f.outside == answer::limits) {
                QVERIFY2(value_of(m) == (up ? d.vmax : d.vmin), qPrintable(where));
            } else if (!inside) {
                QVERIFY2(bytes_of(m) == before, qPrintable(where));
            }
            // What the field keeps is saved and opened again to the same bits.
            const QByteArray kept = bytes_of(m);
            QVERIFY2(save(f.kind), qPrintable(where));
            set_model_defaults();
            QVERIFY2(open(f.kind), qPrintable(where + QStringLiteral(": ") + messages.value(0).text));
            QVERIFY2(bytes_of(m) == kept, qPrintable(where + QStringLiteral(" read back")));
            QVERIFY(messages.isEmpty());
        } else {
            QVERIFY2(messages.size() == 1, qPrintable(where + QStringLiteral(": messages ") + QString::number(messages.size())));
            QVERIFY2(bytes_of(m) == before, qPrintable(where));
        }
        if (!inside) {
            // A project holding the value outside (outside the file's own domain where a rule between fields
            // stores values past the typed range) is refused whole.
            if (f.file_domain) {
                v = end_value<T>(*f.file_domain, up, false);
            }
            unload_all();
            start(f);
            store(m, v);
            QVERIFY2(save(f.kind), qPrintable(where));
            set_model_defaults();
            const QByteArray state = image(f.kind);
            messages.clear();
            QVERIFY2(!open(f.kind), qPrintable(where + QStringLiteral(": a file holding it was read")));
            QVERIFY2(image(f.kind) == state, qPrintable(where));
            QCOMPARE(messages.size(), f.kind == project::orbit ? 0 : 1);
        }
    }

private slots:
    void initTestCase()
    {
        use_french_locale();
        install_activation_tracker();
        QVERIFY(dir.isValid());
        messages.start();
    }

    void cleanupTestCase()
    {
        unload_all();
        qInfo("%d field ends typed, %d of them refused by a rule between parameters; %d out of reach of the rules",
              cases, rule_refusals, out_of_reach);
    }

    void every_field_at_each_end_of_its_domain()
    {
        for (const field& f : all()) {
            const int i = f.count - 1;  // the last element: a list's last item, the z axis
            for (const bool up : {false, true}) {
                const bool present = up ? f.domain->has_max() : f.domain->has_min();
                if (!present || !(f.bounds & (up ? upper : lower))) {
                    continue;
                }
                for (const bool inside : {true, false}) {
                    std::visit(
                        [&](auto* p) {
                            using T = std::remove_pointer_t<decltype(p)>;
                            try_end<T>(f, i, up, inside);
                        },
                        f.member(i));
                    if (QTest::currentTestFailed()) {
                        return;
                    }
                }
            }
        }
        unload_all();
    }

    void every_field_shows_its_stored_value_after_a_commit()
    {
        // A value typed with more digits than the parameter keeps (the energy project's digits, a whole
        // number, a value kept in other units) is committed with Tab; every field of the window then shows
        // what the same window, opened afresh on the values stored, shows.
        int compared = 0;
        for (const field& f : all()) {
            const int i = f.count - 1;
            start(f);
            if (f.kind == project::energy && !pow_rules_faults(current_pow_params()).empty()) {
                continue;
            }
            const num_domain& d = *f.domain;
            // A value inside the domain, a third of the way up, with a long fraction.
            const double lo = d.has_min() ? d.vmin : (d.has_max() ? d.vmax - 1000.0 : -1000.0);
            const double hi = d.has_max() ? d.vmax : lo + 1000.0;
            const double v = (lo + (hi - lo) * 0.3183098861837907) / f.to_stored;
            const QString text = QString::number(v, 'g', 17).replace(QLatin1Char('.'), QLatin1Char(','));
            const QString where = f.box_name(i) + QStringLiteral(" ") + text;
            const auto texts = [&](QWidget* w) {
                QStringList shown;
                for (const QLineEdit* e : w->findChildren<QLineEdit*>()) {
                    shown << e->objectName() + QLatin1Char('=') + e->text();
                }
                return shown;
            };
            QWidget* w = open_window(f.win, f.tab);
            QVERIFY2(w, qPrintable(where));
            choose_element(f, w, i);
            type_and_tab(w->findChild<QLineEdit*>(f.box_name(i)), text);
            const QStringList after_commit = texts(w);
            w = open_window(f.win, f.tab);
            QVERIFY2(w, qPrintable(where));
            choose_element(f, w, i);
            const QStringList stored = texts(w);
            for (int k = 0; k < stored.size(); ++k) {
                QVERIFY2(after_commit.value(k) == stored[k],
                         qPrintable(where + QStringLiteral(": ") + after_commit.value(k) + QStringLiteral(" shown, ") +
                                    stored[k] + QStringLiteral(" stored")));
            }
            ++compared;
        }
        // The flux boxes show the fluxes of the luminosity kept with the energy project's digits: 1366.5 W/m2
        // typed at perihelion (d = 147090267.044645 km) gives L = 4 pi d^2 F = 3.715244e26 W, kept as
        // 3.7152e26, whose fluxes are 1366.484 at perihelion and 1277.922 at aphelion (d = 152101686.718472
        // km); typed at aphelion, L = 3.972716e26 W kept as 3.9727e26: 1461.195 and 1366.494.
        const struct {
            int box;
            QString shown[2];
        } fluxes[] = {{0, {QStringLiteral("1366,48"), QStringLiteral("1277,92")}},
                      {1, {QStringLiteral("1461,19"), QStringLiteral("1366,49")}}};
        for (const auto& r : fluxes) {
            set_model_defaults();
            QWidget* w = open_window(window_id::orbito_conf, 1);
            QVERIFY(w);
            type_and_tab(w->findChild<QLineEdit*>(QStringLiteral("env_txt_flux_%1").arg(r.box)), QStringLiteral("1366,5"));
            for (int b = 0; b < 2; ++b) {
                QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("env_txt_flux_%1").arg(b))->text(), r.shown[b]);
            }
            w = open_window(window_id::orbito_conf, 1);
            for (int b = 0; b < 2; ++b) {
                QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("env_txt_flux_%1").arg(b))->text(), r.shown[b]);
            }
            ++compared;
        }
        unload_all();
        qInfo("%d fields compared", compared);
    }

    void luminosity_typed_as_a_flux()
    {
        // The luminosity is typed as the flux at perihelion, L = 4 pi d^2 F (d in m) kept with the five
        // digits of the energy project: the largest flux whose kept luminosity is at most the domain's top
        // and the smallest whose kept luminosity is at least its bottom are kept; fluxes giving 1.0001
        // times the top or 0.9999 times the bottom are refused, and a file holding either is refused.
        const num_domain& d = pow_dom::solar_luminosity;
        const double k = 4 * pi * env_dist_perihelion * env_dist_perihelion * 1000000;
        const auto kept_in = [&d, k](float f) { return d.contains(pow_file_luminosity(static_cast<double>(f) * k)); };
        float top = static_cast<float>(d.vmax / k);
        while (!kept_in(top)) {
            top = std::nextafter(top, 0.0f);
        }
        float bottom = static_cast<float>(d.vmin / k);
        while (!kept_in(bottom)) {
            bottom = std::nextafter(bottom, 1e30f);
        }
        struct row {
            float flux;
            bool kept;
            double refused_luminosity;
        };
        const row rows[] = {{top, true, 0},
                            {static_cast<float>(d.vmax * 1.0001 / k), false, d.vmax * 1.0001},
                            {bottom, true, 0},
                            {static_cast<float>(d.vmin * 0.9999 / k), false, d.vmin * 0.9999}};
        for (const row& r : rows) {
            set_model_defaults();
            QWidget* w = open_window(window_id::orbito_conf, 1);
            QVERIFY(w);
            auto* box = w->findChild<QLineEdit*>(QStringLiteral("env_txt_flux_0"));
            messages.clear();
            type_and_tab(box, typed_text<float>(r.flux));
            const double l = g_env.env_solar_luminosity;
            if (r.kept) {
                QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
                QVERIFY(l > 0 && l <= d.vmax);
                QVERIFY(std::fabs(l / (static_cast<double>(r.flux) * k) - 1) < 5e-5);
                QVERIFY(write_pow_file(file(project::energy)));
                set_model_defaults();
                QVERIFY(read_pow_file(file(project::energy)));
                QCOMPARE(g_env.env_solar_luminosity, l);
            } else {
                QCOMPARE(messages.size(), 1);
                QCOMPARE(l, 3.8e26);  // the start-up luminosity
                unload_all();
                set_model_defaults();
                g_env.env_solar_luminosity = r.refused_luminosity;
                QVERIFY(write_pow_file(file(project::energy)));
                set_model_defaults();
                const QByteArray state = image(project::energy);
                messages.clear();
                QVERIFY(!read_pow_file(file(project::energy)));
                QCOMPARE(image(project::energy), state);
            }
        }
        unload_all();
    }
};

QTEST_MAIN(domain_fields_uitest)
#include "domain_fields_uitest.moc"
