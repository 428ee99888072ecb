// The chart's bitmap export goes through a temporary file renamed over the target: when the disk is full
// or the file size limited, the previous file is kept byte for byte, no temporary file is left behind and
// the failure is shown; otherwise the new bitmap replaces it.

#include "common/sim_control.h"
#include "common/window_registry_gui.h"
#include "model/model_defaults.h"
#include "power/power_exp_data_window.h"
#include "results/results_chart_widget.h"
#include "shell/project_commands_gui.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/message_capture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class results_bitmap_export_uitest : public QObject {
    Q_OBJECT

    QPointer<power_exp_data> w;
    message_capture messages;
    QTemporaryDir dir;
    QString chosen;  // the save dialog's answer

    template <class T>
    T* child(const char* name) const
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    // An earlier bitmap at path: 5400 bytes the export must not touch when it fails.
    static QByteArray old_bitmap()
    {
        QByteArray b("BM");
        while (b.size() < 5400) {
            b.append(static_cast<char>(b.size() % 251));
        }
        return b;
    }

    // The results of a one-hour run at 10 min shown as the chart, then "Enregistrer" onto path, replacing
    // the file there ("Oui" to the question).
    void export_chart(const QString& path)
    {
        chosen = path;
        messages.answers = {msg_result::yes};
        QTest::mouseClick(child<QPushButton>("cmd_save"), Qt::LeftButton);
    }

    // The export's words, then the file and why.
    QString failure(const QString& path, const char* why) const
    {
        const QString file = QDir::toNativeSeparators(path);
        return QStringLiteral("Impossible d'enregistrer le fichier ") + file + QStringLiteral(".\r") + file +
               QStringLiteral(" : ") + QString::fromUtf8(why) + QLatin1Char('.');
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        install_activation_tracker();
        messages.start();
        QVERIFY(dir.isValid());
        set_file_chooser([this](const file_dialog_request&) { return chosen; });
        set_model_defaults();
        g_sim_control.sim_step = 600;
        g_sim_control.sim_date_end = g_sim_control.sim_date_start + 1.0 / 24.0;
        w = window_instance<power_exp_data>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        child<QComboBox>("list_var")->setCurrentIndex(12);
        QTest::mouseClick(child<QLabel>("lab_col_0"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>("cmd_saisir"), Qt::LeftButton);
        QTRY_COMPARE(w->exp_row_count, 7);
        child<QRadioButton>("opt_view_1")->setChecked(true);
    }

    void cleanupTestCase()
    {
        delete w.data();
    }

    void a_bitmap_replaces_the_previous_file()
    {
        const QString path = dir.filePath(QStringLiteral("ok.bmp"));
        QVERIFY(write_bytes(path, old_bitmap()));
        messages.clear();
        export_chart(path);
        QCOMPARE(messages.size(), 1);  // only "replace it?"
        QImage img;
        QVERIFY(img.loadFromData(read_bytes(path), "BMP"));
        QCOMPARE(img.size(), w->chart()->image().size());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("ok")).size(), 1);
    }

    void a_file_size_limit_keeps_the_previous_file()
    {
        const QString path = dir.filePath(QStringLiteral("limit.bmp"));
        QVERIFY(write_bytes(path, old_bitmap()));
        messages.clear();
        {
            file_size_limit limit(100);  // writes past 100 bytes fail (EFBIG)
            QVERIFY(limit.set);
            export_chart(path);
        }
        QCOMPARE(read_bytes(path), old_bitmap());
        QCOMPARE(messages.size(), 2);  // replace it? yes; then the failure
        QCOMPARE(messages[1].text, failure(path, "le fichier dépasse la taille permise"));
        QCOMPARE(messages[1].icon, msg_icon::critical);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("limit")).size(), 1);
    }

    void a_full_disk_keeps_the_previous_file()
    {
        // A small in-memory file system filled to its last byte: mounting one needs the administrator.
        QTemporaryDir mount_dir;
        QVERIFY(mount_dir.isValid());
        const QString disk = mount_dir.path();
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                       QStringLiteral("size=256k"), QStringLiteral("tmpfs"), disk}) != 0) {
            QSKIP("a tmpfs cannot be mounted here (needs root): the full disk is not tried");
        }
        const QString path = disk + QStringLiteral("/full.bmp");
        QVERIFY(write_bytes(path, old_bitmap()));
        {
            QFile filler(disk + QStringLiteral("/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
            while (filler.write(block.left(1)) == 1) {
            }
        }
        messages.clear();
        export_chart(path);
        const QByteArray kept = read_bytes(path);
        const QStringList files = QDir(disk).entryList(QDir::Files);
        QProcess::execute(QStringLiteral("umount"), {disk});
        QCOMPARE(kept, old_bitmap());
        QCOMPARE(files, (QStringList{QStringLiteral("filler"), QStringLiteral("full.bmp")}));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].text, failure(path, "le disque est plein"));
    }
};

QTEST_MAIN(results_bitmap_export_uitest)
#include "results_bitmap_export_uitest.moc"
