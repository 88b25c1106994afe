#pragma once

#include "design/DesignGenerator.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;

// Design ▸ New Block Design… and New Event-Related Design…: the generator's
// settings in fields (read as the command line's --generate reads them), the
// design they make, and the --generate text that makes it again, seed and
// all. OK is refused with the generator's or the reader's message, and the
// dialog stays open.
class GeneratorDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Block, EventRelated };

    GeneratorDialog(Kind kind, QWidget *parent = nullptr);

    // The settings the fields hold, or why not (naming the field).
    GeneratorRead request() const;
    // The design the fields make, or why not.
    GeneratedDesign generate() const;

    void accept() override;

private:
    struct Field {
        QLineEdit *edit;
        QString name;
    };
    void showCommandLine();

    Kind kind_;
    std::vector<Field> fields_;
    QLabel *commandLine_ = nullptr; // child of this dialog
};
