// MainWindow: the settings page: editing a row, common settings, generator.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTabWidget>

#include "CommaText.h"
#include "CodePage.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "Shell.h"
#include "Util.h"


namespace {
QLabel *MakeLabel(const char *caption, QWidget *parent, int x, int y, int w, int h)
{
    auto *l = new QLabel(U(caption), parent);
    l->setGeometry(x, y, w, h);
    return l;
}

TEdit *MakeEdit(const char *name, QWidget *parent, int x, int y, int w, int h, bool imeOff)
{
    auto *e = new TEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, h);
    // Input method closed on entry for IDs, passwords and addresses.
    if (imeOff) e->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    return e;
}

TSpinEdit *MakeSpin(const char *name, QWidget *parent, int x, int y, int w, int h)
{
    auto *s = new TSpinEdit(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setGeometry(x, y, w, h);
    return s;
}
}  // namespace

void MainWindow::CreateSettingsPage()
{
    // The page scrolls when the window is smaller than its controls (the
    // default window is), so no setting is ever out of reach.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    TabSh6 = scroll;
    QWidget *p = new QWidget;
    p->setFixedSize(657, 406);
    scroll->setWidget(p);

    Label2 = MakeLabel("アクセス先:", p, 6, 16, 110, 19);
    Edit1 = MakeEdit("Edit1", p, 136, 14, 517, 27, false);
    Label3 = MakeLabel("User ID:", p, 38, 56, 80, 19);
    Edit2 = MakeEdit("Edit2", p, 136, 54, 337, 27, true);
    Check1 = new QCheckBox(QStringLiteral("Password:"), p);
    Check1->setGeometry(8, 98, 145, 20);
    Edit3 = MakeEdit("Edit3", p, 136, 94, 289, 27, true);
    Edit3->setInputMethodHints(Edit3->inputMethodHints() | Qt::ImhSensitiveData);
    Edit3->SetKeepOutOfPrimarySelection(true);
    Label6 = MakeLabel("ＵＲＬ:", p, 46, 136, 70, 19);
    Edit4 = MakeEdit("Edit4", p, 136, 134, 517, 27, true);
    Button1 = new QPushButton(U("保存(&S)"), p);
    Button1->setGeometry(516, 64, 131, 41);
    Button1->setFocusPolicy(Qt::NoFocus);
    for (auto [label, edit] : {std::pair<QLabel *, TEdit *>{Label2, Edit1}, {Label3, Edit2}, {Label6, Edit4}})
        label->setBuddy(edit);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Edit3->setAccessibleName(QStringLiteral("Password"));

    Group1 = new QGroupBox(U("共通設定"), p);
    Group1->setGeometry(4, 168, 653, 235);
    QWidget *g = Group1;
    Label1 = MakeLabel("登録可能数", g, 18, 32, 100, 19);
    Spin1 = MakeSpin("Spin1", g, 144, 28, 49, 29);
    Spin2 = MakeSpin("Spin2", g, 208, 28, 49, 29);
    Spin3 = MakeSpin("Spin3", g, 272, 28, 49, 29);
    Label1->setBuddy(Spin1);
    Spin1->setAccessibleName(U("登録可能数 %1").arg(1));
    Spin2->setAccessibleName(U("登録可能数 %1").arg(2));
    Spin3->setAccessibleName(U("登録可能数 %1").arg(3));
    Button3 = new QPushButton(U("フォント設定"), g);
    Button3->setGeometry(472, 22, 161, 38);
    Button3->setFocusPolicy(Qt::NoFocus);
    // The two buttons take no focus, as designed: a shortcut is their keyboard way in.
    Button3->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    Button2 = new QPushButton(QStringLiteral("PW生成"), g);
    Button2->setGeometry(22, 74, 105, 27);
    Button2->setFocusPolicy(Qt::NoFocus);
    Button2->setShortcut(QKeySequence(Qt::ALT | Qt::Key_G));
    SetButtonHint(Button2, U("パスワードを生成してコピーします"));
    Edit5 = MakeEdit("Edit5", g, 144, 74, 241, 27, false);
    Edit5->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit5->setAccessibleName(U("生成されたパスワード"));
    Label5 = MakeLabel("←PW桁数", g, 416, 77, 80, 19);
    Spin8 = MakeSpin("Spin8", g, 514, 73, 49, 29);
    Label5->setBuddy(Spin8);
    Label4 = MakeLabel("セルの高さ", g, 18, 116, 100, 19);
    Spin9 = MakeSpin("Spin9", g, 144, 112, 49, 29);
    Label4->setBuddy(Spin9);
    clipSecondsLabel = MakeLabel("クリップボード消去（秒）", g, 18, 200, 250, 19);
    clipSecondsSpin = MakeSpin("clipSecondsSpin", g, 272, 196, 49, 29);
    clipSecondsLabel->setBuddy(clipSecondsSpin);
    Check2 = new QCheckBox(U("終了時バックアップ"), g);
    Check2->setGeometry(376, 118, 265, 20);
    Label7 = MakeLabel("タブの名称", g, 18, 158, 100, 19);
    Edit6 = MakeEdit("Edit6", g, 144, 154, 152, 27, false);
    Edit7 = MakeEdit("Edit7", g, 312, 154, 152, 27, false);
    Edit8 = MakeEdit("Edit8", g, 480, 154, 152, 27, false);
    Label7->setBuddy(Edit6);
    Edit6->setAccessibleName(U("タブの名称 %1").arg(1));
    Edit7->setAccessibleName(U("タブの名称 %1").arg(2));
    Edit8->setAccessibleName(U("タブの名称 %1").arg(3));

    // Tab order: the four fields, then the group's controls.
    QWidget *order[] = {Edit1, Edit2, Check1, Edit3, Edit4, Spin1, Spin2, Spin3, Edit5, Spin8, Spin9, clipSecondsSpin, Check2,
                        Edit6, Edit7, Edit8};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &MainWindow::Button3Click);
    connect(Check1, &QCheckBox::toggled, this, &MainWindow::Check1Click);
    connect(Check2, &QCheckBox::toggled, this, &MainWindow::Check2Click);
}

void MainWindow::PageC1Change()
{
    if (!FMainOpen) return;
    if (PageC1->currentIndex() < 3) {
        if (FInSettings) LeaveSettings();
        return;
    }
    if (!FCurGrid || !FCurRows) return;

    FInSettings = true;
    const int r = FCurGrid->Row();
    if (r - 1 < FCurRows->size()) {
        FWork = SplitCommaText(FCurRows->at(r - 1));
        TEdit *fields[4] = {Edit1, Edit2, Edit3, Edit4};
        for (int k = 0; k < 4 && k < FWork.size(); ++k) fields[k]->SetBytes(FWork.at(k));
    } else {
        // A row without entry is shown empty.
        for (TEdit *e : {Edit1, Edit2, Edit3, Edit4}) e->SetBytes({});
    }
    SetPopupMenu(false);
    FKeyPreview = true;
    qApp->installEventFilter(this);
    const TEdit *name = FCurGrid->Tag == 0 ? Edit6 : FCurGrid->Tag == 1 ? Edit7 : Edit8;
    PageC1->setTabText(3, U("設定（%1のNo%2）").arg(name->text()).arg(r));
    Edit1->setFocus();  // ready to type
}

void MainWindow::LeaveSettings()
{
    FInSettings = false;
    struct Tab {
        TEntryList *List;
        TSpinEdit *Spin;
        TDrawGrid *Grid;
    } tabs[3] = {{&FRows1, Spin1, DrawG1}, {&FRows2, Spin2, DrawG2}, {&FRows3, Spin3, DrawG3}};
    for (const Tab &t : tabs) {
        const int n = LastFilledRow(*t.List);
        // No more rows than the account file holds.
        t.Spin->SetValue(qMin(MaxSavedRow, qMax(qMax(t.Spin->Value(), n), 3)));
        t.Grid->SetRowCount(t.Spin->Value() + 1);
    }
    const int h = qMax(20, Spin9->Value());
    Spin9->SetValue(h);
    for (TDrawGrid *g : {DrawG1, DrawG2, DrawG3}) g->SetDefaultRowHeight(h);
    if (Spin8->Value() < 4) Spin8->SetValue(4);
    SetPopupMenu(true);
    FKeyPreview = false;
    qApp->removeEventFilter(this);
    SetTabName(0, Edit6->text());
    SetTabName(1, Edit7->text());
    SetTabName(2, Edit8->text());
    PageC1->setTabText(3, U("設定"));
}

void MainWindow::Button1Click()
{
    if (!FCurGrid || !FCurRows || !FInSettings) return;
    FWork = {Edit1->Bytes(), Edit2->Bytes(), Edit3->Bytes(), Edit4->Bytes(), QByteArray()};
    const int r = FCurGrid->Row();
    // A row without entry gets empty entries up to it, so the list covers it.
    FillUpToRow(*FCurRows, r);
    (*FCurRows)[r - 1] = JoinCommaText(FWork);
    QCoreApplication::processEvents();
    if (!FSecIni || !FCurGrid) return;
    SaveEntryRow(FCurGrid->Tag, *FCurRows, r);
    FSecIni->UpdateFile();
    PageC1->setCurrentIndex(FCurGrid->Tag);  // runs PageC1Change: the leaving steps
    FCurGrid->Invalidate();
    FCurGrid->setFocus();
}

void MainWindow::Check1Click() { Edit3->setEchoMode(Check1->isChecked() ? QLineEdit::Password : QLineEdit::Normal); }

char MainWindow::RandomPasswordChar()
{
    // From the system's cryptographic source, each of the 62 letters and digits
    // equally likely (bounded() rejects the biased range).
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    return alphabet[QRandomGenerator::system()->bounded(62)];
}

void MainWindow::Button2Click()
{
    // Far above any useful password; a huge "Keta" would hang the window.
    const int length = qMin(Spin8->Value(), MaxGeneratedLength);
    QByteArray s;
    while (s.size() < length) s += RandomPasswordChar();
    Edit5->SetBytes(s);
    SetClipboardText(s, true);
}

void MainWindow::Button3Click()
{
    QFont f = font();
    if (!Platform::PickFont(this, f)) return;
    QFont w = font();
    w.setFamily(f.family());
    if (f.pointSize() > 0) w.setPointSize(f.pointSize());
    setFont(w);
    QByteArray name;
    if (!Platform::ToAnsi(w.family(), &name)) name = Ansi("ＭＳ ゴシック");
    FConfigIni->WriteString("Config", "FontName", name);
    FConfigIni->WriteInteger("Config", "FontSize", w.pointSize());
    SetButtonHint(Button3, w.family());
    Button2->resize(Button2->width(), Edit5->height());
}

void MainWindow::Check2Click()
{
    if (!FMainOpen || !Check2->isChecked()) return;
    QString folder = Check2Hint;
    bool chosen = BrowseForFolder(U("バックアップ・フォルダ"), folder);
    // The folder is stored as code page 932 bytes: a name the code page cannot
    // hold would read back as another folder.
    const QString refused = chosen ? Platform::FirstRefusedChar(folder) : QString();
    if (!refused.isEmpty()) {
        chosen = false;
        Platform::MessageBox(this,
                             U("「%1」はこのソフトでは使えない文字です（Shift-JISにない文字）。").arg(refused)
                                 + QStringLiteral("\r\r") + folder + QStringLiteral("\r\r")
                                 + U("この文字を含まないフォルダを選んでください。"),
                             QString::fromUtf8(Caption), Platform::MB_ICONWARNING);
    }
    if (chosen) {
        Check2Hint = folder;
        Check2->setToolTip(folder);
    } else {
        Check2->setChecked(false);
    }
}

void MainWindow::FormKeyDown(int key)
{
    if (key == Qt::Key_F1) OpenDocument(HelpPageAddress() + "#Set");
}
