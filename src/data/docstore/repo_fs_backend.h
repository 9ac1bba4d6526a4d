#pragma once

// The document facade's storage over the repositories: each facade path is mapped to a
// repository (the shop named by shops/{shopId}/..., else the device scope) and to a kind of
// location, and every read and write goes through that repository's operations, so facade
// writes queue the same outbox jobs as the screens' own repository calls.
//
//   shops                          -> the shops this device holds (one: the device scope)
//   shops/{id}                     -> the shop's configuration, document "main" of "config"
//   shops/{id}/orders[/{orderId}]  -> the orders table
//   shops/{id}/products[/{pid}]    -> the products table
//   shops/{id}/{path...}           -> shop documents of collection "{path...}" joined by "/"
//   {path...} (anything else)      -> device documents of collection "root:{path...}"
//
// Installed once at start-up over the device scope; shop repositories are looked up through
// forShop at every call. Event-loop thread; everything but the change feeds is synchronous.

#include "core/docstore/backend/fs_backend.h"
#include "local_core/order_filter.h"
#include "local_core/store/documents_store.h"

#include <string>
#include <utility>
#include <vector>

namespace core {
class ShopFinance;
}

namespace data {

class PosRepository;

class RepoFsBackend : public core::FsBackend
{
public:
    // Product documents are read (and merged into, before a write) in `finance`'s currency,
    // the shop's as the screens read it at that moment: their prices are money in it, and the
    // decoded products the store keeps are those the screens read.
    RepoFsBackend(PosRepository &root, const core::ShopFinance &finance);
    // Over documents that carry no price (the staff's users): a product path throws
    // base::Error, never reading a product in a currency it was not handed.
    explicit RepoFsBackend(PosRepository &root);

    std::optional<core::FsDoc> get(const QStringList &documentPath) override;
    void set(const QStringList &documentPath, const base::Json &data,
            core::FsSetMode mode) override;
    // Throws core::FirebaseException "not-found" for a missing document, writing nothing.
    void update(const QStringList &documentPath, const base::Json &data) override;
    void remove(const QStringList &documentPath) override;
    std::vector<core::FsDoc> list(const QStringList &collectionPath,
            const std::vector<core::FsFilter> &filters,
            const std::optional<core::FsPlan> &plan) override;
    // An order or product added with its own id (a counter sale's "INV-" id) keeps it while
    // the shop does not hold that id yet.
    QString newId(const QStringList &collectionPath,
            const std::optional<base::Json> &data) override;
    std::unique_ptr<core::FsChangeFeed> changes(const QStringList &collectionPath) override;
    // One store transaction; a failing write rolls back every write and job of the batch.
    void commit(const std::vector<core::FsWrite> &writes) override;

    // The repository behind shops/{shopId}/...: where a reader that knows the store reads a
    // shop's records without going through documents.
    PosRepository &shopRepository(const QString &shopId) const;

private:
    enum class Kind { Shops, ShopConfig, Orders, Products, Docs };
    struct Loc
    {
        Kind kind = Kind::Docs;
        QString col; // the stored collection, for Kind::Docs only
    };
    using Increments = std::vector<std::pair<std::string, base::Json>>;
    // Write data resolved against the stored document.
    struct Prepared
    {
        bool exists = false;
        base::Json stored; // the current data, an empty map when there is none
        base::Json plain;
        Increments increments;
    };
    struct DateBounds
    {
        std::optional<qint64> fromMs;
        std::optional<qint64> toMs;
    };

    PosRepository &_scope(const QStringList &path) const;
    static Loc _collection(const QStringList &collectionPath);
    // The location and the document id (the shop id for the configuration document).
    static std::pair<Loc, QString> _doc(const QStringList &documentPath);
    Prepared _splitIncrements(const QStringList &documentPath, const base::Json &data);
    // The currency product documents are read in; throws without the shop's money settings.
    QString _productCurrency() const;
    void _writeProduct(PosRepository &repo, const QString &id, const base::Json &base,
            const base::Json &fields, Increments increments);
    static base::Json _cleanOrder(base::Json order);
    static DateBounds _dateRange(const std::vector<core::FsFilter> &filters);
    static std::optional<QString> _eqHint(
            const std::vector<core::FsFilter> &filters, const char *field);
    // The range of one indexed field that holds every document of `col` the filters can
    // match (contract 3's superset); none when no filter bounds an indexed field in a form
    // the store compares as the facade does.
    static std::optional<std::pair<QString, local_core::DocFieldRange>> _docRange(
            const QString &col, const std::vector<core::FsFilter> &filters);
    // The store query that answers exactly one page of the plan; none when the store cannot
    // apply every filter itself.
    static std::optional<local_core::OrderFilter> _orderPlan(
            const std::vector<core::FsFilter> &filters, const std::optional<core::FsPlan> &plan);

    PosRepository &_root;
    const core::ShopFinance *_finance = nullptr;
};

} // namespace data
