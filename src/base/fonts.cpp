#include "base/fonts.h"

#include "base/log.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace base {

QString laoFamily()
{
    return QStringLiteral("Noto Sans Lao");
}

QString latinFamily()
{
    return QStringLiteral("Noto Sans");
}

QString emojiFamily()
{
    return QStringLiteral("Noto Color Emoji");
}

bool installAppFonts()
{
    // Installed already when the Latin family falls back to the Lao one: the toolkit's font
    // database and substitutions are the process's, so a second call adds nothing.
    if (QFont::substitutes(latinFamily()).contains(laoFamily(), Qt::CaseInsensitive))
        return QFontDatabase::families().contains(laoFamily()) && QFontDatabase::families().contains(latinFamily());
    const char *files[] = {":/fonts/NotoSansLao-Regular.ttf", ":/fonts/NotoSansLao-Bold.ttf",
                           ":/fonts/NotoSans-Regular.ttf", ":/fonts/NotoSans-Bold.ttf"};
    bool ok = true;
    for (const char *f : files) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(f)) < 0) {
            logLine(QStringLiteral("fonts: cannot load %1").arg(QString::fromLatin1(f)));
            ok = false;
        }
    }
    if (!QFontDatabase::families().contains(emojiFamily()))
        logLine(QStringLiteral("fonts: no %1, emoji show as boxes").arg(emojiFamily()));
    // Latin text picks Noto Sans; characters it lacks (Lao) come from Noto Sans Lao, and
    // pictographs neither has from the emoji font.
    QFont::insertSubstitutions(latinFamily(), {laoFamily(), emojiFamily()});
    QFont::insertSubstitutions(laoFamily(), {latinFamily(), emojiFamily()});
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setFont(appFont());
    return ok;
}

QFont appFont(qreal pointSize, bool bold)
{
    QFont f;
    f.setFamilies({laoFamily(), latinFamily(), emojiFamily()});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace base
