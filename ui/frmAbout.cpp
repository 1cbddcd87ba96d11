#include "frmAbout.h"

frmAbout::frmAbout(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Pellwin"));
}
