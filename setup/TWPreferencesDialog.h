#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The Preferences dialog (File › Preferences): whether searches keep the digests of compared
// files between them (TWPreferences::digestCacheEnabled), what the cache holds, and a button
// that empties it. A change counts at once, for the next search; the dialog only closes.
class TWPreferencesDialog final : public QDialog {
    Q_OBJECT
public:
    explicit TWPreferencesDialog(QWidget* parent = nullptr);

    QCheckBox* digestCacheBox() const { return digestCacheBox_; }
    QPushButton* clearCacheButton() const { return clearCacheButton_; }
    QLabel* cacheStatusLabel() const { return cacheStatusLabel_; }

    // Empties the cache and says so.
    void clearCache();

private:
    void showCacheStatus();

    QCheckBox* digestCacheBox_ = nullptr;
    QLabel* cacheStatusLabel_ = nullptr;
    QPushButton* clearCacheButton_ = nullptr;
};
