#pragma once

// What the shop configuration page shows of its settings: the five sections with their
// search words, which of them a query shows and which are open, each section's one-line
// summary, and the kitchen stations' editing rules. Value types over ShopConfigForm;
// event-loop thread.

#include "base/json.h"
#include "core/catalogue/category_def.h"
#include "core/render/hold_a5_data.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

struct ShopConfigForm;

struct ShopConfigSection
{
    QString id; // "shop", "money", "sales", "online", "modes"
    QString title;
    QStringList words;

    // Title and words, lower-cased; a summary is never searched.
    bool matches(const QString &query) const;
    static const QList<ShopConfigSection> &all();
};

// The page's search and its open sections. Only "shop" is open at first; a query opens every
// section it shows, and clearing it brings back the user's own choice.
class ShopConfigView
{
public:
    // The query as typed: outer blanks removed, lower-cased.
    void setQuery(const QString &typed);
    const QString &query() const { return _query; }
    bool isShown(const QString &id) const;
    bool isOpen(const QString &id) const;
    void toggle(const QString &id);
    // Whether the query hides every section, and then the text saying so.
    bool nothingShown() const;
    QString noMatchText() const;

private:
    QString _query;
    QSet<QString> _open{QStringLiteral("shop")};
};

// The summary line of section `id` for the page's settings.
QString sectionSummary(const QString &id, const ShopConfigForm &form);

// The sample job ticket the page previews in its chosen style: the page's shop details and
// terms, the kind's title and hint, two made-up lines.
HoldA5Data holdA5Sample(const ShopConfigForm &form, const QDateTime &now, std::optional<QImage> logo);

// Kitchen stations, as the page edits them before its save.
namespace stations {

// The label of the first category of that value, else the value itself.
QString categoryLabel(const QList<CategoryDef> &categories, const QString &value);
// A card's second line: the categories' labels joined with ", ", or the no-category text.
QString categoriesLine(const QList<CategoryDef> &categories, const base::Json &station);
// The station the editor's save makes: none for a blank name (the editor stays open); the id
// of `existing` when it has one, else `nowMs` as decimal digits.
std::optional<base::Json> edited(const std::optional<base::Json> &existing, const QString &name,
        const QStringList &categories, qint64 nowMs);
// Replaces the first station of that id in place, else appends it.
void put(QList<base::Json> &list, const base::Json &station);
// The category values a station names, as texts.
QStringList categoriesOf(const base::Json &station);

} // namespace stations

} // namespace core
