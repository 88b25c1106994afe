#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

// A small heat map of figures over a grid: the regressors' correlations, or
// the robustness map's estimate ÷ truth. Each cell's colour runs from blue
// (centre − span or below) through white (the centre) to red (centre + span
// or above); an empty cell (no figure) is grey. The pointer's cell shows its
// row, column and figure as a tooltip.
class FigureMap : public QWidget {
    Q_OBJECT
public:
    explicit FigureMap(QWidget *parent = nullptr);

    struct Grid {
        QString rowTitle;    // what the rows are, shown with each tooltip
        QString columnTitle;
        QStringList rows;    // a label per row, top to bottom
        QStringList columns; // a label per column, left to right
        std::vector<std::optional<double>> values; // row by row
        double centre = 0.0;
        double span = 1.0;
        // Columns that are the rows again (a correlation matrix): labelled by
        // number, each row's label led by its number, where the names do not fit.
        bool columnsAreRows = false;
    };
    void setGrid(Grid grid);
    const Grid &grid() const { return grid_; }

    // The colour of a figure on this map's scale.
    QColor colourOf(std::optional<double> value) const;
    // The cell drawn at a point of the widget, if any.
    std::optional<std::pair<int, int>> cellAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRect cellsRect() const;
    // The labels as drawn: numbered where the columns are the rows.
    QStringList rowLabels() const;

    Grid grid_;
};
