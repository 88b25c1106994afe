#include "app/window/ApplicationIdentity.h"

namespace {

// HRFPLOT_APP_ID comes from the build, which names the installed files by it;
// data/hrfplot.qrc puts the icon under this path.
constexpr char kIconResource[] = ":/icons/" HRFPLOT_APP_ID ".svg";

} // namespace

// The icon's resource is compiled into this static library and nothing else
// refers to its object file, so the linker would leave it out of the program;
// naming its initialiser here pulls it in and registers it. (The macro may not
// be used inside a namespace.)
static void registerIconResource() { Q_INIT_RESOURCE(hrfplot); }

QString applicationId() { return QStringLiteral(HRFPLOT_APP_ID); }

QIcon applicationIcon() {
    registerIconResource();
    return QIcon(QString::fromLatin1(kIconResource));
}
