#pragma once
// The settings page: the selected row's fields with 保存, and the
// common settings (rows per tab, password generator, cell height, clipboard
// delay, backup, tab names, font). It shows and hands back values; the
// window keeps them, reads and writes the configuration and the account rows.
#include <QScrollArea>
#include <array>
#include <vector>

#include "AccountBook.h"
#include "PasswordGenerator.h"
#include "WindowSettings.h"

class CodePageEdit;
class NumberSpin;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class StrengthBar;

class SettingsPage : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int MaxGeneratedLength = 1000;  // of PW生成's passwords

    explicit SettingsPage(QWidget *parent = nullptr);

    // The row's fields.
    void showEntry(const AccountEntry &entry);
    void clearEntry();
    // The fields as bytes.
    AccountEntry entry() const;
    void focusEntry();

    // The common settings: shown from a value and read back into one. The
    // page holds no setting of its own between the two; the window keeps the value.
    void showSettings(const WindowSettings &values);
    void readSettings(WindowSettings &values) const;
    // Sealing the accounts needs a startup password to derive the key from.
    void offerEncryption(bool offered);
    // The lock protects only with a password; otherwise reason says why not.
    void offerLock(bool offered, const QString &reason);
    // The row's fields and the generated password go (the lock).
    void wipeSecrets();

    // The font button's hint names the font in use.
    void showFontName(const QString &family);
    // After a font change: the generator button as high as its field.
    void fitGenerateButton();

    // One character of a generated password.
    static char randomPasswordChar();

    // How much the page is enlarged so that the font fits (1 at the designed font).
    double scale() const { return m_pageScale; }

signals:
    void saveRequested();
    void fontRequested();
    // PW生成 made a password and shows it; the window copies it.
    void passwordGenerated(const QByteArray &password);
    // A generated password went into the row's password field.
    void passwordFilled();
    // Text of the password field copied or cut by the user (code page 932).
    void passwordCopied(const QByteArray &text);
    // The user turned the sealing of the accounts on or off.
    void encryptionToggled(bool on);

protected:
    void changeEvent(QEvent *event) override;

private:
    void generatePassword();
    // A password from the generator's settings straight into the row's field.
    void fillPasswordField();
    PasswordRecipe recipe() const;
    void showRowStrength();
    void chooseBackupFolder();
    // Places every control at its designed place, all enlarged alike when
    // the font would not fit there.
    void fitToFont();
    template <class T> T *place(T *w, int x, int y, int width, int height)
    {
        placeAt(w, QRect(x, y, width, height));
        return w;
    }
    void placeAt(QWidget *w, const QRect &designed);

    struct Placed {
        QWidget *widget;
        QRect designed;  // at 96 dots per inch and the designed font
    };
    std::vector<Placed> m_placed;
    QWidget *m_content = nullptr;
    double m_pageScale = 1.0;

    std::array<CodePageEdit *, AccountEntry::FieldCount> m_entryEdits;  // in the order of the fields
    CodePageEdit *m_accessEdit, *m_userIdEdit, *m_passwordEdit;
    QCheckBox *m_maskPasswordCheck;
    QPushButton *m_saveButton;
    QGroupBox *m_commonGroup;
    std::array<NumberSpin *, AccountBook::TabCount> m_rowCountSpins;
    QPushButton *m_fontButton, *m_generateButton;
    CodePageEdit *m_generatedEdit;
    QPushButton *m_fillPasswordButton;
    std::array<QCheckBox *, 4> m_classChecks;  // 大文字, 小文字, 数字, 記号
    CodePageEdit *m_symbolSetEdit;
    QCheckBox *m_lookAlikeCheck;
    StrengthBar *m_passwordStrength, *m_generatedStrength;
    NumberSpin *m_passwordLengthSpin, *m_cellHeightSpin, *m_clipSecondsSpin;
    QCheckBox *m_backupCheck;
    QCheckBox *m_encryptCheck;
    NumberSpin *m_lockMinutesSpin;
    QLabel *m_lockLabel;
    QString m_backupFolderName;
    QByteArray m_shownFolderBytes;  // the folder as last shown, kept byte for byte
    std::array<CodePageEdit *, AccountBook::TabCount> m_tabNameEdits;
};
