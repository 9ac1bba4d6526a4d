/*
 * Runs the add and edit product forms as coroutines, from the permission check through the awaited
 * form and the picture conversion to the save and its message. Adding saves the whole product,
 * while editing compares the form's result with a copy taken beforehand and saves the differences
 * in stock. Stock moves are logged only after the save has returned, so a failed save leaves no
 * entry. Deleting starts from a callback lent to the edit form and continues in a signal handler.
 * The flow can be destroyed while a dialog is open, so each continuation checks a guarded pointer
 * before touching members.
 */
#include "ui/catalogue/product_form_flow.h"

#include "base/error.h"
#include "base/log.h"
#include "core/staff/perms.h"
#include "data/store/pos_repository.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

using namespace Qt::StringLiterals;

namespace ui {

QString uploadImage(const QString &reference)
{
    // An embedded picture must leave here, or its text would be opened as a file path. The
    // prefixes are compared case-sensitively.
    if (reference.trimmed().isEmpty() || reference.startsWith(u"http") || reference.startsWith(u"assets")
            || reference.startsWith(u"data:image"))
        return reference;
    QImageReader reader(reference);
    const QImage image = reader.read();
    if (image.isNull()) {
        // Undecodable formats and unknown errors pass silently; other read errors, such as a
        // missing file, are logged.
        if (!reader.errorString().isEmpty() && reader.error() != QImageReader::UnknownError
                && reader.error() != QImageReader::UnsupportedFormatError)
            base::logLine(u"Base64 Upload Error: "_s + reader.errorString());
        return reference;
    }
    // A 1600x1200 picture becomes 400x300; a 200x100 one is enlarged to 400x200.
    const QImage scaled = image.scaledToWidth(400, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "JPEG", 75)) {
        base::logLine(u"Base64 Upload Error: the picture could not be encoded as JPEG"_s);
        return reference;
    }
    return u"data:image/jpeg;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// Sets everything but addFailed, which keeps the counter's text.
ProductFormFlow::Options ProductFormFlow::stockRoomOptions()
{
    Options o;
    o.logStockMoves = false;
    o.storeMakesId = true;
    o.addSaving = u"ກຳລັງບັນທຶກ... ⏳"_s;
    o.editSaving = u"ກຳລັງບັນທຶກ... ⏳"_s;
    o.added = u"ເພີ່ມສິນຄ້າສຳເລັດ! ✅"_s;
    o.edited = u"ບັນທຶກສຳເລັດ! ✅"_s;
    o.editFailed = u"ບັນທຶກບໍ່ໄດ້"_s;
    o.deleteTitle = u"ຢືນຢັນການລົບ"_s;
    o.deleted = u"ລົບສິນຄ້າແລ້ວ"_s;
    return o;
}

ProductFormFlow::ProductFormFlow(data::PosRepository &repo, ProductForms &forms,
        const core::Perms &perms, std::function<QString()> actingName, QObject *parent)
    : ProductFormFlow(repo, forms, perms, std::move(actingName), Options{}, parent)
{ }

// The repository, forms and permissions are held by reference, so they must outlive the flow.
ProductFormFlow::ProductFormFlow(data::PosRepository &repo, ProductForms &forms,
        const core::Perms &perms, std::function<QString()> actingName, Options options,
        QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _forms(forms)
    , _perms(perms)
    , _actingName(std::move(actingName))
    , _options(std::move(options))
{ }

// The amount is passed as a positive number and the type carries the direction. The balance is
// taken from the product given, so callers pass it with its new stock and final id.
void ProductFormFlow::logMove(const core::Product &saved, const QString &type, qint64 qty,
        const QString &reason)
{
    data::RepositoryStock::StockMove move;
    move.productId = saved.id;
    move.productName = saved.name;
    move.type = type;
    move.qty = qty;
    move.balanceAfter = saved.stock;
    move.reason = reason;
    move.byUser = _actingName ? _actingName() : QString();
    try {
        _repo.stock().logStockMove(move); // writes nothing for an empty id or a zero amount
    } catch (const std::exception &e) {
        // The product is saved; a log entry that could not be written is not worth an alarm.
        base::logLine(u"Stock move not logged: "_s + base::errorText(e));
    }
}

// The parameters are taken by value because the coroutine frame must keep them while the form is
// open; references could dangle by then.
QCoro::Task<> ProductFormFlow::addProduct(QPointer<QWidget> context, QString defaultCategory,
        QList<core::CategoryDef> categories, QList<core::Product> ingredients)
{
    if (!_perms.can(u"product.add"_s))
        co_return;
    QPointer<ProductFormFlow> self(this);
    QCoro::Task<std::optional<core::Product>> form = _forms.addProduct(
            context, std::move(defaultCategory), std::move(categories), std::move(ingredients));
    std::optional<core::Product> result = co_await std::move(form);
    // The flow may be gone by now, so no member is touched before this check. An empty result ends
    // the flow without saving.
    if (!self || !result)
        co_return;
    showMessageBar(context, _options.addSaving, MessageKind::Info, 4000);
    try {
        core::Product product = std::move(*result);
        product.image = uploadImage(product.image);
        if (_options.storeMakesId)
            product.id.clear();
        // The returned id replaces the form's, so the opening stock move names the stored product.
        product.id = _repo.catalogue().saveNewProduct(product);
        // A tracked product created with 12 in stock logs an "in" move of 12; one starting at zero
        // logs nothing.
        if (_options.logStockMoves && product.trackStock && product.stock > 0)
            logMove(product, u"in"_s, product.stock, u"ເປີດສະຕັອກ"_s);
        showMessageBar(context, _options.added, MessageKind::Success, 4000);
    } catch (const std::exception &e) {
        base::logLine(u"Error: "_s + base::errorText(e));
        showErrorDialog(context, _options.addFailed, e);
    }
}

QCoro::Task<> ProductFormFlow::editProduct(QPointer<QWidget> context, core::Product product,
        QList<core::CategoryDef> categories, QList<core::Product> ingredients)
{
    if (!_perms.can(u"product.edit"_s))
        co_return;
    QPointer<ProductFormFlow> self(this);
    ingredients.removeIf([&](const core::Product &p) { return p.id == product.id; });
    // The baseline for the picture, the id and the stock difference below, and the product the
    // delete question names.
    const core::Product old = product;
    ProductForms::DeleteAction onDelete = [self, context, old](std::function<void()> closeForm) {
        if (self)
            self->askDelete(context, old, std::move(closeForm));
    };
    QCoro::Task<std::optional<core::Product>> form = _forms.editProduct(context, product,
            std::move(onDelete), std::move(categories), std::move(ingredients));
    std::optional<core::Product> result = co_await std::move(form);
    if (!self || !result)
        co_return;
    showMessageBar(context, _options.editSaving, MessageKind::Info, 4000);
    try {
        core::Product changed = std::move(*result);
        // An untouched picture is kept as it was; only a changed reference is converted.
        changed.image = changed.image == old.image ? old.image : uploadImage(changed.image);
        changed.id = old.id;
        // Only what the stock field was changed by travels, never the stock it showed.
        const qint64 diff = changed.stock - old.stock;
        // With stock opened at 10 and edited to 7, the amount sent is -3. Variant stock changes
        // are worked out separately from the same two products.
        _repo.catalogue().saveProduct(changed, double(diff),
                data::RepositoryCatalogue::variantStockChanges(old, changed),
                {QString(), _actingName ? _actingName() : QString()});
        // A rise of 5 logs "in" 5, a drop of 3 logs "adjust" 3, and no change logs nothing.
        // Tracking switched off in this edit also logs nothing.
        if (_options.logStockMoves && changed.trackStock) {
            if (diff > 0)
                logMove(changed, u"in"_s, diff, u"ຮັບເຄື່ອງ/ເຕີມສະຕັອກ"_s);
            else if (diff < 0)
                logMove(changed, u"adjust"_s, -diff, u"ປັບສະຕັອກ ( ແກ້ເອງ)"_s);
        }
        showMessageBar(context, _options.edited, MessageKind::Success, 4000);
    } catch (const std::exception &e) {
        // Shown like the add flow's failure rather than lost in a task nobody awaits.
        base::logLine(u"Error: "_s + base::errorText(e));
        showErrorDialog(context, _options.editFailed, e);
    }
}

// Returns as soon as the question is shown; the answer arrives in the handler. The form is closed
// only after the delete succeeds, so refusing or failing leaves closeForm uncalled.
void ProductFormFlow::askDelete(QPointer<QWidget> context, core::Product product,
        std::function<void()> closeForm)
{
    ActionDialogOptions options;
    options.actionLabel = u"ລົບ"_s;
    options.actionIcon = u"delete"_s;
    options.closeLabel = u"ບໍ່"_s;
    options.color = AppColors::errorRed();
    ActionDialog *question = showActionDialog(context, u"delete_outline"_s,
            u"ຕ້ອງການລົບ "_s + product.name + u" ແທ້ບໍ່?"_s, _options.deleteTitle, options);
    if (!question)
        return;
    QPointer<ProductFormFlow> self(this);
    connect(question, &ModalDialog::finished, this,
            [self, context, id = product.id, closeForm = std::move(closeForm)](bool confirmed) {
                if (!confirmed || !self)
                    return;
                try {
                    self->_repo.catalogue().deleteProduct(id);
                } catch (const std::exception &e) {
                    base::logLine(u"Error: "_s + base::errorText(e));
                    showErrorDialog(context, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
                    return;
                }
                if (closeForm)
                    closeForm();
                // Checked again because closing the form may have destroyed the flow, whose
                // options are read here.
                if (self && !self->_options.deleted.isEmpty())
                    showMessageBar(context, self->_options.deleted, MessageKind::Success);
            });
}

} // namespace ui

#include "moc_product_form_flow.cpp"
