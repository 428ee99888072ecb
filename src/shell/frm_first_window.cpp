/*
 * Start-up window: a fixed-size picture with an OK button, centred on the primary screen's free
 * area. The OK click fetches the main window through the registry before closing itself, then
 * shows it; closing also deletes this window.
 */
#include "shell/frm_first_window.h"

#include "common/window_registry_gui.h"
#include "shell/menu_window.h"
#include "shell/shell_icons_gui.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
// The window and its picture share one size, so the picture fills the window.
constexpr int picture_width = 540;
constexpr int picture_height = 360;
}  // namespace

frmFirst::frmFirst(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFirst"));
    setWindowTitle(QStringLiteral("VESKAN"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture_width, picture_height);

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setGeometry(0, 0, picture_width, picture_height);
    picture_->setPixmap(startup_picture(QSize(picture_width, picture_height)));

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    // The button's right edge sits 20 px and its bottom 18 px in from the corner: 540 - 110 + 90 =
    // 520, 360 - 46 + 28 = 342.
    cmdOK_->setGeometry(picture_width - 110, picture_height - 46, 90, 28);
    cmdOK_->setDefault(true);
    cmdOK_->setFocus();
    connect(cmdOK_, &QPushButton::clicked, this, &frmFirst::cmdOK_Click);

    // With no primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(picture_width / 2, picture_height / 2));
    }
}

void frmFirst::cmdOK_Click()
{
    // The main window is created (and loaded) before this window goes, so that the program never
    // runs without a window.
    menu* main_window = window_instance<menu>();
    close();
    main_window->show();
}
