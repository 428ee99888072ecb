#pragma once
// Power configuration window: the tabbed editor of the power parameters (panel geometry, solar
// cells, thermal model, battery, power management). One instance, created on first use (its creation
// refreshes every control from the parameters) and destroyed when it is closed.

#include <QWidget>

class QPushButton;
class QTabWidget;
class power_conf_battery_tab;
class power_conf_cells_tab;
class power_conf_geometry_tab;
class power_conf_management_tab;
class power_conf_thermal_tab;

class power_conf : public QWidget {
    Q_OBJECT
public:
    explicit power_conf(QWidget* parent = nullptr);

    // Runs the full refresh; called at creation.
    void Form_Load();
    // Refills every control of the window from the power parameters, page by page; also when the cells
    // or battery page has applied a type preset.
    void update_powerconf();
    // Shows the window on the charge curve of its battery tab.
    void show_battery_charge_tab();

    // Controls (names of the window's design).
    QTabWidget* Onglet_power = nullptr;        // 0 geometry, 1 cells, 2 thermal, 3 battery, 4 management
    QTabWidget* bat_onglet_batterie = nullptr;  // battery sub-strip of the battery page (tab 3): 0 charge,
                                                // 1 discharge, 2 self-discharge, 3 available capacity
    QPushButton* cmd_quit = nullptr;
    power_conf_geometry_tab* page_geometrie = nullptr;
    power_conf_cells_tab* page_cellules = nullptr;
    power_conf_thermal_tab* page_thermique = nullptr;
    power_conf_battery_tab* page_batterie = nullptr;
    power_conf_management_tab* page_gestion = nullptr;

public slots:
    void Onglet_power_Click();
    void cmd_quit_Click();
};
