// VESKAN: satellite orbit, power and attitude simulator. Starts on the start-up window.

#include "common/message_box_gui.h"
#include "common/window_registry_gui.h"
#include "power/power_bat.h"
#include "power_conf/power_conf_window.h"
#include "shell/frm_first_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    // Standard dialogs and boxes (file dialogs, Yes/No buttons) in French.
    install_qt_french_translator();
    install_message_box_handler();
    install_activation_tracker();
    show_power_conf_battery_tab = [] { window_instance<power_conf>()->show_battery_charge_tab(); };

    auto* first = window_instance<frmFirst>();
    first->show();
    return app.exec();
}
