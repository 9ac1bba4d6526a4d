#pragma once

// The shop's business documents in its "documents" collection, their numbers from the counter
// "meta/doc_seq" (one field per prefix), new and converted documents, and the document
// defaults kept in "config/main". Everything goes through the shop's repository, so writes are
// local at once and reach the server and the shop's other devices through the outbox.
// Event-loop thread; borrows the repository and the clock, which must outlive it.

#include "core/documents/doc_models.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace base {
class Clock;
}

namespace data {

class PosRepository;

// The document defaults of "config/main".
struct DocPrefs
{
    QString docTemplate = QStringLiteral("ocean");
    QString docFont = QStringLiteral("phetsarath");
    QString docAccent;
    QString docTableStyle = QStringLiteral("filled");
    QString docBank;
    QString docSignature;
    QString docStamp;
    QMap<QString, QString> docTerms; // by type name

    // Any stored kind of a text key is taken as text; docTerms only when it is a map.
    static DocPrefs of(const base::Json &config);
};

class DocStore
{
public:
    DocStore(PosRepository &repo, base::Clock &clock);

    // Every document not deleted, latest date first, equal dates latest createdAt first.
    QList<core::InvoiceDoc> all();
    // Numbers a document whose number is blank, then writes the whole document. Returns it.
    core::InvoiceDoc save(core::InvoiceDoc doc);
    // Marks it deleted; it keeps its number and stays stored.
    void remove(const core::InvoiceDoc &doc);
    // The next number of the type's prefix ("INV-0001"). A number some stored document
    // already carries (another device's, or a deleted one) is passed over.
    QString nextNumber(core::DocType type);
    // A new, unsaved document of `type` made from `doc`.
    core::InvoiceDoc convert(const core::InvoiceDoc &doc, core::DocType type);
    // A new, unsaved document with the shop's look defaults.
    core::InvoiceDoc blank(core::DocType type, const QString &currency);

    DocPrefs prefs();
    // Merged into "config/main": keys not given keep their values.
    void savePrefs(const base::Json &values);

    qint64 nowMs() const;

private:
    PosRepository &_repo;
    base::Clock &_clock;
};

// What the documents screens get from the rest of the program.
struct DocHost
{
    std::shared_ptr<DocStore> store; // shared by every copy of the host
    std::function<QCoro::Task<core::CompanySettings>(core::DocType)> loadCompany;
    std::function<QList<core::DocCustomer>()> loadCustomers;
    std::function<QList<core::DocProduct>()> loadProducts;
    std::function<void(const core::InvoiceDoc &)> onPullToCart; // empty: the host has no cart
    QString currency = QStringLiteral("LAK");
};

} // namespace data
