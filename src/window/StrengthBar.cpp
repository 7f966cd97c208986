/*
 * Shows a password's strength as a coloured meter with a verdict in words. showStrength hands the
 * password to PasswordStrength::estimate and keeps only the level that comes back; clear takes the
 * Empty level instead. Both end in showLevel, as the constructor does, so the stored level, bar,
 * colour, label and accessible description change together.
 */
#include "StrengthBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

using PasswordStrength::Level;

StrengthBar::StrengthBar(QWidget *parent) : QWidget(parent), m_bar(new QProgressBar(this)), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("strengthBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The maximum is the highest level, so showLevel can set the level's number as the value and
    // VeryStrong fills the bar.
    m_bar->setRange(0, int(Level::VeryStrong));
    m_bar->setTextVisible(false);
    // Half the font's height but at least 6: a font 20 high gives 10, one 10 high gives 6.
    m_bar->setMaximumHeight(qMax(6, fontMetrics().height() / 2));
    m_bar->setAccessibleName(QStringLiteral("パスワードの強度"));
    // The meter gives way to the verdict's words where the room is short.
    m_bar->setMinimumWidth(16);
    m_label->setObjectName(QStringLiteral("strengthVerdict"));
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_label);
    showLevel(Level::Empty);
}

QString StrengthBar::verdictOf(Level level)
{
    switch (level) {
    case Level::Empty:
        return {};
    case Level::VeryWeak:
        return QStringLiteral("とても弱い");
    case Level::Weak:
        return QStringLiteral("弱い");
    case Level::Fair:
        return QStringLiteral("普通");
    case Level::Strong:
        return QStringLiteral("強い");
    case Level::VeryStrong:
        return QStringLiteral("とても強い");
    }
    // Reached only with a value that matches no case above.
    return {};
}

QString StrengthBar::verdict() const { return verdictOf(m_level); }

void StrengthBar::showStrength(const QString &password, const QStringList &userWords)
{
    showLevel(PasswordStrength::estimate(password, userWords).level);
}

void StrengthBar::clear() { showLevel(Level::Empty); }

void StrengthBar::showLevel(Level level)
{
    m_level = level;
    // Indexed by the level's number, so the colours stand in the order of the levels and a new
    // level needs one here.
    static const char *const colours[] = {"#9e9e9e", "#d32f2f", "#f57c00", "#fbc02d", "#7cb342", "#2e7d32"};
    m_bar->setValue(int(level));
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid #9e9e9e; border-radius: 2px; }"
                                        "QProgressBar::chunk { background: %1; }")
                             .arg(QLatin1String(colours[int(level)])));
    // Without a password the label stays blank instead of showing the prefix alone.
    const QString text = level == Level::Empty ? QString() : QStringLiteral("強度：") + verdictOf(level);
    m_label->setText(text);
    m_bar->setAccessibleDescription(text);
}
