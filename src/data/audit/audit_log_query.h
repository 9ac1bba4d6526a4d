#pragma once

// The change-history screen's reading of the server's audit records: pages of 50, newest
// first, of one shop, narrowed to a kind and to a search text over the product or target
// name, the person and the note. Keeps the loaded entries in the order received, the paging
// counters, the loading flag and the last error text.
//
//   reload(): drops the entries, page 0 of 1, then more()
//   more():   [loading or page >= totalPages] -> nothing
//             [no server address or token]    -> error "ຍັງບໍ່ໄດ້ເຊື່ອມເຊີເວີ", nothing sent
//             GET <server>/api/collections/audit_log/records?page=&perPage=50&sort=-at,-created&filter=
//               200 -> entries appended, page and totalPages from the reply
//               404 / other / no reply -> error "ໂຫຼດບໍ່ໄດ້ — ...", counters unchanged
//
// A reload while a page is in flight starts the new first page at once; the reply of the
// earlier request is dropped when it comes (each reload starts a new generation), so the
// list only ever holds entries of the current kind and search text. Values placed in the
// filter lose their backslashes and double quotes, so no search text can leave its quotes
// and change what the server matches. Event-loop thread.

#include "base/json.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace data {

class AuditLogQuery : public QObject
{
    Q_OBJECT
public:
    using TokenProvider = std::function<std::optional<QString>()>;

    static constexpr int kPerPage = 50;
    static constexpr int kTimeoutMs = 15000;

    // Without `network` the query makes its own.
    AuditLogQuery(QString serverUrl, TokenProvider token, QString shopId,
            QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~AuditLogQuery() override;

    // The server's filter expression for a shop, a kind ("" for all) and a search text.
    static QString filterOf(const QString &shopId, const QString &kind, const QString &search);
    QString filter() const { return filterOf(_shopId, _kind, _search); }

    const QString &shopId() const { return _shopId; }
    const QString &kind() const { return _kind; }
    void setKind(const QString &kind) { _kind = kind; }
    const QString &search() const { return _search; }
    void setSearch(const QString &search) { _search = search; }

    QCoro::Task<> reload();
    QCoro::Task<> more();

    const std::vector<base::Json> &entries() const { return _entries; }
    int page() const { return _page; }
    int totalPages() const { return _totalPages; }
    bool isLoading() const { return _loading; }
    const std::optional<QString> &error() const { return _error; }

    // What the screen lists: the device's own waiting entries (`pending`, oldest first, as
    // `AuditLog::pending` gives them) newest first, of this shop and of the chosen kind but
    // not searched, each marked `_pending`; then the loaded entries.
    std::vector<base::Json> displayed(const base::Json &pending) const;

Q_SIGNALS:
    void changed();

private:
    QString _serverUrl;
    TokenProvider _token;
    QString _shopId;
    std::unique_ptr<QNetworkAccessManager> _ownNetwork;
    QNetworkAccessManager *_network;
    QString _kind;
    QString _search;
    std::vector<base::Json> _entries;
    int _page = 0;
    int _totalPages = 1;
    bool _loading = false;
    std::optional<QString> _error;
    quint64 _generation = 0;
};

} // namespace data
