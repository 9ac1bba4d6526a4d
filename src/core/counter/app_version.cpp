/*
 * Compares dotted versions by turning each into a list of whole numbers and letting the first
 * differing part decide.
 */
#include "core/counter/app_version.h"

#include <QList>
#include <QStringList>

namespace core {

namespace {

QList<qint64> versionParts(const QString &text)
{
    QList<qint64> parts;
    for (const QString &part : text.split(u'.')) {
        QString digits;
        for (QChar c : part) {
            if (c >= u'0' && c <= u'9')
                digits.append(c);
        }
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        // A part without digits, or with too many for qint64, fails the conversion and counts as
        // 0.
        parts.append(ok ? n : 0);
    }
    return parts;
}

} // namespace

QString appVersion()
{
    return QStringLiteral("0.4.15");
}

bool isNewerVersion(const QString &latest, const QString &current)
{
    const QList<qint64> l = versionParts(latest);
    const QList<qint64> c = versionParts(current);
    for (qsizetype i = 0; i < l.size(); ++i) {
        // "1.2.1" against "1.2" compares 1 with 0 here and is newer.
        const qint64 mine = i < c.size() ? c.at(i) : 0;
        if (l.at(i) != mine)
            return l.at(i) > mine;
    }
    return false;
}

} // namespace core
