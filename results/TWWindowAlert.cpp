#include "results/TWWindowAlert.h"

#include <QMessageBox>

void showWindowAlert(QWidget* window, const QString& message, const QString& objectName) {
    auto* alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, window);
    alert->setObjectName(objectName);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}
