#pragma once

#include "app/design/efficiency/EfficiencyModel.h"

#include <QString>
#include <QWidget>


class FigureMap;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The Efficiency panel: the contrasts as an editable table (name and
// weights) with each one's efficiency as a number and a bar, its nsd and VIF;
// the regressors' VIFs, coloured above the usual warning of 5; the condition
// number; the regressors' correlations and the robustness map as heat maps;
// the drifts and the noise's AR(1) coefficient; and a true HRF (a pinned
// curve), with each contrast's expected estimate beside its truth. It shows the model's
// latest result and never computes itself.
class EfficiencyPanel : public QWidget {
    Q_OBJECT
public:
    explicit EfficiencyPanel(EfficiencyModel &model, QWidget *parent = nullptr);

    // A new contrast row (named after the first free "cN", weighing the
    // first condition) and the removal of one; each one step.
    void addContrast();
    void removeContrast(int row);
    // The figures as TSV (efficiencyTsv) and as the JSON --efficiency prints;
    // empty without figures.
    QString tsvText() const;
    QString jsonText() const;
    // Edit ▸ Copy's work for the panel, and Export's: a failed write is
    // reported with its reason and leaves nothing half written.
    void copy();
    bool exportTo(const QString &path);

    // The least height the panel can be docked in, the rest scrolled: its
    // controls and the contrasts table's first rows.
    int leastHeight() const;
    // The width in which its tables and maps stand side by side; in less,
    // each map goes below its table and the controls one group a line.
    int sideBySideWidth() const;

    QTableWidget *contrastsTable() const { return contrasts_; }
    QTableWidget *regressorsTable() const { return regressors_; }
    FigureMap *correlationMap() const { return correlations_; }
    FigureMap *robustnessMap() const { return robustness_; }
    QComboBox *robustnessChoice() const { return robustnessContrast_; }
    QComboBox *truthChoice() const { return truth_; }
    QLabel *statusLabel() const { return status_; }

signals:
    // A line for the status bar: a refused entry, a copy, an export.
    void message(const QString &text);
    // A change of the contrasts or settings, for its owner to make as an
    // undoable step named what; the panel never changes the model itself.
    void stateChangeRequested(const EfficiencyState &state, const QString &what);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Side by side where the room is sideBySideWidth() or more, one under the
    // other where it is narrower: the controls' groups, each table and its
    // map, the buttons' pairs.
    void arrange();
    void showState();
    void showResult();
    void showRobustness();
    void showTruths();
    void commitTruth();
    void commitContrasts();
    void commitSettings();
    void exportInteractively();
    void apply(const EfficiencyState &state, const QString &what);

    EfficiencyModel &model_;
    QComboBox *drift_ = nullptr;
    QLineEdit *highPass_ = nullptr;
    QLineEdit *polort_ = nullptr;
    QLabel *polortLabel_ = nullptr;
    QLineEdit *ar1_ = nullptr;
    QComboBox *truth_ = nullptr;
    QBoxLayout *controls_ = nullptr;
    QBoxLayout *contrastRow_ = nullptr;
    QBoxLayout *regressorRow_ = nullptr;
    QBoxLayout *buttons_ = nullptr;
    QTableWidget *contrasts_ = nullptr;
    QPushButton *add_ = nullptr;
    QPushButton *remove_ = nullptr;
    QTableWidget *regressors_ = nullptr;
    QLabel *status_ = nullptr;
    FigureMap *correlations_ = nullptr;
    QComboBox *robustnessContrast_ = nullptr;
    FigureMap *robustness_ = nullptr;
    bool showing_ = false; // the table is being filled, not edited
};
