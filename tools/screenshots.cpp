// Pictures of the configuration windows at their start-up values, for people to look at (the window
// tests check what the windows show; this tool only draws them): the power configuration on each of its
// pages and on the charge and available-capacity curves of its battery, the attitude configuration on
// each of its pages, and the orbit window's pointing frame beside its environment tab.
//
// usage: veskan_screenshots <output folder>   (needs a display, e.g. xvfb-run)

#include "attitude/att_conf_window.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "orbit/orbito_env_tab_widget.h"
#include "orbit/orbito_pointing_tab_widget.h"
#include "power_conf/power_conf_window.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLocale>
#include <QTabWidget>
#include <QTest>

#include <cstdio>

namespace {

QString out_dir;
int failures = 0;

// The window as shown once its pending paints have run, saved as out_dir/name.
void shoot(QWidget* w, const char* name)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w)) {
        std::fprintf(stderr, "%s: window not shown\n", name);
        ++failures;
        return;
    }
    QTest::qWait(100);
    const QString path = QDir(out_dir).filePath(QString::fromLatin1(name));
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "%s: not written\n", qPrintable(path));
        ++failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    out_dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(out_dir)) {
        std::fprintf(stderr, "%s: cannot be made\n", argv[1]);
        return 1;
    }
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    install_activation_tracker();
    set_model_defaults();

    power_conf* power = window_instance<power_conf>();
    const struct {
        int tab;
        const char* name;
    } power_pages[] = {{0, "power_conf_geometry.png"},
                       {1, "power_conf_cells.png"},
                       {2, "power_conf_thermal.png"},
                       {3, "power_conf_battery.png"},
                       {4, "power_conf_management.png"}};
    for (const auto& p : power_pages) {
        power->Onglet_power->setCurrentIndex(p.tab);
        shoot(power, p.name);
    }
    power->Onglet_power->setCurrentIndex(3);
    power->bat_onglet_batterie->setCurrentIndex(0);
    shoot(power, "power_conf_battery_charge.png");
    power->bat_onglet_batterie->setCurrentIndex(3);
    shoot(power, "power_conf_battery_cdispo.png");
    unload_window<power_conf>();

    att_conf* attitude = window_instance<att_conf>();
    const char* const attitude_pages[] = {"att_conf_masses_tab.png", "att_conf_surfaces_tab.png",
                                          "att_conf_actuators_tab.png", "att_conf_control_tab.png"};
    for (int tab = 0; tab < 4; ++tab) {
        attitude->Onglet_att->setCurrentIndex(tab);
        shoot(attitude, attitude_pages[tab]);
    }
    unload_window<att_conf>();

    QWidget orbit_tabs;
    auto* lay = new QHBoxLayout(&orbit_tabs);
    auto* pointing = new orbito_pointing_tab(&orbit_tabs);
    lay->addWidget(pointing, 0, Qt::AlignTop);
    lay->addWidget(new orbito_env_tab(&orbit_tabs));
    pointing->refresh();
    orbit_tabs.resize(1100, 560);
    shoot(&orbit_tabs, "orbito_tabs.png");

    return failures == 0 ? 0 : 1;
}
