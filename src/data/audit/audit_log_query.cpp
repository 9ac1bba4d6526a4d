/*
 * Pages through the audit records on the server and merges them with entries still waiting on the
 * device. A reload empties the loaded list and requests the first page; each further call appends
 * the next until the server's page count is reached. Requests suspend on the network, so a
 * generation counter shared by both paths tells a late reply from a current one. State changes
 * around a request are announced through one signal, after which the owner reads the list, loading
 * flag and error again.
 */
#include "data/audit/audit_log_query.h"

#include "base/http.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrlQuery>

namespace data {

namespace {

// A value as it may stand between the filter's double quotes.
QString auditFilterValue(QString value)
{
    // Both characters are removed, not escaped, so the value cannot end its quotes early: a"b\c
    // becomes "abc".
    value.remove(QLatin1Char('\\'));
    value.remove(QLatin1Char('"'));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString auditFailureText(const base::HttpReply &reply)
{
    if (reply.status == 404)
        return QStringLiteral("ເຊີເວີຍັງບໍ່ໄດ້ອັບເດດ");
    // Any HTTP status takes precedence; the timeout and network texts below apply only when no
    // status arrived (0).
    if (reply.status != 0)
        return QStringLiteral("ເຊີເວີຕອບ ") + QString::number(reply.status);
    if (reply.timedOut)
        return QStringLiteral("ໝົດເວລາລໍຖ້າ");
    return reply.networkError.isEmpty() ? QStringLiteral("ເຊື່ອມຕໍ່ບໍ່ໄດ້") : reply.networkError;
}

// Falls back when the key is absent or not a number; a fraction is cut off, so 3.0 gives 3.
int auditPageNumber(const base::Json &body, const char *key, int fallback)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        return fallback;
    return int(it->get<double>());
}

} // namespace

// A manager passed in is borrowed and must outlive this object; with null, the object creates and
// owns one.
AuditLogQuery::AuditLogQuery(QString serverUrl, TokenProvider token, QString shopId,
        QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , _serverUrl(std::move(serverUrl))
    , _token(std::move(token))
    , _shopId(std::move(shopId))
    , _ownNetwork(network ? nullptr : std::make_unique<QNetworkAccessManager>())
    , _network(network ? network : _ownNetwork.get())
{ }

AuditLogQuery::~AuditLogQuery() = default;

// Shop "s1", no kind and search " tea " give: shop = "s1" && (target_name ~ "tea" || who ~ "tea"
// || note ~ "tea"). A blank search adds no clause.
QString AuditLogQuery::filterOf(const QString &shopId, const QString &kind, const QString &search)
{
    QStringList clauses{QStringLiteral("shop = ") + auditFilterValue(shopId)};
    if (!kind.isEmpty())
        clauses << QStringLiteral("kind = ") + auditFilterValue(kind);
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        const QString quoted = auditFilterValue(text);
        clauses << QStringLiteral("(target_name ~ %1 || who ~ %1 || note ~ %1)").arg(quoted);
    }
    return clauses.join(QStringLiteral(" && "));
}

QCoro::Task<> AuditLogQuery::reload()
{
    ++_generation;
    _entries.clear();
    // Page 0 of 1 lets more() pass its end check before the real page count is known.
    _page = 0;
    _totalPages = 1;
    _loading = false; // an earlier request's reply belongs to the old generation
    auto next = more();
    co_await next;
}

QCoro::Task<> AuditLogQuery::more()
{
    // _page is the last page loaded, so the request asks for _page + 1. A failure leaves it
    // unchanged, and the next call asks for the same page again.
    if (_loading || _page >= _totalPages)
        co_return;
    const std::optional<QString> token = _token ? _token() : std::nullopt;
    if (_serverUrl.isEmpty() || !token || token->isEmpty()) {
        _error = QStringLiteral("ຍັງບໍ່ໄດ້ເຊື່ອມເຊີເວີ");
        Q_EMIT changed();
        co_return;
    }
    _loading = true;
    _error.reset();
    Q_EMIT changed();

    const quint64 generation = _generation;
    const int page = _page;
    base::HttpRequest request;
    QUrl url(_serverUrl + QStringLiteral("/api/collections/audit_log/records"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), QString::number(page + 1));
    query.addQueryItem(QStringLiteral("perPage"), QString::number(kPerPage));
    query.addQueryItem(QStringLiteral("sort"), QStringLiteral("-at,-created"));
    // Encoded beforehand because QUrlQuery leaves a '+' as it is, which servers commonly read as a
    // space.
    query.addQueryItem(QStringLiteral("filter"),
            QString::fromLatin1(QUrl::toPercentEncoding(filter())));
    url.setQuery(query);
    request.url = url;
    request.setHeader("Authorization", token->toUtf8());
    request.timeoutMs = kTimeoutMs;

    QPointer<AuditLogQuery> self(this);
    auto sending = base::send(*_network, std::move(request));
    const base::HttpReply reply = co_await sending;
    // self is tested first, since _generation may be read only while the object lives. A stale
    // reply also leaves _loading alone: it now belongs to the newer request.
    if (!self || generation != _generation)
        co_return; // closed, or a reload started over meanwhile

    std::optional<QString> failure;
    if (reply.status == 200) {
        const std::optional<base::Json> body = reply.json();
        const base::Json *items = nullptr;
        bool shaped = body && body->is_object();
        if (shaped) {
            const auto it = body->find("items");
            // Missing or null items count as an empty page. One element that isn't an object
            // rejects the whole page before anything is appended.
            if (it != body->end() && !it->is_null()) {
                items = &*it;
                shaped = it->is_array();
                for (const base::Json &item : *it)
                    shaped = shaped && item.is_object();
            }
        }
        if (shaped) {
            if (items)
                for (const base::Json &item : *items)
                    _entries.push_back(item);
            _page = auditPageNumber(*body, "page", page + 1);
            // Without a total, the page just loaded counts as the last.
            _totalPages = auditPageNumber(*body, "totalPages", _page);
        } else {
            failure = QStringLiteral("ຂໍ້ມູນຈາກເຊີເວີບໍ່ຖືກຮູບແບບ");
        }
    } else {
        failure = auditFailureText(reply);
    }
    if (failure)
        _error = QStringLiteral("ໂຫຼດບໍ່ໄດ້ — ") + *failure;
    // Cleared before the signal, so a slot may call more() straight away.
    _loading = false;
    Q_EMIT changed();
}

std::vector<base::Json> AuditLogQuery::displayed(const base::Json &pending) const
{
    std::vector<base::Json> out;
    if (pending.is_array()) {
        // The queue is oldest first; walking it backwards puts the newest on top, matching the
        // server's descending sort.
        for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
            if (!it->is_object())
                continue;
            if (base::jString(*it, "shop") != _shopId)
                continue;
            if (!_kind.isEmpty() && base::jString(*it, "kind") != _kind)
                continue;
            base::Json copy = *it;
            // The mark goes on a copy, leaving the caller's queue unchanged.
            copy["_pending"] = true;
            out.push_back(std::move(copy));
        }
    }
    out.insert(out.end(), _entries.begin(), _entries.end());
    return out;
}

} // namespace data

#include "moc_audit_log_query.cpp"
