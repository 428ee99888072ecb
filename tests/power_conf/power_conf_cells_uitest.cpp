// Solar-cell page of the power configuration window, on its own: field commits on focus loss with their
// bounds, couplings and messages, the cell presets, the end-of-life option and the two charts.

#include "common/chart_axis_gui.h"
#include "common/message.h"
#include "model/model_defaults.h"
#include "power/power_file.h"
#include "power/power_records.h"
#include "power_conf/conf_chart_widget.h"
#include "power_conf/power_conf_cells_tab_widget.h"
#include "support/message_capture.h"
#include "support/qstring_print.h"
#include "support/typing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QChart>
#include <QValueAxis>
#include <QtTest>

#include <cmath>

namespace {

const QString blanks22 = QString(22, QLatin1Char(' '));
const QString out_of_range = QStringLiteral("Valeur hors limite !! Saisissez une valeur : \r") + blanks22;

// The line after a refusal at the bound the other incidence angle sets: its field, its tab and, when
// moving it within 0 to 90 degrees can make room for the value refused, the way.
QString max_note(const char* max, bool way)
{
    return QStringLiteral("\rLa borne ") + QLatin1String(max) +
           QStringLiteral(" est l'incidence maximum, fixée dans le champ « Incidence max (°) » de l'onglet « Cellules "
                          "solaires »") +
           (way ? QStringLiteral(" : relevez-la d'abord pour une divergence plus forte.") : QStringLiteral("."));
}
QString div_note(const char* div, bool way)
{
    return QStringLiteral("\rLa borne ") + QLatin1String(div) +
           QStringLiteral(" est la divergence d'incidence, fixée dans le champ « Inc. divergence (°) » de l'onglet « "
                          "Cellules solaires »") +
           (way ? QStringLiteral(" : abaissez-la d'abord pour une incidence maximum plus faible.") : QStringLiteral("."));
}

bool same_cells(const cel_rec& a, const cel_rec& b)
{
    return a.cel_type == b.cel_type && a.cel_isc == b.cel_isc && a.cel_imp == b.cel_imp && a.cel_voc == b.cel_voc &&
           a.cel_vmp == b.cel_vmp && a.cel_disc_dt == b.cel_disc_dt && a.cel_dimp_dt == b.cel_dimp_dt &&
           a.cel_dvoc_dt == b.cel_dvoc_dt && a.cel_dvmp_dt == b.cel_dvmp_dt && a.cel_isc_ratio == b.cel_isc_ratio &&
           a.cel_imp_ratio == b.cel_imp_ratio && a.cel_voc_ratio == b.cel_voc_ratio &&
           a.cel_vmp_ratio == b.cel_vmp_ratio && a.cel_nb_series == b.cel_nb_series &&
           a.cel_nb_parallel == b.cel_nb_parallel && a.cel_surface == b.cel_surface &&
           a.cel_temp_ref == b.cel_temp_ref && a.cel_incidence_div == b.cel_incidence_div &&
           a.cel_incidence_max == b.cel_incidence_max && a.cel_eff == b.cel_eff;
}

}  // namespace

class power_conf_cells_uitest : public QObject {
    Q_OBJECT

    QPointer<QWidget> host;
    power_conf_cells_tab* page = nullptr;
    QLineEdit* sink = nullptr;  // takes the focus away from the field under test
    message_capture messages;

    QLineEdit* box(const char* name) const { return page->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    // Types text into the field and leaves it: the field commits on losing the focus.
    void commit(const char* name, const QString& text)
    {
        QLineEdit* b = box(name);
        QVERIFY2(b, name);
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        type_text(b, text);
        sink->setFocus();
        QCoreApplication::processEvents();
    }

    void make_page()
    {
        delete host;
        host = new QWidget;
        auto* layout = new QVBoxLayout(host);
        page = new power_conf_cells_tab(host);
        sink = new QLineEdit(host);
        sink->setObjectName(QStringLiteral("sink"));
        layout->addWidget(page);
        layout->addWidget(sink);
        host->resize(1100, 720);
        page->refresh();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(host));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        messages.start();
    }

    void init()
    {
        set_model_defaults();
        cel_eol = -1;  // a new page selects "BOL" and clears it
        make_page();
        messages.clear();
    }

    void cleanupTestCase() { delete host; }

    void creationSelectsBolAndShowsTheType()
    {
        QCOMPARE(cel_eol, int16_t(0));
        QVERIFY(page->cel_opt_beol[0]->isChecked());
        QCOMPARE(page->cel_cmb_type->currentIndex(), 0);
        QVERIFY(page->cel_opt_cour->isChecked());
        QVERIFY(!box("cel_txt_radisc")->isEnabled());
        QCOMPARE(box("cel_txt_radisc")->text(), QStringLiteral("1"));
        // 0.86 V x 0.5 A / (1368 W/m2 x 16e-4 m2) = 0.19645 -> "19,6"
        QCOMPARE(page->lbl_eff->text(), QStringLiteral("19,6"));
        QCOMPARE(box("cel_txt_surf")->text(), QStringLiteral("16,00"));
    }

    void anEnergyProjectValueIsKeptWhateverItsType()
    {
        // Values read from a project while the page does not exist, or while it shows another type.
        for (int16_t type : {int16_t(0), int16_t(1), int16_t(2)}) {
            set_model_defaults();
            g_cel.cel_type = type;
            g_cel.cel_isc = 0.6f;
            make_page();
            QCOMPARE(page->cel_cmb_type->currentIndex(), int(type));
            QCOMPARE(g_cel.cel_isc, 0.6f);
            QCOMPARE(box("cel_txt_isc")->text(), QStringLiteral("0,6"));

            g_cel.cel_type = int16_t((type + 1) % 3);
            g_cel.cel_isc = 0.62f;
            page->refresh();
            QCOMPARE(page->cel_cmb_type->currentIndex(), (type + 1) % 3);
            QCOMPARE(g_cel.cel_isc, 0.62f);
            QCOMPARE(box("cel_txt_isc")->text(), QStringLiteral("0,62"));
        }
    }

    void aTypeOutsideTheListChangesNothing()
    {
        g_cel.cel_type = 7;  // an energy project may hold it
        g_cel.cel_isc = 0.6f;
        page->refresh();
        QCOMPARE(g_cel.cel_type, int16_t(7));
        QCOMPARE(page->cel_cmb_type->currentIndex(), 0);
        QCOMPARE(box("cel_txt_isc")->text(), QStringLiteral("0,6"));
    }

    void presetsFillTheRecords()
    {
        page->cel_cmb_type->setCurrentIndex(1);  // "Silicium"
        QCOMPARE(g_cel.cel_type, int16_t(1));
        const struct {
            float got;
            float want;
        } silicium[] = {{g_cel.cel_isc, 1.0f},         {g_cel.cel_imp, 0.95f},        {g_cel.cel_voc, 0.54f},
                        {g_cel.cel_vmp, 0.45f},        {g_cel.cel_disc_dt, 0.0012f}, {g_cel.cel_dimp_dt, 0.0009f},
                        {g_cel.cel_dvoc_dt, -0.002f},  {g_cel.cel_dvmp_dt, -0.002f}, {g_cel.cel_surface, 20.0f}};
        for (const auto& c : silicium) {
            QCOMPARE(c.got, c.want);
        }
        QCOMPARE(box("cel_txt_isc")->text(), QStringLiteral("1"));
        QCOMPARE(box("cel_txt_dimp")->text(), QStringLiteral("0,0009"));
        // 0.45 x 0.95 / (1368 x 20e-4) = 0.15625 -> "15,6"
        QCOMPARE(page->lbl_eff->text(), QStringLiteral("15,6"));

        page->cel_cmb_type->setCurrentIndex(0);  // "AsGa"
        QCOMPARE(g_cel.cel_isc, 0.53f);
        QCOMPARE(g_cel.cel_surface, 16.0f);
        QCOMPARE(page->lbl_eff->text(), QStringLiteral("19,6"));

        g_cel.cel_isc = 0.7f;  // "Autre" keeps every value but refreshes the page
        page->cel_cmb_type->setCurrentIndex(2);
        QCOMPARE(g_cel.cel_isc, 0.7f);
        QCOMPARE(box("cel_txt_isc")->text(), QStringLiteral("0,7"));
        QVERIFY(messages.isEmpty());
    }

    // 710 cells on a panel of 0.5 m2 whose cell side absorbs 0.75 of the 1368 W/m2 (513 W): AsGa cells
    // give at most 710 x 0.7044592 = 500.2 W (Voc x Isc at 0 K: 1.6023 V x 0.439655 A); Silicium cells
    // 710 x 0.7304067 = 518.5887 W (at the product's vertex, 301.15 - 281.67 = 19.48 K: 1.10333 V x
    // 0.662 A). Choosing Silicium is refused with the rule's message, the list back on AsGa. Taken instead:
    // a panel of 518.5887 / (1368 x 0.75) = 0.50545 m2 (0,506 at three digits up), a cell side absorbing
    // 518.5887 / (1368 x 0.5) = 0.75817 (0,759, below its limit 0.77 and within 99 % of it), or
    // 513 / (10 x 0.7304067) = 70.2 strings (70).
    void aPresetThatBreaksARuleIsRefused()
    {
        g_cel.cel_nb_series = 10.0f;
        g_cel.cel_nb_parallel = 71.0f;
        make_page();
        messages.clear();
        const cel_rec before = g_cel;
        page->cel_cmb_type->setCurrentIndex(1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text,
                 QStringLiteral("Les cellules d'un panneau fourniraient 518,5887 W sous 1368 W/m², plus que les 513 W "
                                "qu'absorbe sa face cellules.\rSerait acceptée l'une de ces valeurs : Surface "
                                "(m²/panneau) d'au moins 0,506, Absorptivité initiale de la face cellules d'au moins "
                                "0,759 ou Nb Parallèle d'au plus 70.\rParamètres en cause : Nb Série, Nb Parallèle, Isc, Voc, "
                                "dIsc/dT, dVoc/dT, Surface (m²/panneau), Absorptivité initiale de la face cellules."));
        QCOMPARE(page->cel_cmb_type->currentIndex(), 0);
        QVERIFY(same_cells(before, g_cel));
        QCOMPARE(box("cel_txt_isc")->text(), QStringLiteral("0,53"));
        messages.clear();
        page->cel_cmb_type->setCurrentIndex(2);  // "Autre" loads nothing: taken
        QCOMPARE(g_cel.cel_type, int16_t(2));
        QVERIFY(messages.isEmpty());
    }

    void endOfLifeOptionSetsCelEolAndTheFactorBoxes()
    {
        g_cel.cel_isc_ratio = 0.9f;
        g_cel.cel_imp_ratio = 0.85f;
        page->cel_opt_beol[1]->setChecked(true);
        QCOMPARE(cel_eol, int16_t(-1));
        QVERIFY(box("cel_txt_radisc")->isEnabled());
        QCOMPARE(box("cel_txt_radisc")->text(), QStringLiteral("0,9"));
        QCOMPARE(box("cel_txt_radimp")->text(), QStringLiteral("0,85"));
        // 0.85 x 0.5 A x 0.86 V x 1 / (1368 x 16e-4) = 0.16698 -> "16,7"
        QCOMPARE(page->lbl_eff->text(), QStringLiteral("16,7"));

        page->cel_opt_beol[0]->setChecked(true);
        QCOMPARE(cel_eol, int16_t(0));
        QVERIFY(!box("cel_txt_radimp")->isEnabled());
        QCOMPARE(box("cel_txt_radimp")->text(), QStringLiteral("1"));
        QCOMPARE(g_cel.cel_imp_ratio, 0.85f);  // the factor keeps its value
        QCOMPARE(page->lbl_eff->text(), QStringLiteral("19,6"));

        page->cel_opt_beol[1]->setChecked(true);
        make_page();  // a page created anew starts on "BOL"
        QCOMPARE(cel_eol, int16_t(0));
        QVERIFY(page->cel_opt_beol[0]->isChecked());
    }

    void commitsWithCouplings_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("which");  // 0 isc, 1 imp, 2 voc, 3 vmp, 4 dvmp, 5 ns, 6 tref
        // AsGa preset: Isc 0.53, Imp 0.5, Voc 1.0, Vmp 0.86.
        QTest::newRow("Imp above Isc -> Isc - 0.02") << "cel_txt_imp" << "0,6" << "0,51" << 0.51 << 1;
        QTest::newRow("Isc below Imp -> Imp + 0.02") << "cel_txt_isc" << "0,4" << "0,52" << 0.52 << 0;
        QTest::newRow("Voc equal to Vmp -> Vmp + 0.02") << "cel_txt_voc" << "0,86" << "0,88" << 0.88 << 2;
        QTest::newRow("Vmp above Voc -> Voc - 0.02") << "cel_txt_vmp" << "1,5" << "0,98" << 0.98 << 3;
        QTest::newRow("slope -0.05 accepted") << "cel_txt_dvmp" << "-0,05" << "-0,05" << -0.05 << 4;
        QTest::newRow("fractional cell count") << "cel_txt_ns" << "12,5" << "12,5" << 12.5 << 5;
        QTest::newRow("reference temperature -200 degC") << "cel_txt_tref" << "-200" << "-200" << -200.0 << 6;
        QTest::newRow("reference temperature 200 degC") << "cel_txt_tref" << "200" << "200" << 200.0 << 6;
    }

    void commitsWithCouplings()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, stored);
        QFETCH(int, which);
        commit(field.toLatin1().constData(), typed);
        const float values[] = {g_cel.cel_isc,     g_cel.cel_imp,     g_cel.cel_voc,     g_cel.cel_vmp,
                                g_cel.cel_dvmp_dt, g_cel.cel_nb_series, g_cel.cel_temp_ref};
        QVERIFY(std::fabs(values[which] - stored) < 1e-6);
        QCOMPARE(box(field.toLatin1().constData())->text(), shown);
        QVERIFY(messages.isEmpty());
    }

    // A commit that moves the other value of the pair can leave it just outside the typed range: the
    // project saved then still opens.
    void pairCorrectedPastTheTypedRangeStillOpens()
    {
        // A cell of 100 cm2 with Voc 0.5 V: Voc x Isc at 0 K, (0.5 + 0.002 x 301.15) x (10.01 - 0.0003 x
        // 301.15) = 1.1023 x 9.9197 = 10.93 W, within the 13.68 W of sunlight on the cell.
        commit("cel_txt_surf", QStringLiteral("100"));
        commit("cel_txt_vmp", QStringLiteral("0,4"));
        commit("cel_txt_voc", QStringLiteral("0,5"));
        commit("cel_txt_isc", QStringLiteral("9,995"));
        commit("cel_txt_imp", QStringLiteral("9,99"));
        commit("cel_txt_isc", QStringLiteral("5"));  // below Imp: Isc = Imp + 0.02
        QVERIFY(std::fabs(g_cel.cel_isc - 10.01) < 1e-5);
        QVERIFY(messages.isEmpty());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("paire.pwr"));
        QVERIFY(write_pow_file(file));
        const float isc = g_cel.cel_isc;
        g_cel.cel_isc = 0.53f;
        QVERIFY(read_pow_file(file));
        QCOMPARE(g_cel.cel_isc, isc);
        QVERIFY(messages.isEmpty());
    }

    void refusedValuesKeepTheVariable_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("shown");
        const int excl = int(msg_icon::exclamation);
        QTest::newRow("not a number") << "cel_txt_isc" << "abc" << "Type de donnée non valide"
                                      << int(msg_icon::critical) << "0,53";
        QTest::newRow("Isc 10") << "cel_txt_isc" << "10" << out_of_range + "0 <= Valeur < 10" << excl << "0,53";
        QTest::newRow("slope 0.05") << "cel_txt_dvmp" << "0,05" << out_of_range + "-0,05 <= Valeur < 0,05" << excl
                                    << "-0,002";
        QTest::newRow("area 0") << "cel_txt_surf" << "0" << out_of_range + "0 < Valeur <= 100" << excl << "16,00";
        QTest::newRow("series 10000") << "cel_txt_ns" << "10000" << out_of_range + "0 <= Valeur < 10000" << excl << "1";
        QTest::newRow("reference temperature below -200 degC")
            << "cel_txt_tref" << "-300" << out_of_range + "-200 <= Valeur <= 200" << excl << "28";
        QTest::newRow("reference temperature above 200 degC")
            << "cel_txt_tref" << "200,5" << out_of_range + "-200 <= Valeur <= 200" << excl << "28";
        // An Isc slope of -0.05 A/degC raises Isc to 0.53 + 0.05 x 301.15 = 15.5875 A at 0 K, where Voc
        // is 1 + 0.002 x 301.15 = 1.6023 V: 24.97585 W against 1368 W/m2 x 16 cm2 = 2.1888 W. A cell of
        // 24.97585 / 1368 m2 = 182.6 cm2 would take it, beyond the 100 cm2 a cell may have.
        QTest::newRow("efficiency above 100 %")
            << "cel_txt_disc" << "-0,05"
            << QStringLiteral("Rendement de cellule supérieur à 100 % : Voc x Isc atteint 24,97585 W à 0 K pour "
                              "2,1888 W de soleil sur la cellule.\rSeraient acceptés des Isc, Voc plus faibles ou "
                              "des dIsc/dT, dVoc/dT plus proches de 0.\rParamètres en cause : Isc, Voc, dIsc/dT, "
                              "dVoc/dT, Isc/Isco, Voc/Voco, Surf cellule (cm²), Tref (°C).")
            << excl << "0,0003";
        // defaults: divergence 50, maximum 75
        QTest::newRow("divergence above 90") << "cel_txt_tetad" << "91" << out_of_range + "0 <= Valeur <= 90"
                                             << excl << "50";
        QTest::newRow("divergence at the maximum")
            << "cel_txt_tetad" << "75" << "Valeur excessive !! Saisissez une valeur < 75" + max_note("75", true) << excl
            << "50";
        QTest::newRow("maximum below divergence")
            << "cel_txt_tetam" << "40" << "Valeur insuffisante! Saisissez une valeur > 50" + div_note("50", true) << excl
            << "75";
    }

    void refusedValuesKeepTheVariable()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, shown);
        const cel_rec before = g_cel;
        commit(field.toLatin1().constData(), typed);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
        QCOMPARE(int(messages[0].icon), icon);
        QCOMPARE(messages[0].title, app_title);
        QCOMPARE(box(field.toLatin1().constData())->text(), shown);
        QTRY_VERIFY(box(field.toLatin1().constData())->hasFocus());
        QVERIFY(same_cells(before, g_cel));
    }

    void incidenceAnglesAgainstEachOther()
    {
        commit("cel_txt_tetam", "60");
        commit("cel_txt_tetad", "60");  // not below the maximum
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Valeur excessive !! Saisissez une valeur < 60") + max_note("60", true));
        commit("cel_txt_tetam", "90");  // accepted, divergence 50 below it
        QCOMPARE(g_cel.cel_incidence_max, 90.0f);
        commit("cel_txt_tetam", "80");
        messages.clear();
        commit("cel_txt_tetad", "90");  // within [0, 90] but not below 80, nor below any maximum
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("Valeur excessive !! Saisissez une valeur < 80") + max_note("80", false));
        QCOMPARE(g_cel.cel_incidence_div, 50.0f);
    }

    // A refusal at the bound the other angle sets names it, its tab, and the way past it while that angle can
    // move within 0 to 90 degrees; a value within the range stated is then taken. Start-up: divergence 50,
    // maximum 75.
    void incidenceRefusalsNameTheOtherAngle()
    {
        struct refusal_case {
            const char* field;
            const char* refused;
            QString message;
            const char* taken;  // within the range stated
            float div;          // the angles then held
            float max;
        };
        const refusal_case table[] = {
            {"cel_txt_tetad", "80", "Valeur excessive !! Saisissez une valeur < 75" + max_note("75", true), "74,5",
             74.5f, 75.0f},
            {"cel_txt_tetam", "74,5", "Valeur insuffisante! Saisissez une valeur > 74,5" + div_note("74,5", true), "90",
             74.5f, 90.0f},
            // No maximum above 90 degrees: no way past it.
            {"cel_txt_tetad", "90", "Valeur excessive !! Saisissez une valeur < 90" + max_note("90", false), "0", 0.0f,
             90.0f},
            // No divergence below 0 degrees.
            {"cel_txt_tetam", "0", "Valeur insuffisante! Saisissez une valeur > 0" + div_note("0", false), "0,5", 0.0f,
             0.5f},
        };
        for (const refusal_case& c : table) {
            messages.clear();
            commit(c.field, QString::fromUtf8(c.refused));
            QVERIFY2(messages.size() == 1, c.refused);
            QCOMPARE(messages[0].text, c.message);
            messages.clear();
            commit(c.field, QString::fromUtf8(c.taken));
            QVERIFY2(messages.isEmpty(), c.taken);
            QCOMPARE(g_cel.cel_incidence_div, c.div);
            QCOMPARE(g_cel.cel_incidence_max, c.max);
        }
        // The way named, followed: the maximum raised to 85 degrees, a divergence of 80 is taken.
        commit("cel_txt_tetam", "85");
        commit("cel_txt_tetad", "80");
        QVERIFY(messages.isEmpty());
        QCOMPARE(g_cel.cel_incidence_div, 80.0f);
    }

    void endOfLifeFactors()
    {
        page->cel_opt_beol[1]->setChecked(true);
        commit("cel_txt_radisc", "1,02");  // upper bound excluded
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, out_of_range + "0 <= Valeur < 1,02");
        messages.clear();
        commit("cel_txt_radisc", "0,9");
        QCOMPARE(g_cel.cel_isc_ratio, 0.9f);
        // Imp x 1.0 = 0.5 >= Isc x 0.9 = 0.477: Isc/Isc0 = 1.0 x 1.02 x 0.5 / 0.53 = 0.9622642
        commit("cel_txt_radimp", "1");
        QCOMPARE(g_cel.cel_imp_ratio, 1.0f);
        QVERIFY(std::fabs(g_cel.cel_isc_ratio - 0.9622642) < 1e-6);
        QCOMPARE(box("cel_txt_radisc")->text(), QStringLiteral("0,9622642"));
        // Vmp x 1 = 0.86 >= Voc x 0.8 = 0.8: Vmp/Vmp0 = 0.8 x 0.98 x 1.0 / 0.86 = 0.9116279
        commit("cel_txt_radvoc", "0,8");
        QVERIFY(std::fabs(g_cel.cel_vmp_ratio - 0.9116279) < 1e-6);
        commit("cel_txt_radvoc", "0");  // 0 accepted
        QCOMPARE(g_cel.cel_voc_ratio, 0.0f);
        QVERIFY(messages.isEmpty());
    }

    void cellAreaShowsTheBeginningOfLifeEfficiency()
    {
        page->cel_cmb_type->setCurrentIndex(1);  // Vmp 0.45, Imp 0.95
        page->cel_opt_beol[1]->setChecked(true);
        g_cel.cel_imp_ratio = 0.5f;
        commit("cel_txt_surf", "100");
        QCOMPARE(box("cel_txt_surf")->text(), QStringLiteral("100,00"));
        commit("cel_txt_surf", "20");
        QCOMPARE(box("cel_txt_surf")->text(), QStringLiteral("20,00"));
        // 0.45 x 0.95 x 10000 / 1368 / 20 = 0.15625, end-of-life factors not applied
        QCOMPARE(page->lbl_eff->text(), QStringLiteral("15,6"));
        QVERIFY(messages.isEmpty());
    }

    void incidenceChart()
    {
        // divergence 60, maximum 80
        g_cel.cel_incidence_div = 60.0f;
        g_cel.cel_incidence_max = 80.0f;
        page->trace_cosaprox_graph();
        const auto& g = page->cosaprox_grid;
        QCOMPARE(g.size(), 91);
        // Parabola just past 60 deg, Taylor form: cos60 - sin60 h + a h^2 with h = 1 deg = 0.0174533 rad,
        // a = (sin60 (tm - td) - cos60) / (tm - td)^2 = (0.866025 x 0.349066 - 0.5) / 0.121847 = -1.622527:
        // 0.5 - 0.0151150 - 0.0004943 = 0.4843907.
        const struct {
            int row;
            double want;
            double tol;
        } rows[] = {{0, 100.0, 1e-12}, {30, 86.60254, 1e-4}, {60, 50.0, 1e-9}, {61, 48.43907, 1e-3},
                    {80, 0.0, 1e-9},   {81, 0.0, 0.0},       {90, 0.0, 0.0}};
        for (const auto& r : rows) {
            QCOMPARE(g[r.row][0], double(r.row));
            QVERIFY2(std::fabs(g[r.row][1] - r.want) <= r.tol, qPrintable(QString::number(g[r.row][1])));
        }
        const QVector<QPointF> pts = page->cel_cosaprox_graph->series_points(0);
        QCOMPARE(pts.size(), 91);
        QCOMPARE(pts[61].y(), g[61][1]);
        QCOMPARE(page->cel_cosaprox_graph->series_label(0), QStringLiteral("cosaprox"));
        QCOMPARE(page->cel_cosaprox_graph->title(), QStringLiteral("Influence de l'incidence"));
        // The incidence axis ends where the data end, at 90 degrees.
        const auto x_axes = page->cel_cosaprox_graph->chart()->axes(Qt::Horizontal);
        QCOMPARE(x_axes.size(), 1);
        const auto* ax = qobject_cast<const QValueAxis*>(x_axes.first());
        QVERIFY(ax);
        QCOMPARE(ax->min(), 0.0);
        QCOMPARE(ax->max(), 90.0);
        // Its seven ticks 15 degrees apart; the response 0 .. 100 %: range 100, quarter 25 rounds to 20.
        QCOMPARE(page->cel_cosaprox_graph->x_axis()->tick_labels(),
                 (QStringList{"0", "15", "30", "45", "60", "75", "90"}));
        QCOMPARE(page->cel_cosaprox_graph->y_axis()->tick_labels(),
                 (QStringList{"0", "20", "40", "60", "80", "100"}));

        // Divergence not below the maximum (an energy project may hold it): cosine then zeros, finite.
        g_cel.cel_incidence_div = 80.0f;
        g_cel.cel_incidence_max = 60.0f;
        page->trace_cosaprox_graph();
        QVERIFY(std::fabs(page->cosaprox_grid[80][1] - 17.36482) < 1e-4);  // 100 cos 80 deg
        QCOMPARE(page->cosaprox_grid[81][1], 0.0);
    }

    void characteristicChart()
    {
        g_cel.cel_nb_series = 10.0f;
        g_cel.cel_nb_parallel = 2.0f;
        page->trace_charac_graph();
        const auto& g = page->charac_grid;
        QCOMPARE(g.size(), 101);
        QCOMPARE(g[0].size(), 6);
        // Short circuit: V = 0, I = 2 strings x 0.53 A = 1.06 A.
        QCOMPARE(g[0][0], 0.0);
        QVERIFY(std::fabs(g[0][1] - 1.06) < 1e-6);
        // Open circuit: V = 10 cells x 1.0 V, I = 0.
        QVERIFY(std::fabs(g[100][0] - 10.0) < 1e-5);
        QVERIFY(std::fabs(g[100][1]) < 1e-5);
        // At the array's Vmp (10 x 0.86 V, row 86) the fit passes through Imp: with E = exp(Voc/a) huge
        // (a = 0.14 / ln(0.53 / 0.03) = 0.04875 V, E = e^20.5), I = Isc - (E (Isc - Imp) - Isc) / (E - 1)
        // = Imp to 1e-8; 2 strings -> 1.0 A.
        QVERIFY(std::fabs(g[86][0] - 8.6) < 1e-5);
        QVERIFY(std::fabs(g[86][1] - 1.0) < 1e-5);
        // 50 degC: Isc = 0.53 + 22 x 0.0003 = 0.5366 A, Voc = 1.0 - 22 x 0.002 = 0.956 V.
        QVERIFY(std::fabs(g[0][3] - 1.0732) < 1e-5);
        QVERIFY(std::fabs(g[100][2] - 9.56) < 1e-5);
        const QVector<QPointF> pts = page->cel_charac_graph->series_points(0);
        QCOMPARE(pts.size(), 101);
        QVERIFY(std::fabs(pts[0].y() - 1.06) < 1e-6);
        QCOMPARE(page->cel_charac_graph->series_label(1), QStringLiteral("50"));
        // Axis numbers as the fields write them (decimal comma). V 0 .. 10: range 10, quarter 2.5 rounds
        // to 2; I 0 .. 1.0882 A (75 degC): range rounded up to 2, quarter 0.5: 0 .. 1.5.
        QCOMPARE(page->cel_charac_graph->x_axis()->tick_labels(), (QStringList{"0", "2", "4", "6", "8", "10"}));
        QCOMPARE(page->cel_charac_graph->y_axis()->tick_labels(), (QStringList{"0,0", "0,5", "1,0", "1,5"}));

        page->cel_opt_puiss->setChecked(true);  // power: V x I
        QCOMPARE(page->charac_grid[0][1], 0.0);
        QVERIFY(std::fabs(page->charac_grid[86][1] - 8.6) < 1e-4);

        // End of life with Isc/Isc0 = 0.9: first row of each curve = 0.9 x the array's Isc at its temperature
        // (75 degC: 0.53 + 47 x 0.0003 = 0.5441 A).
        page->cel_opt_cour->setChecked(true);
        g_cel.cel_isc_ratio = 0.9f;
        g_cel.cel_imp_ratio = 0.85f;
        page->cel_opt_beol[1]->setChecked(true);
        QVERIFY(std::fabs(page->charac_grid[0][1] - 0.9 * 1.06) < 1e-6);
        QVERIFY(std::fabs(page->charac_grid[0][3] - 0.9 * 1.0732) < 1e-5);
        QVERIFY(std::fabs(page->charac_grid[0][5] - 0.9 * 1.0882) < 1e-5);

        // Zero slopes: three identical curves.
        page->cel_opt_beol[0]->setChecked(true);
        for (const char* f : {"cel_txt_disc", "cel_txt_dimp", "cel_txt_dvoc", "cel_txt_dvmp"}) {
            commit(f, "0");
        }
        for (int k = 0; k < 101; ++k) {
            QCOMPARE(page->charac_grid[k][2], page->charac_grid[k][0]);
            QCOMPARE(page->charac_grid[k][5], page->charac_grid[k][1]);
        }

        // No cell in series: the fit has no meaning, the chart stays as it was.
        const cel_chart_grid before = page->charac_grid;
        commit("cel_txt_ns", "0");
        QCOMPARE(g_cel.cel_nb_series, 0.0f);
        QCOMPARE(page->charac_grid, before);
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(power_conf_cells_uitest)
#include "power_conf_cells_uitest.moc"
