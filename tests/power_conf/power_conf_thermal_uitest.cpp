// Thermal page of the power configuration window, inside the window: fields commit on focus loss into
// thbd_rec / thex_rec with their bounds and messages, coupling and face lists, the two date pickers of
// th_date_init, and the frame shown by the panel configuration.
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_records.h"
#include "power_conf/power_conf_thermal_tab_widget.h"
#include "power_conf/power_conf_window.h"
#include "support/message_capture.h"
#include "support/qstring_print.h"
#include "support/shot_path.h"
#include "support/typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QLabel>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

const QString range_head = QStringLiteral("Valeur hors limite !! Saisissez une valeur : ") + QChar(13) +
                           QString(22, QLatin1Char(' '));
const QString min_head = QStringLiteral("Valeur insuffisante! Saisissez une valeur ");
const QString bad_type = QStringLiteral("Type de donnée non valide");

// The line after the range of an initial absorptivity refused past its limit: the end that the ageing
// rule sets (at most 99 % of the limit, the single of three digits below it that the rule takes), and the
// way past it while a limit up to 1 would take the value refused.
QString ageing_lim_note(const char* end, const char* lim, bool way = true)
{
    return QChar(13) + QStringLiteral("La borne ") + QLatin1String(end) +
           QStringLiteral(" est au plus 99 % de l'absorptivité limite de la surface (") + QLatin1String(lim) +
           QStringLiteral("), fixée dans son champ « Absorptivité limite »") +
           (way ? QStringLiteral(" : relevez-la d'abord pour une absorptivité initiale plus forte.") : QStringLiteral("."));
}
// The same for a limit refused at or below the initial absorptivity: at least the initial one over 0.99.
QString ageing_init_note(const char* end, const char* init)
{
    return QChar(13) + QStringLiteral("La borne ") + QLatin1String(end) +
           QStringLiteral(" est au moins l'absorptivité initiale de la surface (") + QLatin1String(init) +
           QStringLiteral(") divisée par 0,99, fixée dans son champ « Absorptivité initiale » : abaissez-la d'abord "
                          "pour une absorptivité limite plus faible.");
}
// The ageing rule's refusal on a surface: the initial absorptivity and the limit that would be taken.
QString ageing_refusal(const char* surface, const char* init_max, const char* lim_min)
{
    return QStringLiteral("L'absorptivité initiale doit rester au plus à 99 % de l'absorptivité limite : ") +
           QString::fromUtf8(surface) + QStringLiteral(".\rUne absorptivité initiale d'au plus ") +
           QLatin1String(init_max) + QStringLiteral(" ou une absorptivité limite d'au moins ") + QLatin1String(lim_min) +
           QStringLiteral(" serait acceptée.\rParamètres en cause : Absorptivité initiale, Absorptivité limite.");
}
// The line after the range of a limit refused at an initial absorptivity of 0 (which ages under any limit
// above 0): the bound that field sets.
QString init_note(const char* init, bool way = true)
{
    return QChar(13) + QStringLiteral("La borne ") + QLatin1String(init) +
           QStringLiteral(" est l'absorptivité initiale de la surface, fixée dans son champ « Absorptivité initiale »") +
           (way ? QStringLiteral(" : abaissez-la d'abord pour une absorptivité limite plus faible.") : QStringLiteral("."));
}

// The message of a node whose sub-steps would be unstable up to its bound: the bound, the mass it needs at
// its specific heat and the specific heat it needs at its mass.
QString unstable(const QString& node, int substep, const QString& bound, const QString& cspec, const QString& mass_min,
                 const QString& mass, const QString& unit, const QString& cspec_min, const QString& params)
{
    return QStringLiteral("Modèle thermique instable : noeud « ") + node + QStringLiteral(" », sous-pas de ") +
           QString::number(substep) + QStringLiteral(" s.") + QChar(13) + QStringLiteral("Ce noeud peut atteindre ") +
           bound + QStringLiteral(" K ; un sous-pas le ferait alors osciller. Avec une chaleur spécifique de ") + cspec +
           QStringLiteral(" J/(kg K), il lui faut une masse d'au moins ") + mass_min + QStringLiteral(" ") + unit +
           QStringLiteral(" (ou, avec une masse de ") + mass + QStringLiteral(" ") + unit +
           QStringLiteral(", une chaleur spécifique d'au moins ") + cspec_min + QStringLiteral(" J/(kg K)).") +
           QChar(13) + QStringLiteral("Paramètres en cause : ") + params + QStringLiteral(".");
}
const QString group_params = QStringLiteral("Masse (kg/m²), Chaleur spécifique moyenne, Emissivité IR moyenne, couplages "
                                            "Conductif et Radiatif du noeud");
// What bounds a node coupled with the inside node, both above their initial temperatures: its own limit
// absorptivity and what the inside node receives.
const QString inside_heat = QStringLiteral("Puissance demandée, Rendement BAT/CU, Nb Série, Nb Parallèle, Isc, Voc, "
                                           "absorptivités limites des faces");
const QString bounded_by = QStringLiteral(", et ce qui borne sa température : ");

// One commit: text typed into a box, value of the parameter afterwards, text shown, message (or none).
struct commit_case {
    const char* box;
    QString typed;
    std::function<double()> stored;
    double expected;
    QString shown;
    QString message;
};

}  // namespace

class power_conf_thermal_uitest : public QObject {
    Q_OBJECT

private:
    message_capture messages;
    power_conf* conf = nullptr;
    power_conf_thermal_tab* page = nullptr;

    void open_on(int tab)
    {
        unload_window<power_conf>();
        conf = window_instance<power_conf>();
        page = conf->page_thermique;
        conf->Onglet_power->setCurrentIndex(tab);
        conf->show();
        QVERIFY(QTest::qWaitForWindowExposed(conf));
        conf->activateWindow();
        QApplication::setActiveWindow(conf);
        QVERIFY(QTest::qWaitForWindowActive(conf));
        messages.clear();
    }

    template <class T>
    T* child(const char* name)
    {
        return conf->findChild<T*>(QString::fromLatin1(name));
    }

    // Types text into a box, then moves the focus to the closing button; returns the messages shown.
    QStringList commit(QLineEdit* box, const QString& text)
    {
        QApplication::setActiveWindow(conf);
        box->setFocus(Qt::MouseFocusReason);
        if (!QTest::qWaitFor([box] { return box->hasFocus(); })) {
            return {QStringLiteral("no focus")};
        }
        type_text(box, text);
        messages.clear();
        conf->cmd_quit->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        QStringList shown;
        for (const captured_message& m : messages) {
            shown << m.text;
        }
        conf->cmd_quit->setFocus(Qt::TabFocusReason);
        QTest::qWait(10);
        return shown;
    }

    void run_cases(const std::vector<commit_case>& cases)
    {
        for (const commit_case& c : cases) {
            QLineEdit* box = child<QLineEdit>(c.box);
            QVERIFY2(box, c.box);
            const QStringList shown = commit(box, c.typed);
            const QString where = QStringLiteral("%1 <- %2").arg(QLatin1String(c.box), c.typed);
            QVERIFY2(std::fabs(c.stored() - c.expected) <= 1e-6 * std::max(1.0, std::fabs(c.expected)),
                     qPrintable(where + QStringLiteral(": stored %1").arg(c.stored())));
            QVERIFY2(box->text() == c.shown, qPrintable(where + QStringLiteral(": shows ") + box->text()));
            const QStringList expected_msg = c.message.isEmpty() ? QStringList{} : QStringList{c.message};
            QVERIFY2(shown == expected_msg, qPrintable(where + QStringLiteral(": messages ") + shown.join('|')));
        }
    }

private slots:
    void initTestCase()
    {
        QLocale fr(QLocale::French);
        fr.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(fr);
        install_activation_tracker();
        messages.start();
    }

    void init() { set_model_defaults(); }

    void cleanup() { unload_window<power_conf>(); }

    void creation_fills_both_frames_and_shows_the_one_of_the_configuration()
    {
        open_on(2);  // external panels by default
        QVERIFY(page->thex_frm->isVisible());
        QVERIFY(!page->thbd_frm->isVisible());
        // Start-up date 01/01/1999: 49 years x 365 + 12 leap days (1952..1996) = 17897.
        QCOMPARE(g_thex.th_date_init, 17897);
        QCOMPARE(page->th_txt_date[0]->date(), QDate(1999, 1, 1));
        QCOMPARE(page->th_txt_date[1]->date(), QDate(1999, 1, 1));
        QCOMPARE(page->th_txt_date[0]->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        // Both pickers drop down a calendar, as the main window's do.
        QVERIFY(page->th_txt_date[0]->calendarPopup());
        QVERIFY(page->th_txt_date[1]->calendarPopup());
        // The body-panel frame carries its picture.
        const auto* picture = page->thbd_frm->findChild<QLabel*>(QStringLiteral("z_thbd_pict"));
        QVERIFY(picture);
        QVERIFY(!picture->pixmap().isNull());
        QCOMPARE(child<QLineEdit>("thbd_txt_falfa0_0")->text(), QStringLiteral("0,75"));
        QCOMPARE(child<QLineEdit>("thbd_txt_falfa1_2")->text(), QStringLiteral("0,4"));
        QCOMPARE(child<QLineEdit>("thbd_txt_ft99_1")->text(), QStringLiteral("20000"));
        QCOMPARE(child<QLineEdit>("thbd_txt_fmass_0")->text(), QStringLiteral("5"));
        QCOMPARE(child<QLineEdit>("thbd_txt_condcyl")->text(), QStringLiteral("0,001"));
        QVERIFY(!child<QLineEdit>("thbd_txt_condcyl")->isEnabled());  // square prism
        QCOMPARE(page->thbd_list_cond->currentText(), QStringLiteral("Panneaux"));
        QCOMPARE(child<QLineEdit>("thbd_txt_cond")->text(), QStringLiteral("0,01"));
        QCOMPARE(child<QLineEdit>("thbd_txt_rad")->text(), QStringLiteral("0,005"));
        QCOMPARE(page->thex_list_cubeface->currentText(), QStringLiteral("Face X"));
        QCOMPARE(page->thex_list_cubeface->currentData().toInt(), 6);
        QCOMPARE(child<QLineEdit>("thex_txt_alfa0_0")->text(), QStringLiteral("0,75"));
        QCOMPARE(child<QLineEdit>("thex_txt_alfa1_1")->text(), QStringLiteral("0,3"));
        QCOMPARE(child<QLineEdit>("thex_txt_mass")->text(), QStringLiteral("20"));
        QCOMPARE(child<QLineEdit>("thex_txt_cimass")->text(), QStringLiteral("40"));
        QCOMPARE(child<QLineEdit>("thex_txt_calfa1")->text(), QStringLiteral("0,5"));
        QCOMPARE(child<QLineEdit>("thex_txt_crad")->text(), QStringLiteral("0,005"));
        QCOMPARE(child<QLineEdit>("thex_txt_ccond")->toolTip(),
                 QStringLiteral("Couplage Conductif avec le noeud intérieur"));
        QVERIFY(messages.isEmpty());
        conf->grab().save(shot_path(QStringLiteral("power_conf_thermal_ext.png")));
    }

    void visible_frame_follows_the_configuration_at_each_change_of_tab()
    {
        g_pan_geometry.pan_external = 0;
        open_on(2);
        QVERIFY(page->thbd_frm->isVisible());
        QVERIFY(!page->thex_frm->isVisible());
        conf->grab().save(shot_path(QStringLiteral("power_conf_thermal_body.png")));

        // A change of configuration shows at the next change of tab, whichever tab.
        g_pan_geometry.pan_external = -1;
        QVERIFY(page->thbd_frm->isVisibleTo(page));
        conf->Onglet_power->setCurrentIndex(0);
        QVERIFY(page->thex_frm->isVisibleTo(page));
        QVERIFY(!page->thbd_frm->isVisibleTo(page));
        conf->Onglet_power->setCurrentIndex(2);
        QVERIFY(page->thex_frm->isVisible());
        g_pan_geometry.pan_external = 0;
        conf->Onglet_power->setCurrentIndex(4);
        conf->Onglet_power->setCurrentIndex(2);
        QVERIFY(page->thbd_frm->isVisible());
        QVERIFY(!page->thex_frm->isVisible());
        // The refresh applies the same rule.
        g_pan_geometry.pan_external = -1;
        conf->update_powerconf();
        QVERIFY(page->thex_frm->isVisible());
        QVERIFY(!page->thbd_frm->isVisible());
    }

    // The caption on a box's row, left of it: the label of the same parent whose height spans the box's
    // middle, the nearest to its left edge.
    static QString caption_of(const QLineEdit* box)
    {
        const QLabel* best = nullptr;
        const int mid = box->geometry().center().y();
        for (const QLabel* l : box->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QRect g = l->geometry();
            if (g.top() <= mid && g.bottom() >= mid && g.right() <= box->geometry().left() &&
                (!best || g.right() > best->geometry().right())) {
                best = l;
            }
        }
        return best ? best->text() : QString();
    }

    // The models divide each outer node's balance per m2 by its mass times its specific heat: the mass
    // of the panels, of the body faces and of the body groups is a mass per area; the inside node's is
    // a mass.
    void mass_captions_give_their_units()
    {
        open_on(2);
        const std::pair<const char*, QString> table[] = {
            {"thbd_txt_fmass_0", QStringLiteral("Masse (kg/m²)")}, {"thbd_txt_fmass_2", QStringLiteral("Masse (kg/m²)")},
            {"thbd_txt_imass", QStringLiteral("Masse (kg)")},      {"thex_txt_mass", QStringLiteral("Masse (kg/m²)")},
            {"thex_txt_cmass", QStringLiteral("Masse (kg/m²)")},   {"thex_txt_cimass", QStringLiteral("Masse (kg)")},
            {"thbd_txt_fcspec_1", QStringLiteral("Chaleur spécifique moyenne (J/K/kg)")},
        };
        for (const auto& [name, caption] : table) {
            const QLineEdit* box = child<QLineEdit>(name);
            QVERIFY2(box, name);
            QVERIFY2(caption_of(box) == caption, qPrintable(QLatin1String(name) + QStringLiteral(": ") + caption_of(box)));
        }
    }

    void cylinder_conductance_box_enabled_only_for_the_cylinder()
    {
        g_pan_geometry.pan_external = 0;
        open_on(0);
        QLineEdit* condcyl = child<QLineEdit>("thbd_txt_condcyl");
        QVERIFY(!condcyl->isEnabled());
        child<QComboBox>("pan_list_conf")->setCurrentIndex(2);  // the geometry page's body list
        QCOMPARE(g_pan_geometry.pan_body_shape, int16_t(2));
        QVERIFY(condcyl->isEnabled());
        child<QComboBox>("pan_list_conf")->setCurrentIndex(1);
        QVERIFY(!condcyl->isEnabled());
        QCOMPARE(condcyl->text(), QStringLiteral("0,001"));
    }

    void body_panel_fields_commit_with_their_bounds()
    {
        g_pan_geometry.pan_external = 0;
        g_pan_geometry.pan_body_shape = 2;
        open_on(2);
        QVERIFY(child<QLineEdit>("thbd_txt_condcyl")->isEnabled());
        thbd_rec& t = g_thbd;
        // Defaults of group 0: alpha 0.75 -> 0.77, t99 20000 h, emissivity 0.76, mass 5 kg/m2, cp 800;
        // ends 2 kg/m2, emissivity 0.85, couplings 0.01 and 0.005.
        const std::vector<commit_case> cases = {
            // At most 0.99 x 0.77 = 0.7623: 0.762 (0.762 / 0.77 = 0.98961).
            {"thbd_txt_falfa0_0", "0,77", [&] { return t.thbd_alpha_init[0]; }, 0.75f, "0,75",
             range_head + "0 <= Valeur <= 0,762" + ageing_lim_note("0,762", "0,77")},
            // No limit above 1: no way to an initial absorptivity of 1.
            {"thbd_txt_falfa0_0", "1", [&] { return t.thbd_alpha_init[0]; }, 0.75f, "0,75",
             range_head + "0 <= Valeur <= 0,762" + ageing_lim_note("0,762", "0,77", false)},
            {"thbd_txt_falfa0_0", "0", [&] { return t.thbd_alpha_init[0]; }, 0.0, "0", ""},
            // Nor an initial one below 0, to a limit of 0.
            {"thbd_txt_falfa1_0", "0", [&] { return t.thbd_alpha_lim[0]; }, 0.77f, "0,77",
             range_head + "0 < Valeur <= 1" + init_note("0", false)},
            {"thbd_txt_falfa0_0", "0,750", [&] { return t.thbd_alpha_init[0]; }, 0.75f, "0,75", ""},
            // At least 0.75 / 0.99 = 0.757576: 0.758.
            {"thbd_txt_falfa1_0", "0,75", [&] { return t.thbd_alpha_lim[0]; }, 0.77f, "0,77",
             range_head + "0,758 <= Valeur <= 1" + ageing_init_note("0,758", "0,75")},
            {"thbd_txt_falfa1_0", "1,01", [&] { return t.thbd_alpha_lim[0]; }, 0.77f, "0,77",
             range_head + "0,758 <= Valeur <= 1"},
            {"thbd_txt_falfa1_0", "1", [&] { return t.thbd_alpha_lim[0]; }, 1.0, "1", ""},
            // Raising both of group 1 (0.16 / 0.3) above the limit: the limit first.
            // At most 0.99 x 0.3 = 0.297 (the singles: 0.29699999 / 0.30000001 = 0.98999993, taken).
            {"thbd_txt_falfa0_1", "0,5", [&] { return t.thbd_alpha_init[1]; }, 0.16f, "0,16",
             range_head + "0 <= Valeur <= 0,297" + ageing_lim_note("0,297", "0,3")},
            {"thbd_txt_falfa1_1", "0,6", [&] { return t.thbd_alpha_lim[1]; }, 0.6f, "0,6", ""},
            {"thbd_txt_falfa0_1", "0,5", [&] { return t.thbd_alpha_init[1]; }, 0.5f, "0,5", ""},
            // Within 1 % of its limit (0.595 / 0.6 = 0.9917), the ageing law would fall without end. Taken:
            // 0.99 x 0.6 = 0.594, or a limit of 0.595 / 0.99 = 0.60101, 0.602 at three digits (0.601 keeps
            // 0.595 / 0.601 = 0.99002).
            {"thbd_txt_falfa0_1", "0,595", [&] { return t.thbd_alpha_init[1]; }, 0.5f, "0,5",
             ageing_refusal("Face supérieure", "0,594", "0,602")},
            {"thbd_txt_falfa0_1", "0,594", [&] { return t.thbd_alpha_init[1]; }, 0.594f, "0,594", ""},
            {"thbd_txt_falfa0_1", "0,5", [&] { return t.thbd_alpha_init[1]; }, 0.5f, "0,5", ""},
            // A limit of 0.505 over 0.5 (0.990099): 0.99 x 0.505 = 0.49995, 0.499 at three digits down;
            // 0.5 / 0.99 = 0.50505, 0.506 up.
            {"thbd_txt_falfa1_1", "0,505", [&] { return t.thbd_alpha_lim[1]; }, 0.6f, "0,6",
             ageing_refusal("Face supérieure", "0,499", "0,506")},
            {"thbd_txt_falfa1_1", "0,506", [&] { return t.thbd_alpha_lim[1]; }, 0.506f, "0,506", ""},
            {"thbd_txt_falfa1_1", "0,6", [&] { return t.thbd_alpha_lim[1]; }, 0.6f, "0,6", ""},
            {"thbd_txt_fepsi_2", "0", [&] { return t.thbd_epsilon[2]; }, 0.85f, "0,85",
             range_head + "0,02 <= Valeur <= 1"},
            {"thbd_txt_fepsi_2", "0,5", [&] { return t.thbd_epsilon[2]; }, 0.5, "0,5", ""},
            // Emissivity 1: the face is then at most at some 430 K, where it takes about 1 % of its distance
            // to its neighbours in a sub-step.
            {"thbd_txt_fepsi_2", "1", [&] { return t.thbd_epsilon[2]; }, 1.0, "1", ""},
            {"thbd_txt_fepsi_2", "-0,01", [&] { return t.thbd_epsilon[2]; }, 1.0, "1",
             range_head + "0,02 <= Valeur <= 1"},
            {"thbd_txt_fepsi_2", "1,01", [&] { return t.thbd_epsilon[2]; }, 1.0, "1",
             range_head + "0,02 <= Valeur <= 1"},
            // Whole hours, halves to even, before the check.
            {"thbd_txt_ft99_0", "0,4", [&] { return t.thbd_t99[0]; }, 20000, "20000",
             range_head + "1 <= Valeur <= 1000000"},
            {"thbd_txt_ft99_0", "2,5", [&] { return t.thbd_t99[0]; }, 2, "2", ""},
            {"thbd_txt_ft99_0", "3,5", [&] { return t.thbd_t99[0]; }, 4, "4", ""},
            {"thbd_txt_ft99_0", "20000", [&] { return t.thbd_t99[0]; }, 20000, "20000", ""},
            // Below the domain: the masses the upper end takes at 800 J/(kg K) with these limit absorptivities
            // (1, 0.6 and 0.4, the lower end's emissivity 1): 22.7049 / 800 = 0.028381 kg/m2 (see the case of
            // 0.01 kg/m2 below), 0.0284; the rule's line is its message at the domain's 0.01 kg/m2.
            {"thbd_txt_fmass_1", "0", [&] { return t.thbd_mass[1]; }, 2.0, "2",
             range_head + "0,0284 <= Valeur <= 100000" +
                 QStringLiteral("\rLa borne 0,0284 est celle d'une règle entre paramètres :\r") +
                 unstable(QStringLiteral("Face supérieure"), 1, QStringLiteral("490"), QStringLiteral("800"),
                          QStringLiteral("0,0284"), QStringLiteral("0,01"), QStringLiteral("kg/m²"),
                          QStringLiteral("2280"), group_params + bounded_by + QStringLiteral("Absorptivité limite, ") +
                                                      inside_heat)},
            {"thbd_txt_fmass_1", "3,5", [&] { return t.thbd_mass[1]; }, 3.5, "3,5", ""},
            {"thbd_txt_fcspec_1", "100", [&] { return t.thbd_cspec[1]; }, 100.0, "100", ""},
            // Upper end of 0.01 kg/m2 at 100 J/(kg K): with the limit absorptivities 1, 0.6 and 0.4 and the
            // lower end's emissivity of 1, the inside node stays below 1054.327 K and the upper end below
            // 489.147 K (a separate transcription of the bounds), where it needs 0.01 + 4 sigma 489.147^3
            // (0.005 + 0.85) = 22.7049 J/(m2 K) per sub-step of 1 s: 0.228 kg/m2, or 2280 J/(kg K).
            {"thbd_txt_fmass_1", "0,01", [&] { return t.thbd_mass[1]; }, 3.5, "3,5",
             unstable(QStringLiteral("Face supérieure"), 1, QStringLiteral("490"), QStringLiteral("100"),
                      QStringLiteral("0,228"), QStringLiteral("0,01"), QStringLiteral("kg/m²"), QStringLiteral("2280"),
                      group_params + bounded_by + QStringLiteral("Absorptivité limite, ") + inside_heat)},
            {"thbd_txt_fcspec_1", "800", [&] { return t.thbd_cspec[1]; }, 800.0, "800", ""},
            {"thbd_txt_fcspec_2", "0", [&] { return t.thbd_cspec[2]; }, 800.0, "800",
             range_head + "50 <= Valeur <= 20000"},
            {"thbd_txt_ftini_0", "-300", [&] { return t.thbd_temp_init[0]; }, 25.0, "25",
             range_head + "-200 <= Valeur <= 200"},
            {"thbd_txt_ftini_0", "-200", [&] { return t.thbd_temp_init[0]; }, -200.0, "-200", ""},
            {"thbd_txt_ftini_0", "abc", [&] { return t.thbd_temp_init[0]; }, -200.0, "-200", bad_type},
            {"thbd_txt_ftini_0", "", [&] { return t.thbd_temp_init[0]; }, -200.0, "-200", bad_type},
            {"thbd_txt_condcyl", "0", [&] { return t.thbd_cond_cyl; }, 0.0, "0", ""},
            {"thbd_txt_condcyl", "-0,001", [&] { return t.thbd_cond_cyl; }, 0.0, "0",
             range_head + "0 <= Valeur <= 1000"},
            {"thbd_txt_imass", "0", [&] { return t.thbd_int_mass; }, 40.0, "40", range_head + "0,01 <= Valeur <= 100000"},
            {"thbd_txt_icspec", "900", [&] { return t.thbd_int_cspec; }, 900.0, "900", ""},
            {"thbd_txt_itini", "-150,5", [&] { return t.thbd_int_temp_init; }, -150.5, "-150,5", ""},
            {"thbd_txt_cond", "0", [&] { return t.thbd_cond[0]; }, 0.01f, "0,01", range_head + "0,001 <= Valeur <= 1000"},
            {"thbd_txt_rad", "0", [&] { return t.thbd_rad[0]; }, 0.005f, "0,005", range_head + "0,001 <= Valeur <= 1"},
        };
        run_cases(cases);
    }

    void coupling_list_points_the_two_boxes_at_its_group()
    {
        g_pan_geometry.pan_external = 0;
        g_thbd.thbd_cond[1] = 0.02f;
        g_thbd.thbd_rad[1] = 0.007f;
        g_thbd.thbd_mass[1] = 4.0f;  // stable with a radiative coupling of 0.2: (0.02 + 1814.4 x 1.05) / 3200 = 0.6
        open_on(2);
        page->thbd_list_cond->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>("thbd_txt_cond")->text(), QStringLiteral("0,02"));
        QCOMPARE(child<QLineEdit>("thbd_txt_rad")->text(), QStringLiteral("0,007"));
        QCOMPARE(commit(child<QLineEdit>("thbd_txt_rad"), QStringLiteral("0,2")), QStringList{});
        QCOMPARE(g_thbd.thbd_rad[1], 0.2f);
        QCOMPARE(g_thbd.thbd_rad[0], 0.005f);
        QCOMPARE(g_thbd.thbd_rad[2], 0.005f);
        QCOMPARE(g_thbd.thbd_cond[1], 0.02f);

        // A project opened while the list is already on its first entry still fills the boxes.
        page->thbd_list_cond->setCurrentIndex(0);
        g_thbd.thbd_cond[0] = 0.5f;
        g_thbd.thbd_rad[0] = 0.25f;
        conf->update_powerconf();
        QCOMPARE(page->thbd_list_cond->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>("thbd_txt_cond")->text(), QStringLiteral("0,5"));
        QCOMPARE(child<QLineEdit>("thbd_txt_rad")->text(), QStringLiteral("0,25"));
    }

    void either_date_picker_sets_the_day_count_and_the_other_picker()
    {
        open_on(2);
        // 15/03/2004: 54 years x 365 + 13 leap days (1952..2000) = 19723 on 01/01/2004, + 31 + 29 + 14.
        page->th_txt_date[0]->setDate(QDate(2004, 3, 15));
        QCOMPARE(g_thex.th_date_init, 19797);
        QCOMPARE(page->th_txt_date[1]->date(), QDate(2004, 3, 15));
        QCOMPARE(page->th_txt_date[1]->text(), QStringLiteral("15/03/2004"));
        // 01/01/1950 is day 0.
        page->th_txt_date[1]->setDate(QDate(1950, 1, 1));
        QCOMPARE(g_thex.th_date_init, 0);
        QCOMPARE(page->th_txt_date[0]->date(), QDate(1950, 1, 1));
        // The refresh shows the day count read from a project in both pickers: one year after
        // 15/03/2004 with no 29 February in between, 19797 + 365 = 15/03/2005.
        g_thex.th_date_init = 20162;
        conf->update_powerconf();
        QCOMPARE(g_thex.th_date_init, 20162);
        QCOMPARE(page->th_txt_date[0]->date(), QDate(2005, 3, 15));
        QCOMPARE(page->th_txt_date[1]->date(), QDate(2005, 3, 15));
        QVERIFY(messages.isEmpty());
    }

    void external_panel_fields_commit_with_their_bounds()
    {
        open_on(2);
        thex_rec& t = g_thex;
        // Defaults: cell side 0.75 -> 0.77, back side 0.16 -> 0.3, faces 0.3 -> 0.5, masses 20 / 10 / 40.
        const std::vector<commit_case> cases = {
            // At most 0.762 as on the body; at least 0.00103, what keeps the cell side absorbing what the
            // cell gives (see refused_absorptivity_states_a_range_whose_values_are_accepted).
            {"thex_txt_alfa0_0", "0,77", [&] { return t.thex_alpha_init[0]; }, 0.75f, "0,75",
             range_head + "0,00103 <= Valeur <= 0,762" + ageing_lim_note("0,762", "0,77")},
            {"thex_txt_alfa0_1", "0,2", [&] { return t.thex_alpha_init[1]; }, 0.2f, "0,2", ""},
            // At least 0.2 / 0.99 = 0.20202: 0.203.
            {"thex_txt_alfa1_1", "0,2", [&] { return t.thex_alpha_lim[1]; }, 0.3f, "0,3",
             range_head + "0,203 <= Valeur <= 1" + ageing_init_note("0,203", "0,2")},
            {"thex_txt_t99_1", "2,5", [&] { return t.thex_t99[1]; }, 2, "2", ""},
            {"thex_txt_t99_0", "0,4", [&] { return t.thex_t99[0]; }, 20000, "20000",
             range_head + "1 <= Valeur <= 1000000"},
            {"thex_txt_epsi_0", "0", [&] { return t.thex_epsilon[0]; }, 0.76f, "0,76",
             range_head + "0,02 <= Valeur <= 1"},
            {"thex_txt_epsi_0", "0,02", [&] { return t.thex_epsilon[0]; }, 0.02f, "0,02", ""},
            {"thex_txt_epsi_1", "1,01", [&] { return t.thex_epsilon[1]; }, 0.85f, "0,85",
             range_head + "0,02 <= Valeur <= 1"},
            {"thex_txt_mass", "0", [&] { return t.thex_mass[0]; }, 20.0, "20", range_head + "0,1 <= Valeur <= 1000"},
            {"thex_txt_aire", "0", [&] { return t.thex_panel_area; }, 0.5, "0,5", range_head + "0,01 <= Valeur <= 500"},
            {"thex_txt_aire", "1,25", [&] { return t.thex_panel_area; }, 1.25, "1,25", ""},
            {"thex_txt_cspec", "0", [&] { return t.thex_cspec[0]; }, 800.0, "800", range_head + "50 <= Valeur <= 20000"},
            {"thex_txt_tini", "1000,5", [&] { return t.thex_temp_init[0]; }, 25.0, "25",
             range_head + "-200 <= Valeur <= 200"},
            {"thex_txt_tini", "200", [&] { return t.thex_temp_init[0]; }, 200.0, "200", ""},
            {"thex_txt_caire", "0", [&] { return t.thex_body_face_area; }, 1.0, "1", range_head + "0,01 <= Valeur <= 100"},
            // Face list on "Face X": node 6.
            // At most 0.99 x 0.5 = 0.495, whose single the rule refuses (0.49500000477 / 0.5 = 0.99000000954):
            // 0.494.
            {"thex_txt_calfa0", "0,5", [&] { return t.thex_alpha_init[6]; }, 0.3f, "0,3",
             range_head + "0 <= Valeur <= 0,494" + ageing_lim_note("0,494", "0,5")},
            // At least 0.3 / 0.99 = 0.30303: 0.304.
            {"thex_txt_calfa1", "0,25", [&] { return t.thex_alpha_lim[6]; }, 0.5f, "0,5",
             range_head + "0,304 <= Valeur <= 1" + ageing_init_note("0,304", "0,3")},
            {"thex_txt_calfa1", "0,35", [&] { return t.thex_alpha_lim[6]; }, 0.35f, "0,35", ""},
            {"thex_txt_ct99", "3,5", [&] { return t.thex_t99[6]; }, 4, "4", ""},
            {"thex_txt_cepsi", "1", [&] { return t.thex_epsilon[6]; }, 1.0, "1", ""},
            {"thex_txt_cmass", "0", [&] { return t.thex_mass[6]; }, 10.0, "10", range_head + "0,1 <= Valeur <= 1000"},
            {"thex_txt_ccspec", "700", [&] { return t.thex_cspec[6]; }, 700.0, "700", ""},
            {"thex_txt_ccond", "0", [&] { return t.thex_cond[4]; }, 0.01f, "0,01",
             range_head + "0,001 <= Valeur <= 1000"},
            {"thex_txt_crad", "0,1", [&] { return t.thex_rad[4]; }, 0.1f, "0,1", ""},
            {"thex_txt_ctini", "x", [&] { return t.thex_temp_init[6]; }, 25.0, "25", bad_type},
            {"thex_txt_cimass", "0", [&] { return t.thex_mass[8]; }, 40.0, "40", range_head + "0,01 <= Valeur <= 100000"},
            {"thex_txt_cicspec", "650", [&] { return t.thex_cspec[8]; }, 650.0, "650", ""},
            {"thex_txt_citini", "-100", [&] { return t.thex_temp_init[8]; }, -100.0, "-100", ""},
        };
        run_cases(cases);
        // Node 1 has no box: its values stay as they were.
        QCOMPARE(t.thex_mass[1], 0.0f);
        // The limit of face X (0.35) may lie below the initial absorptivity of another face.
        QCOMPARE(t.thex_alpha_init[7], 0.3f);
    }

    // The values that gave impossible states (temperatures below absolute zero, a state of charge of
    // 228), typed and left with Tab: each is refused with its message, the box shows the kept value
    // and has the focus again. Within their domains, panels and faces of 0.1 kg/m2 at 50 J/(kg K) and an
    // inside node bonded to faces of 100 m2 are refused by the stability of the explicit sub-steps up to
    // each node's bound, an eclipse demand of 20 kW through a battery efficiency of 50 % by the inside
    // node's heat balance; each message says what would be accepted.
    void impossible_states_are_refused_at_commit()
    {
        open_on(2);
        thex_rec& t = g_thex;
        // Each node below is bounded above its initial temperature of 25 degC: the panels by what their two
        // sides absorb, the faces by theirs and the inside node, the inside node by the heat it receives.
        const QString panel_params = QStringLiteral("Masse (kg/m²) et Chaleur spécifique moyenne des panneaux, "
                                                    "Emissivité IR moyenne des faces cellules et arrière") +
                                     bounded_by + QStringLiteral("Absorptivité limite des faces cellules et arrière");
        const QString face_params = QStringLiteral("Masse (kg/m²), Chaleur spécifique moyenne, Emissivité IR moyenne, "
                                                   "Couplage Conductif et Couplage Radiatif de la face") +
                                    bounded_by + QStringLiteral("Absorptivité limite de la face, ") + inside_heat;
        const QString inside_params = QStringLiteral("Masse (kg) et Chaleur spécifique moyenne du noeud intérieur, "
                                                     "Surface (m²/face), Couplages Conductifs et Radiatifs des faces") +
                                      bounded_by + inside_heat;
        const QString demand_refusal =
            range_head + "0 <= Valeur <= 24300" +
            QStringLiteral("\rLa borne 24300 est celle d'une règle entre paramètres :\rLe noeud intérieur dépasserait "
                           "2000 K : il peut recevoir 133336,8 W (puissance des cellules, puissance demandée / rendement "
                           "batterie) et les faces n'en évacuent que 27036,7 W quand il est à 2000 K. Une puissance "
                           "demandée d'au plus 24300 W serait acceptée.\rParamètres en cause : Puissance demandée, "
                           "Rendement BAT/CU, Nb Série, Nb Parallèle, Isc, Voc, couplages Conductifs et Radiatifs, "
                           "surfaces, émissivités et absorptivités limites des faces.");
        struct row {
            int tab;
            const char* box;
            QString typed;
            std::function<double()> stored;
            double kept;
            QString shown;
            QString message;
        };
        const std::vector<row> rows = {
            {2, "thex_txt_ccond", "30000", [&] { return t.thex_cond[4]; }, 0.01f, "0,01",
             range_head + "0,001 <= Valeur <= 1000"},
            {2, "thex_txt_crad", "10000", [&] { return t.thex_rad[4]; }, 0.005f, "0,005",
             range_head + "0,001 <= Valeur <= 1"},
            {2, "thex_txt_mass", "0,001", [&] { return t.thex_mass[0]; }, 20.0, "20",
             range_head + "0,1 <= Valeur <= 1000"},
            {2, "thex_txt_ccspec", "0,2", [&] { return t.thex_cspec[6]; }, 800.0, "800",
             range_head + "50 <= Valeur <= 20000"},
            {2, "thex_txt_caire", "1000000", [&] { return t.thex_body_face_area; }, 1.0, "1",
             range_head + "0,01 <= Valeur <= 100"},
            // Past the domain: the demands the inside node's heat balance takes, at most (27036.7 - 3.4243) x
            // 0.9 = 24329.9 W at the 90 % efficiency (see the case of 20 kW below), 24300; the rule's line is its
            // message at the domain's 120000 W (120000 / 0.9 + 3.4243 = 133336.8 W received).
            {4, "gst_txt_pdem_1", "130000", [] { return g_gst.gst_power_demand[1]; }, 50.0, "50", demand_refusal},
            {4, "gst_txt_pdem_1", "1E30", [] { return g_gst.gst_power_demand[1]; }, 50.0, "50", demand_refusal},
            // Values from a separate transcription of the node bounds (bisection in Python). Panels of
            // 0.1 kg/m2 are taken at 800 J/(kg K), and 50 J/(kg K) at 20 kg/m2, ...
            {2, "thex_txt_cspec", "50", [&] { return t.thex_cspec[0]; }, 50.0, "50", ""},
            // ... but not both: at their bound of 467.528 K they need 4 sigma 467.528^3 (0.76 + 0.85) =
            // 37.3157 J/(m2 K) per sub-step of 1 s: 0.747 kg/m2 at 50 J/(kg K), 374 J/(kg K) at 0.1 kg/m2.
            {2, "thex_txt_mass", "0,1", [&] { return t.thex_mass[0]; }, 20.0, "20",
             unstable(QStringLiteral("Panneaux"), 1, QStringLiteral("468"), QStringLiteral("50"),
                      QStringLiteral("0,747"), QStringLiteral("0,1"), QStringLiteral("kg/m²"), QStringLiteral("374"),
                      panel_params)},
            {2, "thex_txt_cspec", "800", [&] { return t.thex_cspec[0]; }, 800.0, "800", ""},
            // Face X of 0.1 kg/m2 at 50 J/(kg K): at 468.388 K it needs 0.01 + 4 sigma 468.388^3 (0.005 +
            // 0.75) = 17.6057 J/(m2 K): 0.353 kg/m2, or 177 J/(kg K).
            {2, "thex_txt_cmass", "0,1", [&] { return t.thex_mass[6]; }, 0.1f, "0,1", ""},
            {2, "thex_txt_ccspec", "50", [&] { return t.thex_cspec[6]; }, 800.0, "800",
             unstable(QStringLiteral("Face X"), 1, QStringLiteral("469"), QStringLiteral("50"), QStringLiteral("0,353"),
                      QStringLiteral("0,1"), QStringLiteral("kg/m²"), QStringLiteral("177"), face_params)},
            {2, "thex_txt_cmass", "10", [&] { return t.thex_mass[6]; }, 10.0, "10", ""},
            // Faces of 100 m2 are accepted, but not with face X bonded to the inside at 1000 W/(m2 K): the
            // inside node (at most 467.858 K) would need 100 (5 x 0.01 + 1000 + 4 sigma 467.858^3 x 6 x
            // 0.005) = 100074.7 J/K: 126 kg at 800 J/(kg K), or 2510 J/(kg K) at 40 kg.
            {2, "thex_txt_caire", "100", [&] { return t.thex_body_face_area; }, 100.0, "100", ""},
            {2, "thex_txt_ccond", "1000", [&] { return t.thex_cond[4]; }, 0.01f, "0,01",
             unstable(QStringLiteral("Noeud intérieur"), 1, QStringLiteral("468"), QStringLiteral("800"),
                      QStringLiteral("126"), QStringLiteral("40"), QStringLiteral("kg"), QStringLiteral("2510"),
                      inside_params)},
            {2, "thex_txt_caire", "1", [&] { return t.thex_body_face_area; }, 1.0, "1", ""},
            // Inside node's heat: the battery's efficiency at 50 % is taken with a 50 W demand ...
            {4, "gst_txt_rendbat", "50", [] { return g_gst.gst_eff_bat_cu; }, 50.0, "50", ""},
            // ... but then an eclipse demand of 20 kW asks 40000 W of the battery, plus 3.42 W from the
            // cells (2 x 0.7044592 / 1368 x 3323.866 W/m2 of Sun and albedo at most): 40003.42 W, while
            // the six faces of 1 m2 take at most 6 x 4506.12 = 27036.7 W from the inside at 2000 K (each
            // face then at 626.30 K, where 0.75 sigma T^4 balances 0.5 x 3323.866 + 0.75 x 500 and the
            // inside's 0.01 (2000 - T) + 0.005 sigma (2000^4 - T^4)); with the solvers' tolerance of
            // 1e-5 W/Ah for 10 cells of 10 Ah, 40003.4243 W, shown as the single 40003.43:
            // (27036.7 - 3.4243) x 0.5 = 13516.6 W would be taken.
            {4, "gst_txt_pdem_1", "20000", [] { return g_gst.gst_power_demand[1]; }, 50.0, "50",
             QStringLiteral("Le noeud intérieur dépasserait 2000 K : il peut recevoir 40003,43 W (puissance des "
                            "cellules, puissance demandée / rendement batterie) et les faces n'en évacuent que "
                            "27036,7 W quand il est à 2000 K. Une puissance demandée d'au plus 13500 W serait "
                            "acceptée.\rParamètres en cause : Puissance demandée, Rendement BAT/CU, Nb Série, "
                            "Nb Parallèle, Isc, Voc, couplages Conductifs et Radiatifs, surfaces, émissivités et "
                            "absorptivités limites des faces.")},
        };
        for (const row& r : rows) {
            conf->Onglet_power->setCurrentIndex(r.tab);
            QLineEdit* box = child<QLineEdit>(r.box);
            QVERIFY2(box, r.box);
            QApplication::setActiveWindow(conf);
            box->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(box->hasFocus());
            box->selectAll();
            messages.clear();
            QTest::keyClicks(box, r.typed);
            QTest::keyClick(box, Qt::Key_Tab);
            QTest::qWait(20);
            const QString where = QStringLiteral("%1 <- %2").arg(QLatin1String(r.box), r.typed);
            QStringList shown;
            for (const captured_message& m : messages) {
                shown << m.text;
            }
            const QStringList expected = r.message.isEmpty() ? QStringList{} : QStringList{r.message};
            QVERIFY2(shown == expected, qPrintable(where + QStringLiteral(": messages ") + shown.join('|')));
            QVERIFY2(std::fabs(r.stored() - r.kept) <= 1e-6 * std::max(1.0, std::fabs(r.kept)),
                     qPrintable(where + QStringLiteral(": stored %1").arg(r.stored())));
            QVERIFY2(box->text() == r.shown, qPrintable(where + QStringLiteral(": shows ") + box->text()));
            if (!r.message.isEmpty()) {
                QTRY_VERIFY2(box->hasFocus(), qPrintable(where));
            }
        }
    }

    // An absorptivity refused outside its domain or past the other one of its surface is refused with a
    // range that every rule accepts: the ageing rule (an initial absorptivity at most 99 % of its limit)
    // and, on the external panels' cell side, the cells' rule (the side absorbs at least what they give)
    // narrow it. Both ends of the range stated, typed, are accepted.
    void refused_absorptivity_states_a_range_whose_values_are_accepted()
    {
        open_on(2);
        // The cell side's limit raised to 0.777 (0.75 / 0.777 = 0.9653: taken).
        QCOMPARE(commit(child<QLineEdit>("thex_txt_alfa1_0"), QStringLiteral("0,777")), QStringList{});
        // Initial absorptivity of the cell side: at most 0.99 x 0.777 = 0.76923, 0.769 at three digits down
        // (0.769 / 0.777 = 0.98970). At least what keeps its 0.5 m2 absorbing the one cell's largest power under
        // 1368 W/m2: Voc x Isc is largest at 0 K, x = 0 - 273.15 - 28 = -301.15 degC from the reference,
        // (1 - 0.002 x) (0.53 + 0.0003 x) = 1.6023 x 0.439655 = 0.704459 W, so an absorptivity of at least
        // 0.704459 / (1368 x 0.5) = 0.00102991, 0.00103 at three digits up.
        const QString cell_side = range_head + "0,00103 <= Valeur <= 0,769";
        const QString ageing_note =
            QStringLiteral("La borne 0,769 est au plus 99 % de l'absorptivité limite de la surface (0,777), fixée "
                           "dans son champ « Absorptivité limite »");
        // Limit of the cell side: at least 0.75 / 0.99 = 0.757576, 0.758 at three digits up; at most 1.
        const QString cell_limit = range_head + "0,758 <= Valeur <= 1";
        const QString limit_note =
            QStringLiteral("La borne 0,758 est au moins l'absorptivité initiale de la surface (0,75) divisée par 0,99, "
                           "fixée dans son champ « Absorptivité initiale »");
        // Face X (0.3 -> 0.5): at most 0.99 x 0.5 = 0.495, whose single lies a hair above (0.49500000477 /
        // 0.5 = 0.99000000954): 0.494.
        const QString face_x = range_head + "0 <= Valeur <= 0,494";
        struct row {
            const char* box;
            QString typed;
            QString message;  // its first two lines: the range (and the note that follows, when given)
            QString note;     // the line after, "" when none; a text ending with "…" is its beginning
        };
        const std::vector<row> rows = {
            // The limit's own value: the range names no value that the ageing rule refuses.
            {"thex_txt_alfa0_0", QStringLiteral("0,777"), cell_side,
             ageing_note + QStringLiteral(" : relevez-la d'abord pour une absorptivité initiale plus forte.")},
            {"thex_txt_alfa0_0", QStringLiteral("0,9"), cell_side,
             ageing_note + QStringLiteral(" : relevez-la d'abord pour une absorptivité initiale plus forte.")},
            // 0.995 passes 99 % of any limit up to 1: no way past it.
            {"thex_txt_alfa0_0", QStringLiteral("0,995"), cell_side, ageing_note + QStringLiteral(".")},
            {"thex_txt_alfa0_0", QStringLiteral("1"), cell_side, ageing_note + QStringLiteral(".")},
            // Below 0, the cells' rule sets the end.
            {"thex_txt_alfa0_0", QStringLiteral("-0,1"), cell_side,
             QStringLiteral("La borne 0,00103 est celle d'une règle entre paramètres :\rLes cellules d'un panneau "
                            "fourniraient …")},
            {"thex_txt_alfa1_0", QStringLiteral("0,7"), cell_limit,
             limit_note + QStringLiteral(" : abaissez-la d'abord pour une absorptivité limite plus faible.")},
            {"thex_txt_alfa1_0", QStringLiteral("1,5"), cell_limit, QString()},
            {"thex_txt_calfa0", QStringLiteral("0,6"), face_x,
             QStringLiteral("La borne 0,494 est au plus 99 % de l'absorptivité limite de la surface (0,5), fixée dans "
                            "son champ « Absorptivité limite » : relevez-la d'abord pour une absorptivité initiale "
                            "plus forte.")},
        };
        const QRegularExpression range(QStringLiteral("^(\\S+) (<=|<) Valeur (<=|<) (\\S+)$"));
        for (const row& r : rows) {
            QLineEdit* box = child<QLineEdit>(r.box);
            QVERIFY2(box, r.box);
            const QString where = QStringLiteral("%1 <- %2").arg(QLatin1String(r.box), r.typed);
            const QString kept = box->text();
            const QStringList shown = commit(box, r.typed);
            QVERIFY2(shown.size() == 1, qPrintable(where + QStringLiteral(": messages ") + shown.join('|')));
            const QStringList lines = shown.front().split(QChar(13));
            QVERIFY2(lines.size() >= 2 && lines[0] + QChar(13) + lines[1] == r.message,
                     qPrintable(where + QStringLiteral(": ") + shown.front()));
            const QString note = lines.mid(2).join(QChar(13));
            if (r.note.endsWith(QChar(0x2026))) {
                QVERIFY2(note.startsWith(r.note.chopped(1)), qPrintable(where + QStringLiteral(": ") + note));
            } else {
                QVERIFY2(note == r.note, qPrintable(where + QStringLiteral(": ") + note));
            }
            QCOMPARE(box->text(), kept);
            // Each end of the range, typed, is taken (every end stated here is inclusive).
            const QRegularExpressionMatch m = range.match(lines[1].trimmed());
            QVERIFY2(m.hasMatch() && m.captured(2) == QStringLiteral("<=") && m.captured(3) == QStringLiteral("<="),
                     qPrintable(lines[1]));
            for (const QString& end : {m.captured(4), m.captured(1)}) {
                QVERIFY2(commit(box, end).isEmpty(), qPrintable(where + QStringLiteral(": ") + end + " refused"));
                QCOMPARE(box->text(), end);
            }
            QVERIFY2(commit(box, kept).isEmpty(), qPrintable(where + QStringLiteral(": back to ") + kept));
        }
    }

    // A demand refused because the inside node would then be unstable names the demand among the
    // parameters in cause. An inside node of 0.01 kg at 800 J/(kg K) bonded to six faces of 1 m2
    // (conductive 0.01, radiative 0.005 each) takes (6 x 0.01 + 4 sigma T^3 x 6 x 0.005) / 8 of its distance
    // to the faces per sub-step of 1 s: more than all of it from T = 1053 K (4 sigma T^3 > 264.67). With
    // the start-up 50 W it stays near 468 K, but an eclipse demand of 5000 W through 90 % puts 5556 W
    // into it, while at 1053 K the six faces (each at most near 486 K) take some 6 x 338 = 2030 W from it:
    // its bound passes 1053 K. It stays below 2000 K (the faces take 27036.7 W at 2000 K).
    void demand_refused_by_the_stability_of_a_node_names_the_demand()
    {
        open_on(2);
        QCOMPARE(commit(child<QLineEdit>("thex_txt_cimass"), QStringLiteral("0,01")), QStringList{});
        QCOMPARE(g_thex.thex_mass[8], 0.01f);
        conf->Onglet_power->setCurrentIndex(4);
        QLineEdit* demand = child<QLineEdit>("gst_txt_pdem_1");
        QVERIFY(demand);
        const QStringList shown = commit(demand, QStringLiteral("5000"));
        QCOMPARE(g_gst.gst_power_demand[1], 50.0f);
        QCOMPARE(demand->text(), QStringLiteral("50"));
        QCOMPARE(shown.size(), 1);
        const QStringList lines = shown.front().split(QChar(13));
        QCOMPARE(lines.front(), QStringLiteral("Modèle thermique instable : noeud « Noeud intérieur », sous-pas de 1 s."));
        QCOMPARE(lines.back(),
                 QStringLiteral("Paramètres en cause : Masse (kg) et Chaleur spécifique moyenne du noeud intérieur, "
                                "Surface (m²/face), Couplages Conductifs et Radiatifs des faces, et ce qui borne sa "
                                "température : Puissance demandée, Rendement BAT/CU, Nb Série, Nb Parallèle, Isc, Voc, "
                                "absorptivités limites des faces."));
        // A demand the node keeps stable with is taken.
        QCOMPARE(commit(demand, QStringLiteral("500")), QStringList{});
        QCOMPARE(g_gst.gst_power_demand[1], 500.0f);
    }

    void face_list_points_the_face_boxes_at_its_node()
    {
        g_thex.thex_alpha_init[3] = 0.11f;
        g_thex.thex_mass[3] = 13.0f;
        g_thex.thex_cond[1] = 0.03f;
        g_thex.thex_rad[1] = 0.004f;
        open_on(2);
        page->thex_list_cubeface->setCurrentIndex(4);  // "Face Z", node 3
        QCOMPARE(page->thex_list_cubeface->currentText(), QStringLiteral("Face Z"));
        QCOMPARE(child<QLineEdit>("thex_txt_calfa0")->text(), QStringLiteral("0,11"));
        QCOMPARE(child<QLineEdit>("thex_txt_cmass")->text(), QStringLiteral("13"));
        QCOMPARE(child<QLineEdit>("thex_txt_ccond")->text(), QStringLiteral("0,03"));
        QCOMPARE(child<QLineEdit>("thex_txt_crad")->text(), QStringLiteral("0,004"));

        page->thex_list_cubeface->setCurrentIndex(3);  // "Face -Y", node 4, couplings index 2
        QCOMPARE(page->thex_list_cubeface->currentText(), QStringLiteral("Face -Y"));
        const thex_rec before = g_thex;
        QCOMPARE(commit(child<QLineEdit>("thex_txt_ccond"), QStringLiteral("0,2")), QStringList{});
        QCOMPARE(g_thex.thex_cond[2], 0.2f);
        for (int k = 0; k < 6; ++k) {
            if (k != 2) {
                QCOMPARE(g_thex.thex_cond[k], before.thex_cond[k]);
            }
        }
        page->thex_list_cubeface->setCurrentIndex(0);
        QCOMPARE(child<QLineEdit>("thex_txt_ccond")->text(), QStringLiteral("0,01"));
        page->thex_list_cubeface->setCurrentIndex(3);
        QCOMPARE(child<QLineEdit>("thex_txt_ccond")->text(), QStringLiteral("0,2"));

        // An initial absorptivity equal to the face's own limit is refused, whatever other faces hold.
        g_thex.thex_alpha_lim[2] = 0.1f;
        QCOMPARE(commit(child<QLineEdit>("thex_txt_calfa0"), QStringLiteral("0,5")),
                 QStringList{range_head + "0 <= Valeur <= 0,494" + ageing_lim_note("0,494", "0,5")});

        // A project opened afterwards: every box shows the loaded values, the list is back on "Face X".
        g_thex.thex_panel_area = 2.5f;
        g_thex.thex_mass[6] = 11.0f;
        g_thex.thex_t99[0] = 1234;
        conf->update_powerconf();
        QCOMPARE(page->thex_list_cubeface->currentText(), QStringLiteral("Face X"));
        QCOMPARE(child<QLineEdit>("thex_txt_aire")->text(), QStringLiteral("2,5"));
        QCOMPARE(child<QLineEdit>("thex_txt_cmass")->text(), QStringLiteral("11"));
        QCOMPARE(child<QLineEdit>("thex_txt_t99_0")->text(), QStringLiteral("1234"));
    }
};

QTEST_MAIN(power_conf_thermal_uitest)
#include "power_conf_thermal_uitest.moc"
