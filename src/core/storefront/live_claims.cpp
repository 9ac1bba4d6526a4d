/*
 * Turns staff input during a live into values to send, and replies into short texts. A typed
 * quantity is read by liveQtyAnswer, and the number it yields can go to liveQtyInputs, which
 * rebuilds the full item list around it. No result depends on an earlier call, and the given live
 * is not altered.
 */
#include "core/storefront/live_claims.h"

#include <QRegularExpression>

namespace core {

QString liveCfMessage(const base::Json &reply, const QString &name, const QString &code)
{
    // Reads a string or a number as text, so a queue of 3 or "3" shows the same; other types, an
    // absent key or a non-object reply give an empty text.
    const auto text = [&reply](const char *key) {
        if (!reply.is_object() || !reply.contains(key))
            return QString();
        const base::Json &v = reply[key];
        if (v.is_string())
            return QString::fromStdString(v.get<std::string>());
        if (v.is_number_integer())
            return QString::number(v.get<qint64>());
        if (v.is_number())
            return QString::number(v.get<double>());
        return QString();
    };
    if (text("status") == QLatin1String("held"))
        return QStringLiteral("✓ ") + name + QStringLiteral(" ໄດ້ ") + code;
    return QStringLiteral("⏳ ") + name + QStringLiteral(" ຄິວສຳຮອງທີ ") + text("queue") + QStringLiteral(" · ") + code;
}

LiveQtyAnswer liveQtyAnswer(const QString &typed)
{
    // At most 15 digits, which fit a qint64, so toLongLong below cannot overflow. "-0" passes and
    // reads as 0.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,15}$"));
    const QString t = typed.trimmed();
    if (!whole.match(t).hasMatch())
        return {};
    const qint64 v = t.toLongLong();
    if (v < 0)
        return {std::nullopt, QStringLiteral("ຈຳນວນຕ້ອງ 0 ຂຶ້ນໄປ")};
    return {v, std::nullopt};
}

std::optional<std::vector<LiveItemInput>> liveQtyInputs(const LiveDetail &live, const QString &code, qint64 qty)
{
    std::vector<LiveItemInput> out;
    bool found = false;
    for (const LiveItem &item : live.items) {
        LiveItemInput in = item.toInput();
        // `found` limits the change to the first match; a later item with the same code goes out
        // with its own quantity.
        if (!found && item.code() == code) {
            in.qty = qty;
            found = true;
        }
        out.push_back(std::move(in));
    }
    if (!found)
        return std::nullopt;
    return out;
}

QString liveNextFeatured(const LiveDetail &live, const QString &code)
{
    return live.featured() == code ? QString() : code;
}

QString liveFeaturedMessage(const QString &featured)
{
    return featured.isEmpty() ? QStringLiteral("ເອົາອອກຈາກຈໍແລ້ວ")
                              : QStringLiteral("📺 ກຳລັງໂຊວ໌ ") + featured + QStringLiteral(" ຂຶ້ນຈໍ");
}

} // namespace core
