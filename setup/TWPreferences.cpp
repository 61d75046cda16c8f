#include "setup/TWPreferences.h"

#include <QSettings>

namespace TWPreferences {

bool digestCacheEnabled() {
    return QSettings().value(QLatin1String(kDigestCacheKey), false).toBool();
}

void setDigestCacheEnabled(bool enabled) {
    QSettings().setValue(QLatin1String(kDigestCacheKey), enabled);
}

} // namespace TWPreferences
