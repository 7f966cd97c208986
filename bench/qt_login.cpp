// Reference: the login view's four controls, texts and font in a plain Qt
// window, nothing else. What any Qt program pays to show this window.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    // The installed family that draws the program's (a plain Qt program names
    // a font it has; a missing name makes Qt search its fallbacks).
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(19);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("Login"));
    auto *label = new QLabel(QString::fromUtf8("◎起動時パスワードを入力してください。"), &window);
    label->setGeometry(16, 16, 380, 19);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(104, 48, 88, 27);
    auto *button = new QToolButton(&window);
    button->setText(QString::fromUtf8("実行"));
    button->setGeometry(200, 48, 81, 27);
    auto *check = new QCheckBox(QString::fromUtf8("次回からパスワード無しで起動"), &window);
    check->setGeometry(32, 84, 353, 17);
    window.resize(400, 114);
    window.show();
    edit->setFocus();
    return app.exec();
}
