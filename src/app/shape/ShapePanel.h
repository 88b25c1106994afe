#pragma once

#include "document/HrfDocument.h"

#include <QWidget>

#include <memory>
#include <vector>

class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The shape of the current HRF and the pinned curves beside it: the metrics
// of the continuous curve (peak, width, undershoot, zero crossing, area, the
// largest sample), SPM's parameter vector with a Copy button, and the list of
// pins, each with the parameters in which it differs from the current ones
// and a button that removes it. A curve read from a file is listed by its
// file's name, with the metrics measured from its points (when it was pinned)
// and a Fit button. Metrics are measured when the parameters change, never on
// a redraw or a pointer movement.
class ShapePanel : public QWidget {
    Q_OBJECT
public:
    // The panel keeps the document alive while it shows it.
    explicit ShapePanel(std::shared_ptr<HrfDocument> document, QWidget *parent = nullptr);
    ~ShapePanel() override;

    // The text and the tooltip a metric row shows ("—" and the reason when
    // the metric does not exist), by the row's object name.
    QString metricText(const QString &row) const;
    QString metricToolTip(const QString &row) const;
    QString spmText() const;
    // The labels of the pin list, in order.
    QStringList pinLabels() const;
    // The text of a metric row of a pinned file's curve ("pinPeak", "pinFwhm",
    // "pinUndershoot", "pinZeroCrossing", "pinArea"); empty for a pin that
    // has none.
    QString pinMetricText(std::size_t pin, const QString &row) const;

signals:
    // The user asked for SPM's vector on the clipboard.
    void spmCopied();
    // The user asked to pin the current HRF.
    void pinRequested();
    // The user asked to fit the model to the curve of the pin at index.
    void fitRequested(std::size_t index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refreshMetrics();
    void refreshPins();
    // The value labels of the five metrics a continuous and a sampled curve share.
    struct ShapeRows {
        QLabel *peak, *fwhm, *undershoot, *zeroCrossing, *area;
    };
    // Adds the five rows to form, their labels named prefix + "Peak" … (or
    // "peak" … without a prefix).
    static ShapeRows addShapeRows(QFormLayout &form, const QString &prefix);
    static QLabel *addMetricRow(QFormLayout &form, const QString &name, const QString &label);

    std::shared_ptr<HrfDocument> document_;
    HrfDocument::ObserverId observer_ = 0;
    ShapeRows shape_;
    QLabel *sampledPeak_, *spm_;
    QVBoxLayout *pinRows_;
    QLabel *noPins_;
    QPushButton *clearPins_;
    std::vector<QWidget *> pinWidgets_; // children of this panel
};
