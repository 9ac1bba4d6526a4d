/*
 * Writes the counter's lists as one JSON object and reads them back in stages: bytes to UTF-8
 * text, text to bounded JSON, then each list through its record's fromJson. readList puts the
 * list's key and the element's position in front of an element's failure, and the first failure
 * leaves decodeBackup by exception, so no partial result gets out. restoreSuccessText uses the
 * optionals to name just the lists that were loaded.
 */
#include "core/counter/counter_backup.h"

#include "base/json_parse.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace core {

namespace {

template<typename T, typename Read>
std::optional<QList<T>> readList(const base::Json &file, const char *key, Read read)
{
    const auto it = file.find(key);
    // Absence differs from emptiness: [] gives a present, empty list, while a missing or null key
    // gives nullopt.
    if (it == file.end() || it->is_null())
        return std::nullopt;
    const QString name = QString::fromLatin1(key);
    if (!it->is_array())
        throw base::DecodeError(u"ໄຟລ໌ສຳຮອງບໍ່ຖືກຕ້ອງ: \""_s + name + u"\" ບໍ່ແມ່ນລາຍການ"_s);
    QList<T> out;
    out.reserve(qsizetype(it->size()));
    qsizetype index = 0;
    for (const base::Json &element : *it) {
        // Raised before use, so messages count elements from 1.
        ++index;
        const QString where = u"ໄຟລ໌ສຳຮອງບໍ່ຖືກຕ້ອງ: \""_s + name + u"\" ລາຍການທີ "_s
                + QString::number(index);
        if (!element.is_object())
            throw base::DecodeError(where + u" ບໍ່ແມ່ນອອບເຈັກ"_s);
        try {
            out.append(read(element));
        } catch (const std::exception &e) {
            throw base::DecodeError(where + u": "_s + base::errorText(e));
        }
    }
    return out;
}

} // namespace

QByteArray encodeBackup(const CounterBackup &lists)
{
    base::Json file = base::Json::object();
    file["products"] = listToJson(lists.products);
    file["sales"] = listToJson(lists.sales);
    file["expenses"] = listToJson(lists.expenses);
    file["members"] = listToJson(lists.members);
    file["rewards"] = listToJson(lists.rewards);
    return base::dumpJson(file);
}

RestoredLists decodeBackup(const QByteArray &bytes, const QString &currency, const base::Clock &clock)
{
    // Stateless makes a character cut off at the end of the bytes an error instead of a state kept
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the conversion to QString does the decoding, so hasError means
    // something only after this line.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        throw base::DecodeError(u"ໄຟລ໌ນີ້ບໍ່ແມ່ນຂໍ້ຄວາມ UTF-8"_s);
    const QByteArray clean = text.toUtf8();
    const std::optional<base::Json> file
            = base::tryParseBoundedJson(std::string_view(clean.constData(), size_t(clean.size())));
    if (!file)
        throw base::DecodeError(u"ໄຟລ໌ນີ້ບໍ່ແມ່ນ JSON"_s);
    if (!file->is_object())
        throw base::DecodeError(u"ໄຟລ໌ສຳຮອງບໍ່ຖືກຕ້ອງ: ຕ້ອງເປັນອອບເຈັກ JSON"_s);
    RestoredLists out;
    out.products = readList<Product>(*file, "products",
            [&currency](const base::Json &m) { return Product::fromJson(m, currency); });
    out.sales = readList<Order>(*file, "sales",
            [&currency, &clock](const base::Json &m) { return Order::fromJson(m, currency, clock); });
    out.expenses = readList<Expense>(*file, "expenses",
            [&currency, &clock](const base::Json &m) { return Expense::fromJson(m, currency, clock); });
    out.members = readList<Member>(*file, "members",
            [&currency](const base::Json &m) { return Member::fromJson(m, currency); });
    out.rewards = readList<Reward>(*file, "rewards",
            [](const base::Json &m) { return Reward::fromJson(m); });
    return out;
}

QString restoreSuccessText(const RestoredLists &lists)
{
    QStringList loaded;
    auto add = [&loaded](const auto &list, const char16_t *label) {
        // Tests presence, not size, so a list restored as empty is still reported, with 0.
        if (list)
            loaded << QString::fromUtf16(label) + u' ' + QString::number(list->size());
    };
    add(lists.products, u"ສິນຄ້າ");
    add(lists.sales, u"ການຂາຍ");
    add(lists.expenses, u"ລາຍຈ່າຍ");
    add(lists.members, u"ສະມາຊິກ");
    add(lists.rewards, u"ລາງວັນ");
    QString text = u"ກູ້ຄືນຂໍ້ມູນສຳເລັດ! (Restore Success)"_s;
    if (!loaded.isEmpty())
        text += u" · "_s + loaded.join(u" · "_s);
    text += u" — ປ່ຽນສະເພາະລາຍການໃນໜ້າຂາຍ, ຂໍ້ມູນໃນຖານຂໍ້ມູນບໍ່ປ່ຽນ"_s;
    return text;
}

} // namespace core
