#pragma once

// The kinds of held bill a shop can keep (repair, pre-order, laundry, tailoring, printing,
// plain parked bill) and the four job steps each one shows its customer. The table is fixed;
// the shop picks one kind in its configuration. Stateless; any thread.

#include <QList>
#include <QString>

namespace core {

struct HoldJob
{
    QString id; // "received", "working", "waiting", "ready"
    QString label;
    QString emoji;

    // The emoji, a blank and the label ("🔧 ກຳລັງແປງ").
    QString text() const { return emoji + u' ' + label; }
};

struct HoldKind
{
    QString id;
    QString label; // the business, where the shop picks its kind
    QString title; // the ticket's title on screens, prints and messages
    QString hint; // what the details field should hold
    QList<HoldJob> jobs;

    // "repair", "preorder", "laundry", "tailor", "print", "general", in that order.
    static const QList<HoldKind> &all();
};

// The kind of that id; "repair" for any other value, the empty text included.
const HoldKind &holdKindOf(const QString &kindId);
const QList<HoldJob> &holdJobsOf(const QString &kindId);
// The step of that kind; its first step for any other id ("picked", "cancelled", ...).
const HoldJob &holdJobOf(const QString &jobId, const QString &kindId);

} // namespace core
