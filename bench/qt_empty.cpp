// Baseline: the least a Qt Widgets program does to show a window (the size
// of the login window).
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty"));
    window.resize(400, 114);
    window.show();
    return app.exec();
}
