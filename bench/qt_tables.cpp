// Reference for the account view: a plain Qt window with three tabs of
// 51-row, 5-column tables, every cell filled, and an empty fourth tab.
#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTabWidget window;
    window.setWindowTitle(QStringLiteral("Tables"));
    for (int t = 0; t < 3; ++t) {
        auto *table = new QTableWidget(51, 5);
        for (int r = 0; r < 51; ++r) {
            table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8("アクセス先 %1").arg(r + 1)));
            table->setItem(r, 1, new QTableWidgetItem(QStringLiteral("user%1@example.jp").arg(r + 1)));
            table->setItem(r, 2, new QTableWidgetItem(QStringLiteral("******")));
            table->setItem(r, 3, new QTableWidgetItem(QStringLiteral("https://www.example%1.jp/").arg(r + 1)));
            table->setItem(r, 4, new QTableWidgetItem(QString()));
        }
        window.addTab(table, QString::fromUtf8("分類%1").arg(t + 1));
    }
    window.addTab(new QWidget, QString::fromUtf8("設定"));
    window.resize(680, 380);
    window.show();
    return app.exec();
}
