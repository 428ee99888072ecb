#include "common/message_box_gui.h"

#include "common/message.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon box_icon(msg_icon icon)
{
    switch (icon) {
    case msg_icon::critical: return QMessageBox::Critical;
    case msg_icon::exclamation: return QMessageBox::Warning;
    case msg_icon::question: return QMessageBox::Question;
    case msg_icon::information: return QMessageBox::Information;
    case msg_icon::none: break;
    }
    return QMessageBox::NoIcon;
}

// A bare carriage return of the message (the original line break) is displayed as a new line.
QString display_text(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

msg_result run_box(const QString& text, msg_icon icon, msg_buttons buttons, const QString& title,
                   msg_default default_button)
{
    QMessageBox box(box_icon(icon), title.isEmpty() ? app_title : title, display_text(text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);

    // The buttons in the order shown; the default one is named by its place (the first when the box
    // has no such button). Escape and the close box answer Cancel where the box has one, and the
    // single button of an OK box.
    QList<QPushButton*> shown;
    switch (buttons) {
    case msg_buttons::ok:
        shown << box.addButton(QMessageBox::Ok);
        box.setEscapeButton(shown[0]);
        break;
    case msg_buttons::ok_cancel:
        shown << box.addButton(QMessageBox::Ok) << box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(shown[1]);
        break;
    case msg_buttons::yes_no:
        shown << box.addButton(QMessageBox::Yes) << box.addButton(QMessageBox::No);
        break;
    case msg_buttons::yes_no_cancel:
        shown << box.addButton(QMessageBox::Yes) << box.addButton(QMessageBox::No)
              << box.addButton(QMessageBox::Cancel);
        box.setEscapeButton(shown[2]);
        break;
    }
    const auto place = static_cast<qsizetype>(default_button);
    box.setDefaultButton(place < shown.size() ? shown[place] : shown[0]);
    box.exec();

    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return msg_result::yes;
    case QMessageBox::No: return msg_result::no;
    case QMessageBox::Cancel: return msg_result::cancel;
    case QMessageBox::Ok: return msg_result::ok;
    default: break;
    }
    // Closed without a button: the box's escape answer.
    switch (buttons) {
    case msg_buttons::ok: return msg_result::ok;
    case msg_buttons::yes_no: return msg_result::no;
    default: return msg_result::cancel;
    }
}

}  // namespace

void install_message_box_handler()
{
    set_message_handler(run_box);
}

bool install_qt_french_translator()
{
    static QTranslator* qt_french = nullptr;
    if (qt_french) {
        return true;
    }
    auto* translator = new QTranslator(qApp);
    if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    qt_french = translator;
    return true;
}
