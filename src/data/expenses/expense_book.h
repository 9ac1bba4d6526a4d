#pragma once

// The shop's expense book in its store: the documents of "expenses" as rows, their change
// stream, and the writes of the expense screen. An edit replaces the whole document, so
// nothing of an earlier version (a baht currency, its figure) stays behind. A document that
// cannot be read as an expense is logged and skipped; the others still list.
// Event-loop thread; borrows the repository, which must outlive it.

#include "core/sale/expense_list.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>

class QObject;

namespace base {
class Clock;
}

namespace data {

class PosRepository;

class ExpenseBook
{
public:
    ExpenseBook(PosRepository &repo, const base::Clock &clock);

    // Every stored expense with its document id, in the store's order, its amount read in
    // `currency` (the shop's).
    QList<core::ExpenseRow> rows(const QString &currency) const;
    // Calls `fn` after each change of the book while `context` lives.
    QMetaObject::Connection watch(QObject *context, std::function<void()> fn) const;

    // Adds `e` as a new document; gives its id.
    QString add(const core::Expense &e);
    // The document `docId` becomes exactly `e`.
    void replace(const QString &docId, const core::Expense &e);
    void remove(const QString &docId);

private:
    PosRepository &_repo;
    const base::Clock &_clock;
};

} // namespace data
