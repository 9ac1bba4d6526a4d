/*
 * Stores page factories by name with their types erased, each beside a tag that identifies those
 * types. Making a page looks up the name, compares tags and only then hands the untyped pointers
 * to the factory.
 */
#include "ui/kit/pages/page_registry.h"

#include "base/error.h"
#include "base/log.h"

#include <QWidget>

namespace ui {

void PageRegistry::addErased(QLatin1String id, Tag tag, Erased make)
{
    _factories.insert(QString(id), Entry{tag, std::move(make)});
}

QWidget *PageRegistry::makeErased(QLatin1String id, Tag tag, const void *args, const void *done) const
{
    const auto it = _factories.constFind(QString(id));
    if (it == _factories.cend())
        throw base::Error(QStringLiteral("ບໍ່ພົບໜ້າທີ່ຈະເປີດ"), QStringLiteral("no page ") + id);
    // Two ids of one name and other types (a test's own id): refused, never miscast.
    BASE_CHECK(it->tag == tag, throw base::Error(QStringLiteral("ບໍ່ພົບໜ້າທີ່ຈະເປີດ"),
                                       QStringLiteral("page %1 opened with other arguments").arg(id)));
    // The factory gets bare pointers and cannot check them itself, so the tag must match before
    // this call.
    QWidget *page = it->make(args, done);
    BASE_CHECK(page, throw base::Error(QStringLiteral("ບໍ່ພົບໜ້າທີ່ຈະເປີດ"),
                             QStringLiteral("page %1 made nothing").arg(id)));
    return page;
}

} // namespace ui
