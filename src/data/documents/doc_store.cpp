/*
 * Keeps the shop's documents and gives them their numbers. save draws a number through nextNumber
 * when the document has none, then starts reserveNumbers in the background, which refills this
 * device's blocks for later saves. nextNumber uses those blocks first and the shop's shared
 * counter after them, so numbering also works without the server. remove only sets a flag, so all
 * hides the document while its number stays taken. blank and convert build documents without
 * storing them; the caller has to save them.
 */
#include "data/documents/doc_store.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "data/store/pos_repository.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace data {

namespace {

const QString kDocsCollection = QStringLiteral("documents");
const QString kDocSeqCollection = QStringLiteral("meta");
const QString kDocSeqId = QStringLiteral("doc_seq");
// Seven days: 604800 seconds times 1000. Added to the current time for due dates.
constexpr qint64 kDocWeekMs = 604800LL * 1000;
const QString kDocBlocksCollection = QStringLiteral("doc_blocks");
const QString kDocServerCounters = QStringLiteral("doc_numbers");
// Every prefix a new document is numbered with.
const core::DocType kDocNumberedTypes[] = {core::DocType::quotation, core::DocType::invoice,
        core::DocType::receipt, core::DocType::delivery, core::DocType::warranty, core::DocType::po};

// Falls back to `def` when the settings are no object or lack the key.
QString docPrefKey(const base::Json &config, const char *key, const QString &def)
{
    if (!config.is_object())
        return def;
    const auto it = config.find(key);
    return it == config.end() ? def : core::docValueText(*it, def);
}

// Pads to four digits and lets longer values grow: 7 ends in "-0007", 12345 in "-12345". Taken
// numbers are compared as this text, so a change of format would hide earlier numbers from that
// check.
QString formatDocNumber(core::DocType type, qint64 value)
{
    return core::docTypePrefix(type) + QLatin1Char('-')
            + QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

// Fractions are cut towards zero, 12.9 to 12. Text, NaN, infinities and magnitudes from 9e15 up
// read as 0; below that limit a double still holds each whole number exactly.
qint64 docWholeNumber(const base::Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) && std::abs(d) < 9e15 ? qint64(std::trunc(d)) : 0;
    }
    return 0;
}

using DocBlocks = std::vector<DocNumberBlock>;

// The blocks of a prefix as stored: a list of [from, to] pairs, each with from <= to.
DocBlocks docBlocksOf(const std::optional<base::Json> &stored, const QString &prefix)
{
    DocBlocks out;
    if (!stored || !stored->is_object())
        return out;
    const auto list = stored->find(prefix.toStdString());
    if (list == stored->end() || !list->is_array())
        return out;
    for (const base::Json &pair : *list)
        if (pair.is_array() && pair.size() == 2) {
            const DocNumberBlock b{docWholeNumber(pair[0]), docWholeNumber(pair[1])};
            // Ends that cannot be read come back as 0 from docWholeNumber, so damaged pairs are
            // dropped here along with reversed ones.
            if (b.from > 0 && b.from <= b.to)
                out.push_back(b);
        }
    return out;
}

// The inverse of docBlocksOf: a block from 41 to 60 is written as [41, 60].
base::Json docBlocksJson(const DocBlocks &blocks)
{
    base::Json list = base::Json::array();
    for (const DocNumberBlock &b : blocks)
        list.push_back(base::Json::array({b.from, b.to}));
    return list;
}

qint64 docNumbersIn(const DocBlocks &blocks)
{
    qint64 n = 0;
    // Both ends count: 41 to 60 holds 20 numbers.
    for (const DocNumberBlock &b : blocks)
        n += b.to - b.from + 1;
    return n;
}

} // namespace

// Starts from the defaults of DocPrefs and replaces what the settings contain, so partial or
// missing settings still give a complete result.
DocPrefs DocPrefs::of(const base::Json &config)
{
    DocPrefs p;
    p.docTemplate = docPrefKey(config, "docTemplate", p.docTemplate);
    p.docFont = docPrefKey(config, "docFont", p.docFont);
    p.docAccent = docPrefKey(config, "docAccent", p.docAccent);
    p.docTableStyle = docPrefKey(config, "docTableStyle", p.docTableStyle);
    p.docBank = docPrefKey(config, "docBank", p.docBank);
    p.docSignature = docPrefKey(config, "docSignature", p.docSignature);
    p.docStamp = docPrefKey(config, "docStamp", p.docStamp);
    if (config.is_object()) {
        const auto terms = config.find("docTerms");
        if (terms != config.end() && terms->is_object())
            for (auto it = terms->begin(); it != terms->end(); ++it)
                p.docTerms.insert(QString::fromStdString(it.key()), core::docValueText(it.value(), {}));
    }
    return p;
}

DocStore::DocStore(PosRepository &repo, base::Clock &clock, DocNumberSource numbers)
    : _repo(repo)
    , _clock(clock)
    , _numbers(std::move(numbers))
{ }

// One document per device, with one key per prefix. Sharing it between devices would let two of
// them hand out the same number.
QString DocStore::blocksDocId() const
{
    return _repo.stockDeviceId();
}

// Reads the raw documents instead of all(), so numbers of deleted documents count as taken and are
// not given out again.
QSet<QString> DocStore::takenNumbers()
{
    QSet<QString> taken;
    for (const base::Json &m : _repo.documents().docs(kDocsCollection))
        if (m.is_object())
            if (const auto n = m.find("number"); n != m.end() && n->is_string())
                taken.insert(QString::fromStdString(n->get<std::string>()).trimmed());
    return taken;
}

qint64 DocStore::nowMs() const
{
    return _clock.nowMs();
}

base::Random &DocStore::random() const
{
    return _repo.random();
}

QList<core::InvoiceDoc> DocStore::all()
{
    const qint64 now = nowMs();
    QList<core::InvoiceDoc> out;
    for (const base::Json &m : _repo.documents().docs(kDocsCollection)) {
        if (!m.is_object())
            continue;
        const auto deleted = m.find("deleted");
        // Only a boolean true hides a document; a flag of another type leaves it visible.
        if (deleted != m.end() && deleted->is_boolean() && deleted->get<bool>())
            continue;
        const auto id = m.find("id");
        out.append(core::InvoiceDoc::fromMap(
                id == m.end() ? QString() : core::docValueText(*id, {}), m, now));
    }
    // Newest date first, then newest creation time; documents equal in both keep the order of the
    // store.
    std::stable_sort(out.begin(), out.end(), [](const core::InvoiceDoc &a, const core::InvoiceDoc &b) {
        if (a.dateMs != b.dateMs)
            return a.dateMs > b.dateMs;
        return a.createdAtMs > b.createdAtMs;
    });
    return out;
}

// Runs in one transaction, so the numbers used up and the number chosen are stored together or not
// at all.
QString DocStore::nextNumber(core::DocType type)
{
    const QString prefix = core::docTypePrefix(type);
    QString number;
    _repo.atomically([&] {
        const QSet<QString> taken = takenNumbers();
        // Rule 1: this device's own numbers first.
        const std::optional<base::Json> stored = _repo.documents().doc(kDocBlocksCollection, blocksDocId());
        DocBlocks blocks = docBlocksOf(stored, prefix);
        const bool hadBlocks = !blocks.empty();
        while (!blocks.empty() && number.isEmpty()) {
            DocNumberBlock &b = blocks.front();
            // The candidate is formed before the block moves on, and a taken number is used up as
            // well. With the block 5 to 6 and number 5 taken, 5 is skipped, 6 is returned and the
            // block is removed.
            const QString candidate = formatDocNumber(type, b.from);
            if (++b.from > b.to)
                blocks.erase(blocks.begin());
            if (!taken.contains(candidate))
                number = candidate;
        }
        // Written back even when every reserved number turned out to be taken, so they are not
        // tried again. Merging leaves the blocks of other prefixes alone.
        if (hadBlocks)
            _repo.documents().setDoc(kDocBlocksCollection, blocksDocId(),
                    base::Json{{prefix.toStdString(), docBlocksJson(blocks)}}, PosRepository::Merge::Yes);
        // Leaves the lambda only; the shortened blocks are still stored.
        if (!number.isEmpty())
            return;

        // Rule 2: the shop's counter, past the server's blocks as last pulled.
        qint64 floor = 0;
        if (const auto server = _repo.documents().doc(kDocServerCounters, prefix); server && server->is_object())
            floor = std::max(floor, docWholeNumber(server->value("last", base::Json())));
        const auto counterValue = [&] {
            const auto seq = _repo.documents().doc(kDocSeqCollection, kDocSeqId);
            return seq && seq->is_object() ? docWholeNumber(seq->value(prefix.toStdString(), base::Json())) : 0;
        };
        // The counter is read before the increment to size it. With a floor of 120 and a counter
        // at 100 the step is 21, giving 121; with the counter at 130 the step is 1, giving 131.
        const qint64 before = counterValue();
        // An increment, so that other devices' numbers taken from the counter add up with it.
        _repo.documents().incField(kDocSeqCollection, kDocSeqId, prefix,
                base::Json(std::max<qint64>(1, floor + 1 - before)));
        qint64 value = std::max<qint64>(1, counterValue());
        while (taken.contains(formatDocNumber(type, value))) {
            _repo.documents().incField(kDocSeqCollection, kDocSeqId, prefix, base::Json(1));
            // Taking at least value + 1 makes each round move forward, so the search ends even if
            // the counter reads lower than expected.
            value = std::max(value + 1, counterValue());
        }
        number = formatDocNumber(type, value);
    });
    return number;
}

// Counts what is left in this device's blocks, without checking whether some of those numbers are
// already taken.
qint64 DocStore::numbersLeft(core::DocType type)
{
    return docNumbersIn(docBlocksOf(_repo.documents().doc(kDocBlocksCollection, blocksDocId()), core::docTypePrefix(type)));
}

// Tops up each prefix that has run low. It does nothing without a number source, or while an
// earlier run is still waiting, so overlapping saves do not ask for the same refill twice.
QCoro::Task<> DocStore::reserveNumbers()
{
    if (!_numbers || _reserving)
        co_return;
    _reserving = true;
    // The store may be let go by its screens while a request waits: keep it until the end.
    std::shared_ptr<DocStore> keep = weak_from_this().lock();
    // Clears the flag however the coroutine ends, exceptions included. It is declared after `keep`
    // and so destroyed before it, while the store that owns the flag still exists.
    struct Reserving
    {
        bool &flag;
        ~Reserving() { flag = false; }
    } reserving{_reserving};
    for (const core::DocType type : kDocNumberedTypes) {
        if (numbersLeft(type) >= kRefillBelow)
            continue;
        const QString prefix = core::docTypePrefix(type);
        // Past every number taken from the shop's counter as this device knows it.
        qint64 atLeast = 1;
        // With the counter at 131 the block must start at 132 or later; without a counter the
        // request asks from 1.
        if (const auto seq = _repo.documents().doc(kDocSeqCollection, kDocSeqId); seq && seq->is_object())
            atLeast = std::max(atLeast, docWholeNumber(seq->value(prefix.toStdString(), base::Json())) + 1);
        std::optional<DocNumberBlock> block;
        // A failed request is logged and costs only this prefix its refill; the loop goes on with
        // the next one.
        try {
            auto asking = _numbers(prefix, kBlockSize, atLeast);
            block = co_await asking;
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("document numbers: ") + base::errorText(e));
        }
        if (!block || block->from <= 0 || block->to < block->from)
            continue;
        _repo.atomically([&] {
            // The blocks are read again after the wait, because nextNumber may have used some
            // meanwhile; writing back an earlier copy would bring those numbers back. The new
            // block goes to the end, so older ones are used up first.
            DocBlocks blocks = docBlocksOf(_repo.documents().doc(kDocBlocksCollection, blocksDocId()), prefix);
            blocks.push_back(*block);
            _repo.documents().setDoc(kDocBlocksCollection, blocksDocId(),
                    base::Json{{prefix.toStdString(), docBlocksJson(blocks)}}, PosRepository::Merge::Yes);
        });
    }
}

// Looks at the documents all() returns, so a number shared only with a deleted document is not
// reported. Numbers are trimmed, and blank ones are skipped.
QSet<QString> DocStore::duplicateNumbers()
{
    QSet<QString> seen;
    QSet<QString> twice;
    for (const core::InvoiceDoc &d : all()) {
        const QString n = d.number.trimmed();
        if (n.isEmpty())
            continue;
        if (seen.contains(n))
            twice.insert(n);
        seen.insert(n);
    }
    return twice;
}

// Works on a copy: a number drawn here and the new update time are in the returned document, so
// the caller has to go on with that one. Saving its old copy again would draw a second number.
core::InvoiceDoc DocStore::save(core::InvoiceDoc doc)
{
    if (doc.number.trimmed().isEmpty()) {
        doc.number = nextNumber(doc.type);
        // Top the device's numbers up while it is online (rule 1); a store nobody shares
        // (a test's, on the stack) is not kept alive for the request.
        if (_numbers && !weak_from_this().expired())
            base::spawn(reserveNumbers(), QStringLiteral("document numbers"));
    }
    const qint64 now = nowMs();
    doc.updatedAtMs = now;
    base::Json map = doc.toMap(now);
    // The id is stored inside the map as well, since all() takes it from there.
    map["id"] = doc.id.toStdString();
    _repo.documents().setDoc(kDocsCollection, doc.id, map);
    return doc;
}

// Merges just the flag, leaving the other fields stored, the number among them.
void DocStore::remove(const core::InvoiceDoc &doc)
{
    base::Json flag = base::Json::object();
    flag["deleted"] = true;
    _repo.documents().setDoc(kDocsCollection, doc.id, flag, PosRepository::Merge::Yes);
}

// Builds a new document from `doc` and leaves the original as it is. A receipt counts as paid in
// full, so its paid amount is the total; other types start as drafts and keep the amount already
// paid.
core::InvoiceDoc DocStore::convert(const core::InvoiceDoc &doc, core::DocType type)
{
    const qint64 now = nowMs();
    core::InvoiceDoc d = doc.duplicate(now, _repo.random());
    const bool receipt = type == core::DocType::receipt;
    d.type = type;
    d.status = receipt ? core::DocStatus::paid : core::DocStatus::draft;
    d.paidAmount = receipt ? doc.total() : doc.paidAmount;
    d.dateMs = now;
    // Only an invoice gets a due date, a week from now; other types lose the one they may have
    // copied.
    d.dueDateMs = type == core::DocType::invoice ? std::optional<qint64>(now + kDocWeekMs) : std::nullopt;
    d.sourceOrderId = doc.sourceOrderId;
    // The tag records the source document's number.
    d.tags.append(QStringLiteral("ຈາກ ") + doc.number);
    return d;
}

core::InvoiceDoc DocStore::blank(core::DocType type, const QString &currency)
{
    const DocPrefs p = prefs();
    const qint64 now = nowMs();
    core::InvoiceDoc d(core::newDocId(_repo.random()), p.docTemplate, p.docFont, p.docAccent, now);
    d.type = type;
    d.currency = currency;
    d.tableStyle = p.docTableStyle;
    d.status = type == core::DocType::receipt ? core::DocStatus::paid : core::DocStatus::draft;
    // Here a quotation gets a due date too, unlike in convert.
    if (type == core::DocType::quotation || type == core::DocType::invoice)
        d.dueDateMs = now + kDocWeekMs;
    return d;
}

DocPrefs DocStore::prefs()
{
    // Read from the store at each call, so saved changes show up at once.
    return DocPrefs::of(_repo.documents().shopConfig());
}

void DocStore::savePrefs(const base::Json &values)
{
    // saveShopConfig merges, so `values` may hold the document settings alone without erasing the
    // shop's other ones.
    _repo.documents().saveShopConfig(values);
}

} // namespace data
