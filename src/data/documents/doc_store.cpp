#include "data/documents/doc_store.h"

#include "base/clock.h"
#include "data/store/pos_repository.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace data {

namespace {

const QString kDocsCollection = QStringLiteral("documents");
const QString kDocSeqCollection = QStringLiteral("meta");
const QString kDocSeqId = QStringLiteral("doc_seq");
constexpr qint64 kDocWeekMs = 604800LL * 1000;

QString docPrefKey(const base::Json &config, const char *key, const QString &def)
{
    if (!config.is_object())
        return def;
    const auto it = config.find(key);
    return it == config.end() ? def : core::docValueText(*it, def);
}

QString formatDocNumber(core::DocType type, qint64 value)
{
    return core::docTypePrefix(type) + QLatin1Char('-')
            + QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0'));
}

} // namespace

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

DocStore::DocStore(PosRepository &repo, base::Clock &clock)
    : _repo(repo)
    , _clock(clock)
{ }

qint64 DocStore::nowMs() const
{
    return _clock.nowMs();
}

QList<core::InvoiceDoc> DocStore::all()
{
    const qint64 now = nowMs();
    QList<core::InvoiceDoc> out;
    for (const base::Json &m : _repo.documents().docs(kDocsCollection)) {
        if (!m.is_object())
            continue;
        const auto deleted = m.find("deleted");
        if (deleted != m.end() && deleted->is_boolean() && deleted->get<bool>())
            continue;
        const auto id = m.find("id");
        out.append(core::InvoiceDoc::fromMap(
                id == m.end() ? QString() : core::docValueText(*id, {}), m, now));
    }
    std::stable_sort(out.begin(), out.end(), [](const core::InvoiceDoc &a, const core::InvoiceDoc &b) {
        if (a.dateMs != b.dateMs)
            return a.dateMs > b.dateMs;
        return a.createdAtMs > b.createdAtMs;
    });
    return out;
}

QString DocStore::nextNumber(core::DocType type)
{
    const QString prefix = core::docTypePrefix(type);
    QSet<QString> taken;
    for (const base::Json &m : _repo.documents().docs(kDocsCollection))
        if (m.is_object())
            if (const auto n = m.find("number"); n != m.end() && n->is_string())
                taken.insert(QString::fromStdString(n->get<std::string>()).trimmed());
    while (true) {
        _repo.documents().incField(kDocSeqCollection, kDocSeqId, prefix, base::Json(1));
        qint64 value = 1;
        if (const auto seq = _repo.documents().doc(kDocSeqCollection, kDocSeqId);
                seq && seq->is_object()) {
            const auto f = seq->find(prefix.toStdString());
            if (f != seq->end() && f->is_number())
                value = f->is_number_integer() ? f->get<qint64>() : qint64(std::trunc(f->get<double>()));
        }
        const QString number = formatDocNumber(type, value);
        if (!taken.contains(number))
            return number;
    }
}

core::InvoiceDoc DocStore::save(core::InvoiceDoc doc)
{
    if (doc.number.trimmed().isEmpty())
        doc.number = nextNumber(doc.type);
    const qint64 now = nowMs();
    doc.updatedAtMs = now;
    base::Json map = doc.toMap(now);
    map["id"] = doc.id.toStdString();
    _repo.documents().setDoc(kDocsCollection, doc.id, map);
    return doc;
}

void DocStore::remove(const core::InvoiceDoc &doc)
{
    base::Json flag = base::Json::object();
    flag["deleted"] = true;
    _repo.documents().setDoc(kDocsCollection, doc.id, flag, PosRepository::Merge::Yes);
}

core::InvoiceDoc DocStore::convert(const core::InvoiceDoc &doc, core::DocType type)
{
    const qint64 now = nowMs();
    core::InvoiceDoc d = doc.duplicate(now);
    const bool receipt = type == core::DocType::receipt;
    d.type = type;
    d.status = receipt ? core::DocStatus::paid : core::DocStatus::draft;
    d.paidAmount = receipt ? doc.total() : doc.paidAmount;
    d.dateMs = now;
    d.dueDateMs = type == core::DocType::invoice ? std::optional<qint64>(now + kDocWeekMs) : std::nullopt;
    d.sourceOrderId = doc.sourceOrderId;
    d.tags.append(QStringLiteral("ຈາກ ") + doc.number);
    return d;
}

core::InvoiceDoc DocStore::blank(core::DocType type, const QString &currency)
{
    const DocPrefs p = prefs();
    const qint64 now = nowMs();
    core::InvoiceDoc d(core::newDocId(), p.docTemplate, p.docFont, p.docAccent, now);
    d.type = type;
    d.currency = currency;
    d.tableStyle = p.docTableStyle;
    d.status = type == core::DocType::receipt ? core::DocStatus::paid : core::DocStatus::draft;
    if (type == core::DocType::quotation || type == core::DocType::invoice)
        d.dueDateMs = now + kDocWeekMs;
    return d;
}

DocPrefs DocStore::prefs()
{
    return DocPrefs::of(_repo.documents().shopConfig());
}

void DocStore::savePrefs(const base::Json &values)
{
    _repo.documents().saveShopConfig(values);
}

} // namespace data
