#pragma once

#include "design/DesignGenerator.h"

#include <QDialog>

#include <vector>

class QLineEdit;

// Design ▸ New Block Design… and New Event-Related Design…: the generator's
// settings in fields (read by the one number reader), and the design they
// make. OK is refused with the generator's or the reader's message, and the
// dialog stays open.
class GeneratorDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Block, EventRelated };

    GeneratorDialog(Kind kind, QWidget *parent = nullptr);

    // The design the fields make, or why not.
    GeneratedDesign generate() const;

    void accept() override;

private:
    struct Field {
        QLineEdit *edit;
        QString name;
    };
    // The field's number; false (with why) where it is not one, or not whole
    // where whole is asked.
    bool read(const Field &field, double &value, bool whole, std::string &why) const;

    Kind kind_;
    std::vector<Field> fields_;
};
