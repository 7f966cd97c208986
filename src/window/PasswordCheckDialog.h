#pragma once
// The password check's report: the rows with a weak, reused or empty
// password (or the user ID as password) by tab, No and access destination.
// It never shows a password. Choosing a row tells the window, which selects
// it; the report then closes.
#include <QDialog>
#include <QList>
#include <QStringList>

#include "PasswordCheck.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class PasswordCheckDialog : public QDialog {
    Q_OBJECT
public:
    PasswordCheckDialog(const QList<PasswordFinding> &findings, const QStringList &tabNames, QWidget *parent = nullptr);

    // "弱い、ほか2行と同じ" and so on.
    static QString problemText(const PasswordFinding &finding);
    // Chooses the report's entry at index (what a double-click or Enter does).
    void choose(int index);
    int entryCount() const;
    QString summary() const;

signals:
    void rowChosen(int tab, int row);

private:
    QList<PasswordFinding> m_findings;
    QLabel *m_summary;
    QTreeWidget *m_list;
    QPushButton *m_goButton;
};
