#pragma once

// The brand catalogue: the counter's products as a price list grouped by category or by brand,
// narrowed by chip and search, sections collapsing, printed or shared as A4 pages. A product
// tapped that is not sold out closes the page and opens for sale at the counter. It reads
// nothing from the store: it works on the lists it is given. Event-loop thread.

#include "core/catalogue/lists/brand_catalog.h"
#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace data {
class ImageLoader;
class ShareUi;
} // namespace data

namespace ui {

class BrandCatalogScreen : public QWidget
{
    Q_OBJECT
public:
    struct Input
    {
        QList<core::Product> products;
        QList<core::CategoryDef> categories;
        QString shopName;
        QString phone;
        QString logo; // a picture file's path; "" for none
        std::function<void(const core::Product &)> openForSale;
    };
    struct Services
    {
        PrintingServices printing;
        data::ShareUi *share = nullptr; // null: the desktop's save dialog
        data::ImageLoader *images = nullptr; // the products' pictures; none: the placeholder
    };

    BrandCatalogScreen(Services services, Input input, QWidget *parent = nullptr);
    ~BrandCatalogScreen() override;

    core::CatalogGrouping grouping() const { return _grouping; }
    QList<core::CatalogSection> sections() const;
    bool isExporting() const { return _busy; }

private:
    void rebuild();
    QWidget *makeTile(const core::Product &product, QWidget *parent);
    void choose(const core::Product &product);
    QCoro::Task<> exportPages(bool print);

    Services _s;
    Input _in;
    std::unique_ptr<data::ShareUi> _ownShare;
    QList<core::Product> _items;
    core::CatalogGrouping _grouping;
    QString _chip = QStringLiteral("all");
    QString _search;
    QSet<QString> _collapsed;
    bool _busy = false;
    QToolButton *_print;
    QToolButton *_share;
    QLineEdit *_searchField;
    QWidget *_chips;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyLayout;
};

} // namespace ui
