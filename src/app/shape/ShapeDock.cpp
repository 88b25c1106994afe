#include "app/shape/ShapeDock.h"

#include "app/window/PanelRoom.h"
#include "app/shape/ShapePanel.h"

#include <QLayout>
#include <QMainWindow>
#include <QScrollArea>
#include <QStyle>

#include <utility>

ShapeDock::ShapeDock(FeatureHost &host, std::shared_ptr<HrfDocument> document)
    : QDockWidget(tr("Shape"), &host.window()), panel_(new ShapePanel(std::move(document))) {
    setObjectName(QStringLiteral("shapeDock"));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("shapeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // As wide as the panel wants, with room for the vertical scroll bar, so
    // that nothing is squeezed when it appears; only the height scrolls.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(panel_);
    setWidget(scroll);
    hide();
}

void ShapeDock::install(FeatureHost &host) {
    host.addSidePanel(*this, [this] { return roomWanted(); },
                      {tr("&Shape Panel"), QStringLiteral("shapePanelAction"), tr("Ctrl+M")});
}

int ShapeDock::roomWanted() {
    // The panel has just filled in its texts: its layouts' cached hints are
    // older than they are. The width is the panel's own hint, known before
    // any layout has run.
    auto *scroll = static_cast<QScrollArea *>(widget());
    panel_->layout()->activate();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    const int panelWidth = panel_->sizeHint().width() + barWidth;
    const int room = dockedExtent(*this, Qt::Horizontal, panelWidth);
    scroll->setMinimumWidth(panelWidth);
    return room;
}
