// Qt's own texts (edit menus, file, font and message dialogs) in Japanese,
// whatever the desktop's language, as the rest of the interface is.
#include "Language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace Language {
namespace {

// The file type texts of the file dialogs, which Qt 6 moved to a context of
// its own that the Japanese catalogue of Qt 6.4 does not hold yet.
class FileTypeTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || !source)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Drive", QStringLiteral("ドライブ")},
            {"File", QStringLiteral("ファイル")},
            {"File Folder", QStringLiteral("ファイル フォルダ")},
            {"Folder", QStringLiteral("フォルダ")},
            {"Alias", QStringLiteral("エイリアス")},
            {"Shortcut", QStringLiteral("ショートカット")},
            {"Unknown", QStringLiteral("不明")},
        };
        return texts.value(QByteArray(source));
    }
};

}  // namespace

QString qtTranslationFile(const QString &programDir)
{
    static const QString name = QStringLiteral("qtbase_ja.qm");
    // A portable or Windows copy carries the file matching its own Qt beside it.
    for (const QString &dir : {programDir + QStringLiteral("/translations"), programDir,
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        const QFileInfo file(dir + u'/' + name);
        if (!dir.isEmpty() && file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

bool installQtTranslation(const QString &programDir)
{
    const QString file = qtTranslationFile(programDir);
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (file.isEmpty() || !translator->load(file) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        std::fprintf(stderr, "VorPass: Qt's Japanese translation (qtbase_ja.qm) %s; standard menus and "
                             "dialogs stay in English\n",
                     file.isEmpty() ? "was not found" : qPrintable(QStringLiteral("could not be read from ") + file));
        return false;
    }
    QCoreApplication::installTranslator(new FileTypeTexts(QCoreApplication::instance()));
    return true;
}

}  // namespace Language
