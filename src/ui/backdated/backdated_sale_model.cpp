/*
 * Holds the form for a sale entered under a past date and turns it into a stored bill. Edits that
 * affect the display emit changed(), and the listening screen then reads the state again. A save
 * runs billLines(), confirmation(), save(), with the caller passing one list of lines to the last
 * two. Date rules and line sums come from core::backdated; this class keeps the state and calls
 * the repository. A successful save leaves an entry in _saved, from which voidSaved() takes what
 * it needs to reverse the bill.
 */
#include "ui/backdated/backdated_sale_model.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/json.h"
#include "base/log.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/sale/backdated_bill.h"
#include "data/store/back_dated_sale.h"
#include "data/store/pos_repository.h"

namespace ui {

namespace bd = core::backdated;

namespace {

// The 64-bit type matters in earliestDate(): 365 days come to 31,536,000,000 ms, beyond a 32-bit
// int.
constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;

} // namespace

BackdatedSaleModel::BackdatedSaleModel(data::PosRepository *repo, QString staffName,
        QString currency, base::Clock &clock, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _staffName(std::move(staffName))
    , _currency(std::move(currency))
    , _clock(clock)
    , _when(clock.nowLocal().addMSecs(-dayMs))
{
    reloadProducts();
}

QDateTime BackdatedSaleModel::now() const
{
    return _clock.nowLocal();
}

// Both quick() and applyPicked() end here, so the future check sits in one place. _when is settled
// before the refusal is announced, so a listener reading when() gets the accepted time.
void BackdatedSaleModel::setWhen(const QDateTime &wanted)
{
    const bd::WhenChoice choice = bd::settleWhen(now(), wanted);
    _when = choice.when;
    if (choice.refused)
        Q_EMIT messageRequested(bd::futureRefused());
    Q_EMIT changed();
}

void BackdatedSaleModel::quick(int days)
{
    setWhen(bd::quickDay(now(), _when, days));
}

bool BackdatedSaleModel::isQuickSelected(int days) const
{
    return bd::isQuickDay(now(), _when, days);
}

void BackdatedSaleModel::applyPicked(QDate date, std::optional<QTime> time)
{
    setWhen(bd::pickedWhen(date, time, _when));
}

// Counts 365 days, not a calendar year: on 1 March 2024 the result is 2 March 2023, because 29
// February lies between.
QDate BackdatedSaleModel::earliestDate() const
{
    return now().addMSecs(-365 * dayMs).date();
}

QDate BackdatedSaleModel::latestDate() const
{
    return now().date();
}

// Switches only which input counts. The lines and the lump text both survive, so switching back
// restores the earlier total.
void BackdatedSaleModel::setItemMode(bool on)
{
    _itemMode = on;
    Q_EMIT changed();
}

void BackdatedSaleModel::setMethod(const QString &method)
{
    _method = method;
    Q_EMIT changed();
}

void BackdatedSaleModel::setDeductStock(bool on)
{
    _deductStock = on;
    Q_EMIT changed();
}

void BackdatedSaleModel::addProduct(const core::Product &product)
{
    bd::addProduct(_lines, product, _currency);
    Q_EMIT changed();
    Q_EMIT messageRequested(QStringLiteral("ເພີ່ມ ") + product.name + QStringLiteral(" ແລ້ວ"));
}

void BackdatedSaleModel::bump(int index, int step)
{
    bd::bump(_lines, index, step);
    Q_EMIT changed();
}

void BackdatedSaleModel::setLumpTotalText(const QString &text)
{
    _lumpTotal = text;
    Q_EMIT changed();
}

base::Money BackdatedSaleModel::total() const
{
    return _itemMode ? bd::linesTotal(_lines) : bd::readAmount(_lumpTotal, _currency);
}

std::optional<QString> BackdatedSaleModel::saveBlock() const
{
    if (canSave())
        return std::nullopt;
    return _itemMode ? QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກສິນຄ້າ") : QStringLiteral("ໃສ່ຍອດເງິນກ່ອນ");
}

// Lump-sum mode yields a single line built from the typed total and cost, so saving, summing and
// voiding treat both modes as a list of lines.
QList<core::CartItem> BackdatedSaleModel::billLines() const
{
    if (!_itemMode)
        return {bd::lumpSumLine(bd::readAmount(_lumpTotal, _currency), bd::readCost(_lumpCost))};
    QList<core::CartItem> out;
    for (const core::CartItem &line : _lines)
        out.append(bd::savedCopy(line));
    return out;
}

// The total comes from `lines`; date, method, stock choice and staff come from the form as it
// stands at the call.
std::vector<BackdatedSaleModel::ConfirmRow> BackdatedSaleModel::confirmation(
        const QList<core::CartItem> &lines) const
{
    QString items = QStringLiteral("ຍອດລວມ");
    if (_itemMode)
        items = QString::number(lines.size()) + QStringLiteral(" ລາຍການ · ")
                + QString::number(bd::unitCount(lines)) + QStringLiteral(" ໜ່ວຍ");
    return {
            {QStringLiteral("confirmWhen"), QStringLiteral("ວັນທີບິນ"),
                    _when.toString(QStringLiteral("dd/MM/yyyy · HH:mm")), true},
            {QStringLiteral("confirmItems"), QStringLiteral("ລາຍການ"), items, false},
            {QStringLiteral("confirmTotal"), QStringLiteral("ຍອດ"),
                    moneyWithWord(bd::linesTotal(lines)), true},
            {QStringLiteral("confirmMethod"), QStringLiteral("ວິທີຈ່າຍ"),
                    _method == u"Cash" ? QStringLiteral("ເງິນສົດ") : QStringLiteral("ໂອນ"), false},
            {QStringLiteral("confirmStock"), QStringLiteral("ສະຕັອກ"),
                    _deductStock ? QStringLiteral("ຫັກສະຕັອກນຳ") : QStringLiteral("ບໍ່ຫັກ"), false},
            {QStringLiteral("confirmBy"), QStringLiteral("ບັນທຶກໂດຍ"), _staffName, false},
    };
}

QString BackdatedSaleModel::save(const QList<core::CartItem> &lines)
{
    data::BackDatedSale sale;
    sale.items = lines;
    sale.when = _when;
    sale.stock =
            _deductStock ? data::BackDatedSale::Stock::Deduct : data::BackDatedSale::Stock::Keep;
    sale.note = _note.trimmed();
    sale.paymentMethod = _method;
    sale.staffName = _staffName;
    // This call may throw, so it precedes every change to the form and to _saved. A clear() moved
    // above it would lose the input on a failed save.
    const QString id = _repo->backdated().saveBackdatedSale(sale);

    Saved entry;
    entry.id = id;
    entry.when = _when;
    entry.total = bd::linesTotal(lines);
    entry.deductStock = _deductStock;
    entry.lines = lines;
    // Newest first: this entry becomes index 0 and older ones shift up by one. It carries its own
    // lines and stock choice, because the form is cleared next.
    _saved.prepend(entry);
    _lines.clear();
    _lumpTotal.clear();
    _lumpCost.clear();
    _note.clear();
    // _when, the mode, the method and the stock choice are kept, so the next bill starts with the
    // same settings.
    Q_EMIT fieldsCleared();
    reloadProducts();
    Q_EMIT changed();
    return QStringLiteral("ບັນທຶກບິນ ") + _when.toString(QStringLiteral("dd/MM"))
            + QStringLiteral(" ແລ້ວ · ") + moneyWithWord(entry.total);
}

bool BackdatedSaleModel::voidSaved(int index)
{
    if (index < 0 || index >= _saved.size() || _saved.at(index).voided)
        return false;
    Saved &entry = _saved[index];
    // Passes the stock choice saved with the bill, not the current _deductStock. The voided flag
    // follows the call, so a throw leaves the entry open to another void.
    _repo->backdated().voidBackdatedSale(entry.id, entry.lines, entry.deductStock, _staffName);
    entry.voided = true;
    reloadProducts();
    Q_EMIT changed();
    Q_EMIT messageRequested(voidedMessage());
    return true;
}

void BackdatedSaleModel::reloadProducts()
{
    // The bill is written by then: a catalogue that cannot be read again keeps the list it
    // had rather than turning a saved bill into a reported failure.
    try {
        _products = _repo->catalogue().loadProducts(_currency);
    } catch (const std::exception &e) {
        base::logLine(
                QStringLiteral("BackdatedSale: products not read again: ") + base::errorText(e));
    }
}

QString BackdatedSaleModel::money(const base::Money &amount)
{
    return amount.format();
}

QString BackdatedSaleModel::moneyWithWord(const base::Money &amount) const
{
    return money(amount) + QLatin1Char(' ') + core::ccyWord(_currency);
}

QString BackdatedSaleModel::priceWithWord(const core::Product &product) const
{
    return moneyWithWord(core::shopMoney(product.priceM.toDouble(), _currency));
}

QString BackdatedSaleModel::voidedMessage()
{
    return QStringLiteral("ຍົກເລີກບິນແລ້ວ — ຍອດຂາຍບໍ່ນັບໃບນີ້");
}

} // namespace ui

#include "moc_backdated_sale_model.cpp"
