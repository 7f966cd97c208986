#pragma once
// The find bar below the account grids: a field, 「次へ」 and 「前へ」, and a
// word when nothing matches. It only asks; the window searches.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent = nullptr);

    // Shows the bar with the field focused and its text selected.
    void open();
    // Hides the bar; closed() tells the window to take the focus back.
    void close();
    QString text() const;
    // The searched text goes (the lock leaves no account text behind).
    void clearText();
    void showNotFound(bool notFound);

signals:
    void findNext(const QString &text);
    void findPrevious(const QString &text);
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ask(bool forward);

    QLabel *m_caption;
    QLineEdit *m_field;
    QPushButton *m_nextButton;
    QPushButton *m_previousButton;
    QLabel *m_status;
};
