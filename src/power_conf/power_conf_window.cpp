#include "power_conf/power_conf_window.h"

#include "common/field_commit_widget.h"
#include "common/run_hold_gui.h"
#include "power_conf/power_conf_battery_tab_widget.h"
#include "power_conf/power_conf_cells_tab_widget.h"
#include "power_conf/power_conf_geometry_tab_widget.h"
#include "power_conf/power_conf_management_tab_widget.h"
#include "power_conf/power_conf_thermal_tab_widget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A page whose controls are placed by hand: its minimum size is the box around them, so that the
// window cannot be made so small that it cuts them.
void fit_minimum_to_controls(QWidget* page)
{
    QRect box;
    for (const QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        box |= c->geometry();
    }
    page->setMinimumSize(box.right() + 1 + 4, box.bottom() + 1 + 4);
}

}  // namespace

power_conf::power_conf(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("power_conf"));
    setWindowTitle(QStringLiteral("Définition système énergie"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Every control here writes a power parameter unless it says otherwise.
    holds_the_project(this);
    // Fits a screen of 1366 x 768 under its title bar and a panel.
    resize(1250, 640);

    Onglet_power = new QTabWidget(this);
    Onglet_power->setObjectName(QStringLiteral("Onglet_power"));
    page_geometrie = new power_conf_geometry_tab(Onglet_power);
    Onglet_power->addTab(page_geometrie, QStringLiteral("Géométrie panneaux"));
    page_cellules = new power_conf_cells_tab(Onglet_power);
    Onglet_power->addTab(page_cellules, QStringLiteral("Cellules solaires"));
    page_thermique = new power_conf_thermal_tab(Onglet_power);
    Onglet_power->addTab(page_thermique, QStringLiteral("Modèle thermique"));
    page_batterie = new power_conf_battery_tab(Onglet_power);
    Onglet_power->addTab(page_batterie, QStringLiteral("Batterie"));
    page_gestion = new power_conf_management_tab(Onglet_power);
    Onglet_power->addTab(page_gestion, QStringLiteral("Gestion  énergie"));

    fit_minimum_to_controls(page_geometrie);
    fit_minimum_to_controls(page_thermique);
    fit_minimum_to_controls(page_gestion);

    bat_onglet_batterie = page_batterie->findChild<QTabWidget*>(QStringLiteral("bat_onglet_batterie"));

    cmd_quit = new QPushButton(QStringLiteral("Quitter"), this);
    cmd_quit->setObjectName(QStringLiteral("cmd_quit"));
    commits_edited_field(cmd_quit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Onglet_power);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmd_quit);
    layout->addLayout(bottom);

    // A type preset chosen in the cells or battery page refreshes every page inside its handler.
    connect(page_cellules, &power_conf_cells_tab::preset_applied, this, &power_conf::update_powerconf,
            Qt::DirectConnection);
    connect(page_batterie, &power_conf_battery_tab::preset_applied, this, &power_conf::update_powerconf,
            Qt::DirectConnection);
    connect(Onglet_power, &QTabWidget::currentChanged, this, &power_conf::Onglet_power_Click);
    connect(cmd_quit, &QPushButton::clicked, this, &power_conf::cmd_quit_Click);
    Form_Load();
}

void power_conf::Form_Load()
{
    update_powerconf();
}

// Page order of the refresh: battery, panel geometry, power management, solar cells, thermal. A battery chart
// that cannot be drawn from the current points keeps its last drawing; every page is filled all the same,
// so that no box keeps an old text that a focus pass would commit.
void power_conf::update_powerconf()
{
    page_batterie->refresh();
    page_geometrie->refresh();
    page_gestion->refresh();
    page_cellules->refresh();
    page_thermique->refresh();
}

// Thermal tab: shows the frame of the current panel configuration.
void power_conf::Onglet_power_Click()
{
    page_thermique->show_frame_of_configuration();
}

// Closing destroys the window; every committed value is already in its parameter.
void power_conf::cmd_quit_Click()
{
    close();
}

void power_conf::show_battery_charge_tab()
{
    Onglet_power->setCurrentIndex(3);
    show();
    raise();
    activateWindow();
    Onglet_power->setCurrentIndex(3);
    bat_onglet_batterie->setCurrentIndex(0);
}
