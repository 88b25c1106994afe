/*
 * Draws a grid of optional numbers as a heat map of square cells with row and column labels, and
 * names the cell under the pointer in a tooltip. setGrid replaces the data and the rest is worked
 * out from it on demand, so no layout is cached. Painting and hit testing both take their geometry
 * from cellsRect, which keeps the cell that is described the same as the cell that is drawn.
 * Values are read row by row, and an index past their end counts as a missing figure.
 */
#include "app/design/efficiency/FigureMap.h"

#include "app/design/efficiency/EfficiencyText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCellPoints = 14;
constexpr int kMinCellPoints = 8;
constexpr int kLabelGap = 4;
const QColor kLow(49, 104, 178);
const QColor kMiddle(Qt::white);
const QColor kHigh(196, 55, 46);
// Grey lies on neither colour ramp, so a missing figure can't be taken for one at the centre,
// which is white.
const QColor kEmpty(190, 190, 190);

// Mixes each channel linearly: t of 0 gives a and 1 gives b. The caller keeps t within that range,
// outside which a channel could leave its valid 0 to 1.
QColor blend(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

int widest(const QFontMetrics &metrics, const QStringList &labels) {
    int width = 0;
    for (const QString &label : labels) width = std::max(width, metrics.horizontalAdvance(label));
    return width;
}

} // namespace

FigureMap::FigureMap(QWidget *parent) : QWidget(parent) {
    // As large as its cells want and no larger: the tables beside it take the rest.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setMouseTracking(true);
}

// The size hints depend on the labels and the counts of rows and columns, so the layout has to be
// told as well as the picture repainted.
void FigureMap::setGrid(Grid grid) {
    grid_ = std::move(grid);
    updateGeometry();
    update();
}

// A diverging scale: the centre is white, and a distance of span or more gives the full colour.
// With centre 1 and span 0.5, 1.25 gives t = 0.5, halfway to red, while 0.2 gives -1.6, clamped to
// -1, full blue. The span must be above zero, as it is the divisor and its sign decides which side
// is red.
QColor FigureMap::colourOf(std::optional<double> value) const {
    if (!value || !std::isfinite(*value)) return kEmpty;
    const double t = std::clamp((*value - grid_.centre) / grid_.span, -1.0, 1.0);
    return t < 0 ? blend(kMiddle, kLow, -t) : blend(kMiddle, kHigh, t);
}

// Where the columns repeat the rows, paintEvent labels the columns by number only, so each row
// label carries its number, from 1, as the key to them.
QStringList FigureMap::rowLabels() const {
    if (!grid_.columnsAreRows) return grid_.rows;
    QStringList labels;
    for (int r = 0; r < grid_.rows.size(); ++r) labels << QStringLiteral("%1 %2").arg(r + 1).arg(grid_.rows[r]);
    return labels;
}

QRect FigureMap::cellsRect() const {
    const QFontMetrics metrics = fontMetrics();
    const int left = widest(metrics, rowLabels()) + kLabelGap;
    const int top = metrics.height() + kLabelGap;
    const int columns = std::max<int>(1, static_cast<int>(grid_.columns.size()));
    const int rows = std::max<int>(1, static_cast<int>(grid_.rows.size()));
    // The tighter direction decides, so that cells stay square and the grid fits. With 140 pixels
    // for 10 columns and 100 for 5 rows, the cell is min(14, 20) = 14 and the grid 140 by 70; the
    // spare room stays below. The floor of 1 keeps the cell size usable as a divisor when the
    // labels take up the whole widget.
    const int cell = std::max(1, std::min((width() - left) / columns, (height() - top) / rows));
    return {left, top, cell * columns, cell * rows};
}

// Returns row first, then column. cellsRect made the width a whole multiple of the column count,
// so the division gives back the exact cell size, and the contains check keeps both indices within
// the grid.
std::optional<std::pair<int, int>> FigureMap::cellAt(QPoint point) const {
    const QRect cells = cellsRect();
    if (grid_.rows.isEmpty() || grid_.columns.isEmpty() || !cells.contains(point)) return std::nullopt;
    const int cell = cells.width() / static_cast<int>(grid_.columns.size());
    return std::pair{(point.y() - cells.top()) / cell, (point.x() - cells.left()) / cell};
}

QSize FigureMap::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // With the Maximum size policy this hint is also the upper limit. Once a text line is at least
    // kCellPoints high, it equals the minimum hint and the map has one fixed size.
    const int cell = std::max(kCellPoints, metrics.height());
    return {widest(metrics, rowLabels()) + kLabelGap + cell * std::max<int>(1, static_cast<int>(grid_.columns.size())),
            metrics.height() + kLabelGap + cell * std::max<int>(1, static_cast<int>(grid_.rows.size()))};
}

QSize FigureMap::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Each row at least a line high, so that its label can be read.
    const int cell = std::max(kMinCellPoints, metrics.height());
    return {widest(metrics, rowLabels()) + kLabelGap + cell * std::max<int>(1, static_cast<int>(grid_.columns.size())),
            metrics.height() + kLabelGap + cell * std::max<int>(1, static_cast<int>(grid_.rows.size()))};
}

void FigureMap::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (grid_.rows.isEmpty() || grid_.columns.isEmpty()) return;
    const QRect cells = cellsRect();
    // This must follow the check for an empty grid, since it divides by the column count.
    const int cell = cells.width() / static_cast<int>(grid_.columns.size());
    const QFontMetrics metrics = fontMetrics();
    painter.setPen(palette().color(QPalette::WindowText));
    const QStringList rows = rowLabels();
    for (int r = 0; r < rows.size(); ++r)
        painter.drawText(QRect(0, cells.top() + r * cell, cells.left() - kLabelGap, cell),
                         Qt::AlignRight | Qt::AlignVCenter, rows[r]);
    QStringList columns = grid_.columns;
    if (grid_.columnsAreRows)
        for (int c = 0; c < columns.size(); ++c) columns[c] = QString::number(c + 1);
    // Column labels where they fit: the first, the middle and the last when
    // the cells are narrower than their labels.
    const int labelWidth = widest(metrics, columns);
    // Only whether this exceeds 1 matters. Labels 20 wide with the gap of 4 in cells of 14 give 24
    // / 14, rounded up to 2, so of 10 columns only 0, 5 and 9 are labelled.
    const int every = std::max(1, static_cast<int>(std::ceil(static_cast<double>(labelWidth + kLabelGap) / cell)));
    for (int c = 0; c < grid_.columns.size(); ++c) {
        if (every > 1 && c != 0 && c != grid_.columns.size() - 1 && c != grid_.columns.size() / 2) continue;
        // Each label gets a box as wide as the widest one, centred on its cell, so it may reach
        // over neighbouring cells whose labels were skipped.
        const QRect place(cells.left() + c * cell + cell / 2 - labelWidth / 2, 0, labelWidth, metrics.height());
        painter.drawText(place, Qt::AlignCenter, columns[c]);
    }
    for (int r = 0; r < grid_.rows.size(); ++r)
        for (int c = 0; c < grid_.columns.size(); ++c) {
            const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(grid_.columns.size()) +
                                   static_cast<std::size_t>(c);
            painter.fillRect(QRect(cells.left() + c * cell, cells.top() + r * cell, cell, cell),
                             colourOf(at < grid_.values.size() ? grid_.values[at] : std::nullopt));
        }
    painter.setPen(palette().color(QPalette::Mid));
    // A one-pixel outline extends a pixel beyond the rectangle's width and height, so it is shrunk
    // to stay on the cells. It comes after the fills, which would otherwise cover it.
    painter.drawRect(cells.adjusted(0, 0, -1, -1));
}

bool FigureMap::event(QEvent *event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const std::optional<std::pair<int, int>> cell = cellAt(help->pos());
    // Off the cells, an earlier tooltip is taken down at once instead of lingering with another
    // cell's figure.
    if (!cell) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const auto [r, c] = *cell;
    const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(grid_.columns.size()) +
                           static_cast<std::size_t>(c);
    const std::optional<double> value = at < grid_.values.size() ? grid_.values[at] : std::nullopt;
    // The column's full name is used here even where the map shows just its number. Passing all
    // the texts to one arg call keeps a "%1" inside a name from being replaced in turn.
    QToolTip::showText(help->globalPos(),
                       tr("%1 %2, %3 %4: %5")
                           .arg(grid_.rowTitle, grid_.rows[r], grid_.columnTitle, grid_.columns[c],
                                value ? QString::fromStdString(shownFigure(value)) : tr("no figure")),
                       this);
    return true;
}
