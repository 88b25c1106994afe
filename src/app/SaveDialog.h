#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>

// The file dialog behind every Save As and Export: each filter has the
// extension a name typed without one receives, and it receives it before the
// dialog asks whether to replace an existing file, so that the question is
// about the file that will be written ("precious" asks about precious.csv
// when CSV is chosen). A name that exists as typed but is neither a regular
// file nor a folder (a device such as /dev/null, a pipe) is the file the user
// means: it is taken as typed, asked about and written, never turned into
// another name.
class SaveDialog : public QFileDialog {
    Q_OBJECT
public:
    struct Choice {
        QString filter;  // "CSV (*.csv)"
        QString suffix;  // "csv", "hrf.json"; empty: names are taken as typed
    };

    SaveDialog(QWidget *parent, const QString &title, const QString &suggested, QList<Choice> choices);

    // Shows the dialog; the path to write (empty when cancelled) and the
    // index of the chosen filter.
    struct Answer {
        QString path;
        int choice = 0;
    };
    static Answer ask(QWidget *parent, const QString &title, const QString &suggested, const QList<Choice> &choices);

    int chosen() const;

public slots:
    void accept() override;

private:
    QList<Choice> choices_;
};
