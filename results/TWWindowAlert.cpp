/*
 * Shows window-modal warning message boxes with one OK button, parented to the given window. Each
 * is opened with open(), which returns at once, and deletes itself when dismissed because of
 * WA_DeleteOnClose. showWindowSheet also carries informative and detailed text.
 */
#include "results/TWWindowAlert.h"

#include <QMessageBox>
#include <QTextDocument>

void showWindowAlert(QWidget* window, const QString& message, const QString& objectName) {
    auto* alert =
        new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, window);
    alert->setObjectName(objectName);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void showWindowSheet(QWidget* window, const QString& objectName, const QString& text,
                     const QString& informativeText, const QString& detailedText) {
    auto* sheet = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, window);
    sheet->setObjectName(objectName);
    // Converted from plain text so that characters in paths are shown as typed and line breaks
    // keep the files one a line.
    sheet->setInformativeText(Qt::convertFromPlainText(informativeText, Qt::WhiteSpaceNormal));
    sheet->setDetailedText(detailedText);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}
