#include "frmCoeffView.h"

frmCoeffView::frmCoeffView(const pellwin::ModGlobal& g, QWidget* parent) : QMainWindow(parent), g_(g) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Rudak Coefficients"));
}
