#pragma once

// What the shop server says about a live sale (the items under their claim codes, every
// claim, the buyers) and what the program sends it (LiveItemInput). LiveItem, LiveCf and
// LiveBuyer keep the server's JSON object and read it on demand; LiveStatus and LiveDetail
// build their lists when the reply arrives. Nothing here is validated: the server owns codes,
// quantities and totals, and a newer reply replaces these records whole.
//
// Fields read by the rules of reply_fields.h; a whole number that is missing, null or not a
// number reads as 0 (a LiveItem's variant: -1).

#include "base/json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace core {

// An item as the program sends it: "productId"; "variant" only when 0 or more; "qty";
// "price"; "code" only when not blank, and then trimmed and upper-cased.
struct LiveItemInput
{
    QString productId;
    qint64 variant = -1; // index into the product's variants; -1: the product itself
    qint64 qty = 0;
    qint64 price = 0;    // live price, base currency
    QString code;        // as typed; the server issues one (A1, A2, …) when blank

    base::Json toJson() const;
};

// One item on sale.
class LiveItem
{
public:
    explicit LiveItem(base::Json json) : _json(std::move(json)) {}
    const base::Json &json() const { return _json; }

    QString productId() const;
    qint64 variant() const; // -1 when missing
    qint64 qty() const;
    qint64 price() const;
    QString code() const;
    QString label() const;
    QString name() const;
    qint64 left() const; // units still free for new claims
    qint64 wait() const; // claims waiting for this code
    qint64 taken() const { return qty() - left(); }

    LiveItemInput toInput() const;

private:
    base::Json _json;
};

// One claim ("CF") of a unit.
class LiveCf
{
public:
    explicit LiveCf(base::Json json) : _json(std::move(json)) {}
    const base::Json &json() const { return _json; }

    QString id() const;
    QString code() const;
    qint64 seq() const;
    QString status() const;     // "held", "wait", "ordered", "expired", "cancelled"
    QString source() const;     // "page": the buyer claimed on the live page; else staff
    qint64 heldUntil() const;   // epoch ms; 0 when nothing is held
    QString name() const;
    QString phone() const;

private:
    base::Json _json;
};

// The screens' words for a claim's status; the status itself for one they do not know.
QString liveCfStatusLabel(const QString &status);

// One buyer of the live, with the counts of their claims by status.
class LiveBuyer
{
public:
    explicit LiveBuyer(base::Json json) : _json(std::move(json)) {}
    const base::Json &json() const { return _json; }

    QString buyer() const;
    QString name() const;
    QString phone() const;
    qint64 held() const;
    qint64 wait() const;
    qint64 ordered() const;
    qint64 expired() const;
    QStringList codes() const;
    qint64 total() const; // what the buyer owes, base currency
    QString url() const;  // the buyer's payment link

private:
    base::Json _json;
};

// The whole state of one live: the reply of creating, reading, updating or closing it.
struct LiveDetail
{
    base::Json session = base::Json::object();
    std::vector<LiveItem> items;
    std::vector<LiveCf> cfs;
    std::vector<LiveBuyer> buyers;
    QString liveUrl;    // the page buyers claim on
    QString overlayUrl; // the streaming overlay; empty when the server has none

    QString key() const;
    QString title() const;
    qint64 holdHours() const;
    QString featured() const; // the code on the overlay; empty for none
    bool isOpen() const;      // "status" is "open"

    static LiveDetail fromJson(const base::Json &reply);
};

// The shop's live now and its recent ones (session maps with "createdMs" and "items", the
// number of codes).
struct LiveStatus
{
    std::optional<LiveDetail> open;
    std::vector<base::Json> recent;

    static LiveStatus fromJson(const base::Json &reply);
};

} // namespace core
