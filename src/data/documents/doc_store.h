#pragma once

// The shop's business documents in its "documents" collection, their numbers, new and
// converted documents, and the document defaults kept in "config/main". Everything goes
// through the shop's repository, so writes are local at once and reach the server and the
// shop's other devices through the outbox. Event-loop thread; borrows the repository and the
// clock, which must outlive it.
//
// Numbers:
//  1. A number is unique in the shop when it comes from a block the shop's server handed this
//     device (POST "/api/docs/numbers"): the server never hands one number out twice. The
//     device keeps its blocks in "doc_blocks/<device id>" (one list of [from, to] per prefix)
//     and asks for more while it still holds a few (reserveNumbers), so it goes on numbering
//     from its own blocks while offline.
//  2. With no number of its own left (offline for long, or no server), a number comes from the
//     shop's counter "meta/doc_seq" (one field per prefix) as before, past every number the
//     device knows of (stored documents, the server's counter as last pulled). Such a number
//     may meet another device's; the server's next block starts past it.
//  3. A number two live documents carry (a duplicate that arrived anyway) is found by
//     duplicateNumbers(), which the documents list shows.

#include "core/documents/doc_models.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QMap>
#include <QString>

#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace base {
class Clock;
class Random;
} // namespace base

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

// Numbers `from` to `to` of one prefix, handed out by the shop's server.
struct DocNumberBlock
{
    qint64 from = 0;
    qint64 to = 0;
};
// Asks the shop's server for `count` numbers of `prefix`, none below `atLeast`; none when there
// is no answer (no server, no network).
using DocNumberSource =
        std::function<QCoro::Task<std::optional<DocNumberBlock>>(QString prefix, int count, qint64 atLeast)>;

class DocStore : public std::enable_shared_from_this<DocStore>
{
public:
    // How many numbers a block asks for, and below how many left the next is asked.
    static constexpr int kBlockSize = 10;
    static constexpr int kRefillBelow = 3;

    // Without `numbers` every number comes from the shop's counter (rule 2).
    DocStore(PosRepository &repo, base::Clock &clock, DocNumberSource numbers = {});

    // Every document not deleted, latest date first, equal dates latest createdAt first.
    QList<core::InvoiceDoc> all();
    // Numbers a document whose number is blank, then writes the whole document. Returns it.
    core::InvoiceDoc save(core::InvoiceDoc doc);
    // Marks it deleted; it keeps its number and stays stored.
    void remove(const core::InvoiceDoc &doc);
    // The next number of the type's prefix ("INV-0001"): from this device's blocks (rule 1),
    // else from the shop's counter (rule 2), in one transaction. A number some stored
    // document already carries (another device's, or a deleted one) is passed over.
    QString nextNumber(core::DocType type);
    // Asks the server for a block of each prefix this device holds fewer than kRefillBelow
    // numbers of; a prefix without an answer waits for the next call. One run at a time (a
    // second call while one runs returns at once). Never throws for the network.
    QCoro::Task<> reserveNumbers();
    // The numbers of this device's blocks not yet used, for `type`.
    qint64 numbersLeft(core::DocType type);
    // Numbers (trimmed, not empty) that more than one live document carries (rule 3).
    QSet<QString> duplicateNumbers();
    // A new, unsaved document of `type` made from `doc`.
    core::InvoiceDoc convert(const core::InvoiceDoc &doc, core::DocType type);
    // A new, unsaved document with the shop's look defaults.
    core::InvoiceDoc blank(core::DocType type, const QString &currency);

    DocPrefs prefs();
    // Merged into "config/main": keys not given keep their values.
    void savePrefs(const base::Json &values);

    qint64 nowMs() const;
    // The store's random source, which new documents' ids are drawn from.
    base::Random &random() const;

private:
    QString blocksDocId() const;
    // Every number stored documents carry, deleted ones included.
    QSet<QString> takenNumbers();

    PosRepository &_repo;
    base::Clock &_clock;
    DocNumberSource _numbers;
    bool _reserving = false;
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
