#pragma once

#include <QString>
#include <QTranslator>

// Translates the one status format the tests look for into German, and nothing else.
class TWStatusFormatTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (QLatin1String(context) == QLatin1String("TWStatusText") &&
            QLatin1String(source) == QLatin1String("Found %d files in %d matching groups (%@)."))
            return QStringLiteral("%d Dateien in %d Gruppen gefunden (%@).");
        return QString();
    }
    bool isEmpty() const override { return false; }
};
