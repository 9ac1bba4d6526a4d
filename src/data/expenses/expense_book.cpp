/*
 * Reads the stored expense documents into typed rows and passes the screen's writes straight to
 * the repository's document store. Rows are rebuilt on each call and nothing is cached, so a
 * caller keeps its list current by calling rows() again when the watch() callback runs.
 */
#include "data/expenses/expense_book.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "core/common/field_reader.h"
#include "data/store/pos_repository.h"

namespace data {

namespace {

const QString kExpenses = QStringLiteral("expenses");

// The document's id as the store lists it (under "id" beside the map's own fields).
QString expenseDocId(const base::Json &doc)
{
    return core::FieldReader(doc).text("id");
}

} // namespace

ExpenseBook::ExpenseBook(PosRepository &repo, const base::Clock &clock)
    : _repo(repo)
    , _clock(clock)
{ }

QList<core::ExpenseRow> ExpenseBook::rows(const QString &currency) const
{
    QList<core::ExpenseRow> out;
    for (const base::Json &doc : _repo.documents().docs(kExpenses)) {
        const QString docId = expenseDocId(doc);
        try {
            // The document id travels beside the parsed expense, since replace() and remove() need
            // it to address the same document.
            out.append({docId, core::Expense::fromJson(doc, currency, _clock)});
        } catch (const std::exception &e) {
            // A `date` that does not parse: its dateMs serves, else the document is left out.
            base::Json rest = doc;
            // Only the local copy loses its date; the stored document stays as it was. Any parse
            // error leads here, so a document broken elsewhere fails the second try too and is
            // logged with that second error.
            rest.erase("date");
            if (!rest.contains("dateMs") || !rest["dateMs"].is_number()) {
                base::logLine(QStringLiteral("expenses: skipped ") + docId + QStringLiteral(": ")
                        + base::errorText(e));
                continue;
            }
            try {
                out.append({docId, core::Expense::fromJson(rest, currency, _clock)});
            } catch (const std::exception &again) {
                base::logLine(QStringLiteral("expenses: skipped ") + docId + QStringLiteral(": ")
                        + base::errorText(again));
            }
        }
    }
    return out;
}

QMetaObject::Connection ExpenseBook::watch(QObject *context, std::function<void()> fn) const
{
    // The string passed with the change is dropped, so `fn` learns only that the book changed.
    return _repo.documents().changes(
            context, [fn = std::move(fn)](const QString &) { fn(); }, kExpenses);
}

QString ExpenseBook::add(const core::Expense &e)
{
    return _repo.documents().addDoc(kExpenses, e.toJson());
}

void ExpenseBook::replace(const QString &docId, const core::Expense &e)
{
    _repo.documents().setDoc(kExpenses, docId, e.toJson());
}

void ExpenseBook::remove(const QString &docId)
{
    _repo.documents().deleteDoc(kExpenses, docId);
}

} // namespace data
