// Qt's own texts in Japanese: where the translation is found, and the edit
// menu and the standard dialogs once it is installed.
#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Controls.h"
#include "Language.h"

namespace {

QString systemFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
}

// The visible texts of a menu's items.
QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}

// The texts of a dialog's labels and buttons.
QStringList dialogTexts(QWidget *dialog)
{
    QStringList out;
    for (QLabel *l : dialog->findChildren<QLabel *>())
        if (!l->text().isEmpty()) out << l->text();
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
        if (!b->text().isEmpty()) out << b->text();
    return out;
}

// English words that must be gone once the translation is in.
QStringList englishIn(const QStringList &texts, const QStringList &words)
{
    QStringList found;
    for (const QString &t : texts)
        for (const QString &w : words)
            if (QString(t).remove(u'&').contains(w, Qt::CaseInsensitive)) found << t;
    return found;
}

bool hasJapanese(const QString &text)
{
    static const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30FF}\\x{4E00}-\\x{9FFF}]"));
    return text.contains(japanese);
}

}  // namespace

class TstLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo::exists(systemFile()), "qt6-translations-l10n is not installed (scripts/deps installs it)");
    }

    // A copy beside the program comes first, in translations/ or the program's own folder.
    void translationFileLookup_data()
    {
        QTest::addColumn<QString>("besideProgram");  // where a copy lies, "" for none
        QTest::newRow("none beside the program") << QString();
        QTest::newRow("in translations/") << QStringLiteral("translations");
        QTest::newRow("in the program's folder") << QStringLiteral(".");
    }
    void translationFileLookup()
    {
        QFETCH(QString, besideProgram);
        QTemporaryDir program;
        QString expected = systemFile();
        if (!besideProgram.isEmpty()) {
            QVERIFY(QDir(program.path()).mkpath(besideProgram));
            expected = QDir::cleanPath(program.path() + u'/' + besideProgram + QStringLiteral("/qtbase_ja.qm"));
            QVERIFY(QFile::copy(systemFile(), expected));
        }
        QCOMPARE(Language::qtTranslationFile(program.path()), expected);
    }

    // The edit fields' menu, the folder picker and the font dialog, before and after.
    void standardTextsSpeakJapanese()
    {
        CodePageEdit edit;
        edit.setText(QStringLiteral("text"));
        edit.selectAll();
        std::unique_ptr<QMenu> before(edit.createStandardContextMenu());
        QVERIFY2(!englishIn(menuTexts(before.get()), {QStringLiteral("Copy")}).isEmpty(),
                 "Qt speaks English before the translation is installed");

        QTemporaryDir program;
        QVERIFY(Language::installQtTranslation(program.path()));

        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        const QStringList items = menuTexts(menu.get());
        QVERIFY(items.size() >= 6);
        for (const QString &t : items) QVERIFY2(hasJapanese(t), qPrintable(t));

        // The picker as the program opens it, Qt's own widget dialog.
        QFileDialog picker(nullptr, QString::fromUtf8("バックアップ・フォルダ"), QDir::tempPath());
        picker.setFileMode(QFileDialog::Directory);
        picker.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        const QStringList pickerTexts = dialogTexts(&picker);
        QVERIFY2(englishIn(pickerTexts, {QStringLiteral("Look in"), QStringLiteral("Choose"),
                                         QStringLiteral("Cancel"), QStringLiteral("Directory")})
                     .isEmpty(),
                 qPrintable(pickerTexts.join(u'|')));

        // The picker's type column.
        QVERIFY(hasJapanese(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath()))));

        QFontDialog fonts;
        const QStringList fontTexts = dialogTexts(&fonts);
        QVERIFY2(englishIn(fontTexts, {QStringLiteral("Font"), QStringLiteral("Size"), QStringLiteral("Sample"),
                                       QStringLiteral("Cancel")})
                     .isEmpty(),
                 qPrintable(fontTexts.join(u'|')));
    }
};

QTEST_MAIN(TstLanguage)
#include "tst_language.moc"
