/*
 * Builds the form for adding or editing a product and turns it into a core::Product on save. The
 * values live in one core::ProductForm: a widget's handler writes its value there and, where other
 * widgets depend on it, calls sync(), which sets texts, choices and visibility from the form. The
 * constructor builds the widgets first and then runs sync(). The picture, expiry and variants
 * steps finish later, so they check that the dialog is still open before touching the form.
 * openProductDialog() waits for the dialog to finish and returns what save() announced.
 */
#include "ui/catalogue/product_dialog.h"

#include "core/common/num_input.h"
#include "base/async.h"
#include "core/catalogue/form/device_details.h"
#include "core/catalogue/form/sale_mode.h"
#include "core/money/thousands_formatter.h"
#include "data/images/image_loader.h"
#include "data/images/image_picker.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"
#include "ui/catalogue/product_mode_selector.h"
#include "ui/catalogue/recipe_section.h"
#include "ui/catalogue/size_names_widgets.h"
#include "ui/catalogue/units_editor.h"
#include "ui/catalogue/variants_editor_page.h"
#include "ui/catalogue/variants_summary_card.h"
#include "ui/images/custom_image_view.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/images/pick_crop_store_image.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/category_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace ui {

namespace {

// These codes are the keys of _prices, _priceBoxes and _priceCaptions and the argument of
// priceLabel(), so buildPrices() and sync() must use the same ones.
const QString kSizeS = QStringLiteral("S");
const QString kSizeM = QStringLiteral("M");
const QString kSizeL = QStringLiteral("L");

// Wall-clock time in whole microseconds, so one second counts as 1,000,000. save() falls back on
// it when the services bring no nowMicros.
qint64 systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Sets a field's text only when it differs, so the caret of a field being typed in stays.
void setTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// Makes the combo offer `choices` and select the entry whose data is `current`. It first reads
// back what the combo holds as value and label pairs, and refills it only when that differs, since
// sync() calls this after nearly each edit and a refill would throw away the entries every time.
void fillCombo(QComboBox *combo, const QList<core::ProductForm::Choice> &choices,
        const QString &current)
{
    QList<core::ProductForm::Choice> shown;
    for (int i = 0; i < combo->count(); ++i)
        shown.append({combo->itemData(i).toString(), combo->itemText(i)});
    if (shown != choices) {
        combo->clear();
        for (const auto &c : choices)
            combo->addItem(c.label, c.value);
    }
    // findData() gives -1 for a value that is not among the choices, which leaves the combo
    // without a selection.
    combo->setCurrentIndex(combo->findData(current));
}

// What the variants card shows, so the card is made again only when that changes.
QString variantsSignature(const core::ProductForm &f)
{
    // Fields of a variant are joined by tabs, and variants and axes by line breaks. The prices are
    // written with 17 significant digits, enough to tell any two doubles apart, so a tiny price
    // change still alters the text.
    QStringList parts;
    for (const core::FormVariant &v : f.variants)
        parts << QStringList{v.size, v.color, core::quantityText(v.stock), v.barcode,
                QString::number(v.price.perUnit(), 'g', 17),
                QString::number(v.wholesale.perUnit(), 'g', 17)}
                         .join(u'\t');
    for (const auto &[k, v] : f.variantAxes)
        parts << k + u'=' + v;
    // The ending keeps the text from being empty: no variants and no axes give a line break and
    // "#", while sync() uses an empty key for the other modes.
    return parts.join(u'\n') + QStringLiteral("\n#");
}

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// The platform's date picker: a calendar between two days; a tapped day is the choice.
class ExpiryPicker : public ModalDialog
{
public:
    ExpiryPicker(const core::ProductForm::ExpiryRange &range, std::function<void(QDate)> onPicked)
        : _onPicked(std::move(onPicked))
    {
        setObjectName(QStringLiteral("expiry-picker"));
        setMaxCardWidth(380);
        auto *layout = new QVBoxLayout(card());
        _calendar = new QCalendarWidget(card());
        _calendar->setObjectName(QStringLiteral("expiry-calendar"));
        // The range goes in before the selected day, so that the calendar judges the initial day
        // by this picker's bounds.
        _calendar->setDateRange(range.first, range.last);
        _calendar->setSelectedDate(range.initial);
        layout->addWidget(_calendar);
        auto *ok = variantButton(QStringLiteral("ຕົກລົງ"), "primary", card());
        ok->setObjectName(QStringLiteral("expiry-ok"));
        layout->addWidget(ok);
        connect(_calendar, &QCalendarWidget::activated, this, [this](QDate d) { pick(d); });
        // The button takes the day selected at the moment of the click, so pressing it at once
        // picks the initial day.
        connect(ok, &QPushButton::clicked, this, [this] { pick(_calendar->selectedDate()); });
    }

private:
    void pick(QDate date)
    {
        // Both the calendar and the button lead here. The test lets only the first pick through,
        // so the callback cannot run a second time once the picker has finished.
        if (isFinished())
            return;
        if (_onPicked)
            _onPicked(date);
        done(true);
    }

    std::function<void(QDate)> _onPicked;
    QCalendarWidget *_calendar;
};

// The variants page over the product dialog: dialogs sit above the page stack, so the page
// is shown in a window-filling layer of its own rather than pushed under the dialog.
class VariantsLayer : public ModalDialog
{
public:
    // Takes the current axes, name and variants for the page to start from. Nothing is written
    // back to the form here; editVariants() reads result() after the layer has finished.
    VariantsLayer(const core::TextMap &axes, const QString &productName,
            const QList<core::FormVariant> &variants)
    {
        setObjectName(QStringLiteral("variants-layer"));
        setMaxCardWidth(100000);
        setMaxCardHeightRatio(1.0);
        setDismissible(false); // every way out goes through the page and keeps its result
        auto *layout = new QVBoxLayout(card());
        layout->setContentsMargins(0, 0, 0, 0);
        _page = new VariantsEditorPage(axes, productName, variants, card());
        layout->addWidget(_page);
        // The result is stored before done(), because the finished handler in editVariants() reads
        // it as the layer closes.
        connect(_page, &VariantsEditorPage::closedWith, this, [this](const VariantsResult &r) {
            _result = r;
            done(true);
        });
    }

    const std::optional<VariantsResult> &result() const { return _result; }

private:
    VariantsEditorPage *_page;
    // Empty until the page reports closedWith, which is how editVariants() tells a layer that
    // ended without a result.
    std::optional<VariantsResult> _result;
};

} // namespace

// The widgets and texts that the StyledDialog constructor takes as arguments. They have to exist
// before the dialog's own members do, so they travel in this struct from makeParts() through the
// ProductDialog constructor.
struct ProductDialog::Parts
{
    QWidget *content;
    QPushButton *save;
    QPushButton *remove; // edit only
    QString icon;
    QString title;
};

// Called in the argument list of the base constructor, before there is a dialog object to act as
// parent, so the widgets are made without one. `edit` picks the icon and title and decides whether
// there is a delete button; for a new product `remove` stays null, and the constructor tests for
// that.
ProductDialog::Parts ProductDialog::makeParts(bool edit)
{
    Parts p;
    p.content = new QWidget;
    p.content->setObjectName(QStringLiteral("product-form"));
    p.save = new QPushButton(QStringLiteral("ບັນທຶກ"));
    p.save->setObjectName(QStringLiteral("product-save"));
    p.remove = nullptr;
    if (edit) {
        p.remove = new QPushButton(QStringLiteral("ລົບ"));
        p.remove->setObjectName(QStringLiteral("product-delete"));
        p.remove->setProperty("variant", "danger");
    }
    p.icon = edit ? QStringLiteral("edit") : QStringLiteral("add_box");
    p.title = edit ? QStringLiteral("ແກ້ໄຂສິນຄ້າ") : QStringLiteral("ເພີ່ມສິນຄ້າ");
    return p;
}

// The order matters: the services are completed and the rates loaded, then the widgets are built
// from the form, and sync() comes last because it uses nearly every widget that buildForm() makes.
// `form` decides between add and edit, and has to match the `edit` flag given to makeParts().
ProductDialog::ProductDialog(Parts parts, core::ProductForm form,
        QList<core::Product> ingredients, ProductDialogServices services,
        std::function<void()> onDelete)
    : StyledDialog(parts.content, parts.icon, parts.save, parts.title, parts.remove)
    , _form(std::move(form))
    , _ingredients(std::move(ingredients))
    , _services(std::move(services))
    , _onDelete(std::move(onDelete))
    , _content(parts.content)
{
    setObjectName(_form.isEdit() ? QStringLiteral("edit-product-dialog")
                                 : QStringLiteral("add-product-dialog"));
    // After this _services.images is never null, which rebuildImage() relies on. A loader made
    // here belongs to the dialog; one passed in stays with the caller.
    if (!_services.images) {
        _ownImages = std::make_unique<data::ImageLoader>(nullptr);
        _services.images = _ownImages.get();
    }
    // The rates are loaded ahead of the first sync(), so the rate note and the currency choices
    // are read from a form that already has them.
    if (_services.prefs)
        _form.loadRates(*_services.prefs);
    buildForm();
    connect(parts.save, &QPushButton::clicked, this, &ProductDialog::save);
    if (parts.remove)
        connect(parts.remove, &QPushButton::clicked, this, [this] {
            // Only the callback runs here; this handler does not close the dialog itself.
            if (_onDelete)
                _onDelete();
        });
    sync();
}

ProductDialog::~ProductDialog() = default;

// --- Building -----------------------------------------------------------------------------------

QLineEdit *ProductDialog::moneyField(const QString &name, QString core::ProductForm::*text,
        bool decimals, QWidget *parent)
{
    // Makes a number field bound to one text member of the form, given as a pointer to member. Two
    // fields may be bound to the same member: "it-price" and "price-m" both edit priceMText, and
    // "it-stock" and "stock" both edit stockText. `decimals` chooses whether the formatter accepts
    // a fraction.
    auto *edit = lineEdit(name, parent);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setValidator(new core::ThousandsFormatter(decimals
                    ? core::ThousandsFormatter::Decimals::Allowed
                    : core::ThousandsFormatter::Decimals::Whole,
            edit));
    // The text is set before the signal is connected, so the initial fill does not run the handler
    // while the form is still half built.
    edit->setText(_form.*text);
    connect(edit, &QLineEdit::textChanged, this, [this, text](const QString &t) {
        // While sync() is filling fields, their change signals must not be taken for typing.
        if (_syncing)
            return;
        _form.*text = t;
        sync(); // the other field of the same text follows
    });
    return edit;
}

// Creates every widget once, in the order in which they appear. Mode-dependent sections are all
// built up front and shown or hidden later by sync(); only the picture, the spec fields and the
// units or variants list are made anew when needed.
QWidget *ProductDialog::buildForm()
{
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);

    // 1. The picture tile.
    auto *tileRow = new QVBoxLayout;
    tileRow->setAlignment(Qt::AlignHCenter);
    _imageTile = new QPushButton(_content);
    _imageTile->setObjectName(QStringLiteral("product-image"));
    _imageTile->setProperty("uiRole", "tintCard");
    _imageTile->setFixedSize(110, 110);
    _imageTile->setCursor(Qt::PointingHandCursor);
    auto *tileLayout = new QVBoxLayout(_imageTile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    connect(_imageTile, &QPushButton::clicked, this, &ProductDialog::pickImage);
    tileRow->addWidget(_imageTile, 0, Qt::AlignHCenter);
    tileRow->addWidget(roleLabel(QStringLiteral("ແຕະເພື່ອປ່ຽນຮູບ"), "hint", _content), 0,
            Qt::AlignHCenter);
    layout->addLayout(tileRow);

    // 2. The category.
    auto *catBox = new QWidget(_content);
    auto *catLayout = new QVBoxLayout(catBox);
    catLayout->setContentsMargins(0, 0, 0, 0);
    catLayout->addWidget(roleLabel(QStringLiteral("ໝວດໝູ່"), "fieldLabel", catBox));
    _category = new QComboBox(catBox);
    _category->setObjectName(QStringLiteral("product-category"));
    catLayout->addWidget(_category);
    // QComboBox::activated is sent for a user's choice and not for setCurrentIndex(), so this
    // handler and those of the other combos need no _syncing test.
    connect(_category, &QComboBox::activated, this, [this](int index) {
        _form.chooseCategory(_category->itemData(index).toString());
        sync();
    });
    layout->addWidget(catBox);

    // 3. The name.
    _name = lineEdit(QStringLiteral("product-name"), _content);
    _name->setText(_form.name);
    // sync() does not write this field; it is filled once, above. Code that changes _form.name
    // later would have to update the field as well. Typing needs no sync(), as only the form's
    // name changes.
    connect(_name, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!_syncing)
            _form.name = t;
    });
    layout->addWidget(_form.isEdit() ? static_cast<QWidget *>(_name)
                                     : labelledField(QStringLiteral("ຊື່"), _name, _content));

    // 4. The sale mode.
    _modes = productModeSelector(_form.saleMode(), [this](const QString &mode) {
        _form.chooseMode(mode);
        sync();
    }, _content);
    _modes->setObjectName(QStringLiteral("product-mode"));
    layout->addWidget(_modes);

    // 5. - 7. The brand, the device section, the other modes' prices and lists.
    layout->addWidget(buildOtherBrand(_content));
    layout->addWidget(buildItSection(_content));
    layout->addWidget(buildPrices(_content));

    // 8. Availability (edit only), then the stock block.
    if (_form.isEdit()) {
        _available = new QCheckBox(QStringLiteral("ມີສິນຄ້າ (ໂຊໃນໜ້າຂາຍ)"), _content);
        _available->setObjectName(QStringLiteral("product-available"));
        _available->setChecked(_form.available);
        connect(_available, &QCheckBox::toggled, this, [this](bool on) {
            if (!_syncing)
                _form.available = on;
        });
        layout->addWidget(_available);
    }
    layout->addWidget(buildStockBlock(_content));

    // 10. The recipe.
    RecipeSectionInputs in;
    in.ingredients = _ingredients;
    in.recipe = &_form.recipe;
    in.unit = &_form.unit;
    _recipe = buildRecipeSection(in, _content);
    layout->addWidget(_recipe);

    // 11. The advanced options.
    layout->addWidget(buildAdvanced(_content));
    layout->addStretch(1);
    return _content;
}

QWidget *ProductDialog::buildOtherBrand(QWidget *parent)
{
    _otherBrand = new QWidget(parent);
    _otherBrand->setObjectName(QStringLiteral("other-brand"));
    auto *layout = new QVBoxLayout(_otherBrand);
    layout->setContentsMargins(0, 0, 0, 0);
    _brandOpen = variantButton(
            QStringLiteral("+ ຍີ່ຫໍ້ (ຖ້າມີ)"), "text", _otherBrand, QStringLiteral("sell"));
    _brandOpen->setObjectName(QStringLiteral("brand-open"));
    // sync() comes before setFocus(), because it is what swaps this button for the field's box;
    // the focus then goes to a field that is on show.
    connect(_brandOpen, &QPushButton::clicked, this, [this] {
        _form.brandOpen = true;
        sync();
        _brandField->setFocus();
    });
    layout->addWidget(_brandOpen, 0, Qt::AlignLeft);

    _brandField = lineEdit(QStringLiteral("brand-field"), _otherBrand);
    _brandField->setPlaceholderText(QStringLiteral("ເຊັ່ນ Nivea · L'Oréal · Coca-Cola · Honda"));
    _brandFieldBox = labelledField(QStringLiteral("🏷️ ຍີ່ຫໍ້ (Brand)"), _brandField, _otherBrand);
    // The cast holds only while labelledField() gives its box a QVBoxLayout. The same goes for the
    // brand box of the device section.
    static_cast<QVBoxLayout *>(_brandFieldBox->layout())
            ->addWidget(roleLabel(
                    QStringLiteral("ໃຊ້ຈັດກຸ່ມໃນ Catalog ຕາມຍີ່ຫໍ້ (ຂ້າມໄດ້)"), "hint", _brandFieldBox));
    // The brand has two fields, this one and _itBrand, over the single _form.brand. The sync()
    // call copies the text to the other one, so a switch of mode keeps the brand.
    connect(_brandField, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (_syncing)
            return;
        _form.brand = t;
        sync();
    });
    layout->addWidget(_brandFieldBox);
    return _otherBrand;
}

QWidget *ProductDialog::buildItSection(QWidget *parent)
{
    // Everything here is for SaleMode::it; sync() hides the section in the other modes. Price,
    // stock and brand are shared with the fields of those modes through the form, while the spec
    // fields are left to rebuildSpecs(), since they depend on the chosen device type.
    _itSection = new QWidget(parent);
    _itSection->setObjectName(QStringLiteral("it-section"));
    auto *layout = new QVBoxLayout(_itSection);
    layout->setContentsMargins(0, 0, 0, 0);

    // 1. The device type.
    layout->addWidget(roleLabel(QStringLiteral("ປະເພດອຸປະກອນ"), "fieldLabel", _itSection));
    _deviceType = new QComboBox(_itSection);
    _deviceType->setObjectName(QStringLiteral("device-type"));
    // The list of types is filled once, with the code as item data; sync() selects by that code
    // and never refills it.
    for (const core::DeviceTypeOption &o : core::deviceTypeOptions())
        _deviceType->addItem(o.label, o.code);
    connect(_deviceType, &QComboBox::activated, this, [this](int index) {
        _form.setDeviceType(_deviceType->itemData(index).toString());
        sync();
    });
    layout->addWidget(_deviceType);

    // 2. - 3. The brand and its chips.
    _itBrand = lineEdit(QStringLiteral("it-brand"), _itSection);
    _itBrand->setPlaceholderText(QStringLiteral("acer · ASUS · HP · Dell · Apple · Samsung…"));
    _itBrand->setInputMethodHints(Qt::ImhPreferUppercase);
    auto *brandBox = labelledField(QStringLiteral("🏷️ ຍີ່ຫໍ້ (Brand)"), _itBrand, _itSection);
    static_cast<QVBoxLayout *>(brandBox->layout())
            ->addWidget(roleLabel(
                    QStringLiteral("ໃສ່ເພື່ອຈັດກຸ່ມໃນໜ້າ Catalog ຕາມຍີ່ຫໍ້ (ຂ້າມໄດ້)"), "hint", brandBox));
    connect(_itBrand, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (_syncing)
            return;
        _form.brand = t;
        sync();
    });
    layout->addWidget(brandBox);
    auto *chips = new QWidget(_itSection);
    chips->setObjectName(QStringLiteral("brand-chips"));
    auto *flow = new FlowLayout(chips, 6, 6);
    for (const QString &b : core::brandSuggestions()) {
        QPushButton *chip = makeChip(b, chips);
        chip->setObjectName(QStringLiteral("brand-chip-") + b);
        // The chip writes to the form rather than to the field. sync() then puts the text into
        // both brand fields, and their handlers ignore it because _syncing is set.
        connect(chip, &QPushButton::clicked, this, [this, b] {
            _form.brand = b;
            sync();
        });
        flow->addWidget(chip);
    }
    layout->addWidget(chips);

    // 4. The price.
    _itPrice = moneyField(QStringLiteral("it-price"), &core::ProductForm::priceMText, true,
            _itSection);
    layout->addWidget(labelledField(QStringLiteral("ລາຄາ"), _itPrice, _itSection));

    // 5. The serial switch.
    _serial = new QCheckBox(QStringLiteral("📱 ຕິດຕາມເລກເຄື່ອງ (IMEI/Serial)"), _itSection);
    _serial->setObjectName(QStringLiteral("serial-switch"));
    // Serialised units and a typed stock count exclude each other on screen: the sync() that
    // follows hides the stock box and shows the note when `on` is true, and the reverse when it is
    // false.
    connect(_serial, &QCheckBox::toggled, this, [this](bool on) {
        if (_syncing)
            return;
        _form.setSerialized(on);
        sync();
    });
    layout->addWidget(_serial);
    layout->addWidget(roleLabel(QStringLiteral("ເປີດ = ມືຖື/ໂນ໊ດບຸກ (ມີ IMEI ລາຍເຄື່ອງ) · ປິດ = "
                                               "ອຸປະກອນເສີມ (ນັບຈຳນວນ)"),
            "hint", _itSection));

    // 6. - 7. Warranty, and the stock while units are counted.
    _warranty = moneyField(QStringLiteral("warranty"), &core::ProductForm::warrantyText, false,
            _itSection);
    _warranty->setProperty("iconName", QStringLiteral("verified_user"));
    layout->addWidget(labelledField(QStringLiteral("ຮັບປະກັນ (ເດືອນ)"), _warranty, _itSection));
    _itStock = moneyField(
            QStringLiteral("it-stock"), &core::ProductForm::stockText, false, _itSection);
    _itStockBox = labelledField(QStringLiteral("ຈຳນວນໃນຄັງ"), _itStock, _itSection);
    layout->addWidget(_itStockBox);

    // 8. - 9. The details of the device type.
    layout->addWidget(
            roleLabel(QStringLiteral("📋 ສະເປັກເຄື່ອງ (ຕື່ມ/ຂ້າມໄດ້):"), "sectionTitle", _itSection));
    // Starts empty; rebuildSpecs() fills it the first time sync() runs in SaleMode::it.
    _specsBox = new QWidget(_itSection);
    _specsBox->setObjectName(QStringLiteral("spec-fields"));
    _specsLayout = new QVBoxLayout(_specsBox);
    _specsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_specsBox);

    // 10. The note on serialised stock.
    _serialNote = roleLabel(QStringLiteral("📱 ສະຕັອກນັບຈາກເຄື່ອງທີ່ຮັບເຂົ້າ — ໄປທີ່ ຄັງ → 📱 "
                                           "ຮັບເຄື່ອງ (ສະແກນ IMEI)"),
            "warnHint", _itSection);
    _serialNote->setObjectName(QStringLiteral("serial-note"));
    layout->addWidget(_serialNote);
    return _itSection;
}

// Replaces the spec fields with those of the form's current device type. sync() calls it on each
// pass in SaleMode::it, so the common case has to be the early return.
void ProductDialog::rebuildSpecs()
{
    // With the same type and fields already there, nothing is done, so a field being typed in
    // keeps its caret and focus. A type without labels leaves the layout empty and passes this
    // test each time, at no cost.
    if (_specsType == _form.deviceType() && _specsLayout->count() > 0)
        return;
    _specsType = _form.deviceType();
    while (QLayoutItem *item = _specsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (const QString &label : _form.specLabels()) {
        // The entry is ensured before its text is read on the next lines, so each label shown has
        // one in the form.
        _form.ensureSpec(label);
        auto *edit = lineEdit(QStringLiteral("spec-") + label, _specsBox);
        // Text first, then the connection: filling the field does not count as an edit. These
        // handlers have no _syncing test because sync() never sets the text of an existing spec
        // field.
        edit->setText(_form.specText(label));
        connect(edit, &QLineEdit::textChanged, this,
                [this, label](const QString &t) { _form.setSpecText(label, t); });
        _specsLayout->addWidget(labelledField(label, edit, _specsBox));
    }
}

QWidget *ProductDialog::buildPrices(QWidget *parent)
{
    // The three price boxes are always created; sync() picks which of them show. Below them come
    // the size names and an empty place for the units editor or the variants card.
    _otherModes = new QWidget(parent);
    _otherModes->setObjectName(QStringLiteral("mode-section"));
    auto *layout = new QVBoxLayout(_otherModes);
    layout->setContentsMargins(0, 0, 0, 0);

    _priceRow = new QWidget(_otherModes);
    _priceRow->setObjectName(QStringLiteral("price-row"));
    auto *row = new QHBoxLayout(_priceRow);
    row->setContentsMargins(0, 0, 0, 0);
    // Pairs each size code with the form text it edits, so the loop below can build the three
    // fields alike. The M entry is also the single price of modes without sizes.
    const std::pair<QString, QString core::ProductForm::*> fields[] = {
            {kSizeS, &core::ProductForm::priceSText},
            {kSizeM, &core::ProductForm::priceMText},
            {kSizeL, &core::ProductForm::priceLText}};
    for (const auto &[code, text] : fields) {
        QLineEdit *edit = moneyField(QStringLiteral("price-") + code.toLower(), text, true, _priceRow);
        QWidget *box = labelledField(QString(), edit, _priceRow);
        _prices.insert(code, edit);
        _priceBoxes.insert(code, box);
        // Finds the caption by name: for "price-s" it looks for "price-s-label". sync() uses the
        // pointer without a test, so labelledField() has to keep naming its captions this way,
        // even for the empty caption passed here.
        _priceCaptions.insert(code, box->findChild<QLabel *>(edit->objectName() + QStringLiteral("-label")));
        row->addWidget(box, 1);
    }
    layout->addWidget(_priceRow);

    // The empty argument stands where a change callback would go; sync() supplies the real one
    // through setState() whenever a sized mode is shown.
    _sizeNames = productSizeNamesRow(_otherModes, _form.categorySizeNames(), _form.saleMode(),
            {}, _form.sizeNames);
    layout->addWidget(_sizeNames);

    // Holds at most one list widget in use, which sync() creates and replaces as the mode changes.
    _listHost = new QVBoxLayout;
    layout->addLayout(_listHost);
    return _otherModes;
}

QWidget *ProductDialog::buildStockBlock(QWidget *parent)
{
    // Visible only when the form says so. The tick box decides whether the count field shows, and
    // the hint offers to turn sizes into variants through sizesToVariants().
    _stockBlock = new QWidget(parent);
    _stockBlock->setObjectName(QStringLiteral("stock-block"));
    auto *layout = new QVBoxLayout(_stockBlock);
    layout->setContentsMargins(0, 0, 0, 0);
    _trackStock = new QCheckBox(QStringLiteral("ຕັດສະຕັອກ (ນັບຈຳນວນ)"), _stockBlock);
    _trackStock->setObjectName(QStringLiteral("track-stock"));
    connect(_trackStock, &QCheckBox::toggled, this, [this](bool on) {
        if (_syncing)
            return;
        _form.trackStock = on;
        sync();
    });
    layout->addWidget(_trackStock);
    _sizeStockHint = sizeStockHint([this] { sizesToVariants(); }, _stockBlock);
    layout->addWidget(_sizeStockHint);
    _stock = moneyField(QStringLiteral("stock"), &core::ProductForm::stockText, false, _stockBlock);
    _stockBox = labelledField(QStringLiteral("ຈຳນວນໃນຄັງ"), _stock, _stockBlock);
    layout->addWidget(_stockBox);
    return _stockBlock;
}

QWidget *ProductDialog::buildAdvanced(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *outer = new QVBoxLayout(section);
    outer->setContentsMargins(0, 0, 0, 0);
    _advancedToggle = variantButton(QStringLiteral("⚙️ ຕົວເລືອກເພີ່ມເຕີມ"), "text", section,
            QStringLiteral("expand_more"));
    _advancedToggle->setObjectName(QStringLiteral("advanced-toggle"));
    _advancedToggle->setCheckable(true);
    outer->addWidget(_advancedToggle);
    _advanced = new QWidget(section);
    _advanced->setObjectName(QStringLiteral("advanced-section"));
    _advanced->setVisible(false);
    // The toggle drives the section directly, without the form. sync() does not touch either of
    // them, so the options stay open or closed while the rest of the form changes.
    connect(_advancedToggle, &QPushButton::toggled, _advanced, &QWidget::setVisible);
    outer->addWidget(_advanced);
    auto *layout = new QVBoxLayout(_advanced);
    layout->setContentsMargins(0, 0, 0, 0);

    // 1. The barcode.
    _barcode = lineEdit(QStringLiteral("product-barcode"), _advanced);
    _barcode->setProperty("iconName", QStringLiteral("qr_code"));
    // Like the name, the barcode is filled once here and not refreshed by sync().
    _barcode->setText(_form.barcode);
    connect(_barcode, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!_syncing)
            _form.barcode = t;
    });
    layout->addWidget(labelledField(QStringLiteral("ບາໂຄດ (ບໍ່ໃສ່ກໍໄດ້)"), _barcode, _advanced));

    // 2. The expiry row.
    auto *expiry = new QWidget(_advanced);
    auto *expiryLayout = new QHBoxLayout(expiry);
    expiryLayout->setContentsMargins(0, 0, 0, 0);
    _expiryRow = variantButton(QString(), "outlined", expiry, QStringLiteral("event_busy"));
    _expiryRow->setObjectName(QStringLiteral("expiry-row"));
    connect(_expiryRow, &QPushButton::clicked, this, &ProductDialog::pickExpiry);
    expiryLayout->addWidget(_expiryRow, 1);
    _expiryClear = variantButton(QString(), "text", expiry, QStringLiteral("clear"));
    _expiryClear->setObjectName(QStringLiteral("expiry-clear"));
    // An empty expiry means none is set: sync() then hides this button, and the row's text comes
    // from expiryTitle() again.
    connect(_expiryClear, &QPushButton::clicked, this, [this] {
        _form.expiry.clear();
        sync();
    });
    expiryLayout->addWidget(_expiryClear);
    layout->addWidget(expiry);

    // 3. The cost.
    _cost = moneyField(QStringLiteral("product-cost"), &core::ProductForm::costText, true, _advanced);
    // The caption is empty for now, as its wording comes from costLabel() and sync() sets it.
    QWidget *costBox = labelledField(QString(), _cost, _advanced);
    _costCaption = costBox->findChild<QLabel *>(QStringLiteral("product-cost-label"));
    layout->addWidget(costBox);

    // 4. The price currency.
    _currencyRow = new QWidget(_advanced);
    _currencyRow->setObjectName(QStringLiteral("currency-row"));
    auto *ccy = new QHBoxLayout(_currencyRow);
    ccy->setContentsMargins(0, 0, 0, 0);
    ccy->addWidget(roleLabel(QStringLiteral("💱 ສະກຸນລາຄາ:"), "fieldLabelStrong", _currencyRow));
    _currency = new QComboBox(_currencyRow);
    _currency->setObjectName(QStringLiteral("price-currency"));
    connect(_currency, &QComboBox::activated, this, [this](int index) {
        // The form takes the new currency before sync() reads back the captions, the rate note and
        // the texts, since these are derived from it.
        _form.setPriceCurrency(_currency->itemData(index).toString());
        sync();
    });
    ccy->addWidget(_currency);
    _rateNote = roleLabel(QString(), "hint", _currencyRow);
    _rateNote->setObjectName(QStringLiteral("rate-note"));
    ccy->addWidget(_rateNote, 1);
    layout->addWidget(_currencyRow);

    // 5. The wholesale price.
    _wholesale = moneyField(
            QStringLiteral("product-wholesale"), &core::ProductForm::wholesaleText, true, _advanced);
    _wholesale->setProperty("iconName", QStringLiteral("storefront"));
    layout->addWidget(labelledField(
            QStringLiteral("ລາຄາສົ່ງ (ລູກຄ້າຂາຍສົ່ງ · 0 = ບໍ່ມີ)"), _wholesale, _advanced));

    // 6. Cheese, for drinks.
    _cheese = new QCheckBox(QStringLiteral("ເມນູຊີສ"), _advanced);
    _cheese->setObjectName(QStringLiteral("product-cheese"));
    // No other widget depends on this value, so it is stored without a sync(). The box is shown
    // only for the "Drink" category, but it keeps its state while hidden.
    connect(_cheese, &QCheckBox::toggled, this, [this](bool on) {
        if (!_syncing)
            _form.cheese = on;
    });
    layout->addWidget(_cheese);

    // 7. What an add-on goes with.
    _toppingRow = new QWidget(_advanced);
    auto *topping = new QHBoxLayout(_toppingRow);
    topping->setContentsMargins(0, 0, 0, 0);
    topping->addWidget(new QLabel(QStringLiteral("ໃຊ້ກັບ:  "), _toppingRow));
    _toppingFor = new QComboBox(_toppingRow);
    _toppingFor->setObjectName(QStringLiteral("topping-for"));
    // The item data is what the form stores and what sync() looks up again, so these three codes
    // must match the values that toppingFor can hold.
    _toppingFor->addItem(QStringLiteral("ທັງໝົດ"), QStringLiteral("all"));
    _toppingFor->addItem(QStringLiteral("ເຄື່ອງດື່ມ"), QStringLiteral("drink"));
    _toppingFor->addItem(QStringLiteral("ອາຫານ/ຍຳ"), QStringLiteral("food"));
    connect(_toppingFor, &QComboBox::activated, this, [this](int index) {
        const QString v = _toppingFor->itemData(index).toString();
        // An entry without data counts as "all", so the form is never given an empty value from
        // here.
        _form.toppingFor = v.isEmpty() ? QStringLiteral("all") : v;
    });
    topping->addWidget(_toppingFor, 1);
    layout->addWidget(_toppingRow);
    return section;
}

// Puts a fresh view into the picture tile. A new product without a picture gets the category's
// icon with a caption; otherwise the loader's image is shown, with a fallback for a picture that
// fails: a plain image mark when editing, the category placeholder when adding.
void ProductDialog::rebuildImage()
{
    if (_imageView) {
        // The old view is hidden at once because deleteLater() removes it only when the event loop
        // runs again; until then it would show beside the new one.
        _imageView->hide();
        _imageView->deleteLater();
    }
    const bool placeholder = !_form.isEdit() && _form.image.isEmpty();
    // The icon is captured by value, so the builder still works if the image view calls it later,
    // after the form has moved on to another category.
    auto placeholderView = [icon = _form.placeholderIcon()](QWidget *parent, const QString &) {
        auto *box = new QWidget(parent);
        auto *l = new QVBoxLayout(box);
        l->setAlignment(Qt::AlignCenter);
        auto *mark = new QLabel(box);
        mark->setObjectName(QStringLiteral("product-image-placeholder"));
        mark->setPixmap(iconForCategory(icon, AppColors::brandOrange()).pixmap(40, 40));
        l->addWidget(mark, 0, Qt::AlignHCenter);
        l->addWidget(roleLabel(QStringLiteral("ໃສ່ຮູບ"), "accentHint", box), 0, Qt::AlignHCenter);
        return box;
    };
    if (placeholder) {
        _imageView = placeholderView(_imageTile, QString());
    } else {
        ImageErrorBuilder error;
        if (_form.isEdit())
            error = [](QWidget *parent, const QString &) {
                auto *mark = new QLabel(parent);
                mark->setObjectName(QStringLiteral("product-image-error"));
                mark->setProperty("iconName", QStringLiteral("image"));
                mark->setAlignment(Qt::AlignCenter);
                return static_cast<QWidget *>(mark);
            };
        else
            error = placeholderView;
        _imageView = makeCustomImageView(_services.images->buildCustomImage(_form.image, 110, 110),
                _services.images->netCache(), std::move(error), _imageTile);
    }
    // The view covers the tile, which is the button; letting mouse events through is what makes a
    // tap on the picture reach pickImage().
    _imageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    _imageTile->layout()->addWidget(_imageView);
    // These two properties record what the tile shows. sync() compares them with the form and
    // calls rebuildImage() only when one of them is out of date.
    _imageTile->setProperty("imageRef", _form.image);
    _imageTile->setProperty("placeholderIcon", placeholder ? _form.placeholderIcon() : QString());
}

// --- Keeping the widgets in line ----------------------------------------------------------------

void ProductDialog::sync()
{
    // Setting widgets below fires their signals, and some handlers call sync(). The flag turns
    // those nested calls into no-ops and tells the handlers that the change did not come from the
    // user. There must be no return between setting and clearing it, or the dialog would stop
    // reacting.
    if (_syncing)
        return;
    _syncing = true;
    const core::ProductForm &f = _form;
    const QString &mode = f.saleMode();
    // `sized` covers the two modes with more than one size price; `it` swaps the ordinary price
    // section for the device section.
    const bool it = mode == core::SaleMode::it;
    const bool sized = mode == core::SaleMode::ml || mode == core::SaleMode::sml;

    // The picture is made again in three cases: there is none yet, its reference has changed, or a
    // new product still without a picture has moved to a category with another icon. Other edits
    // leave it alone, which avoids loading the image on each keystroke.
    if (!_imageView || _imageTile->property("imageRef").toString() != f.image
            || (!f.isEdit() && f.image.isEmpty()
                    && _imageTile->property("placeholderIcon").toString() != f.placeholderIcon()))
        rebuildImage();
    fillCombo(_category, f.categoryChoices(), f.category());
    _modes->setMode(mode);

    // The brand outside "it".
    _otherBrand->setVisible(f.showsOtherBrand());
    _brandOpen->setVisible(f.showsBrandButton());
    _brandFieldBox->setVisible(!f.showsBrandButton());
    setTextIfChanged(_brandField, f.brand);

    // The device section.
    _itSection->setVisible(it);
    _deviceType->setCurrentIndex(_deviceType->findData(f.deviceType()));
    setTextIfChanged(_itBrand, f.brand);
    setTextIfChanged(_itPrice, f.priceMText);
    _serial->setChecked(f.serialized());
    setTextIfChanged(_warranty, f.warrantyText);
    setTextIfChanged(_itStock, f.stockText);
    _itStockBox->setVisible(!f.serialized());
    _serialNote->setVisible(f.serialized());
    // Skipped in other modes, so the fields of the last device type stay as they are until the
    // section is shown again.
    if (it)
        rebuildSpecs();

    // Prices, sizes and the lists of the other modes.
    _otherModes->setVisible(!it);
    _priceRow->setVisible(mode != core::SaleMode::units);
    // The M box has no line here because it shows whenever the row does. SaleMode::sml gives S, M
    // and L, SaleMode::ml gives M and L, and other modes with a price row give M alone.
    _priceBoxes[kSizeS]->setVisible(mode == core::SaleMode::sml);
    _priceBoxes[kSizeL]->setVisible(sized);
    for (const QString &code : {kSizeS, kSizeM, kSizeL}) {
        _priceCaptions[code]->setText(f.priceLabel(code));
        setTextIfChanged(_prices[code], code == kSizeS ? f.priceSText
                                                        : code == kSizeM ? f.priceMText
                                                                         : f.priceLText);
    }
    _sizeNames->setVisible(sized);
    if (sized)
        _sizeNames->setState(f.categorySizeNames(), mode,
                [this](const core::TextMap &names) {
                    _form.sizeNames = names;
                    sync();
                },
                f.sizeNames);
    const bool listMode = mode == core::SaleMode::units || mode == core::SaleMode::variants;
    // The units editor keeps its rows while the mode stays; the variants card follows the list.
    const QString variantsKey = mode == core::SaleMode::variants ? variantsSignature(f) : QString();
    // The old list goes when the mode has changed or the variants differ from those on the card.
    // Moving from units to a mode without a list removes it too, and nothing takes its place.
    if (_listWidget && (_listMode != mode || variantsKey != _variantsKey)) {
        _listWidget->hide();
        _listWidget->deleteLater();
        _listWidget = nullptr;
    }
    if (listMode && !_listWidget) {
        // The units editor reports each change into _form.units without a sync(), and it is not
        // refilled from the form afterwards. The variants card only shows a summary and opens the
        // full page through editVariants().
        if (mode == core::SaleMode::units)
            _listWidget = new UnitsEditor(
                    f.units, [this](const QList<core::FormUnit> &units) { _form.units = units; },
                    _otherModes);
        else
            _listWidget = new VariantsSummaryCard(
                    f.variants, f.variantAxes, [this] { editVariants(); }, _otherModes);
        _listMode = mode;
        _variantsKey = variantsKey;
        _listHost->addWidget(_listWidget);
    }

    // Availability and stock.
    if (_available)
        _available->setChecked(f.available);
    _stockBlock->setVisible(f.showsStockBlock());
    _trackStock->setChecked(f.trackStock);
    _sizeStockHint->setVisible(f.showsSizeStockHint());
    // The count typed so far stays in the form when tracking is switched off; only its box
    // disappears.
    _stockBox->setVisible(f.trackStock);
    setTextIfChanged(_stock, f.stockText);

    // The recipe.
    _recipe->setVisible(!it);
    // The inputs are put together again on each pass, since the ingredient flag and the size flags
    // follow the form. The callbacks capture `this` and come back into sync(), where a call made
    // during this pass returns at once.
    RecipeSectionInputs in;
    in.ingredients = _ingredients;
    in.isIngredient = f.isIngredient;
    in.rebuild = [this] { sync(); };
    in.onIngredientChanged = [this](bool on) {
        _form.isIngredient = on;
        sync();
    };
    in.recipe = &_form.recipe;
    // The two flags describe the sizes in use: smallSize is set only for SaleMode::sml, while
    // twoSizes is the form's own answer.
    in.twoSizes = f.twoSizes();
    in.smallSize = mode == core::SaleMode::sml;
    in.unit = &_form.unit;
    _recipe->setInputs(std::move(in));

    // The advanced options.
    _expiryRow->setText(f.expiryTitle());
    _expiryClear->setVisible(!f.expiry.isEmpty());
    _costCaption->setText(f.costLabel());
    setTextIfChanged(_cost, f.costText);
    _currencyRow->setVisible(f.showsCurrencyRow());
    fillCombo(_currency, f.currencyChoices(), f.priceCurrency());
    _rateNote->setText(f.rateNote());
    _rateNote->setVisible(!f.rateNote().isEmpty());
    setTextIfChanged(_wholesale, f.wholesaleText);
    // These two rows depend on the category code and not on its label, so they follow a change in
    // the category combo through chooseCategory() and sync().
    _cheese->setVisible(f.category() == u"Drink");
    _cheese->setChecked(f.cheese);
    _toppingRow->setVisible(f.category() == u"Topping");
    _toppingFor->setCurrentIndex(_toppingFor->findData(f.toppingFor));

    // The flag is cleared before relayout(), which runs last because the sections have only now
    // got their final visibility.
    _syncing = false;
    relayout();
}

// --- Actions ------------------------------------------------------------------------------------

void ProductDialog::save()
{
    // A second click after the dialog has finished must not announce the product twice.
    if (isFinished())
        return;
    // The time source can be replaced through the services; without one the system clock is used.
    const qint64 now = _services.nowMicros ? _services.nowMicros() : systemMicros();
    std::optional<core::Product> made;
    try {
        made = _form.save(now);
    } catch (const base::MoneyOverflow &e) {
        // A typed price past what money holds: the dialog stays open to mend it.
        showMessageBar(this, e.message(), MessageKind::Error, 4000);
        return;
    }
    if (!made)
        return; // a new product without a name: nothing to save, nothing to say
    _product = std::move(made);
    // The signal goes out before done(), so the handler in openProductDialog() has its copy by the
    // time the wait for the dialog ends. A caller relying on the result needs this order.
    Q_EMIT productSaved(*_product);
    done(true);
}

void ProductDialog::pickImage()
{
    // The file dialog picker is made on the first tap, only if the services bring none, and is
    // kept for later taps.
    if (!_services.picker && !_ownPicker)
        _ownPicker = std::make_unique<FileDialogImagePicker>(this);
    data::ImagePicker *picker = _services.picker ? _services.picker : _ownPicker.get();
    // The lambda captures nothing and takes its values as parameters, because parameters are
    // copied into the coroutine's frame. Captures would live in `run`, which is gone when this
    // method returns, while the coroutine may still be waiting.
    auto run = [](QPointer<ProductDialog> self, data::ImagePicker *picker) -> QCoro::Task<> {
        std::optional<data::PickedFile> file = co_await picker->pickImage(data::PickSource::Gallery);
        // The dialog can be destroyed or finished during the wait, so `self` is tested before
        // anything else. No file means the user gave up, and the old picture stays.
        if (!self || self->isFinished() || !file)
            co_return;
        std::optional<QString> ref = co_await pickCropStoreImage(self, file->bytes);
        // The same test again, since cropping and storing is another wait. Only a finished
        // reference reaches the form, and sync() then sees that it differs from the tile.
        if (!self || self->isFinished() || !ref)
            co_return;
        self->_form.image = *ref;
        self->sync();
    };
    base::spawn(run(QPointer<ProductDialog>(this), picker), QStringLiteral("product picture"));
}

void ProductDialog::pickExpiry()
{
    QPointer<ProductDialog> self(this);
    // The range is worked out from today's date at each opening. The callback holds a QPointer
    // rather than `this`, as the picker is a dialog of its own and could outlast this one.
    auto *picker = new ExpiryPicker(_form.expiryRange(QDate::currentDate()), [self](QDate d) {
        if (!self || self->isFinished())
            return;
        self->_form.setExpiryDate(d);
        self->sync();
    });
    picker->open(this);
}

void ProductDialog::sizesToVariants()
{
    // The form does the conversion and sync() then shows its outcome, with the variants card if
    // that is the new mode. The message comes last, when the dialog already shows what it speaks
    // of.
    _form.sizesToVariants();
    sync();
    showMessageBar(this, core::ProductForm::sizesToVariantsMessage(), MessageKind::Info, 4000);
}

void ProductDialog::editVariants()
{
    // Captures nothing, for the same reason as in pickImage(). The first lines still run with a
    // live dialog, because `self` has just been made from `this`.
    auto run = [](QPointer<ProductDialog> self) -> QCoro::Task<> {
        QPointer<VariantsLayer> layer = new VariantsLayer(
                self->_form.variantAxes, self->_form.name.trimmed(), self->_form.variants);
        // The result is copied out when the layer finishes and kept in shared storage, so it can
        // be read after the wait even if the layer no longer exists.
        auto result = std::make_shared<std::optional<VariantsResult>>();
        QObject::connect(layer.data(), &ModalDialog::finished, layer.data(),
                [result, l = layer.data()](bool) { *result = l->result(); });
        if (!layer->open(self))
            co_return;
        co_await dialogResult(QPointer<ModalDialog>(layer.data()));
        // Besides the dialog, the result itself is tested: it is empty if the page never reported
        // one, and the form then keeps its variants.
        if (!self || self->isFinished() || !*result)
            co_return;
        // Variants and axes are replaced together, as they describe the same set; the changed
        // signature makes sync() build a new card.
        self->_form.variants = (*result)->variants;
        self->_form.variantAxes = (*result)->axes;
        self->sync();
    };
    base::spawn(run(QPointer<ProductDialog>(this)), QStringLiteral("product variants"));
}

// --- The two dialogs ----------------------------------------------------------------------------

AddProductDialog::AddProductDialog(const QString &defaultCategory,
        QList<core::CategoryDef> categories, QList<core::Product> ingredients,
        ProductDialogServices services)
    : ProductDialog(makeParts(false), core::ProductForm::forAdd(defaultCategory, categories),
            std::move(ingredients), std::move(services), {})
{ }

// Passes `true` to makeParts() together with a form made by forEdit(), which keeps the two halves
// of the edit state in step. `onDelete` is what the delete button runs; AddProductDialog passes an
// empty one, having no such button.
EditProductDialog::EditProductDialog(const core::Product &product, std::function<void()> onDelete,
        QList<core::CategoryDef> categories, QList<core::Product> ingredients,
        ProductDialogServices services)
    : ProductDialog(makeParts(true), core::ProductForm::forEdit(product, std::move(categories)),
            std::move(ingredients), std::move(services), std::move(onDelete))
{ }

// Opens the dialog over `context` and finishes when it closes. The answer is the product if save()
// went through, and nullopt if the dialog was null, could not be opened, or was closed without
// saving.
QCoro::Task<std::optional<core::Product>> openProductDialog(
        QWidget *context, QPointer<ProductDialog> dialog)
{
    if (!dialog)
        co_return std::nullopt;
    // Shared storage, so the product can still be returned when the dialog itself is gone after
    // the wait. The handler is tied to the dialog and is connected before open(), so no save can
    // be missed.
    auto made = std::make_shared<std::optional<core::Product>>();
    QObject::connect(dialog.data(), &ProductDialog::productSaved, dialog.data(),
            [made](const core::Product &p) { *made = p; });
    if (!dialog->open(context))
        co_return std::nullopt;
    co_await dialogResult(QPointer<ModalDialog>(dialog.data()));
    co_return *made;
}

} // namespace ui

#include "moc_product_dialog.cpp"
