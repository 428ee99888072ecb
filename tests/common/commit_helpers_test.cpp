// Field commit helpers: conversions and bound checks with their messages, focus and previous value.
#include "common/message.h"
#include "common/utilitaires.h"

#include "support/message_capture.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>
#include <vector>

namespace {

// Stands in for an input field: each text written is appended to texts and each focus request is
// counted, so a test can check that a rejected value wrote one text and asked for focus once, and
// that an accepted one touched neither.
struct fake_field : field_ctrl {
    std::vector<QString> texts;
    int focus_calls = 0;
    void set_text(const QString& t) override { texts.push_back(t); }
    void set_focus() override { ++focus_calls; }
};

// Each test runs with a French default locale without group separators, so decimals read and print
// with a comma, and with message capture running so that show_message calls are recorded rather
// than shown.
class CommitHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous default is kept first so that TearDown can put it back and later tests see
        // the locale they started with.
        saved_locale_ = QLocale();
        QLocale fr(QLocale::French);
        fr.setNumberOptions(QLocale::OmitGroupSeparator);
        QLocale::setDefault(fr);
        messages.start();
    }
    void TearDown() override
    {
        // Capture stops before the locale is restored, the reverse of the order in SetUp.
        messages.stop();
        QLocale::setDefault(saved_locale_);
    }
    message_capture messages;
    fake_field field;

private:
    QLocale saved_locale_;
};

// Every range message starts with this head, a carriage return and 22 blanks; the bounds line,
// written in the locale's format, follows it.
const QString range_head = QStringLiteral("Valeur hors limite !! Saisissez une valeur : ") + QChar(13) +
                           QString(22, QLatin1Char(' '));

}  // namespace

TEST_F(CommitHelpers, ConversionsFollowTheLocale)
{
    EXPECT_EQ(conv_dbl(field, QStringLiteral("1,5"), 9.0), 1.5);
    EXPECT_EQ(conv_sng(field, QStringLiteral("0,1"), 9.0f), 0.1f);
    struct row {
        const char* text;
        int32_t expected;
    } lng[] = {{"2,5", 2}, {"3,5", 4}, {"-2,5", -2}, {"7", 7}, {"1e3", 1000}};
    for (const auto& r : lng) {
        // The rows show that a half rounds to the even integer: 2,5 gives 2, 3,5 gives 4 and -2,5
        // gives -2. An exponent is accepted, so 1e3 gives 1000.
        EXPECT_EQ(conv_lng(field, QString::fromLatin1(r.text), 99), r.expected) << r.text;
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(field.texts.empty());
    EXPECT_EQ(field.focus_calls, 0);
}

TEST_F(CommitHelpers, ConversionFailures)
{
    struct row {
        int which;  // 0 double, 1 single, 2 32-bit
        const char* text;
        const char* shown_default;
    } rows[] = {
        {0, "", "2,5"},          {0, "abc", "2,5"},       {0, "1.5.3", "2,5"},
        {1, "1e39", "2,5"},      // beyond the single range
        {1, "x", "2,5"},         {2, "3000000000", "12"},  // beyond 32 bits
        {2, "", "12"},
    };
    for (const auto& r : rows) {
        messages.clear();
        // Field and captured messages are reset for each row, so each row's single message, text
        // and focus call are counted alone.
        field = fake_field{};
        const QString t = QString::fromLatin1(r.text);
        double got = 0;
        if (r.which == 0) {
            got = conv_dbl(field, t, 2.5);
        } else if (r.which == 1) {
            got = conv_sng(field, t, 2.5f);
        } else {
            // The 32-bit result is widened into the same double, so its default 12 compares as
            // 12.0.
            got = conv_lng(field, t, 12);
        }
        EXPECT_EQ(got, r.which == 2 ? 12.0 : 2.5) << r.text;
        ASSERT_EQ(messages.size(), 1) << r.text;
        EXPECT_EQ(messages[0].text, QStringLiteral("Type de donnée non valide"));
        EXPECT_EQ(messages[0].icon, msg_icon::critical);
        EXPECT_EQ(messages[0].buttons, msg_buttons::ok);
        EXPECT_EQ(messages[0].title, QStringLiteral("VESKAN"));
        ASSERT_EQ(field.texts.size(), 1u);
        // The default goes back into the field in the locale's format, hence 2,5 with a comma.
        EXPECT_EQ(field.texts[0], QString::fromLatin1(r.shown_default));
        EXPECT_EQ(field.focus_calls, 1);
    }
}

TEST_F(CommitHelpers, RangeCheck)
{
    struct row {
        double v;
        bool incl_max, incl_min;
        bool accepted;
        const char* tail;  // second line after the 22 blanks
    } rows[] = {
        {1, true, true, true, ""},
        {2, true, true, true, ""},
        {1.5, false, false, true, ""},
        {0.99, true, true, false, "1 <= Valeur <= 2"},
        {2.01, true, true, false, "1 <= Valeur <= 2"},
        {2, false, true, false, "1 <= Valeur < 2"},
        {1, true, false, false, "1 < Valeur <= 2"},
        {std::numeric_limits<double>::quiet_NaN(), true, true, false, "1 <= Valeur <= 2"},
    };
    for (const auto& r : rows) {
        messages.clear();
        field = fake_field{};
        // Arguments run value, upper bound and whether it is included, lower bound and whether it
        // is included, then the fallback. NaN fails every comparison and is rejected like a value
        // out of range.
        const double got = check_range(field, r.v, 2, r.incl_max, 1, r.incl_min, 1.25);
        if (r.accepted) {
            EXPECT_EQ(got, r.v);
            EXPECT_TRUE(messages.empty());
            EXPECT_TRUE(field.texts.empty());
            EXPECT_EQ(field.focus_calls, 0);
        } else {
            EXPECT_EQ(got, 1.25) << r.v;
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, range_head + QString::fromLatin1(r.tail)) << r.v;
            EXPECT_EQ(messages[0].icon, msg_icon::exclamation);
            EXPECT_EQ(messages[0].buttons, msg_buttons::ok);
            EXPECT_EQ(messages[0].title, QStringLiteral("VESKAN"));
            ASSERT_EQ(field.texts.size(), 1u);
            EXPECT_EQ(field.texts[0], QStringLiteral("1,25"));
            EXPECT_EQ(field.focus_calls, 1);
        }
    }
}

TEST_F(CommitHelpers, BoundTextsInTheirOwnType)
{
    // Decimal bounds with the locale's separator; a single bound keeps 7 digits, an integer is whole.
    check_range(field, 1.0, 0.95, true, 0.05, true, 0.5);
    // Printed at full precision, 0.95f would not read 0,95; seven significant digits give it back.
    check_range(field, 1.0f, 0.95f, true, 0.05f, true, 0.5f);
    check_range(field, static_cast<int16_t>(20), static_cast<int16_t>(12), false, 0, false, static_cast<int16_t>(4));
    // Nothing is reset between the three calls, so the messages pile up in call order and the
    // field keeps the last fallback.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].text, range_head + QStringLiteral("0,05 <= Valeur <= 0,95"));
    EXPECT_EQ(messages[1].text, range_head + QStringLiteral("0,05 <= Valeur <= 0,95"));
    EXPECT_EQ(messages[2].text, range_head + QStringLiteral("0 < Valeur < 12"));
    EXPECT_EQ(field.texts.back(), QStringLiteral("4"));
}

TEST_F(CommitHelpers, MaxAndMinChecks)
{
    struct row {
        int kind;  // 0 max, 1 min
        double v, bound;
        bool incl, accepted;
        const char* text;
    } rows[] = {
        {0, 10, 10, true, true, ""},
        {0, 10, 10, false, false, "Valeur excessive !! Saisissez une valeur < 10"},
        {0, 10.5, 10, true, false, "Valeur excessive !! Saisissez une valeur <= 10"},
        {0, -3, 10, false, true, ""},
        {1, 0, 0, false, false, "Valeur insuffisante! Saisissez une valeur > 0"},
        {1, 0.001, 0, false, true, ""},
        {1, 0, 0, true, true, ""},
        {1, -0.5, 0, true, false, "Valeur insuffisante! Saisissez une valeur >= 0"},
        {1, 1, 1.5, true, false, "Valeur insuffisante! Saisissez une valeur >= 1,5"},
    };
    for (const auto& r : rows) {
        messages.clear();
        field = fake_field{};
        // The rejection texts differ in punctuation, "!!" for an excessive value and a single "!"
        // for an insufficient one, and are compared exactly.
        const double got = r.kind == 0 ? check_max(field, r.v, r.bound, r.incl, 7.0)
                                       : check_min(field, r.v, r.bound, r.incl, 7.0);
        EXPECT_EQ(got, r.accepted ? r.v : 7.0) << r.text;
        if (r.accepted) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(field.focus_calls, 0);
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, QString::fromUtf8(r.text));
            EXPECT_EQ(messages[0].icon, msg_icon::exclamation);
            ASSERT_EQ(field.texts.size(), 1u);
            EXPECT_EQ(field.texts[0], QStringLiteral("7"));
            EXPECT_EQ(field.focus_calls, 1);
        }
    }
}

TEST(Clamp, LimitsSilently)
{
    struct row {
        double x, vmin, vmax, expected;
    } rows[] = {{5, 0, 1, 1}, {-1, 0, 1, 0}, {0.5, 0, 1, 0.5}, {5, 3, 2, 2}, {2.5, 3, 2, 2}, {-1, 3, 2, 3}};
    for (const auto& r : rows) {
        double x = r.x;
        // clamp writes the limited value back into x as well as returning it. When vmin exceeds
        // vmax, the rows show the upper bound is applied first: 2.5 with bounds 3 and 2 becomes 2,
        // not 3, and only a value not above vmax, such as -1, is raised to vmin.
        EXPECT_EQ(clamp(x, r.vmin, r.vmax), r.expected);
        EXPECT_EQ(x, r.expected);
    }
}

TEST(Message, DefaultAnswersAndHandlerChain)
{
    // Removing the handler returns the one in place, which is kept to be restored at the end. With
    // no handler installed, show_message answers with the first button of each set, ok or yes.
    const message_handler saved = set_message_handler(nullptr);
    EXPECT_EQ(show_message(QStringLiteral("a")), msg_result::ok);
    EXPECT_EQ(show_message(QStringLiteral("a"), msg_icon::question, msg_buttons::yes_no), msg_result::yes);
    EXPECT_EQ(show_message(QStringLiteral("a"), msg_icon::question, msg_buttons::yes_no_cancel), msg_result::yes);
    EXPECT_EQ(show_message(QStringLiteral("a"), msg_icon::question, msg_buttons::ok_cancel), msg_result::ok);
    QString title;
    msg_default default_button = msg_default::third;
    // The handler captures title and default_button by reference, so it must be replaced before
    // this test returns; the last set_message_handler call does that.
    set_message_handler([&](const QString&, msg_icon, msg_buttons, const QString& t, msg_default d) {
        title = t;
        default_button = d;
        return msg_result::no;
    });
    EXPECT_EQ(show_message(QStringLiteral("a"), msg_icon::question, msg_buttons::yes_no), msg_result::no);
    // When no title is passed, the handler receives VESKAN, the title the captured messages also
    // carry.
    EXPECT_EQ(title, QStringLiteral("VESKAN"));
    EXPECT_EQ(default_button, msg_default::first);  // unless named, the first button is the default
    show_message(QStringLiteral("a"), msg_icon::none, msg_buttons::ok, QStringLiteral("Ouvrir"));
    EXPECT_EQ(title, QStringLiteral("Ouvrir"));
    show_message(QStringLiteral("a"), msg_icon::critical, msg_buttons::yes_no, QString(), msg_default::second);
    EXPECT_EQ(default_button, msg_default::second);
    // Restoring the saved handler returns the lambda installed above, which shows that the chain
    // hands back the handler it replaces.
    const message_handler mine = set_message_handler(saved);
    ASSERT_TRUE(static_cast<bool>(mine));
}
