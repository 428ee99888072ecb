// The program's message boxes: title, text with its line breaks, icon, French buttons, answers.

#include "common/message.h"
#include "common/message_box_gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

struct seen_box {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString default_button;
};

// Reads the box that show_message() opens, then presses the button with the given text
// (or Escape when press is empty).
void answer_next_box(const QString& press, seen_box& seen)
{
    // The zero-delay timer runs this lambda only once show_message() has opened its box and
    // entered its modal loop, since show_message() does not return until the box is answered; seen
    // is captured by reference and lives in boxes() until show_message() returns.
    QTimer::singleShot(0, [&seen, press] {
        QMessageBox* box = nullptr;
        // The last visible QMessageBox among the top-level widgets is taken; when none is found,
        // seen keeps its empty values and the comparisons in boxes() fail on the title.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
                box = b;
            }
        }
        if (!box) {
            return;
        }
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // Every button text is recorded, accelerator ampersands included, so press must match them
        // exactly, for example "&Non" and not "Non".
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == press) {
                // The click is queued rather than made here, so the default button is still read
                // off the open box before the click closes it.
                QTimer::singleShot(0, b, &QAbstractButton::click);
            }
        }
        if (box->defaultButton()) {
            seen.default_button = box->defaultButton()->text();
        }
        // An empty press stands for Escape, which answers cancel in the yes_no_cancel rows;
        // "<Enter>" presses Return, which answers with the box's default button.
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (press == QLatin1String("<Enter>")) {
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
}

}  // namespace

class message_box_uitest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The French translator must be installed before any box opens, so the buttons read "OK",
        // "&Oui", "&Non" and "Annuler"; if installing fails, QVERIFY stops the initialisation and
        // no row runs.
        QVERIFY(install_qt_french_translator());
        // The handler is installed once, before any row calls show_message().
        install_message_box_handler();
    }

    void boxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("shown_title");
        QTest::addColumn<QString>("shown_text");
        QTest::addColumn<int>("shown_icon");
        QTest::addColumn<QStringList>("shown_buttons");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("default_place");  // the button Enter presses, 0 the first

        // Button texts are those of Qt's French translation; the first button is the default.
        QTest::newRow("critical OK, bare carriage return shown as a new line")
            << QStringLiteral("Erreur de lecture\rFichier non trouvable") << int(msg_icon::critical)
            << int(msg_buttons::ok) << QString() << QStringLiteral("OK") << QStringLiteral("VESKAN")
            << QStringLiteral("Erreur de lecture\nFichier non trouvable") << int(QMessageBox::Critical)
            << QStringList{"OK"} << int(msg_result::ok) << 0;
        // A title that is given, here "Configuration", is shown as it stands.
        QTest::newRow("save question, Non")
            << QStringLiteral("Voulez-vous enregistrer le projet ?") << int(msg_icon::none)
            << int(msg_buttons::yes_no_cancel) << QStringLiteral("Configuration") << QStringLiteral("&Non")
            << QStringLiteral("Configuration") << QStringLiteral("Voulez-vous enregistrer le projet ?")
            << int(QMessageBox::NoIcon) << QStringList{"&Oui", "&Non", "Annuler"} << int(msg_result::no) << 0;
        QTest::newRow("save question, Escape is Annuler")
            << QStringLiteral("Voulez-vous enregistrer le projet ?") << int(msg_icon::none)
            << int(msg_buttons::yes_no_cancel) << QStringLiteral("Configuration") << QString()
            << QStringLiteral("Configuration") << QStringLiteral("Voulez-vous enregistrer le projet ?")
            << int(QMessageBox::NoIcon) << QStringList{"&Oui", "&Non", "Annuler"} << int(msg_result::cancel) << 0;
        QTest::newRow("bound error, exclamation")
            << QStringLiteral("Valeur excessive !! Saisissez une valeur <= 5") << int(msg_icon::exclamation)
            << int(msg_buttons::ok) << QString() << QStringLiteral("OK") << QStringLiteral("VESKAN")
            << QStringLiteral("Valeur excessive !! Saisissez une valeur <= 5") << int(QMessageBox::Warning)
            << QStringList{"OK"} << int(msg_result::ok) << 0;
        QTest::newRow("yes/no, Oui") << QStringLiteral("Continuer ?") << int(msg_icon::question)
                                     << int(msg_buttons::yes_no) << QString() << QStringLiteral("&Oui")
                                     << QStringLiteral("VESKAN") << QStringLiteral("Continuer ?")
                                     << int(QMessageBox::Question) << QStringList{"&Oui", "&Non"}
                                     << int(msg_result::yes) << 0;
        QTest::newRow("ok/cancel, Annuler") << QStringLiteral("Lancer ?") << int(msg_icon::information)
                                            << int(msg_buttons::ok_cancel) << QString() << QStringLiteral("Annuler")
                                            << QStringLiteral("VESKAN") << QStringLiteral("Lancer ?")
                                            << int(QMessageBox::Information) << QStringList{"OK", "Annuler"}
                                            << int(msg_result::cancel) << 0;
    }

    void boxes_with_a_named_default_data()
    {
        // Calling boxes_data() adds the same columns and its six rows, all with default place 0,
        // before the rows below that name another default.
        boxes_data();
        // The results question of the attitude simulation: No is the default, so Enter answers No.
        QTest::newRow("results question, Enter is Non")
            << QStringLiteral("Voulez-vouz enregistrez les résultat?") << int(msg_icon::critical)
            << int(msg_buttons::yes_no) << QString() << QStringLiteral("<Enter>") << QStringLiteral("VESKAN")
            << QStringLiteral("Voulez-vouz enregistrez les résultat?") << int(QMessageBox::Critical)
            << QStringList{"&Oui", "&Non"} << int(msg_result::no) << 1;
        QTest::newRow("third of three, Enter is Annuler")
            << QStringLiteral("Continuer ?") << int(msg_icon::question) << int(msg_buttons::yes_no_cancel)
            << QString() << QStringLiteral("<Enter>") << QStringLiteral("VESKAN") << QStringLiteral("Continuer ?")
            << int(QMessageBox::Question) << QStringList{"&Oui", "&Non", "Annuler"} << int(msg_result::cancel) << 2;
        QTest::newRow("first by default, Enter is Oui")
            << QStringLiteral("Continuer ?") << int(msg_icon::question) << int(msg_buttons::yes_no) << QString()
            << QStringLiteral("<Enter>") << QStringLiteral("VESKAN") << QStringLiteral("Continuer ?")
            << int(QMessageBox::Question) << QStringList{"&Oui", "&Non"} << int(msg_result::yes) << 0;
        // Place 2 with a single OK button is past the end, so the expected default falls back to
        // the first button and Enter answers ok.
        QTest::newRow("a place beyond the buttons is the first")
            << QStringLiteral("Erreur") << int(msg_icon::critical) << int(msg_buttons::ok) << QString()
            << QStringLiteral("<Enter>") << QStringLiteral("VESKAN") << QStringLiteral("Erreur")
            << int(QMessageBox::Critical) << QStringList{"OK"} << int(msg_result::ok) << 2;
    }

    // QFETCH reads the data of the test function that is running, so boxes() checks the rows of
    // boxes_with_a_named_default_data here.
    void boxes_with_a_named_default() { boxes(); }

    void boxes()
    {
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(QString, title);
        QFETCH(QString, press);
        QFETCH(QString, shown_title);
        QFETCH(QString, shown_text);
        QFETCH(int, shown_icon);
        QFETCH(QStringList, shown_buttons);
        QFETCH(int, answer);
        QFETCH(int, default_place);

        seen_box seen;
        // The answer must be queued before show_message(), because show_message() blocks until the
        // box is answered.
        answer_next_box(press, seen);
        const msg_result result = show_message(text, static_cast<msg_icon>(icon), static_cast<msg_buttons>(buttons),
                                               title, static_cast<msg_default>(default_place));
        QCOMPARE(seen.title, shown_title);
        QCOMPARE(seen.text, shown_text);
        QCOMPARE(int(seen.icon), shown_icon);
        // Both lists are sorted, so only the set of button texts is checked and not the order in
        // which buttons() returns them.
        QStringList sorted_seen = seen.buttons;
        QStringList sorted_expected = shown_buttons;
        sorted_seen.sort();
        sorted_expected.sort();
        QCOMPARE(sorted_seen, sorted_expected);
        // The expected default is the row's button at default_place, or the first when the place
        // is past the end; for example, place 1 with {"&Oui", "&Non"} gives "&Non", and place 2
        // with {"OK"} gives "OK".
        QCOMPARE(seen.default_button,
                 shown_buttons.value(default_place < shown_buttons.size() ? default_place : 0));
        // The result is compared as an int because the answer column stores msg_result as an int.
        QCOMPARE(int(result), answer);
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(message_box_uitest)
#include "message_box_uitest.moc"
