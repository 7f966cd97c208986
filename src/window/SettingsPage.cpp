#include "SettingsPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "Controls.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "FontFamily.h"
#include "Shell.h"
#include "StrengthBar.h"
#include "WindowSettings.h"

namespace {
// The row of each account field, in the order of the fields: its caption
// (the password's is on its mask box), where the caption stands, the edit's width.
struct FieldRow {
    const char *caption;
    int captionX, captionWidth;
    int editWidth;
    bool imeOff;  // input method closed on entry for IDs, passwords and addresses
};
constexpr FieldRow FieldRows[] = {
    {"アクセス先:", 6, 110, 517, false},
    {"User ID:", 38, 80, 337, true},
    {"Password:", 8, 145, 289, true},
    {"ＵＲＬ:", 46, 70, 517, true},
};
static_assert(std::size(FieldRows) == AccountFields.size(), "a row for every account field");
constexpr int FieldRowHeight = 30;
// The common settings start below the fields' rows.
constexpr int CommonTop = 4 + FieldRowHeight * AccountEntry::FieldCount;

// The page as designed, at 96 dots per inch and the designed font.
constexpr QSize ContentSize(657, CommonTop + 197);

QLabel *makeLabel(const char *caption, QWidget *parent)
{
    return new QLabel(U(caption), parent);
}

QString editName(AccountField field) { return QString::fromLatin1(fieldInfo(field).editName); }

CodePageEdit *makeEdit(const QString &name, QWidget *parent, bool imeOff)
{
    auto *e = new CodePageEdit(parent);
    e->setObjectName(name);
    // Input method closed on entry for IDs, passwords and addresses.
    if (imeOff) e->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    return e;
}

// The buttons take no focus, as designed: a shortcut is their keyboard way in
// (its access key in the caption, as Japanese programs show them).
QPushButton *makeButton(const char *caption, const char *name, Qt::Key key, QWidget *parent)
{
    auto *b = new QPushButton(U(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setShortcut(QKeySequence(Qt::ALT | key));
    return b;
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
    m_placed.push_back({w, designed});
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
    for (const Placed &p : m_placed) {
        const QSize need = textRoom(p.widget, p.widget->fontMetrics());
        QSize room = p.designed.size().expandedTo(textRoom(p.widget, designed));
        if (p.widget == m_commonGroup) room.setHeight(qMax(22, designed.height()));
        if (need.width() > 0) s = qMax(s, double(need.width()) / room.width());
        if (need.height() > 0) s = qMax(s, double(need.height()) / room.height());
    }
    m_pageScale = s;
    auto scaled = [s](int v) { return qRound(v * s); };
    for (const Placed &p : m_placed) {
        const QRect &r = p.designed;
        // Edges scaled, not sizes: a control flush with its parent's edge stays inside it.
        p.widget->setGeometry(QRect(QPoint(scaled(r.x()), scaled(r.y())),
                                    QPoint(scaled(r.x() + r.width()) - 1, scaled(r.y() + r.height()) - 1)));
    }
    m_content->setFixedSize(scaled(ContentSize.width()), scaled(ContentSize.height()));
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
    QWidget *p = m_content = new QWidget;
    p->setFixedSize(ContentSize);
    setWidget(p);

    // The designed rows, drawn closer together so that the page fits the
    // default window; the settings added since sit beside the designed ones.
    for (const AccountFieldInfo &info : AccountFields) {
        const FieldRow &row = FieldRows[size_t(info.field)];
        const int y = 4 + FieldRowHeight * int(info.field);
        // The caption first: the edit lies over the mask box's end.
        QLabel *label = nullptr;
        if (info.field == AccountField::Password) {
            m_maskPasswordCheck = new QCheckBox(QString::fromUtf8(row.caption), p);
            m_maskPasswordCheck->setObjectName(QStringLiteral("maskPasswordCheck"));
            place(m_maskPasswordCheck, row.captionX, y + 4, row.captionWidth, 20);
        } else {
            label = place(makeLabel(row.caption, p), row.captionX, y + 4, row.captionWidth, 19);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        CodePageEdit *edit = m_entryEdits[size_t(info.field)] =
            place(makeEdit(editName(info.field), p, row.imeOff), 136, y, row.editWidth, 27);
        if (label) label->setBuddy(edit);
        if (info.field == AccountField::Password) {
            m_passwordStrength = place(new StrengthBar(p), 432, y, 215, 27);
            m_passwordStrength->setObjectName(QStringLiteral("passwordStrength"));
        }
    }
    m_accessEdit = m_entryEdits[size_t(AccountField::Access)];
    m_userIdEdit = m_entryEdits[size_t(AccountField::UserId)];
    m_passwordEdit = m_entryEdits[size_t(AccountField::Password)];
    for (const AccountFieldInfo &info : AccountFields) {
        CodePageEdit *edit = m_entryEdits[size_t(info.field)];
        // Qt's own limit (32767 characters) keeps within a plain value's.
        if (info.byteLimit < SectionStore::MaxValueBytes) edit->setMaxBytes(int(info.byteLimit));
        if (!info.secret) continue;
        edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhSensitiveData);
        edit->setKeepOutOfPrimarySelection(true);
        edit->setCopiesAsSecret(true);
        connect(edit, &CodePageEdit::secretCopied, this, [this](const QString &text) {
            QByteArray bytes;
            // The field holds only what the code page can hold.
            if (Platform::toCodePage(text, &bytes)) emit passwordCopied(bytes);
        });
    }
    m_saveButton = new QPushButton(U("保存(&S)"), p);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    place(m_saveButton, 516, 31, 131, 31);
    m_saveButton->setFocusPolicy(Qt::NoFocus);
    m_passwordEdit->setAccessibleName(QStringLiteral("Password"));

    m_commonGroup = new QGroupBox(U("共通設定"), p);
    m_commonGroup->setObjectName(QStringLiteral("commonSettingsGroup"));
    place(m_commonGroup, 4, CommonTop, 653, 196);
    QWidget *g = m_commonGroup;
    QLabel *rowCountLabel = place(makeLabel("登録可能数", g), 18, 26, 100, 19);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        m_rowCountSpins[t] = place(makeSpin(QStringLiteral("rowCountSpin%1").arg(t + 1), g), 144 + 64 * t, 22, 49, 27);
        m_rowCountSpins[t]->setAccessibleName(U("登録可能数 %1").arg(t + 1));
        // No more rows than the account file holds.
        m_rowCountSpins[t]->setMaximum(AccountBook::MaxSavedRow);
    }
    rowCountLabel->setBuddy(m_rowCountSpins[0]);
    QLabel *heightLabel = place(makeLabel("セルの高さ", g), 328, 26, 98, 19);
    m_cellHeightSpin = place(makeSpin(QStringLiteral("cellHeightSpin"), g), 428, 22, 49, 27);
    heightLabel->setBuddy(m_cellHeightSpin);
    m_fontButton = place(makeButton("フォント設定(&F)", "fontButton", Qt::Key_F, g), 486, 22, 158, 27);

    m_generateButton = place(makeButton("PW生成(&G)", "generateButton", Qt::Key_G, g), 22, 50, 105, 27);
    setButtonHint(m_generateButton, U("パスワードを生成してコピーします"));
    m_generatedEdit = place(makeEdit(QStringLiteral("generatedPasswordEdit"), g, false), 134, 50, 236, 27);
    m_generatedEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_generatedEdit->setAccessibleName(U("生成されたパスワード"));
    QLabel *lengthLabel = place(makeLabel("←PW桁数", g), 376, 54, 96, 19);
    m_passwordLengthSpin = place(makeSpin(QStringLiteral("passwordLengthSpin"), g), 474, 50, 49, 27);
    lengthLabel->setBuddy(m_passwordLengthSpin);
    m_fillPasswordButton = place(makeButton("PW欄へ(&P)", "fillPasswordButton", Qt::Key_P, g), 530, 50, 112, 27);
    setButtonHint(m_fillPasswordButton, U("パスワードを生成して、この行のPassword欄に入れます（28文字まで）"));

    const char *const classCaptions[] = {"大文字", "小文字", "数字", "記号"};
    const char *const classNames[] = {"upperCaseCheck", "lowerCaseCheck", "digitsCheck", "symbolsCheck"};
    const int classPlaces[][2] = {{18, 84}, {104, 84}, {190, 65}, {257, 65}};
    for (size_t k = 0; k < m_classChecks.size(); ++k) {
        m_classChecks[k] = new QCheckBox(U(classCaptions[k]), g);
        m_classChecks[k]->setObjectName(QLatin1String(classNames[k]));
        place(m_classChecks[k], classPlaces[k][0], 82, classPlaces[k][1], 20);
    }
    m_symbolSetEdit = place(makeEdit(QStringLiteral("symbolSetEdit"), g, true), 326, 78, 110, 27);
    m_symbolSetEdit->setAccessibleName(U("使う記号"));
    m_symbolSetEdit->setToolTip(U("生成に使う記号（半角）"));
    m_generatedStrength = place(new StrengthBar(g), 442, 78, 204, 27);
    m_generatedStrength->setObjectName(QStringLiteral("generatedStrength"));
    m_lookAlikeCheck = new QCheckBox(U("似た字を除く"), g);
    m_lookAlikeCheck->setObjectName(QStringLiteral("lookAlikeCheck"));
    m_lookAlikeCheck->setToolTip(U("見分けにくい 0 O o 1 l I | を使いません"));
    place(m_lookAlikeCheck, 508, 110, 142, 20);

    m_backupCheck = new QCheckBox(U("終了時バックアップ"), g);
    m_backupCheck->setObjectName(QStringLiteral("backupCheck"));
    place(m_backupCheck, 18, 138, 200, 20);
    m_encryptCheck = new QCheckBox(U("アカウントファイルを暗号化する"), g);
    m_encryptCheck->setObjectName(QStringLiteral("encryptCheck"));
    place(m_encryptCheck, 226, 138, 316, 20);
    m_encryptCheck->setEnabled(false);
    QLabel *clipSecondsLabel = place(makeLabel("クリップボード消去（秒）", g), 18, 110, 230, 19);
    clipSecondsLabel->setObjectName(QStringLiteral("clipSecondsLabel"));
    m_clipSecondsSpin = place(makeSpin(QStringLiteral("clipSecondsSpin"), g), 250, 106, 49, 27);
    clipSecondsLabel->setBuddy(m_clipSecondsSpin);
    m_lockLabel = place(makeLabel("自動ロック（分）", g), 304, 110, 154, 19);
    m_lockMinutesSpin = place(makeSpin(QStringLiteral("lockMinutesSpin"), g), 458, 106, 47, 27);
    m_lockLabel->setBuddy(m_lockMinutesSpin);
    QLabel *tabNameLabel = place(makeLabel("タブの名称", g), 18, 166, 100, 19);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        m_tabNameEdits[t] = place(makeEdit(QStringLiteral("tabNameEdit%1").arg(t + 1), g, false), 144 + 168 * t, 162, 152, 27);
        m_tabNameEdits[t]->setAccessibleName(U("タブの名称 %1").arg(t + 1));
    }
    tabNameLabel->setBuddy(m_tabNameEdits[0]);

    // Tab order: top to bottom as the page shows them, left to right in a row.
    QList<QWidget *> order;
    for (CodePageEdit *edit : m_entryEdits) {
        if (edit == m_passwordEdit) order << m_maskPasswordCheck;
        order << edit;
    }
    order.append(QList<QWidget *>(m_rowCountSpins.begin(), m_rowCountSpins.end()));
    order << m_cellHeightSpin << m_generatedEdit << m_passwordLengthSpin;
    order.append(QList<QWidget *>(m_classChecks.begin(), m_classChecks.end()));
    order << m_symbolSetEdit << m_clipSecondsSpin << m_lockMinutesSpin << m_lookAlikeCheck << m_backupCheck
          << m_encryptCheck;
    order.append(QList<QWidget *>(m_tabNameEdits.begin(), m_tabNameEdits.end()));
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_fillPasswordButton, &QPushButton::clicked, this, &SettingsPage::fillPasswordField);
    for (CodePageEdit *e : {m_accessEdit, m_userIdEdit, m_passwordEdit})
        connect(e, &QLineEdit::textChanged, this, &SettingsPage::showRowStrength);
    connect(m_generatedEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_generatedStrength->showStrength(text); });
    // At least one class stays ticked: a generator without characters makes nothing.
    for (QCheckBox *c : m_classChecks)
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            if (!on && recipe().classes == 0) c->setChecked(true);
        });
    connect(m_saveButton, &QPushButton::clicked, this, &SettingsPage::saveRequested);
    // Enter in a row field saves, as 保存 does.
    for (CodePageEdit *e : m_entryEdits) connect(e, &QLineEdit::returnPressed, this, &SettingsPage::saveRequested);
    connect(m_generateButton, &QPushButton::clicked, this, &SettingsPage::generatePassword);
    connect(m_fontButton, &QPushButton::clicked, this, &SettingsPage::fontRequested);
    connect(m_maskPasswordCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_passwordEdit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    });
    connect(m_backupCheck, &QCheckBox::toggled, this, &SettingsPage::chooseBackupFolder);
    connect(m_encryptCheck, &QCheckBox::toggled, this, &SettingsPage::encryptionToggled);
}

void SettingsPage::showEntry(const AccountEntry &entry)
{
    for (int k = 0; k < AccountEntry::FieldCount; ++k) m_entryEdits[k]->setBytes(entry.field(AccountEntry::Fields[k]));
}

void SettingsPage::clearEntry()
{
    for (CodePageEdit *e : m_entryEdits) e->setBytes({});
}

AccountEntry SettingsPage::entry() const
{
    AccountEntry e;
    for (const AccountFieldInfo &info : AccountFields) e.setField(info.field, m_entryEdits[size_t(info.field)]->bytes());
    return e;
}

void SettingsPage::focusEntry() { m_accessEdit->setFocus(); }

void SettingsPage::showSettings(const WindowSettings &values)
{
    m_maskPasswordCheck->setChecked(values.maskPassword);
    if (values.maskPassword) m_passwordEdit->setEchoMode(QLineEdit::Password);
    {
        QSignalBlocker block(m_backupCheck);
        m_backupCheck->setChecked(values.backupOnExit);
    }
    m_shownFolderBytes = values.backupFolder;
    m_backupFolderName = Platform::fromCodePage(values.backupFolder);
    m_backupCheck->setToolTip(m_backupFolderName);
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        m_rowCountSpins[t]->setValue(values.rowCounts[t]);
        m_tabNameEdits[t]->setBytes(values.tabNames[t]);
    }
    m_passwordLengthSpin->setValue(values.passwordLength);
    m_cellHeightSpin->setValue(values.cellHeight);
    m_clipSecondsSpin->setValue(values.clipboardSeconds);
    {
        QSignalBlocker block(m_encryptCheck);
        m_encryptCheck->setChecked(values.encryptAccounts);
    }
    m_lockMinutesSpin->setValue(values.lockMinutes);
    const PasswordRecipe &r = values.passwordRecipe;
    for (size_t k = 0; k < m_classChecks.size(); ++k) {
        // All at once: the rule that keeps one class ticked looks at the user's clicks only.
        QSignalBlocker block(m_classChecks[k]);
        m_classChecks[k]->setChecked(r.classes & (1 << k));
    }
    m_symbolSetEdit->setBytes(r.symbols);
    m_symbolSetEdit->setCursorPosition(0);  // the set from its start
    m_lookAlikeCheck->setChecked(r.noLookAlikes);
}

void SettingsPage::offerEncryption(bool offered) { m_encryptCheck->setEnabled(offered); }

void SettingsPage::offerLock(bool offered, const QString &reason)
{
    m_lockMinutesSpin->setEnabled(offered);
    m_lockLabel->setEnabled(offered);
    // A disabled control shows its tooltip still; so does the label beside it.
    m_lockMinutesSpin->setToolTip(offered ? QString() : reason);
    m_lockLabel->setToolTip(offered ? QString() : reason);
    m_lockMinutesSpin->setAccessibleDescription(offered ? QString() : reason);
}

void SettingsPage::wipeSecrets()
{
    clearEntry();
    m_generatedEdit->setBytes({});
}

void SettingsPage::readSettings(WindowSettings &values) const
{
    values.maskPassword = m_maskPasswordCheck->isChecked();
    values.backupOnExit = m_backupCheck->isChecked();
    // The folder's bytes as read stay as they are until another is picked;
    // the picker takes only folders the code page holds.
    values.backupFolder = m_shownFolderBytes;
    if (m_backupFolderName != Platform::fromCodePage(m_shownFolderBytes)
        && !Platform::toCodePage(m_backupFolderName, &values.backupFolder))
        values.backupFolder = m_shownFolderBytes;
    for (int t = 0; t < AccountBook::TabCount; ++t) {
        values.rowCounts[t] = m_rowCountSpins[t]->value();
        values.tabNames[t] = m_tabNameEdits[t]->bytes();
    }
    values.passwordLength = m_passwordLengthSpin->value();
    values.cellHeight = m_cellHeightSpin->value();
    values.clipboardSeconds = m_clipSecondsSpin->value();
    values.encryptAccounts = m_encryptCheck->isChecked();
    values.lockMinutes = m_lockMinutesSpin->value();
    values.passwordRecipe = recipe();
}

PasswordRecipe SettingsPage::recipe() const
{
    PasswordRecipe r;
    r.classes = 0;
    for (size_t k = 0; k < m_classChecks.size(); ++k)
        if (m_classChecks[k]->isChecked()) r.classes |= 1 << k;
    // An emptied set of marks falls back to the usual one.
    r.symbols = PasswordRecipe::cleanSymbols(m_symbolSetEdit->bytes());
    if (r.symbols.isEmpty()) r.symbols = PasswordRecipe::defaultSymbols();
    r.noLookAlikes = m_lookAlikeCheck->isChecked();
    return r;
}

void SettingsPage::showRowStrength()
{
    // The account's other texts count as guessable parts of its password.
    m_passwordStrength->showStrength(m_passwordEdit->text(), {m_userIdEdit->text(), m_accessEdit->text()});
}

void SettingsPage::showFontName(const QString &family) { setButtonHint(m_fontButton, family); }

void SettingsPage::fitGenerateButton() { m_generateButton->resize(m_generateButton->width(), m_generatedEdit->height()); }

char SettingsPage::randomPasswordChar()
{
    // The letters and digits of the default recipe, each equally likely.
    static PasswordGenerator generator;
    return generator.generate(PasswordRecipe(), 1).at(0);
}

void SettingsPage::generatePassword()
{
    // Far above any useful password; a huge length would hang the window.
    const int length = qMin(m_passwordLengthSpin->value(), MaxGeneratedLength);
    const QByteArray s = PasswordGenerator().generate(recipe(), length);
    m_generatedEdit->setBytes(s);
    emit passwordGenerated(s);
}

void SettingsPage::fillPasswordField()
{
    // No longer than the field holds; not copied: it is saved with the row.
    const int length = qBound(0, m_passwordLengthSpin->value(), m_passwordEdit->maxBytes());
    const QByteArray s = PasswordGenerator().generate(recipe(), length);
    m_generatedEdit->setBytes(s);
    m_passwordEdit->setBytes(s);
    m_passwordEdit->setFocus();
    emit passwordFilled();
}

void SettingsPage::chooseBackupFolder()
{
    if (!m_backupCheck->isChecked()) return;
    QString folder = m_backupFolderName;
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
        m_backupFolderName = folder;
        m_backupCheck->setToolTip(folder);
    } else {
        m_backupCheck->setChecked(false);
    }
}
