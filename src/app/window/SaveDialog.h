#pragma once

#include <QFileDialog>
#include <QList>
#include <QString>

class QComboBox;

// The file dialog behind every Save As and Export: each filter has the
// extension a name typed without one receives, and it receives it before the
// dialog asks whether to replace an existing file, so that the question is
// about the file that will be written ("precious" asks about precious.csv
// when CSV is chosen). A name that exists as typed but is neither a regular
// file nor a folder (a device such as /dev/null, a pipe) is the file the user
// means: it is taken as typed, asked about and written, never turned into
// another name.
//
// Options are further choices the export makes (a scaling, say), each a row
// of choices below the file type. The platform's own dialog takes no such
// rows, so a dialog with options is always Qt's own.
class SaveDialog : public QFileDialog {
    Q_OBJECT
public:
    struct Choice {
        QString filter;  // "CSV (*.csv)"
        QString suffix;  // "csv", "hrf.json"; empty: names are taken as typed
    };
    struct Option {
        QString objectName;  // of its combo box
        QString label;       // "&Scale values:"
        QStringList items;   // the first is the one offered
    };

    SaveDialog(QWidget *parent, const QString &title, const QString &suggested, QList<Choice> choices,
               const QList<Option> &options = {});

    // Shows the dialog; the path to write (empty when cancelled), the index
    // of the chosen filter and of the item chosen for each option.
    struct Answer {
        QString path;
        int choice = 0;
        QList<int> options;
    };
    static Answer ask(QWidget *parent, const QString &title, const QString &suggested, const QList<Choice> &choices,
                      const QList<Option> &options = {});

    int chosen() const;
    // The item chosen for each option, in their order.
    QList<int> chosenOptions() const;

public slots:
    void accept() override;

private:
    void addOptionRow(const Option &option);

    QList<Choice> choices_;
    QList<QComboBox *> options_;  // children of the dialog
};
