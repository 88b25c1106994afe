#include "app/packages/PackageDock.h"

#include "app/packages/PackagePanel.h"
#include "app/window/PanelRoom.h"
#include "document/HrfDocument.h"

#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>

PackageDock::PackageDock(FeatureHost &host, std::shared_ptr<const HrfDocument> document)
    : QDockWidget(tr("Packages"), &host.window()), document_(std::move(document)), scroll_(new QScrollArea(this)),
      panel_(new PackagePanel(scroll_)) {
    setObjectName(QStringLiteral("packageDock"));
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(panel_);
    // The panel, its scroll bar and the frame around both: nothing scrolls sideways.
    scroll_->setMinimumWidth(panel_->minimumSizeHint().width() + scroll_->verticalScrollBar()->sizeHint().width() +
                             2 * scroll_->frameWidth());
    setWidget(scroll_);
    connect(this, &QDockWidget::visibilityChanged, panel_, [this] { refresh(); });
}

void PackageDock::install(FeatureHost &host) {
    host.addSidePanel(*this, [this] { return roomWanted(); },
                      {tr("P&ackage Panel"), QStringLiteral("packagePanelAction"), tr("Ctrl+Shift+M")});
    connect(panel_, &PackagePanel::copied, this, [&host](const QString &message) { host.showMessage(message); });
}

int PackageDock::roomWanted() const { return dockedExtent(*this, Qt::Horizontal, scroll_->minimumWidth()); }

void PackageDock::refresh() {
    if (isVisible()) panel_->showParameters(document_->model());
}
