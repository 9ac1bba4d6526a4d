/*
 * Looks up a page's factory by id and runs it, giving the caller a widget or an exception, never
 * null.
 */
#include "ui/shell/page_registry.h"

#include "base/error.h"
#include "base/log.h"

#include <QWidget>

namespace ui {

void PageRegistry::add(const QString &id, Factory factory)
{
    // An empty factory is refused here, where the mistake is made, rather than when the page is
    // opened.
    BASE_CHECK(factory, return );
    _factories.insert(id, std::move(factory));
}

QWidget *PageRegistry::make(const QString &id, const PageArgs &args) const
{
    const auto it = _factories.constFind(id);
    if (it == _factories.cend())
        throw base::Error(QStringLiteral("ບໍ່ພົບໜ້າທີ່ຈະເປີດ"), QStringLiteral("no page ") + id);
    QWidget *page = it.value()(args);
    BASE_CHECK(page, throw base::Error(QStringLiteral("ບໍ່ພົບໜ້າທີ່ຈະເປີດ"),
                             QStringLiteral("page %1 made nothing").arg(id)));
    return page;
}

} // namespace ui
