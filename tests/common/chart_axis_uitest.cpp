// The value axis of the Qt charts: round ticks over the range it is given, labelled in the locale of
// the fields (French: decimal comma, no group separator; exponent form for huge or tiny steps).
#include "common/chart_axis_gui.h"

#include "support/qstring_print.h"

#include <QLocale>
#include <QtTest>

class chart_axis_uitest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void fitted_ticks_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<int>("intervals");
        QTest::addColumn<QStringList>("labels");
        // The range rounded up to 1, 2 or 5 times a power of ten, divided by the intervals wanted and
        // rounded to the nearest 1, 2 or 5 times a power of ten, gives the step; the ends go out to
        // whole steps.
        QTest::newRow("cell current") << 0.0 << 0.5441 << 4
                                      << QStringList{"0,0", "0,2", "0,4", "0,6"};  // 1 / 4 = 0.25 -> 0.2
        QTest::newRow("battery voltage") << 1.3 << 1.59 << 4
                                         << QStringList{"1,3", "1,4", "1,5", "1,6"};  // 0.5 / 4 -> 0.1
        QTest::newRow("thousands") << 0.0 << 1500.0 << 4
                                   << QStringList{"0", "500", "1000", "1500"};  // 2000 / 4 = 500
        QTest::newRow("both signs") << -180.0 << 167.9 << 3
                                    << QStringList{"-200", "0", "200"};  // 500 / 3 = 167 -> 200
        QTest::newRow("hundredths") << 0.01 << 0.07 << 4
                                    << QStringList{"0,00", "0,02", "0,04", "0,06", "0,08"};  // 0.1 / 4 -> 0.02
        QTest::newRow("huge") << -1.9e42 << 3.8e41 << 3
                              << QStringList{"-2E+42", "0E+00", "2E+42"};  // 5e42 / 3 = 1.7e42 -> 2e42
        QTest::newRow("tiny") << 0.0 << 3.7e-5 << 4
                              << QStringList{"0E+00", "1E-05", "2E-05", "3E-05", "4E-05"};  // 5e-5 / 4 -> 1e-5
        // [1.5, 2.5] around a range of no width: 1 / 4 = 0.25 -> 0.2; 1.5 / 0.2 falls a hair below 7.5
        // in doubles, so the axis starts at 1.4.
        QTest::newRow("no width") << 2.0 << 2.0 << 4
                                  << QStringList{"1,4", "1,6", "1,8", "2,0", "2,2", "2,4", "2,6"};
    }

    void fitted_ticks()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(int, intervals);
        QFETCH(QStringList, labels);
        number_axis axis;
        axis.fit(lo, hi, intervals);
        QCOMPARE(axis.tick_labels(), labels);
        QVERIFY(axis.min() <= lo && axis.max() >= hi);
    }

    void fixed_ticks_keep_their_ends()
    {
        // Seven ticks over 0 .. 90: 15 apart, whole numbers; the labels stand on the values.
        number_axis axis;
        axis.set_ticks(0, 90, 6);
        QCOMPARE(axis.tick_labels(), (QStringList{"0", "15", "30", "45", "60", "75", "90"}));
        QCOMPARE(axis.min(), 0.0);
        QCOMPARE(axis.max(), 90.0);
        QCOMPARE(axis.labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
        QCOMPARE(axis.endValue(QStringLiteral("45")), 45.0);
    }
};

QTEST_MAIN(chart_axis_uitest)
#include "chart_axis_uitest.moc"
