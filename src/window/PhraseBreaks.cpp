// Where a line of Japanese too long for its box may break: between phrases,
// never inside a word.
#include <QFontMetrics>
#include <QStringList>
#include <QTextBoundaryFinder>
#include "Dialogs.h"

namespace Dialogs {
namespace {
bool isHiragana(QChar c) { return (c >= u'\u3041' && c <= u'\u3096') || (c >= u'\u309d' && c <= u'\u309f'); }

// After these a phrase ends (the zero-width space marks such an end where
// a text has no other sign of it); after a closing bracket only where no
// particle follows (「%1」にありません).
bool endsPhrase(QChar c, QChar next)
{
    static const QString marks = QStringLiteral("、。，．！？!?,;\u200b");
    static const QString closing = QStringLiteral("）」』】〕〉》");
    return marks.contains(c) || (closing.contains(c) && !isHiragana(next));
}

bool isKanji(QChar c) { return (c >= u'\u4e00' && c <= u'\u9fff') || c == u'\u3005'; }

// Where a run of hiragana ends before a word: after a particle or an ending.
// One kana between two kanji is a particle (設定に保存) or the first verb's
// ending in a compound (読み込む, 起動し直す), which stays whole.
bool hiraganaEndsPhrase(const QString &line, qsizetype at)
{
    if (!isHiragana(line.at(at - 1)) || isHiragana(line.at(at))) return false;
    const bool single = at < 2 || !isHiragana(line.at(at - 2));
    if (!single || at < 2 || !isKanji(line.at(at - 2)) || !isKanji(line.at(at))) return true;
    return QStringLiteral("がをにはでとのへもや").contains(line.at(at - 1));
}

// The places of line a phrase begins at (from 1): after blanks, and where
// the line breaking rules allow a break (never before 、。 or inside a Latin
// word) and a phrase ends before it.
QList<int> phraseStarts(const QString &line)
{
    QList<int> starts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, line);
    for (qsizetype at = 1; at < line.size(); ++at) {
        const QChar before = line.at(at - 1), next = line.at(at);
        if (next.isSpace()) continue;
        finder.setPosition(at);
        if (before.isSpace() || (finder.isAtBoundary() && (endsPhrase(before, next) || hiraganaEndsPhrase(line, at))))
            starts.append(int(at));
    }
    return starts;
}
}  // namespace

QString breakAtPhrases(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList out;
    for (const QString &line : text.split(u'\n')) {
        if (metrics.horizontalAdvance(line) <= width) {
            out.append(line);
            continue;
        }
        QString current;
        int from = 0;
        QList<int> starts = phraseStarts(line);
        starts.append(int(line.size()));
        for (int to : std::as_const(starts)) {
            QString phrase = line.mid(from, to - from);
            from = to;
            if (!current.isEmpty() && metrics.horizontalAdvance(current + phrase) > width) {
                out.append(current);
                current.clear();
                // A line put in does not begin with the blank between two phrases.
                while (!phrase.isEmpty() && phrase.front().isSpace()) phrase.remove(0, 1);
            }
            current += phrase;
        }
        out.append(current);
    }
    return out.join(u'\n');
}
}  // namespace Dialogs
