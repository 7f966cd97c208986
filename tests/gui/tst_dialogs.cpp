// Message boxes as Windows users know them (texts, default button, keys),
// the seams that answer for a person, font substitution, and the inert
// foreground calls where there is no X11 display.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTimer>

#include "Dialogs.h"
#include "FontDialog.h"
#include "FontFamily.h"
#include "Foreground.h"
#include "Fonts.h"
#include "WindowMessages.h"

namespace {

// Filled in by the timer in messageBox() while the box is open, and compared only after showBox()
// has returned, so everything is copied out of the box rather than read through a pointer to it.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Stays empty when the box has no default button, which then fails the comparison with the
    // expected text.
    QString defaultText;
};

}  // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data. The dialog calls block until the dialog closes, so a test with a real dialog
// first arms a timer; its lambda runs inside the dialog's event loop, copies what it sees into
// locals and closes the dialog. The checks on those locals follow once the call has returned. A
// failing check inside a lambda leaves only the lambda, not the test.
class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after every test function and every data row, so a test that switched the
    // seams on cannot leave them on for one that waits for a real dialog.
    void cleanup() { Dialogs::Seams::enable(false); }
    void messageBox_data();
    void messageBox();
    void crBecomesLineBreak();
    void typingDoesNotAnswerABoxOverIt_data();
    void typingDoesNotAnswerABoxOverIt();
    void linesStayWholeWhereThereIsRoom_data();
    void linesStayWholeWhereThereIsRoom();
    void longLinesBreakBetweenPhrases_data();
    void longLinesBreakBetweenPhrases();
    void boxOnANarrowScreenBreaksNoWord();
    void promptOnANarrowScreenBreaksNoWord();
    void fileDialogSidebarShowsItsNames();
    void seamDefaults_data();
    void seamDefaults();
    void seamQueues();
    void fontSubstitution_data();
    void fontSubstitution();
    void foregroundInertOffscreen();
    void fontDialogOffersFamilyAndSize_data();
    void fontDialogOffersFamilyAndSize();
    void familiesOffered_data();
    void familiesOffered();
};

namespace {
using Dialogs::Answer;
using Dialogs::BoxIcon;
using Dialogs::BoxStyle;

// Shows a box as the program does: a question asks, anything else tells.
Answer showBox(const BoxStyle &style, const QString &text, const QString &caption)
{
    // Tested before question, so a style with both flags set still goes to the call that can
    // return Cancel.
    if (style.cancellable) return Dialogs::askOrCancel(nullptr, text, caption, style.icon, style.defaultAnswer);
    if (style.question) return Dialogs::ask(nullptr, text, caption, style.icon, style.defaultAnswer);
    Dialogs::tell(nullptr, text, caption, style.icon);
    // tell() gives no answer to pass on; Yes stands for OK here, which is why the rows with a
    // single button expect Yes for Enter and Escape alike.
    return Answer::Yes;
}
}  // namespace

void TestDialogs::messageBox_data()
{
    QTest::addColumn<BoxStyle>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    QTest::addColumn<int>("icon");
    // A Qt::Key, or 0 for no key at all: messageBox() then closes the box with reject().
    QTest::addColumn<int>("key");
    QTest::addColumn<Answer>("answer");

    // The ampersand marks the shortcut letter and is part of what the button's text() returns, so
    // it belongs in the expected strings. The order counts too, as the lists are compared as a
    // whole.
    const QStringList yesNo = {"はい(&Y)", "いいえ(&N)"};
    QTest::newRow("ok, Enter") << BoxStyle::message(BoxIcon::Error) << QStringList{"OK"} << "OK"
                               << int(QMessageBox::Critical) << int(Qt::Key_Return) << Answer::Yes;
    // With one button there is nothing to choose; the row shows that Escape closes the box as
    // Enter does.
    QTest::newRow("ok, Escape") << BoxStyle::message(BoxIcon::Warning) << QStringList{"OK"} << "OK"
                                << int(QMessageBox::Warning) << int(Qt::Key_Escape) << Answer::Yes;
    QTest::newRow("information") << BoxStyle::message(BoxIcon::Information) << QStringList{"OK"} << "OK"
                                 << int(QMessageBox::Information) << int(Qt::Key_Return) << Answer::Yes;
    QTest::newRow("yes/no, Enter takes yes") << BoxStyle::asking(BoxIcon::Question, Answer::Yes) << yesNo << yesNo[0]
                                             << int(QMessageBox::Question) << int(Qt::Key_Return) << Answer::Yes;
    QTest::newRow("no by default, Enter takes no")
        << BoxStyle::asking(BoxIcon::Question, Answer::No) << yesNo << yesNo[1] << int(QMessageBox::Question)
        << int(Qt::Key_Return) << Answer::No;
    // The default is the opposite of the expected answer in this row and the next, so the result
    // can only come from the letter pressed and not from the default button.
    QTest::newRow("Y answers yes") << BoxStyle::asking(BoxIcon::Question, Answer::No) << yesNo << yesNo[1]
                                   << int(QMessageBox::Question) << int(Qt::Key_Y) << Answer::Yes;
    QTest::newRow("N answers no") << BoxStyle::asking(BoxIcon::Warning, Answer::Yes) << yesNo << yesNo[0]
                                  << int(QMessageBox::Warning) << int(Qt::Key_N) << Answer::No;
    // Yes is the default here, so this shows that Escape goes to No and does not simply take the
    // default.
    QTest::newRow("Escape answers no") << BoxStyle::asking(BoxIcon::None, Answer::Yes) << yesNo << yesNo[0]
                                       << int(QMessageBox::NoIcon) << int(Qt::Key_Escape) << Answer::No;
    // With キャンセル: Escape and a box closed by the program (key 0) call it off.
    const QStringList yesNoCancel = {"はい(&Y)", "いいえ(&N)", "キャンセル"};
    // Shared by the four rows below, which differ only in the key and the answer. With Yes as the
    // default, neither No nor Cancel can come from the default button.
    const BoxStyle cancellable = BoxStyle::askingOrCancel(BoxIcon::Question, Answer::Yes);
    QTest::newRow("with cancel, Enter takes yes") << cancellable << yesNoCancel << yesNoCancel[0]
                                                  << int(QMessageBox::Question) << int(Qt::Key_Return) << Answer::Yes;
    QTest::newRow("with cancel, N answers no") << cancellable << yesNoCancel << yesNoCancel[0]
                                               << int(QMessageBox::Question) << int(Qt::Key_N) << Answer::No;
    QTest::newRow("with cancel, Escape cancels") << cancellable << yesNoCancel << yesNoCancel[0]
                                                 << int(QMessageBox::Question) << int(Qt::Key_Escape) << Answer::Cancel;
    QTest::newRow("with cancel, closed by the program") << cancellable << yesNoCancel << yesNoCancel[0]
                                                        << int(QMessageBox::Question) << 0 << Answer::Cancel;
}

void TestDialogs::messageBox()
{
    QFETCH(BoxStyle, style);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultButton);
    QFETCH(int, icon);
    QFETCH(int, key);
    QFETCH(Answer, answer);

    SeenBox seen;
    // A repeating timer, because the box may not yet be active and visible at the first tick; the
    // lambda returns and tries again 10 ms later until it is.
    auto *timer = new QTimer(this);
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, [&seen, timer, key] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the key is sent, so that no further tick handles the same box again while
        // it is closing.
        timer->stop();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        if (box->defaultButton())
            seen.defaultText = box->defaultButton()->text();
        if (key)
            QTest::keyClick(box, Qt::Key(key));
        else
            box->reject();
    });
    // Has to run before showBox(), which does not return until the lambda has closed the box.
    timer->start();
    const Answer got = showBox(style, QStringLiteral("この行を削除しますか？"), QStringLiteral("VorPass Ver1.8"));
    // The lambda holds a reference to the local seen, so the timer goes before that local does.
    delete timer;
    QCOMPARE(got, answer);
    QCOMPARE(seen.title, QStringLiteral("VorPass Ver1.8"));
    QCOMPARE(seen.text, QStringLiteral("この行を削除しますか？"));
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultText, defaultButton);
}

// A lone CR and a CR LF pair each become one line feed, so the sample with one of each ends up
// with two breaks and not three. The tags in it must come through as literal characters.
void TestDialogs::crBecomesLineBreak()
{
    QString shown;
    // Fires once the event loop of the box opened below is running; the QTRY macro then keeps
    // handling events until the box is the active modal widget.
    QTimer::singleShot(0, this, [&shown] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        shown = box->text();
        // With automatic format detection Qt could take the tags for markup and show the third
        // line in bold.
        QVERIFY(box->textFormat() == Qt::PlainText);
        box->accept();
    });
    Dialogs::tell(nullptr, QStringLiteral("一行目\r二行目\r\n<b>三行目</b>"), QStringLiteral("t"), BoxIcon::None);
    QCOMPARE(shown, QStringLiteral("一行目\n二行目\n<b>三行目</b>"));
}

// A box that comes up while the user types a password: neither a blank nor
// Enter of that typing answers it; once the keyboard has been quiet, Enter does.
void TestDialogs::typingDoesNotAnswerABoxOverIt_data()
{
    // The keys in the order they are pressed; an empty list is the case of a user who was not
    // typing.
    QTest::addColumn<QList<int>>("typed");
    // Space would normally press the focused button and Enter the default one, so either could
    // close the box unread.
    QTest::newRow("a password with a blank, then Enter")
        << QList<int>{Qt::Key_P, Qt::Key_A, Qt::Key_Space, Qt::Key_W, Qt::Key_Return};
    // Escape would normally reject the box, so it has to be held back as well.
    QTest::newRow("Escape") << QList<int>{Qt::Key_Escape};
    QTest::newRow("nothing typed") << QList<int>{};
}

void TestDialogs::typingDoesNotAnswerABoxOverIt()
{
    QFETCH(QList<int>, typed);
    bool openAfterTyping = false, answeredByEnter = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Looked up again for each key, because the focus can move between keys; the box itself
        // takes the key when no widget has the focus.
        const auto target = [box] { return QApplication::focusWidget() ? QApplication::focusWidget() : box; };
        for (int key : typed) {
            QTest::keyClick(target(), Qt::Key(key));
            // The keys come 120 ms apart and the closing Enter about 1020 ms after the last of
            // them (120 + 900). tellOverTyping() must still count the first gap as typing and the
            // second as quiet; changing its timing means checking both numbers.
            QTest::qWait(120);
        }
        openAfterTyping = box->isVisible();
        // The typing has closed the box. Both flags stay false and the checks after the call
        // report it.
        if (!openAfterTyping) return;
        QTest::qWait(900);
        QTest::keyClick(target(), Qt::Key_Return);
        answeredByEnter = !box->isVisible();
        // Closes a box that ignored Enter, so that tellOverTyping() returns and the test fails
        // instead of hanging.
        if (!answeredByEnter) box->done(0);
    });
    const bool swallowed = Dialogs::tellOverTyping(nullptr, QStringLiteral("両方あります。"), QStringLiteral("t"),
                                                   BoxIcon::Information);
    QVERIFY(openAfterTyping);
    QVERIFY(answeredByEnter);
    // The return value tells the caller whether keys were held back: true for the two rows that
    // type, false for the empty one.
    QCOMPARE(swallowed, !typed.isEmpty());
}

// A line a little wider than Qt's usual box is shown whole (a wrap would
// break inside a Japanese word); one wider than the screen allows still wraps.
void TestDialogs::linesStayWholeWhereThereIsRoom_data()
{
    QTest::addColumn<QString>("text");
    // Whether the widest line, measured in the label's font, must fit the label's width.
    QTest::addColumn<bool>("whole");
    QTest::newRow("short") << QStringLiteral("この行を削除しますか？") << true;
    // Each CR ends a line and the lines are measured one by one, so it is the longest sentence
    // that has to fit, not the whole text.
    QTest::newRow("the export warning")
        << QStringLiteral("書き出すCSVファイルには、すべてのパスワードが暗号化されずにそのまま書かれます。\r"
                          "誰でも読める場所に置かず、使い終わったら削除してください。\r\r書き出しますか？")
        << true;
    // One run of a single kanji, with no blank or punctuation to break at.
    QTest::newRow("longer than any screen") << QString(400, QChar(u'字')) << false;
}

void TestDialogs::linesStayWholeWhereThereIsRoom()
{
    QFETCH(QString, text);
    QFETCH(bool, whole);
    int labelWidth = 0, widest = 0, boxWidth = 0;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QTRY_VERIFY(box->isVisible());
        // The object name Qt gives the text label inside a QMessageBox. If it is not found,
        // labelWidth stays 0 and the first check after the call fails.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            labelWidth = label->contentsRect().width();
            for (const QString &line : box->text().split(u'\n'))
                widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
        }
        // Taken with the window frame, since the whole window has to stay on the screen.
        boxWidth = box->frameGeometry().width();
        box->accept();
    });
    Dialogs::tell(nullptr, text, QStringLiteral("t"), BoxIcon::None);
    QVERIFY(labelWidth > 0);
    // Checked both ways: a line expected not to fit must really be wider than the label, or the
    // long row would prove nothing.
    QCOMPARE(widest <= labelWidth, whole);
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    QVERIFY(boxWidth <= screenWidth);
    // A line too long for the screen widens the box to the room it has, not Qt's narrower usual box.
    const int room = (screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000)) - 120;
    // Up to 1024 pixels the whole screen counts, so 800 gives a room of 800 - 120 = 680. Above
    // that it is the width less 480, at most 1000: 1280 gives 800 - 120 = 680 and 1920 gives 1000
    // - 120 = 880.
    if (!whole) QVERIFY2(labelWidth >= room, qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(room)));
}

namespace {
enum class Kind { Hiragana,
                  Katakana,
                  Kanji,
                  Latin,
                  Other };
Kind kindOf(QChar c)
{
    if (c >= u'\u3041' && c <= u'\u309f') return Kind::Hiragana;
    // The long vowel mark lies outside the letter range but counts as katakana, so that パスワード is
    // one run. The middle dot between the two is left out and falls to Other.
    if ((c >= u'\u30a1' && c <= u'\u30fa') || c == u'\u30fc') return Kind::Katakana;
    if (c >= u'\u4e00' && c <= u'\u9fff') return Kind::Kanji;
    // ASCII letters and digits only; full-width ones such as １ come out as Other.
    if (c.isLetterOrNumber() && c.unicode() < 0x80) return Kind::Latin;
    return Kind::Other;
}
// Where a break put into a line would cut a word: between two characters
// of one kind, or before a mark that closes.
QString cutWord(const QString &original, const QString &broken)
{
    // Looks at each pair of neighbouring lines and returns up to four characters from either side
    // of the first bad break. すべ followed by てのパスワード meets hiragana on both sides and gives
    // すべ|てのパス.
    const QStringList lines = broken.split(u'\n');
    for (qsizetype k = 1; k < lines.size(); ++k) {
        const QString &before = lines[k - 1], &after = lines[k];
        // Blank lines have no characters to compare, and a line that stands whole in the original
        // was put there by the text itself and not by the breaking.
        if (before.isEmpty() || after.isEmpty() || original.split(u'\n').contains(after)) continue;
        const QChar last = before.back(), first = after.front();
        // Two neighbours of kind Other may be parted, as punctuation forms no word. The closing
        // marks are refused at the start of a line whatever comes before them, and so is ー, even
        // after kanji or hiragana.
        if ((kindOf(last) == kindOf(first) && kindOf(last) != Kind::Other) || QStringLiteral("、。」）ー").contains(first))
            return before.right(4) + u'|' + after.left(4);
    }
    // Empty means that no word was cut; callers test for that and print the fragment otherwise.
    return {};
}
// Names the family outright, so the measured widths do not hang on the application's default font.
QFont boxFont(int points)
{
    QFont f(QStringLiteral("IPAGothic"));
    f.setPointSize(points);
    return f;
}
}  // namespace

// A line wider than the room breaks between phrases: the words stay whole
// (Qt's own wrap makes 「すべ|てのパスワード」 and 「表計|算ソフト」), every line
// but a phrase longer than the room fits, and no text is lost.
void TestDialogs::longLinesBreakBetweenPhrases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");  // in full-width characters of the box's font
    // Pieces that must each stay on one line. They cover cuts that cutWord() cannot see, those
    // between characters of different kinds.
    QTest::addColumn<QStringList>("whole");
    // Taken from the program itself, so a reworded question is tested as it stands; the words
    // listed below must then still occur in it.
    const QString exportQuestion = WindowMessages::csvExportQuestion();
    const QStringList words{QStringLiteral("すべての"), QStringLiteral("パスワード"), QStringLiteral("表計算ソフト"),
                            QStringLiteral("CSVファイル")};
    // Several widths for one text, so that the end of the line falls at different places in the
    // same phrases.
    for (int room : {10, 13, 17, 22, 40}) QTest::addRow("the export question, %d", room) << exportQuestion << room << words;
    // A kana between two kanji that is no particle belongs to a compound; a
    // particle stays with the bracket before it.
    for (int room : {8, 11, 14, 17, 20}) {
        // A break such as 読み|込めない goes from hiragana to kanji, which cutWord() accepts as a
        // boundary; only the list of whole pieces catches it.
        QTest::addRow("compound verbs, %d", room)
            << QStringLiteral("暗号化に必要なライブラリ %1 を読み込めないため、終了して起動し直してください。") << room
            << QStringList{QStringLiteral("読み込めない"), QStringLiteral("起動し直して")};
        // Here too only the list helps: a bracket is of kind Other, so a break between ） and では
        // would pass cutWord().
        QTest::addRow("a particle after a bracket, %d", room)
            << QStringLiteral("KeePassのデータベース（.kdbx）ではありません。空き行が「分類１」にありません。") << room
            << QStringList{QStringLiteral("（.kdbx）では"), QStringLiteral("「分類１」に")};
    }
    // The three parts are 5, 8 and 5 characters long, so no two neighbours fit into 10 together
    // and both marked places have to be used.
    QTest::newRow("a zero-width space between phrases")
        << QString::fromUtf8("暗号化設定\u200bパスワード再設定\u200b自動ロック") << 10
        << QStringList{QStringLiteral("暗号化設定"), QStringLiteral("パスワード再設定")};
    // Twelve full-width characters hold 24 half-width ones. The path with its blank has 32 and
    // must be broken, but at the blank: the 14 characters before it stay together instead of being
    // split at a slash.
    QTest::newRow("Latin words at blanks") << QStringLiteral("%1 はリンクです。 /home/taro/csv files/vorpass.csv") << 12
                                           << QStringList{QStringLiteral("/home/taro/csv")};
    // Thirty characters in a room of ten: breakAtPhrases() starts a new line for the run but
    // leaves it in one piece.
    QTest::newRow("a phrase wider than the room is left to the label") << QStringLiteral("あいうえお。") + QString(30, u'字')
                                                                       << 10 << QStringList{QString(30, u'字')};
}

void TestDialogs::longLinesBreakBetweenPhrases()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFETCH(QStringList, whole);
    const QFontMetrics metrics(boxFont(14));
    // One kanji is as wide as any full-width character of this font, so the room in characters
    // becomes pixels by multiplying.
    const int width = room * metrics.horizontalAdvance(u'字');
    // The export question separates its lines with CR, while the checks below split and count by
    // line feed.
    text.replace(u'\r', u'\n');
    const QString broken = Dialogs::breakAtPhrases(text, metrics, width);
    QVERIFY2(cutWord(text, broken).isEmpty(), qPrintable(cutWord(text, broken)));
    // Exactly one line must contain the piece. None means it was cut; a piece that stood on two
    // lines would fail as well, so pick pieces that occur on one line only.
    for (const QString &word : whole)
        QVERIFY2(broken.split(u'\n').filter(word).size() == 1, qPrintable(word + u'\n' + broken));
    // Blanks are left out of the comparison because a break may take the place of one. Zero-width
    // spaces are not, so they have to survive the breaking.
    QCOMPARE(QString(broken).remove(u'\n').remove(u' '), QString(text).remove(u'\n').remove(u' '));
    // Breaks are added if, and only if, the first line is too wide. A new row therefore needs a
    // first line that is too wide whenever any of its lines is.
    QCOMPARE(broken.count(u'\n') > text.count(u'\n'), metrics.horizontalAdvance(text.split(u'\n').first()) > width);
    // A line wider than the room is one phrase: no blank or 、。 inside it.
    for (const QString &line : broken.split(u'\n'))
        if (metrics.horizontalAdvance(line) > width)
            QVERIFY2(!line.trimmed().chopped(1).contains(QRegularExpression(QStringLiteral("[ 、。]"))), qPrintable(line));
}

// The export question in a box on a screen too narrow for its lines (a large
// font on the 800-pixel test screen, as scale 2 on a 1024-pixel one): the
// label holds each line it shows whole, and no line breaks inside a word.
void TestDialogs::boxOnANarrowScreenBreaksNoWord()
{
    const QFont before = QApplication::font();
    QApplication::setFont(boxFont(28));
    // The application font is shared by all tests; the guard puts it back even when a failed check
    // returns early.
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QWidget owner;
    owner.show();
    QString shown;
    int labelWidth = 0, widest = 0;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QTRY_VERIFY(box->isVisible());
        if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            // The text is read from the label, as the breaks of interest are those in what is
            // really displayed.
            shown = label->text();
            labelWidth = label->contentsRect().width();
            for (const QString &line : shown.split(u'\n')) widest = qMax(widest, label->fontMetrics().horizontalAdvance(line));
        }
        box->accept();
    });
    const QString text = WindowMessages::csvExportQuestion();
    Dialogs::tell(&owner, text, QStringLiteral("t"), BoxIcon::Question);
    QVERIFY(!shown.isEmpty());
    // Each CR of the original accounts for one line feed; anything beyond that number is a break
    // added for the narrow screen.
    QVERIFY2(shown.count(u'\n') > text.count(u'\r'), qPrintable(shown));
    // If the widest line fits, the label has no reason to wrap once more on its own.
    QVERIFY2(widest <= labelWidth, qPrintable(QStringLiteral("%1 > %2").arg(widest).arg(labelWidth)));
    // Brought to line feeds first, so that cutWord() can recognise the text's own lines.
    QVERIFY2(cutWord(QString(text).replace(u'\r', u'\n'), shown).isEmpty(), qPrintable(shown));
}

// A password prompt's text the same way: inside the screen, no word cut.
void TestDialogs::promptOnANarrowScreenBreaksNoWord()
{
    const QFont before = QApplication::font();
    QApplication::setFont(boxFont(28));
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QString shown;
    int width = 0;
    QTimer::singleShot(0, this, [&] {
        // The password prompt is looked for as a plain QDialog, and the first label found in it is
        // taken as the prompt text.
        QTRY_VERIFY(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QTRY_VERIFY(dialog->isVisible());
        if (auto *label = dialog->findChild<QLabel *>()) shown = label->text();
        width = dialog->frameGeometry().width();
        dialog->reject();
    });
    QString typed;
    const QString text = WindowMessages::newPasswordPrompt();
    // The lambda rejects the dialog, and a prompt called off has to report false.
    QVERIFY(!Dialogs::askPassword(nullptr, text, QStringLiteral("t"), typed));
    QVERIFY2(shown.contains(u'\n'), qPrintable(shown));
    QVERIFY2(cutWord(text, shown).isEmpty(), qPrintable(shown));
    QVERIFY(width <= QGuiApplication::primaryScreen()->availableGeometry().width());
}

// Qt's own folder picker: every sidebar entry (「コンピュータ」, the home
// folder's name) shows whole, not cut to 「コン…」.
void TestDialogs::fileDialogSidebarShowsItsNames()
{
    // In the window's font, as the program shows the picker.
    const QFont before = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("IPAGothic"), 14));
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    // Gives the picker a starting folder that exists, removed again when the test ends.
    QTemporaryDir dir;
    QString folder = dir.path();
    QStringList cut;
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QTRY_VERIFY(dialog->isVisible());
        // Lets pending layout work finish before any widths are read.
        QCoreApplication::processEvents();
        // The object name Qt gives the list of places in its own file dialog.
        if (auto *bar = dialog->findChild<QListView *>(QStringLiteral("sidebar"))) {
            // Without this a missing or empty sidebar would leave the list of cut names empty and
            // the test would pass.
            seen = bar->model()->rowCount() > 0;
            for (int r = 0; r < bar->model()->rowCount(); ++r) {
                const QModelIndex i = bar->model()->index(r, 0);
                const int text = bar->fontMetrics().horizontalAdvance(i.data().toString());
                // An entry needs room for its icon as well as its text; the name counts as cut
                // when the visible width is less than the two together.
                if (bar->viewport()->width() < text + bar->iconSize().width()) cut << i.data().toString();
            }
        }
        dialog->reject();
    });
    QVERIFY(!Dialogs::pickFolder(nullptr, QStringLiteral("バックアップ・フォルダ"), folder));
    QVERIFY(seen);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u',')));
}

void TestDialogs::seamDefaults_data()
{
    QTest::addColumn<BoxStyle>("style");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("ok box") << BoxStyle::message(BoxIcon::Error) << Answer::Yes;
    // With nothing queued the seam answers No although the default button is Yes, so an unanswered
    // question in a test never goes ahead by itself.
    QTest::newRow("question") << BoxStyle::asking(BoxIcon::Question, Answer::Yes) << Answer::No;
    QTest::newRow("question, no by default") << BoxStyle::asking(BoxIcon::None, Answer::No) << Answer::No;
    // Where the box can be called off, the unqueued answer is Cancel rather than No.
    QTest::newRow("question with cancel") << BoxStyle::askingOrCancel(BoxIcon::Question, Answer::Yes) << Answer::Cancel;
}

void TestDialogs::seamDefaults()
{
    QFETCH(BoxStyle, style);
    QFETCH(Answer, answer);
    // Has to come before showBox(), which would otherwise open a real box with nobody there to
    // close it.
    Dialogs::Seams::enable(true);
    QCOMPARE(showBox(style, "text", "caption"), answer);
    const auto boxes = Dialogs::Seams::takeShownBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("text"));
    QCOMPARE(boxes[0].caption, QStringLiteral("caption"));
    QCOMPARE(boxes[0].style, style);
    // Taking the records also empties them, so each box is reported once.
    QVERIFY(Dialogs::Seams::takeShownBoxes().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestDialogs::seamQueues()
{
    using namespace Dialogs;
    Seams::enable(true);
    // Answers are used in the order they were pushed: question 1 gets Yes and question 2 gets No.
    Seams::pushBoxAnswer(Answer::Yes);
    Seams::pushBoxAnswer(Answer::No);
    // A message is recorded but uses up no answer; otherwise question 1 below would get the No.
    tell(nullptr, "a message takes no answer", "c", BoxIcon::Error);
    QCOMPARE(ask(nullptr, "1", "c", BoxIcon::Question), Answer::Yes);
    QCOMPARE(ask(nullptr, "2", "c", BoxIcon::Question), Answer::No);
    // The queue has run out, so this No is the fallback and not a queued answer.
    QCOMPARE(ask(nullptr, "3", "c", BoxIcon::Question), Answer::No);
    // One message and three questions: boxes are recorded whether or not an answer was waiting.
    QCOMPARE(Seams::takeShownBoxes().size(), 4);

    QFont font(QStringLiteral("IPAGothic"), 9);
    font.setBold(true);
    QFont chosen(QStringLiteral("IPAPGothic"), 14);
    chosen.setItalic(true);
    // Font answers have a queue of their own; false stands for Cancel and needs no font.
    Seams::pushFontAnswer(false);
    Seams::pushFontAnswer(true, chosen);
    QVERIFY(!pickFont(nullptr, font));
    // Cancel must leave the caller's font as it was.
    QCOMPARE(font.family(), QStringLiteral("IPAGothic"));
    QVERIFY(pickFont(nullptr, font));
    QCOMPARE(font.family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(font.pointSize(), 14);
    QVERIFY(!font.italic());  // the dialog's style is not taken
    QVERIFY(!pickFont(nullptr, font));  // nothing queued: Cancel

    // Enable starts afresh: no answers or records carried over.
    Seams::pushBoxAnswer(Answer::Yes);
    // Drops the Yes pushed just before, so the question below gets the fallback No.
    Seams::enable(true);
    QCOMPARE(ask(nullptr, "q", "c", BoxIcon::Question), Answer::No);
}

void TestDialogs::fontSubstitution_data()
{
    QTest::addColumn<QString>("designed");
    // The family Qt has to end up with, as QFontInfo reports it, which can differ from the name
    // asked for.
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QString>("handedOver");  // the family the window sets on its widgets
    QTest::newRow("ＭＳ ゴシック") << "ＭＳ ゴシック" << "IPAGothic" << "IPAGothic";
    QTest::newRow("MS Gothic") << "MS Gothic" << "IPAGothic" << "IPAGothic";
    QTest::newRow("ＭＳ Ｐゴシック") << "ＭＳ Ｐゴシック" << "IPAPGothic" << "IPAPGothic";
    QTest::newRow("an installed family") << "DejaVu Sans" << "DejaVu Sans" << "DejaVu Sans";
    // installedFamily() returns this name unchanged, yet Qt still resolves it to IPAGothic by
    // itself.
    QTest::newRow("by its Japanese name, left to Qt") << "IPAゴシック" << "IPAGothic" << "IPAゴシック";
}

void TestDialogs::fontSubstitution()
{
    QFETCH(QString, designed);
    QFETCH(QString, installed);
    QFETCH(QString, handedOver);
    if (!QFontDatabase::families().contains(installed))
        QSKIP("the font is not installed (fonts-ipafont-gothic, fonts-dejavu-core)");
    // Called before the first font of this test is made, so that the designed name resolves
    // through the substitutions.
    Platform::installFontSubstitutions();
    QFont font(designed, 9);
    QCOMPARE(QFontInfo(font).family(), installed);
    // The window hands its widgets the installed family: the same letters.
    QCOMPARE(installedFamily(designed), handedOver);
    const QFont given(handedOver, 9);
    QCOMPARE(QFontInfo(given).family(), installed);
    const QString text = QString::fromUtf8("アクセス先 user@example.jp 1");
    // The same text must be equally wide in the substituted font and in the one handed to the
    // widgets, mixed Japanese and Latin included.
    QCOMPARE(QFontMetrics(given).horizontalAdvance(text), QFontMetrics(font).horizontalAdvance(text));
    // The point of it: Latin letters of the gothic font have one width.
    const QFontMetrics metrics(font);
    // The narrowest and one of the widest letters having one width is the test for a fixed pitch;
    // among these rows only IPAGothic is expected to pass it.
    const bool monospaced = metrics.horizontalAdvance(u'i') == metrics.horizontalAdvance(u'W');
    QCOMPARE(monospaced, installed == QStringLiteral("IPAGothic"));
}

void TestDialogs::foregroundInertOffscreen()
{
    // The checks below hold for the offscreen platform only, so a run on any other one stops here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QWidget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Zero stands for no window, even though a window of this program is showing.
    QCOMPARE(Platform::activeWindow(), Platform::WindowId(0));
    // The id belongs to a real, exposed window, so the refusal is not due to a bad id.
    QVERIFY(!Platform::activateWindow(Platform::WindowId(w.winId())));
    QVERIFY(!Platform::isOwnWindow(0));
}

void TestDialogs::fontDialogOffersFamilyAndSize_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("OK as opened keeps the font") << "ok";
    QTest::newRow("another family and size") << "other";
    QTest::newRow("cancel") << "cancel";
}

void TestDialogs::fontDialogOffersFamilyAndSize()
{
    QFETCH(QString, answer);
    // The real dialog is wanted here; with the seams on, pickFont() would answer from the queue.
    Dialogs::Seams::enable(false);
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSize(14);
    QString openedFamily, openedSize, sample, otherFamily;
    QStringList offered;
    // Starts at -1, so that a lambda that gave up early cannot pass for a dialog with no extra
    // controls.
    int extraControls = -1;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        auto *families = dialog->findChild<QListWidget *>(QStringLiteral("fontFamilies"));
        auto *size = dialog->findChild<QLineEdit *>(QStringLiteral("fontSize"));
        auto *sampleLabel = dialog->findChild<QLabel *>(QStringLiteral("fontSample"));
        // Closes a dialog without the expected widgets so that pickFont() returns; the strings
        // left empty then fail the checks.
        if (!families || !size || !sampleLabel) {
            dialog->reject();
            return;
        }
        openedFamily = families->currentItem() ? families->currentItem()->text() : QString();
        openedSize = size->text();
        sample = sampleLabel->text();
        // The first entry is left out of the check for Japanese support below: it is the designed
        // font, offered whether or not it is installed.
        for (int i = 0; i < families->count(); ++i) offered << families->item(i)->text();
        // Style, effects and script choices would be dropped: none are offered.
        extraControls = int(dialog->findChildren<QCheckBox *>().size() + dialog->findChildren<QComboBox *>().size());
        if (answer == QLatin1String("other")) {
            // The last row serves as the other family; its name is noted because it depends on the
            // fonts installed.
            families->setCurrentRow(families->count() - 1);
            otherFamily = families->currentItem()->text();
            size->setText(QStringLiteral("20"));
        }
        if (answer == QLatin1String("cancel"))
            dialog->reject();
        else
            dialog->accept();
    });
    const bool ok = Dialogs::pickFont(nullptr, font);

    // The dialog opens on the name it was given, not on the family substituted for it.
    QCOMPARE(openedFamily, QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(openedSize, QStringLiteral("14"));
    // The sample has to show both kana and kanji, so that a font can be judged for either.
    QVERIFY2(sample.contains(QStringLiteral("あ")) && sample.contains(QStringLiteral("亜")), qPrintable(sample));
    QCOMPARE(extraControls, 0);
    // Only families that show Japanese, when the system has any.
    if (!QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        for (const QString &family : offered.mid(1))
            QVERIFY2(QFontDatabase::writingSystems(QFontInfo(QFont(family)).family()).contains(QFontDatabase::Japanese),
                     qPrintable(family));
    QCOMPARE(ok, answer != QLatin1String("cancel"));
    // Only the row that changes something may alter the font; OK without a change and Cancel both
    // leave family and size alone.
    QCOMPARE(font.family(), answer == QLatin1String("other") ? otherFamily : QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(font.pointSize(), answer == QLatin1String("other") ? 20 : 14);
}

// The designed font stays on offer after another was chosen (a copy of the
// files on Windows needs its name), the name in use is always there, once,
// and the installed Japanese families go by their Japanese names.
void TestDialogs::familiesOffered_data()
{
    QTest::addColumn<QString>("inUse");
    QTest::newRow("the designed font") << QStringLiteral("ＭＳ ゴシック");
    QTest::newRow("a Latin family") << QStringLiteral("DejaVu Sans");
    QTest::newRow("a Japanese name") << QStringLiteral("IPA明朝");
    QTest::newRow("an English name") << QStringLiteral("IPAGothic");
    // A name in use is kept on the list even when no such font is installed.
    QTest::newRow("not installed") << QStringLiteral("ＭＳ 明朝");
}

void TestDialogs::familiesOffered()
{
    QFETCH(QString, inUse);
    for (const char *family : {"IPAGothic", "IPAMincho"})
        if (!QFontDatabase::families().contains(QLatin1String(family)))
            QSKIP("the IPA fonts are not installed (fonts-ipafont-gothic, fonts-ipafont-mincho)");
    const QStringList offered = Dialogs::fontFamiliesOffered(inUse);
    // The designed font leads the list whichever family is in use.
    QCOMPARE(offered.first(), QStringLiteral("ＭＳ ゴシック"));
    // Once and no more, also when the name in use is the designed font or an installed Japanese
    // one that would be listed anyway.
    QCOMPARE(offered.count(inUse), 1);
    for (const QString &japanese : {QStringLiteral("IPAゴシック"), QStringLiteral("IPA明朝"), QStringLiteral("IPA Pゴシック")})
        QCOMPARE(offered.count(japanese), 1);
    QVERIFY(!offered.contains(QStringLiteral("IPAMincho")));
    // An English name appears only while it is the one in use, and then beside its Japanese name,
    // which the loop above still expects once.
    QCOMPARE(offered.contains(QStringLiteral("IPAGothic")), inUse == QStringLiteral("IPAGothic"));
    // A Japanese name is a name the font is found by.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("IPA明朝"))).family(), QStringLiteral("IPAMincho"));
}

// Supplies main() with a QApplication, which the widgets need; the moc file is included because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
