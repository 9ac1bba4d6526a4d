/*
 * Edits what the idle customer display shows: a promotion text, pictures and recommended products.
 * The model holds the edited state and its limits, while the two rows of tiles and chips are a
 * view that rebuild() makes anew after a change. Adding runs as a coroutine that waits for a
 * picker and then returns to the model, and nothing reaches the repository before save(). The
 * product picker at the end is a searchable list that closes on the first tap.
 */
#include "ui/display/idle_promo_editor.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "data/images/image_pick.h"
#include "data/store/pos_repository.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Empties a row, including the trailing stretch, which has no widget. takeAt passes ownership of
// the layout item to the caller, hence the delete.
void clearRow(QHBoxLayout *row)
{
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // rebuild() can be running inside a click of one of these very buttons, so deleting it
            // at once would destroy the sender in the middle of its signal. Hiding takes it off
            // the screen until the event loop deletes it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Decodes the base64 part after the last comma of a data URL. Text without a comma, or data that
// is not a picture, gives a null pixmap, which leaves the tile blank.
QPixmap pictureOf(const QString &dataUrl)
{
    const qsizetype comma = dataUrl.lastIndexOf(u',');
    QPixmap p;
    if (comma >= 0)
        p.loadFromData(QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1()));
    // Expanding fills the whole tile without distortion: a 400 by 200 picture becomes 120 by 60,
    // and what exceeds the 84 px width is cut off by the fixed tile size.
    return p.isNull() ? p
                      : p.scaled(84, 60, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

} // namespace

QWidget *IdlePromoEditor::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto *hint =
            new QLabel(u"ຈໍລູກຄ້າຕອນວ່າງຈະສະໄລ້: ໂລໂກ້+ຂໍ້ຄວາມ → ຮູບໂປຣ → ສິນຄ້າແນະນຳ (ໝຸນທຸກ 8 ວິ)"_s, content);
    hint->setWordWrap(true);
    kit::setRole(hint, u"caption"_s);
    column->addWidget(hint);
    auto *label = new QLabel(u"ຂໍ້ຄວາມໂປຣ (ເຊັ່ນ ຊື້ 10 ແຖມ 1 ຟຣີ!)"_s, content);
    column->addWidget(label);
    auto *text = new QPlainTextEdit(content);
    text->setObjectName(u"idlePromoText"_s);
    // Room for two lines plus 16 px for the frame and margins; with a line spacing of 20 that is
    // 56 px.
    text->setFixedHeight(text->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(text);
    auto *pictures = new QLabel(content);
    pictures->setObjectName(u"idlePromoPicturesHeading"_s);
    kit::setRole(pictures, u"strong"_s);
    column->addWidget(pictures);
    auto *pictureRow = new QWidget(content);
    pictureRow->setObjectName(u"idlePromoPictureRow"_s);
    auto *pr = new QHBoxLayout(pictureRow);
    pr->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pictureRow);
    auto *products = new QLabel(content);
    products->setObjectName(u"idlePromoProductsHeading"_s);
    kit::setRole(products, u"strong"_s);
    column->addWidget(products);
    auto *productRow = new QWidget(content);
    productRow->setObjectName(u"idlePromoProductRow"_s);
    auto *rr = new QHBoxLayout(productRow);
    rr->setContentsMargins(0, 0, 0, 0);
    column->addWidget(productRow);
    return content;
}

// The content and both buttons are created inside the base initialiser, before any member can hold
// them, so the body looks them up again: the buttons by their text, the rest by object name. A
// changed button text must be changed in both places, or the button stays unconnected.
IdlePromoEditor::IdlePromoEditor(Setup setup)
    : StyledDialog(buildContent(), u"slideshow"_s, new QPushButton(u"ບັນທຶກ"_s),
            u"ໜ້າຈໍໂຄສະນາ (ຕອນຫວ່າງ)"_s, new QPushButton(u"ຍົກເລີກ"_s))
    , _setup(std::move(setup))
{
    setObjectName(u"idlePromoEditor"_s);
    setMaxCardWidth(380);
    for (QPushButton *b : findChildren<QPushButton *>()) {
        if (b->text() == u"ບັນທຶກ"_s) {
            b->setObjectName(u"idlePromoSave"_s);
            connect(b, &QPushButton::clicked, this, &IdlePromoEditor::save);
        } else if (b->text() == u"ຍົກເລີກ"_s) {
            b->setObjectName(u"idlePromoCancel"_s);
            connect(b, &QPushButton::clicked, this, [this] { done(false); });
        }
    }
    _text = findChild<QPlainTextEdit *>(u"idlePromoText"_s);
    _picturesHeading = findChild<QLabel *>(u"idlePromoPicturesHeading"_s);
    // The cast relies on buildContent giving both row widgets a QHBoxLayout.
    _pictureRow =
            static_cast<QHBoxLayout *>(findChild<QWidget *>(u"idlePromoPictureRow"_s)->layout());
    _productsHeading = findChild<QLabel *>(u"idlePromoProductsHeading"_s);
    _productRow =
            static_cast<QHBoxLayout *>(findChild<QWidget *>(u"idlePromoProductRow"_s)->layout());
    // The order matters: load the model, show its text, and only then listen for edits, so that
    // filling the field does not count as an edit. Without a repository the editor starts from the
    // model's initial state.
    if (_setup.repo)
        _model.load(*_setup.repo);
    _text->setPlainText(_model.text());
    // The model follows the field on each change, which is why save() does not read the widget.
    connect(_text, &QPlainTextEdit::textChanged, this,
            [this] { _model.setText(_text->toPlainText()); });
    rebuild();
}

// Brings headings, tiles and chips in line with the model. Handlers capture a position in the
// model's list, which is valid just until the list changes, so any removal or addition must be
// followed by a call to this.
void IdlePromoEditor::rebuild()
{
    _picturesHeading->setText(_model.picturesHeading());
    clearRow(_pictureRow);
    QWidget *pictureHost = _pictureRow->parentWidget();
    for (int i = 0; i < _model.pictures().size(); ++i) {
        auto *tile = new QLabel(pictureHost);
        tile->setObjectName(u"idlePromoPicture"_s);
        tile->setFixedSize(84, 60);
        tile->setPixmap(pictureOf(_model.pictures()[i]));
        auto *remove = new QPushButton(u"✕"_s, tile);
        remove->setObjectName(u"idlePromoRemovePicture"_s);
        kit::setRole(remove, u"removeBadge"_s);
        // The top right corner of the tile: 84 - 22 = 62. The badge is a child of the tile and is
        // deleted along with it.
        remove->setGeometry(62, 0, 22, 22);
        // With three pictures, removing position 0 moves the second one to 0. The rebuild then
        // gives its tile a new handler with that position, so the old numbers are not used again.
        connect(remove, &QPushButton::clicked, this, [this, i] {
            _model.removePicture(i);
            rebuild();
        });
        _pictureRow->addWidget(tile);
    }
    // The add tile disappears when the model takes no more pictures; the product row below works
    // the same way.
    if (_model.canAddPicture()) {
        auto *add = new QPushButton(u"+"_s, pictureHost);
        add->setObjectName(u"idlePromoAddPicture"_s);
        add->setFixedSize(84, 60);
        connect(add, &QPushButton::clicked, this,
                [this] { base::spawn(addPicture(), u"IdlePromoEditor: picture"_s); });
        _pictureRow->addWidget(add);
    }
    _pictureRow->addStretch(1);

    _productsHeading->setText(_model.productsHeading());
    clearRow(_productRow);
    QWidget *productHost = _productRow->parentWidget();
    for (int i = 0; i < int(_model.products().size()); ++i) {
        auto *chip = new QPushButton(
                buttonText(IdlePromoModel::productName(_model.products()[size_t(i)])) + u"  ✕"_s,
                productHost);
        chip->setObjectName(u"idlePromoProduct"_s);
        kit::setRole(chip, u"chip"_s);
        connect(chip, &QPushButton::clicked, this, [this, i] {
            _model.removeProduct(i);
            rebuild();
        });
        _productRow->addWidget(chip);
    }
    if (_model.canAddProduct()) {
        auto *add = new QPushButton(u"ເລືອກສິນຄ້າ"_s, productHost);
        add->setObjectName(u"idlePromoAddProduct"_s);
        kit::setRole(add, u"chip"_s);
        connect(add, &QPushButton::clicked, this,
                [this] { base::spawn(addProduct(), u"IdlePromoEditor: product"_s); });
        _productRow->addWidget(add);
    }
    _productRow->addStretch(1);
    relayout();
}

QCoro::Task<> IdlePromoEditor::addPicture()
{
    if (!_setup.picker || !_model.canAddPicture())
        co_return;
    // The editor may be closed and deleted while the user is choosing a picture, so `self` must be
    // checked before any member is touched after the wait.
    QPointer self(this);
    const std::optional<QString> picked = co_await data::pickImageAsBase64(
            _setup.picker, IdlePromoModel::pictureMaxWidth, IdlePromoModel::pictureQuality);
    if (!self || !picked)
        co_return;
    // The model can still refuse the picture, in which case the row is left as it is.
    if (_model.addPicture(*picked))
        rebuild();
}

QCoro::Task<> IdlePromoEditor::addProduct()
{
    if (!_model.canAddProduct())
        co_return;
    QPointer self(this);
    QPointer<ModalDialog> picker = new DisplayProductPicker(_setup.catalogue, _setup.currency);
    auto *raw = static_cast<DisplayProductPicker *>(picker.data());
    std::optional<core::Product> chosen;
    // The choice is copied out at the moment the picker finishes, so nothing after the wait has to
    // read the picker itself. It stays empty when the picker was dismissed.
    connect(raw, &ModalDialog::finished, this, [raw, &chosen](bool) { chosen = raw->chosen(); });
    if (!picker->open(this))
        co_return;
    co_await dialogResult(picker);
    if (!self || !chosen)
        co_return;
    if (_model.addProduct(*chosen))
        rebuild();
}

void IdlePromoEditor::save()
{
    if (!_setup.repo)
        return;
    // A failed save is logged and reported, and the editor stays open with its edits so that the
    // user can try again. The dialog closes just when the repository call has returned without an
    // exception.
    try {
        _model.save(*_setup.repo);
    } catch (const std::exception &e) {
        base::logLine(u"IdlePromoEditor: save: "_s + base::errorText(e));
        showMessageBar(this, u"ເກີດຂໍ້ຜິດພາດ"_s, MessageKind::Error);
        return;
    }
    done(true);
    showMessageBar(this, u"☁️ ບັນທຶກໜ້າຈໍໂຄສະນາແລ້ວ"_s,
            MessageKind::Success, 4000);
}

// --- The product picker --------------------------------------------------------------------

QWidget *DisplayProductPicker::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 10);
    auto *search = new QLineEdit(content);
    search->setObjectName(u"displayProductSearch"_s);
    search->setPlaceholderText(u"ຄົ້ນຫາ..."_s);
    column->addWidget(search);
    auto *list = new QListWidget(content);
    list->setObjectName(u"displayProductList"_s);
    list->setMinimumHeight(300);
    column->addWidget(list, 1);
    return content;
}

DisplayProductPicker::DisplayProductPicker(QList<core::Product> catalogue, QString currency)
    : StyledDialog(buildContent(), u"search"_s, nullptr, u"ເລືອກສິນຄ້າ"_s)
    , _catalogue(std::move(catalogue))
    , _currency(std::move(currency))
{
    setObjectName(u"displayProductPicker"_s);
    setMaxCardWidth(340);
    auto *search = findChild<QLineEdit *>(u"displayProductSearch"_s);
    auto *list = findChild<QListWidget *>(u"displayProductList"_s);
    connect(search, &QLineEdit::textChanged, this, &DisplayProductPicker::refilter);
    connect(list, &QListWidget::itemClicked, this,
            [this, list](QListWidgetItem *item) { choose(list->row(item)); });
    // The first call with an empty search fills the list, since textChanged has not fired yet.
    refilter(QString());
}

// Rebuilds _rows and the visible list together, in the same order, so that a list row can be
// traced back to its product. _rows holds positions in _catalogue, which therefore must not change
// while the picker is open.
void DisplayProductPicker::refilter(const QString &search)
{
    _rows = pickProductRows(_catalogue, search);
    auto *list = findChild<QListWidget *>(u"displayProductList"_s);
    list->clear();
    for (int row : std::as_const(_rows)) {
        const core::Product &p = _catalogue[row];
        list->addItem(p.name + u"    "_s + core::shopMoney(p.priceM.toDouble(), _currency).format());
    }
}

// Translates the tapped row into a product. If the search left _rows as {1, 4}, tapping the second
// row gives shownRow 1 and so _catalogue[4]. A row outside the current list is ignored.
void DisplayProductPicker::choose(int shownRow)
{
    if (shownRow < 0 || shownRow >= _rows.size())
        return;
    // Must come before done(), because the editor reads chosen() from the finished signal.
    _chosen = _catalogue[_rows[shownRow]];
    done(true);
}

} // namespace ui

#include "moc_idle_promo_editor.cpp"
