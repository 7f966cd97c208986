#include "SettingsPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>

#include "Controls.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "FontFamily.h"
#include "Shell.h"
#include "WindowSettings.h"

namespace {
QLabel *makeLabel(const char *caption, QWidget *parent)
{
    return new QLabel(U(caption), parent);
}

CodePageEdit *makeEdit(const QString &name, QWidget *parent, bool imeOff)
{
    auto *e = new CodePageEdit(parent);
    e->setObjectName(name);
    // Input method closed on entry for IDs, passwords and addresses.
    if (imeOff) e->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    return e;
}

NumberSpin *makeSpin(const QString &name, QWidget *parent)
{
    auto *s = new NumberSpin(parent);
    s->setObjectName(name);
    return s;
}

// The room a control's text needs in a font, (0, 0) where it shows none of its own.
QSize textRoom(const QWidget *w, const QFontMetrics &fm)
{
    const int line = fm.height();
    if (auto *label = qobject_cast<const QLabel *>(w))
        return {fm.horizontalAdvance(label->text()) + 2 * label->margin(), line};
    if (auto *check = qobject_cast<const QCheckBox *>(w)) {
        const int box = check->sizeHint().width() - check->fontMetrics().horizontalAdvance(check->text());
        return {box + fm.horizontalAdvance(check->text()), line};
    }
    if (auto *button = qobject_cast<const QPushButton *>(w)) {
        QString caption = button->text();
        caption.remove(u'&');
        return {fm.horizontalAdvance(caption) + line / 2, line + 4};
    }
    if (auto *group = qobject_cast<const QGroupBox *>(w)) return {fm.horizontalAdvance(group->title()) + 2 * line, line};
    if (qobject_cast<const NumberSpin *>(w)) return {fm.horizontalAdvance(QStringLiteral("00")) + line, line + 6};
    if (qobject_cast<const QLineEdit *>(w)) return {0, line + 6};
    return {};
}

// The window's font as designed (the default of the configuration).
QFont designedFont()
{
    QFont f(installedFamily(Platform::fromCodePage(WindowSettings::defaultFontName())));
    f.setPointSize(WindowSettings().fontSize);
    return f;
}
}  // namespace

void SettingsPage::placeAt(QWidget *w, const QRect &designed)
{
    placed.push_back({w, designed});
    w->setGeometry(designed);
}

void SettingsPage::changeEvent(QEvent *event)
{
    QScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitToFont();
}

void SettingsPage::fitToFont()
{
    // The designed places hold the designed font (even where its metrics here
    // ask a little more than on Windows); a control whose text needs more room
    // than there enlarges the whole page alike. The group's title is measured
    // against the band above its first row.
    const QFontMetrics designed(designedFont());
    double s = 1.0;
    for (const Placed &p : placed) {
        const QSize need = textRoom(p.widget, p.widget->fontMetrics());
        QSize room = p.designed.size().expandedTo(textRoom(p.widget, designed));
        if (p.widget == commonGroup) room.setHeight(qMax(22, designed.height()));
        if (need.width() > 0) s = qMax(s, double(need.width()) / room.width());
        if (need.height() > 0) s = qMax(s, double(need.height()) / room.height());
    }
    pageScale = s;
    auto scaled = [s](int v) { return qRound(v * s); };
    for (const Placed &p : placed) {
        const QRect &r = p.designed;
        // Edges scaled, not sizes: a control flush with its parent's edge stays inside it.
        p.widget->setGeometry(QRect(QPoint(scaled(r.x()), scaled(r.y())),
                                    QPoint(scaled(r.x() + r.width()) - 1, scaled(r.y() + r.height()) - 1)));
    }
    content->setFixedSize(scaled(657), scaled(446));
}

SettingsPage::SettingsPage(QWidget *parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("settingsPage"));
    // The page scrolls when the window is smaller than its controls (the
    // default window is), so no setting is ever out of reach.
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    // The scroll area is no stop of its own on the way through the fields.
    setFocusPolicy(Qt::NoFocus);
    QWidget *p = content = new QWidget;
    p->setFixedSize(657, 446);
    setWidget(p);

    QLabel *accessLabel = place(makeLabel("アクセス先:", p), 6, 16, 110, 19);
    accessEdit = place(makeEdit(QStringLiteral("accessEdit"), p, false), 136, 14, 517, 27);
    QLabel *userIdLabel = place(makeLabel("User ID:", p), 38, 56, 80, 19);
    userIdEdit = place(makeEdit(QStringLiteral("userIdEdit"), p, true), 136, 54, 337, 27);
    maskPasswordCheck = new QCheckBox(QStringLiteral("Password:"), p);
    maskPasswordCheck->setObjectName(QStringLiteral("maskPasswordCheck"));
    place(maskPasswordCheck, 8, 98, 145, 20);
    passwordEdit = place(makeEdit(QStringLiteral("passwordEdit"), p, true), 136, 94, 289, 27);
    passwordEdit->setInputMethodHints(passwordEdit->inputMethodHints() | Qt::ImhSensitiveData);
    passwordEdit->setKeepOutOfPrimarySelection(true);
    passwordEdit->setCopiesAsSecret(true);
    connect(passwordEdit, &CodePageEdit::secretCopied, this, [this](const QString &text) {
        QByteArray bytes;
        // The field holds only what the code page can hold.
        if (Platform::toCodePage(text, &bytes)) emit passwordCopied(bytes);
    });
    passwordEdit->setMaxBytes(28);
    QLabel *urlLabel = place(makeLabel("ＵＲＬ:", p), 46, 136, 70, 19);
    urlEdit = place(makeEdit(QStringLiteral("urlEdit"), p, true), 136, 134, 517, 27);
    entryEdits = {accessEdit, userIdEdit, passwordEdit, urlEdit};
    saveButton = new QPushButton(U("保存(&S)"), p);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    place(saveButton, 516, 64, 131, 41);
    saveButton->setFocusPolicy(Qt::NoFocus);
    for (auto [label, edit] : {std::pair{accessLabel, accessEdit}, {userIdLabel, userIdEdit}, {urlLabel, urlEdit}}) {
        label->setBuddy(edit);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    passwordEdit->setAccessibleName(QStringLiteral("Password"));

    commonGroup = new QGroupBox(U("共通設定"), p);
    commonGroup->setObjectName(QStringLiteral("commonSettingsGroup"));
    place(commonGroup, 4, 168, 653, 275);
    QWidget *g = commonGroup;
    QLabel *rowCountLabel = place(makeLabel("登録可能数", g), 18, 32, 100, 19);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        rowCountSpins[t] = place(makeSpin(QStringLiteral("rowCountSpin%1").arg(t + 1), g), 144 + 64 * t, 28, 49, 29);
        rowCountSpins[t]->setAccessibleName(U("登録可能数 %1").arg(t + 1));
    }
    rowCountLabel->setBuddy(rowCountSpins[0]);
    // Their access keys in the caption, as Japanese programs show them.
    fontButton = new QPushButton(U("フォント設定(&F)"), g);
    fontButton->setObjectName(QStringLiteral("fontButton"));
    place(fontButton, 472, 22, 161, 38);
    fontButton->setFocusPolicy(Qt::NoFocus);
    // The two buttons take no focus, as designed: a shortcut is their keyboard way in.
    fontButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    generateButton = new QPushButton(U("PW生成(&G)"), g);
    generateButton->setObjectName(QStringLiteral("generateButton"));
    place(generateButton, 22, 74, 105, 27);
    generateButton->setFocusPolicy(Qt::NoFocus);
    generateButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    setButtonHint(generateButton, U("パスワードを生成してコピーします"));
    generatedEdit = place(makeEdit(QStringLiteral("generatedPasswordEdit"), g, false), 144, 74, 241, 27);
    generatedEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    generatedEdit->setAccessibleName(U("生成されたパスワード"));
    // Up to its spin edit, wider than designed: the arrow is wider in the fonts here.
    QLabel *lengthLabel = place(makeLabel("←PW桁数", g), 416, 77, 96, 19);
    passwordLengthSpin = place(makeSpin(QStringLiteral("passwordLengthSpin"), g), 514, 73, 49, 29);
    lengthLabel->setBuddy(passwordLengthSpin);
    QLabel *heightLabel = place(makeLabel("セルの高さ", g), 18, 116, 100, 19);
    cellHeightSpin = place(makeSpin(QStringLiteral("cellHeightSpin"), g), 144, 112, 49, 29);
    heightLabel->setBuddy(cellHeightSpin);
    QLabel *clipSecondsLabel = place(makeLabel("クリップボード消去（秒）", g), 18, 200, 250, 19);
    clipSecondsLabel->setObjectName(QStringLiteral("clipSecondsLabel"));
    clipSecondsSpin = place(makeSpin(QStringLiteral("clipSecondsSpin"), g), 272, 196, 49, 29);
    clipSecondsLabel->setBuddy(clipSecondsSpin);
    backupCheck = new QCheckBox(U("終了時バックアップ"), g);
    backupCheck->setObjectName(QStringLiteral("backupCheck"));
    place(backupCheck, 376, 118, 265, 20);
    encryptCheck = new QCheckBox(U("アカウントファイルを暗号化する"), g);
    encryptCheck->setObjectName(QStringLiteral("encryptCheck"));
    place(encryptCheck, 336, 200, 312, 20);
    encryptCheck->setEnabled(false);
    lockLabel = place(makeLabel("自動ロック（分）", g), 18, 240, 250, 19);
    lockMinutesSpin = place(makeSpin(QStringLiteral("lockMinutesSpin"), g), 272, 236, 49, 29);
    lockLabel->setBuddy(lockMinutesSpin);
    QLabel *tabNameLabel = place(makeLabel("タブの名称", g), 18, 158, 100, 19);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        tabNameEdits[t] = place(makeEdit(QStringLiteral("tabNameEdit%1").arg(t + 1), g, false), 144 + 168 * t, 154, 152, 27);
        tabNameEdits[t]->setAccessibleName(U("タブの名称 %1").arg(t + 1));
    }
    tabNameLabel->setBuddy(tabNameEdits[0]);

    // Tab order: top to bottom as the page shows them, left to right in a row.
    QList<QWidget *> order = {accessEdit, userIdEdit, maskPasswordCheck, passwordEdit, urlEdit};
    order.append(QList<QWidget *>(rowCountSpins.begin(), rowCountSpins.end()));
    order << generatedEdit << passwordLengthSpin << cellHeightSpin << backupCheck;
    order.append(QList<QWidget *>(tabNameEdits.begin(), tabNameEdits.end()));
    order << clipSecondsSpin << encryptCheck << lockMinutesSpin;
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(saveButton, &QPushButton::clicked, this, &SettingsPage::saveRequested);
    connect(generateButton, &QPushButton::clicked, this, &SettingsPage::generatePassword);
    connect(fontButton, &QPushButton::clicked, this, &SettingsPage::fontRequested);
    connect(maskPasswordCheck, &QCheckBox::toggled, this, [this](bool on) {
        passwordEdit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    });
    connect(backupCheck, &QCheckBox::toggled, this, &SettingsPage::chooseBackupFolder);
    connect(encryptCheck, &QCheckBox::toggled, this, &SettingsPage::encryptionToggled);
}

void SettingsPage::showEntry(const AccountEntry &entry)
{
    for (int k = 0; k < AccountEntry::FieldCount; ++k) entryEdits[k]->setBytes(entry.field(AccountEntry::Fields[k]));
}

void SettingsPage::clearEntry()
{
    for (CodePageEdit *e : entryEdits) e->setBytes({});
}

AccountEntry SettingsPage::entry() const
{
    return {accessEdit->bytes(), userIdEdit->bytes(), passwordEdit->bytes(), urlEdit->bytes()};
}

void SettingsPage::focusEntry() { accessEdit->setFocus(); }

void SettingsPage::showSettings(const WindowSettings &values)
{
    maskPasswordCheck->setChecked(values.maskPassword);
    if (values.maskPassword) passwordEdit->setEchoMode(QLineEdit::Password);
    {
        QSignalBlocker block(backupCheck);
        backupCheck->setChecked(values.backupOnExit);
    }
    shownFolderBytes = values.backupFolder;
    backupFolderName = Platform::fromCodePage(values.backupFolder);
    backupCheck->setToolTip(backupFolderName);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        rowCountSpins[t]->setValue(values.rowCounts[t]);
        tabNameEdits[t]->setBytes(values.tabNames[t]);
    }
    passwordLengthSpin->setValue(values.passwordLength);
    cellHeightSpin->setValue(values.cellHeight);
    clipSecondsSpin->setValue(values.clipboardSeconds);
    {
        QSignalBlocker block(encryptCheck);
        encryptCheck->setChecked(values.encryptAccounts);
    }
    lockMinutesSpin->setValue(values.lockMinutes);
}

void SettingsPage::offerEncryption(bool offered) { encryptCheck->setEnabled(offered); }

void SettingsPage::offerLock(bool offered, const QString &reason)
{
    lockMinutesSpin->setEnabled(offered);
    lockLabel->setEnabled(offered);
    // A disabled control shows its tooltip still; so does the label beside it.
    lockMinutesSpin->setToolTip(offered ? QString() : reason);
    lockLabel->setToolTip(offered ? QString() : reason);
    lockMinutesSpin->setAccessibleDescription(offered ? QString() : reason);
}

void SettingsPage::wipeSecrets()
{
    clearEntry();
    generatedEdit->setBytes({});
}

void SettingsPage::readSettings(WindowSettings &values) const
{
    values.maskPassword = maskPasswordCheck->isChecked();
    values.backupOnExit = backupCheck->isChecked();
    // The folder's bytes as read stay as they are until another is picked;
    // the picker takes only folders the code page holds.
    values.backupFolder = shownFolderBytes;
    if (backupFolderName != Platform::fromCodePage(shownFolderBytes)
        && !Platform::toCodePage(backupFolderName, &values.backupFolder))
        values.backupFolder = shownFolderBytes;
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        values.rowCounts[t] = rowCountSpins[t]->value();
        values.tabNames[t] = tabNameEdits[t]->bytes();
    }
    values.passwordLength = passwordLengthSpin->value();
    values.cellHeight = cellHeightSpin->value();
    values.clipboardSeconds = clipSecondsSpin->value();
    values.encryptAccounts = encryptCheck->isChecked();
    values.lockMinutes = lockMinutesSpin->value();
}

void SettingsPage::showFontName(const QString &family) { setButtonHint(fontButton, family); }

void SettingsPage::fitGenerateButton() { generateButton->resize(generateButton->width(), generatedEdit->height()); }

char SettingsPage::randomPasswordChar()
{
    // From the system's cryptographic source, each of the 62 letters and digits
    // equally likely (bounded() rejects the biased range).
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return alphabet[QRandomGenerator::system()->bounded(62)];
}

void SettingsPage::generatePassword()
{
    // Far above any useful password; a huge length would hang the window.
    const int length = qMin(passwordLengthSpin->value(), MaxGeneratedLength);
    QByteArray s;
    while (s.size() < length) s += randomPasswordChar();
    generatedEdit->setBytes(s);
    emit passwordGenerated(s);
}

void SettingsPage::chooseBackupFolder()
{
    if (!backupCheck->isChecked()) return;
    QString folder = backupFolderName;
    bool chosen = browseForFolder(U("バックアップ・フォルダ"), folder);
    // The folder is stored as code page 932 bytes: a name the code page cannot
    // hold would read back as another folder.
    const QString refused = chosen ? Platform::firstRefusedChar(folder) : QString();
    if (!refused.isEmpty()) {
        chosen = false;
        Dialogs::tell(this,
                             U("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）。").arg(refused)
                                 + QStringLiteral("\r\r") + folder + QStringLiteral("\r\r")
                                 + U("この文字を含まないフォルダを選んでください。"),
                             QString::fromUtf8(ProgramCaption), Dialogs::BoxIcon::Warning);
    }
    if (chosen) {
        backupFolderName = folder;
        backupCheck->setToolTip(folder);
    } else {
        backupCheck->setChecked(false);
    }
}
