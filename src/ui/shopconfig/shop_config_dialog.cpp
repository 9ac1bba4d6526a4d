/*
 * Builds the shop settings page: collapsible sections under a search box, with a save bar below,
 * all edited through one in-memory form, _form. The constructor builds the sections, connects the
 * fields and then calls load(), which fills _form from the preferences and, when there is a
 * repository, from the stored shop document. After that an edit ends in refresh(), which copies
 * the fields into _form and redraws the page from it; _showing holds this back while showForm()
 * writes the fields. Chips and the zones editor write to _form directly and then call refresh().
 * save() passes _form to the preferences, the finance object and the book, re-arms _baseline and
 * leaves the page.
 */
#include "ui/shopconfig/shop_config_dialog.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "core/common/num_input.h"
#include "core/holds/hold_kind.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "core/money/shop_finance.h"
#include "core/money/thousands_formatter.h"
#include "core/render/hold_a5.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/tables/table_zones_editor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// The key becomes the object name, by which Qt's findChild can find the field. The field comes
// back empty and unconnected, so a new form field also needs a place in the constructor's connect
// list, in showForm() and in readFields(); left out of one of them, it would not redraw, not load
// or not be saved.
QLineEdit *configField(const QString &key, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    return edit;
}

// A switch with its subtitle under it, added to `body` as one row (hide the row through the
// switch's parent). The subtitle is named `key` + "-subtitle".
QCheckBox *configSwitch(const QString &key, const QString &text, const QString &subtitle, QVBoxLayout *body)
{
    // `body` must already be set on a widget, because parentWidget() of a loose layout is null.
    auto *row = new QWidget(body->parentWidget());
    row->setObjectName(key + QStringLiteral("-row"));
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(2);
    auto *box = new QCheckBox(text, row);
    box->setObjectName(key);
    kit::setRole(box, QStringLiteral("configSwitch"));
    col->addWidget(box);
    QLabel *note = kit::makeNote(subtitle, row, QStringLiteral("caption"));
    // buildOnline() looks this label up by the same "-subtitle" ending, and refresh() then uses
    // the result without a null check, so the ending has to change in both places or in neither.
    note->setObjectName(key + QStringLiteral("-subtitle"));
    note->setContentsMargins(26, 0, 0, 0); // under the title, past the box
    col->addWidget(note);
    body->addWidget(row);
    return box;
}

QWidget *configDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    kit::setRole(line, QStringLiteral("divider"));
    return line;
}

// A heading inside a section: the icon (in its section's colour), the title in bold, and the
// note in small grey text under them when there is one.
QWidget *subHead(const QString &icon, const QString &section, const QString &title, const QString &note,
        QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);
    auto *line = new QHBoxLayout;
    auto *glyph = new QLabel(materialGlyph(icon), box);
    glyph->setObjectName(QStringLiteral("subhead-icon"));
    glyph->setFont(materialFont(20));
    kit::setRole(glyph, QStringLiteral("configSubIcon"));
    // Carries the section id as a dynamic property, as the constructor does for the section frame
    // and its icon, so that a style rule can select on it.
    glyph->setProperty("section", section);
    line->addWidget(glyph);
    line->addWidget(kit::makeNote(title, box, QStringLiteral("strong")), 1);
    col->addLayout(line);
    // An empty note adds no label, so no blank caption line is left under the title.
    if (!note.isEmpty())
        col->addWidget(kit::makeNote(note, box, QStringLiteral("caption")));
    return box;
}

// The icon of each section's header.
QString sectionIcon(const QString &id)
{
    if (id == u"shop")
        return QStringLiteral("storefront");
    if (id == u"money")
        return QStringLiteral("payments");
    if (id == u"sales")
        return QStringLiteral("point_of_sale");
    if (id == u"online")
        return QStringLiteral("language");
    // The "modes" section has no case of its own and gets its icon here, as would an id not listed
    // above.
    return QStringLiteral("tune");
}

// One choice of the QR menu layout. `id` is what goes into _form.menuView and what refresh()
// compares to mark the selected chip, so it must match the stored word exactly; `label` is only
// for display.
struct MenuView
{
    const char *id;
    const char *label;
};
// The ids are plain ASCII and are read with fromLatin1, while the labels are Lao text in UTF-8 and
// need fromUtf8. Reading a label as Latin-1 would turn each of its bytes into a character of its
// own.
constexpr MenuView kMenuViews[] = {{"auto", "ອັດຕະໂນມັດ"}, {"grid2", "2 ຖັນ"}, {"grid3", "3 ຖັນ"}, {"list", "ລາຍການ"}};

// Sums up the tax settings in one line under the tax button. The VAT rate is rounded to a whole
// percent for display, so 10.0 reads as 10 and 7.5 as 8. A mode other than "vat" or "lump" gives
// the text for tax not set up.
QString taxLineText(const core::TaxSettings &tax)
{
    if (tax.mode() == u"vat")
        return QStringLiteral("VAT ") + QString::number(qRound64(tax.vatRate())) + QStringLiteral("% ລວມໃນລາຄາ · ລາຍງານປະຈຳເດືອນ");
    if (tax.mode() == u"lump")
        return QStringLiteral("ອາກອນເໝົາ · ລາຍງານອາກອນໂດຍປະມານ");
    return QStringLiteral("ບໍ່ໄດ້ເປີດ — ແຕະເພື່ອຕັ້ງຄ່າ");
}

} // namespace

// `repo` may be null: the page then works from the preferences alone, and the steps that need the
// database are skipped. The references are kept as members, so the preferences, the clock and the
// finance object must outlive the page.
ShopConfigDialog::ShopConfigDialog(base::Prefs &prefs, data::PosRepository *repo, const base::Clock &clock,
        core::ShopFinance &finance, ShopConfigTools tools, QWidget *parent)
    : QWidget(parent)
    , _prefs(prefs)
    , _repo(repo)
    , _clock(clock)
    , _finance(finance)
    , _tools(tools)
{
    setObjectName(QStringLiteral("shopConfigDialog"));
    // _book exists only together with a repository; save() tests _book rather than _repo before it
    // writes to the database.
    if (_repo)
        _book.emplace(*_repo, _finance);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The back arrow, Escape and "ຍົກເລີກ" pop the navigator, which asks mayLeave first.
    const PageBar bar = makePageBar(this, QStringLiteral("shopConfigBack"), QStringLiteral("ຕັ້ງຄ່າຮ້ານ"));
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *outer = new QWidget(scroll);
    auto *centre = new QHBoxLayout(outer);
    auto *content = new QWidget(outer);
    // Caps the column at 620 pixels on a wide window. Qt centres a widget that cannot fill its
    // layout cell, so no stretches are needed beside it.
    content->setMaximumWidth(620);
    centre->addWidget(content);
    auto *body = new QVBoxLayout(content);

    _search = configField(QStringLiteral("shopConfigSearch"), content);
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາຕັ້ງຄ່າ (ເຊັ່ນ: ເຣດ · ໂຕະ · QR · COD)"));
    _search->setClearButtonEnabled(true);
    body->addWidget(_search);
    // The search text goes to _view, which decides what is shown and open; refresh() then applies
    // those answers to the section frames.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _view.setQuery(text);
        refresh();
    });

    // Each section is a frame with a clickable head and a body below it. The bodies are created
    // empty here and filled by the build methods after the loop.
    for (const core::ShopConfigSection &s : core::ShopConfigSection::all()) {
        Section sec;
        auto *frame = new QFrame(content);
        frame->setObjectName(QStringLiteral("section-") + s.id);
        kit::setRole(frame, QStringLiteral("configSection"));
        frame->setProperty("section", s.id);
        auto *col = new QVBoxLayout(frame);
        auto *head = new QPushButton(frame);
        head->setObjectName(QStringLiteral("section-") + s.id + QStringLiteral("-head"));
        head->setFlat(true);
        auto *headRow = new QHBoxLayout(head);
        auto *icon = new QLabel(materialGlyph(sectionIcon(s.id)), head);
        icon->setObjectName(QStringLiteral("section-") + s.id + QStringLiteral("-icon"));
        icon->setFont(materialFont(22));
        icon->setAlignment(Qt::AlignCenter);
        icon->setFixedSize(40, 40);
        kit::setRole(icon, QStringLiteral("configSectionIcon"));
        icon->setProperty("section", s.id);
        headRow->addWidget(icon);
        auto *titles = new QVBoxLayout;
        titles->addWidget(kit::makeNote(s.title, head, QStringLiteral("strong")));
        // Starts empty, since refresh() writes the summary from the current form each time it
        // runs.
        sec.summary = kit::makeNote(QString(), head, QStringLiteral("caption"));
        sec.summary->setObjectName(QStringLiteral("section-") + s.id + QStringLiteral("-summary"));
        titles->addWidget(sec.summary);
        headRow->addLayout(titles, 1);
        sec.arrow = new QLabel(head);
        headRow->addWidget(sec.arrow);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // inside it. Without a minimum height the 40 pixel icon and the two lines of text would be
        // squeezed into the height of an empty button.
        head->setMinimumHeight(56);
        col->addWidget(head);
        sec.body = new QWidget(frame);
        sec.body->setObjectName(QStringLiteral("section-") + s.id + QStringLiteral("-body"));
        sec.layout = new QVBoxLayout(sec.body);
        sec.layout->setContentsMargins(0, 0, 0, 0);
        col->addWidget(sec.body);
        sec.frame = frame;
        body->addWidget(frame);
        // The handler outlives this loop, so it captures its own copy of the id rather than the
        // loop's reference.
        const QString id = s.id;
        connect(head, &QPushButton::clicked, this, [this, id] {
            _view.toggle(id);
            refresh();
        });
        // Stored only once its pointers are set, because the map keeps a copy of `sec`; a pointer
        // assigned to the local after this would not reach _sections.
        _sections.insert(s.id, sec);
    }
    _noMatch = kit::makeNote(QString(), content);
    _noMatch->setObjectName(QStringLiteral("shopConfigNoMatch"));
    _noMatch->setAlignment(Qt::AlignCenter);
    body->addWidget(_noMatch);
    body->addStretch();

    // These five ids must be among ShopConfigSection::all(). For an unknown id operator[] would
    // insert an empty Section, and the build method would use its layout pointer at once.
    buildShop(_sections[QStringLiteral("shop")].layout);
    buildMoney(_sections[QStringLiteral("money")].layout);
    buildSales(_sections[QStringLiteral("sales")].layout);
    buildOnline(_sections[QStringLiteral("online")].layout);
    buildModes(_sections[QStringLiteral("modes")].layout);

    // Connected only after the build methods have run, since the pointers are read here when the
    // list is made. The nine switches and the fields below all lead to the same refresh(), whose
    // slot simply drops the signal's argument.
    for (QCheckBox *box : {_multiCurrency, _agriMode, _tableOrders, _holdBills, _negativeStock, _webOrders, _cod,
                 _carWash, _geofence})
        connect(box, &QCheckBox::toggled, this, &ShopConfigDialog::refresh);
    // The three rate fields are listed by index, so a change in the size of _rates must be
    // followed here as well as in the sign and word tables of buildMoney().
    for (QLineEdit *edit : {_name, _address, _phone, _emv, _washers, _commission, _location, _radius,
                 _rates[0], _rates[1], _rates[2]})
        connect(edit, &QLineEdit::textChanged, this, &ShopConfigDialog::refresh);
    connect(_holdTerms, &QPlainTextEdit::textChanged, this, &ShopConfigDialog::refresh);
    scroll->setWidget(outer);
    layout->addWidget(scroll, 1);

    // The notice and the two buttons sit outside the scroll area, so they stay in view however far
    // the settings are scrolled.
    _unsaved = new QLabel(QStringLiteral("ມີການປ່ຽນແປງທີ່ຍັງບໍ່ບັນທຶກ"), this);
    _unsaved->setObjectName(QStringLiteral("shopConfigUnsaved"));
    kit::setRole(_unsaved, QStringLiteral("errorText"));
    layout->addWidget(_unsaved);
    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), this);
    cancel->setObjectName(QStringLiteral("shopConfigCancel"));
    _save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), this);
    _save->setObjectName(QStringLiteral("shopConfigSave"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(_save, 2);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ShopConfigDialog::requestLeave);
    connect(_save, &QPushButton::clicked, this, &ShopConfigDialog::save);

    // Must come last: load() ends in refresh(), which touches widgets from all five build methods
    // as well as _unsaved and _save.
    load();
}

// Fills the shop section with the logo button and the name, address and phone fields. The logo
// button gets its picture through showPictures(), not through a field, so it has no line in
// readFields().
void ShopConfigDialog::buildShop(QVBoxLayout *body)
{
    QWidget *parent = body->parentWidget();
    auto *caption = kit::makeNote(QStringLiteral("ໂລໂກ້ຮ້ານ"), parent, QStringLiteral("strong"));
    caption->setAlignment(Qt::AlignCenter);
    body->addWidget(caption);
    _logoBox = new QPushButton(parent);
    _logoBox->setObjectName(QStringLiteral("shop-logo"));
    _logoBox->setFixedSize(80, 80);
    _logoBox->setIconSize(QSize(72, 72));
    body->addWidget(_logoBox, 0, Qt::AlignHCenter);
    auto *logoNote = kit::makeNote(QStringLiteral("ຂຶ້ນເທິງໃບບິນ ແລະ ໜ້າຮ້ານອອນລາຍ"), parent);
    logoNote->setAlignment(Qt::AlignCenter);
    body->addWidget(logoNote);
    // The flag selects the picture: false is the logo, true in buildMoney() is the shop's QR
    // picture.
    connect(_logoBox, &QPushButton::clicked, this, [this] { base::spawn(pickPicture(false), QStringLiteral("logo pick")); });
    auto *fields = new QFormLayout;
    _name = configField(QStringLiteral("shopConfigName"), parent);
    _address = configField(QStringLiteral("shopConfigAddress"), parent);
    _phone = configField(QStringLiteral("shopConfigPhone"), parent);
    _phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    fields->addRow(QStringLiteral("ຊື່ຮ້ານ"), _name);
    fields->addRow(QStringLiteral("ທີ່ຢູ່"), _address);
    fields->addRow(QStringLiteral("ເບີໂທ"), _phone);
    body->addLayout(fields);
}

// Fills the money section: base currency, tax, foreign currency rates and the bank QR. Several
// rows depend on the base currency, but nothing is hidden here; refresh() decides that from _form.
void ShopConfigDialog::buildMoney(QVBoxLayout *body)
{
    QWidget *parent = body->parentWidget();
    auto *ccyRow = new QHBoxLayout;
    auto *ccyTitles = new QVBoxLayout;
    ccyTitles->addWidget(kit::makeNote(QStringLiteral("ສະກຸນເງິນຫຼັກຂອງຮ້ານ"), parent, QStringLiteral("strong")));
    _ccyNote = kit::makeNote(QString(), parent);
    ccyTitles->addWidget(_ccyNote);
    ccyRow->addLayout(ccyTitles, 1);
    // `code` is captured by value because the list is a temporary that is gone after the loop. The
    // same code is the key in _ccyChips, where refresh() compares it with _form.baseCurrency.
    for (const auto &[code, word] : {std::pair{QStringLiteral("LAK"), QStringLiteral("ກີບ")},
                 std::pair{QStringLiteral("THB"), QStringLiteral("ບາດ")}}) {
        QPushButton *chip = kit::makeChip(QStringLiteral("ccy-") + code, word, parent);
        connect(chip, &QPushButton::clicked, this, [this, code] { pickBaseCurrency(code); });
        _ccyChips.insert(code, chip);
        ccyRow->addWidget(chip);
    }
    body->addLayout(ccyRow);

    auto *tax = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ອາກອນ (VAT / ອາກອນເໝົາ)"), parent);
    tax->setObjectName(QStringLiteral("open-tax"));
    body->addWidget(tax);
    _taxLine = kit::makeNote(taxLineText(_finance.tax()), parent);
    _taxLine->setObjectName(QStringLiteral("open-tax-line"));
    body->addWidget(_taxLine);
    // The tax screen is a page of its own and its settings are not part of _form, so opening it
    // does not go through save(). Without a repository or a navigator the press does nothing.
    connect(tax, &QPushButton::clicked, this, [this] {
        if (!_repo)
            return;
        if (Navigator *nav = Navigator::of(this))
            pushPageOrPlaceholder(*nav, pages::taxSettings, QStringLiteral("ອາກອນ"), _tools.args);
    });

    // Only one of this button and the _bahtPending notice can be visible: the button offers the
    // price conversion, and the notice takes its place once a conversion waits for the save. In
    // kip the button is hidden.
    _fixBaht = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ລາຄາສິນຄ້າຍັງເປັນກີບ? ແປງເປັນບາດ"), parent);
    _fixBaht->setObjectName(QStringLiteral("fix-baht"));
    connect(_fixBaht, &QPushButton::clicked, this, &ShopConfigDialog::fixBahtPrices);
    body->addWidget(_fixBaht);
    _bahtPending = kit::makeNote(QString(), parent, QStringLiteral("noticeOrange"));
    _bahtPending->setObjectName(QStringLiteral("baht-pending"));
    body->addWidget(_bahtPending);

    _multiCurrency = configSwitch(QStringLiteral("shopConfigMultiCurrency"),
            QStringLiteral("ຮັບເງິນຫຼາຍສະກຸນ (ໂດລາ/ບາດ/ຢວນ)"),
            QStringLiteral("ກີບຍັງເປັນສະກຸນຫຼັກ · ຮັບເງິນຕ່າງປະເທດ ແປງເປັນກີບຕາມເລດ ທອນເປັນກີບ"), body);
    // The rates have a container of their own so that refresh() can show or hide them as one
    // block.
    _rateRows = new QWidget(parent);
    _rateRows->setObjectName(QStringLiteral("rate-rows"));
    auto *rates = new QFormLayout(_rateRows);
    rates->addRow(kit::makeNote(QStringLiteral("ເລດແລກປ່ຽນ (1 ໜ່ວຍ = ? ກີບ · 0 = ບໍ່ໃຊ້)"), _rateRows));
    // Both tables run in step with rateCodes(): baht, dollar, yuan. Another order there would put
    // a rate under the wrong label. The baht has no sign in the table, so its label starts with
    // just the space.
    const QString signs[] = {QString(), QStringLiteral("$"), QStringLiteral("¥")};
    const QString words[] = {QStringLiteral("ບາດ"), QStringLiteral("ໂດລາ"), QStringLiteral("ຢວນ")};
    for (size_t i = 0; i < _rates.size(); ++i) {
        const QString code = core::ShopConfigForm::rateCodes()[i];
        _rates[i] = configField(QStringLiteral("shopConfigRate") + code, _rateRows);
        // QLineEdit::setValidator does not take ownership, so the field is also made the
        // formatter's parent and deletes it with itself.
        _rates[i]->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _rates[i]));
        rates->addRow(signs[i] + u' ' + words[i], _rates[i]);
    }
    body->addWidget(_rateRows);

    body->addWidget(configDivider(parent));
    body->addWidget(subHead(QStringLiteral("qr_code_2"), QStringLiteral("money"),
            QStringLiteral("QR ຮັບເງິນ — ໃສ່ຍອດອັດຕະໂນມັດ"),
            QStringLiteral("ສະແກນ QR ຮັບເງິນຂອງທະນາຄານຮ້ານ (BCEL/LDB/JDB) ຄັ້ງດຽວ · ເວລາຂາຍ ລູກຄ້າສະແກນແລ້ວຍອດຂຶ້ນເອງ ບໍ່ຕ້ອງພິມ"),
            parent));
    auto *scan = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ສະແກນ QR ທະນາຄານຮ້ານ"), parent);
    scan->setObjectName(QStringLiteral("bank-qr-scan"));
    connect(scan, &QPushButton::clicked, this, [this] { base::spawn(scanBankQr(), QStringLiteral("bank QR scan")); });
    body->addWidget(scan);
    body->addWidget(kit::makeNote(QStringLiteral("ຫຼືວາງໂຄດ EMV ທີ່ນີ້"), parent));
    _emv = configField(QStringLiteral("shopConfigEmv"), parent);
    body->addWidget(_emv);
    // Left blank here; refresh() sets both the text and the role, as the three outcomes (no code,
    // valid, invalid) differ in colour too.
    _emvStatus = kit::makeNote(QString(), parent);
    _emvStatus->setObjectName(QStringLiteral("emv-status"));
    body->addWidget(_emvStatus);
    auto *qrCaption = kit::makeNote(QStringLiteral("ຫຼືໃຊ້ຮູບ QR ຂອງຮ້ານ"), parent);
    qrCaption->setAlignment(Qt::AlignCenter);
    body->addWidget(qrCaption);
    _qrBox = new QPushButton(parent);
    _qrBox->setObjectName(QStringLiteral("shop-qr"));
    _qrBox->setFixedSize(80, 80);
    _qrBox->setIconSize(QSize(72, 72));
    body->addWidget(_qrBox, 0, Qt::AlignHCenter);
    auto *qrNote = kit::makeNote(QStringLiteral("ລູກຄ້າຕ້ອງພິມຍອດເອງ (ບໍ່ຝັງຍອດ)"), parent);
    qrNote->setAlignment(Qt::AlignCenter);
    body->addWidget(qrNote);
    connect(_qrBox, &QPushButton::clicked, this, [this] { base::spawn(pickPicture(true), QStringLiteral("QR picture pick")); });
}

// Fills the sales section: stock, tables, held bills, seating zones and kitchen stations. The
// held-bill and zone settings sit in blocks that refresh() shows only when they apply; a hidden
// block keeps its values, and they are still saved.
void ShopConfigDialog::buildSales(QVBoxLayout *body)
{
    QWidget *parent = body->parentWidget();
    _negativeStock = configSwitch(QStringLiteral("allow-negative-stock"),
            QStringLiteral("ຂາຍໄດ້ເຖິງສະຕັອກໝົດ (ໃຫ້ຕິດລົບ)"),
            QStringLiteral("ເປີດແລ້ວ ສິນຄ້າທີ່ສະຕັອກເປັນ 0 ຍັງຂາຍໄດ້ (ຂຶ້ນຄຳເຕືອນສັ້ນໆ) · ເຕີມສະຕັອກພາຍຫຼັງ ແອັບຫັກຈາກລົບໃຫ້ເອງ ເຊັ່ນ −3 ເຕີມ 10 → ເຫຼືອ 7 · ປິດ = ໝົດແລ້ວຂາຍບໍ່ໄດ້ (ຄືເດີມ)"),
            body);
    body->addWidget(configDivider(parent));
    _tableOrders = configSwitch(QStringLiteral("shopConfigTableOrders"), QStringLiteral("ໃຊ້ລະບົບໂຕະ (ສົ່ງເຂົ້າໂຕະ)"),
            QStringLiteral("ເປີດແລ້ວ ໜ້າຂາຍຈະມີປຸ່ມ 'ສົ່ງເຂົ້າໂຕະ (ເປີດບິນຄ້າງ)' — ພະນັກງານສັ່ງເຂົ້າໂຕະ ຈ່າຍທີຫຼັງຜ່ານ Monitor"),
            body);
    _holdBills = configSwitch(QStringLiteral("shopConfigHoldBills"), QStringLiteral("ໃຊ້ບິນພັກ / ໃບຮັບງານ"),
            QStringLiteral("ອອກໃບຮັບເຄື່ອງໃຫ້ລູກຄ້າກ່ອນ (ຮັບມັດຈຳໄດ້) · ລູກຄ້າສະແກນ QR ເບິ່ງສະຖານະງານ · ມາຮັບເຄື່ອງແລ້ວຈຶ່ງຄິດເງິນ — ເໝາະກັບຮ້ານແປງມືຖື/ຄອມ ຕັດຫຍິບ ຊັກລີດ ສັ່ງເຄ້ກ"),
            body);

    _holdBlock = new QWidget(parent);
    _holdBlock->setObjectName(QStringLiteral("hold-block"));
    auto *hold = new QVBoxLayout(_holdBlock);
    hold->setContentsMargins(0, 0, 0, 0);
    hold->addWidget(kit::makeNote(QStringLiteral("ປະເພດງານຂອງຮ້ານ"), _holdBlock, QStringLiteral("strong")));
    auto *kinds = new QHBoxLayout;
    for (const core::HoldKind &kind : core::HoldKind::all()) {
        QPushButton *chip = kit::makeChip(QStringLiteral("hold-kind-") + kind.id, kind.label, _holdBlock);
        const QString id = kind.id;
        // The chips are a single choice without a button group: a click only stores the id, and
        // refresh() then marks the chip whose key equals _form.holdKind and rewrites the line of
        // job steps.
        connect(chip, &QPushButton::clicked, this, [this, id] {
            _form.holdKind = id;
            refresh();
        });
        _holdKindChips.insert(id, chip);
        kinds->addWidget(chip);
    }
    kinds->addStretch();
    hold->addLayout(kinds);
    _holdJobs = kit::makeNote(QString(), _holdBlock);
    _holdJobs->setObjectName(QStringLiteral("hold-jobs"));
    hold->addWidget(_holdJobs);
    auto *a5Head = new QHBoxLayout;
    a5Head->addWidget(kit::makeNote(QStringLiteral("ແບບໃບ A5 (ພິມ / ສົ່ງຮູບໃຫ້ລູກຄ້າ)"), _holdBlock, QStringLiteral("strong")), 1);
    auto *preview = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເບິ່ງຕົວຢ່າງ"), _holdBlock);
    preview->setObjectName(QStringLiteral("hold-a5-preview"));
    connect(preview, &QPushButton::clicked, this, &ShopConfigDialog::previewHoldA5);
    a5Head->addWidget(preview);
    hold->addLayout(a5Head);
    auto *styles = new QHBoxLayout;
    for (const core::HoldA5Style &style : core::holdA5Styles()) {
        const QString id = style.word;
        QPushButton *chip = kit::makeChip(
                QStringLiteral("a5-") + id, style.name + QStringLiteral(" · ") + style.description, _holdBlock);
        // Works like the kind chips above, with the style's word as both the stored value and the
        // key in _a5Chips.
        connect(chip, &QPushButton::clicked, this, [this, id] {
            _form.holdA5Style = id;
            refresh();
        });
        _a5Chips.insert(id, chip);
        styles->addWidget(chip);
    }
    styles->addStretch();
    hold->addLayout(styles);
    hold->addWidget(kit::makeNote(QStringLiteral("ເງື່ອນໄຂທ້າຍໃບ (ບໍ່ໃສ່ກໍໄດ້)"), _holdBlock));
    _holdTerms = new QPlainTextEdit(_holdBlock);
    _holdTerms->setObjectName(QStringLiteral("shopConfigHoldTerms"));
    _holdTerms->setPlaceholderText(QStringLiteral("1. ກະລຸນານຳໃບນີ້ມາຮັບເຄື່ອງ\n2. ເຄື່ອງທີ່ບໍ່ມາຮັບເກີນ 30 ວັນ ຮ້ານບໍ່ຮັບຜິດຊອບ"));
    // Two to four lines high.
    {
        // The height is counted in text lines plus the space around them: the document margin and
        // the frame on both sides, and 4 spare pixels. With a line spacing of 20, a margin of 4
        // and a frame of 1 the extra is 8 + 2 + 4 = 14, so the box may be 54 to 94 pixels high.
        const int line = _holdTerms->fontMetrics().lineSpacing();
        const int frame = 2 * int(_holdTerms->document()->documentMargin()) + 2 * _holdTerms->frameWidth() + 4;
        _holdTerms->setMinimumHeight(2 * line + frame);
        _holdTerms->setMaximumHeight(4 * line + frame);
    }
    kit::nameInput(_holdTerms, QStringLiteral("ເງື່ອນໄຂທ້າຍໃບ"));
    hold->addWidget(_holdTerms);
    body->addWidget(_holdBlock);

    _zonesBlock = new QWidget(parent);
    _zonesBlock->setObjectName(QStringLiteral("zones-block"));
    auto *zones = new QVBoxLayout(_zonesBlock);
    zones->setContentsMargins(0, 0, 0, 0);
    zones->addWidget(subHead(QStringLiteral("chair"), QStringLiteral("sales"), QStringLiteral("ບ່ອນນັ່ງ: ໂຕະ · ຫ້ອງ · ຕູບ"),
            QStringLiteral("ແບ່ງເປັນໂຊນ ແຕ່ລະໂຊນມີຊື່ ເລກ ແລະ ສີ — ບິນ ຈໍຄົວ ແລະ QR ຂຶ້ນ \"ຕູບ 4\" ຖືກຕ້ອງ"), _zonesBlock));
    // Created from the form as it is before load(), so the list is still the default one;
    // showForm() passes the loaded zones in later. The currency code is the one _finance holds at
    // this moment.
    _zones = new TableZonesEditor(_form.zones, _finance.code(), _clock, _zonesBlock);
    _zones->setObjectName(QStringLiteral("shopConfigZones"));
    // The editor's zones reach the form only through this signal. readFields() does not ask the
    // editor, so without the handler an edited list would be neither counted as a change nor
    // saved.
    connect(_zones, &TableZonesEditor::zonesChanged, this, [this](const QList<core::TableZone> &list) {
        _form.setZones(list);
        refresh();
    });
    zones->addWidget(_zones);
    body->addWidget(_zonesBlock);
    _zonesAsk = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຕັ້ງຊື່/ເລກ ໂຕະ-ຫ້ອງ (ສຳລັບ QR ໂຕະ)"), parent);
    _zonesAsk->setObjectName(QStringLiteral("zones-ask"));
    // Opens the zones block for a shop that does not use table orders but wants numbered seats for
    // its QR codes. The flag belongs to the page, not to _form, so pressing the button alone does
    // not change what is saved.
    connect(_zonesAsk, &QPushButton::clicked, this, [this] {
        _zonesAsked = true;
        refresh();
    });
    body->addWidget(_zonesAsk);

    body->addWidget(configDivider(parent));
    auto *stationHead = new QHBoxLayout;
    stationHead->addWidget(kit::makeNote(QStringLiteral("🍳 ແຍກຄົວຕາມສະຖານີ (ຄົວ/ບາຮ໌ນ້ຳ)"), parent, QStringLiteral("strong")), 1);
    auto *add = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເພີ່ມ"), parent);
    add->setObjectName(QStringLiteral("station-add"));
    // An empty optional stands for a new station rather than an existing one.
    connect(add, &QPushButton::clicked, this, [this] { editStation(std::nullopt); });
    stationHead->addWidget(add);
    body->addLayout(stationHead);
    body->addWidget(kit::makeNote(
            QStringLiteral("ຈໍຄົວ/ໃບພິມ ຈະແຍກຕາມຫມວດ — ເລືອກວ່າແຕ່ລະສະຖານີຮັບຫມວດໃດ (ບໍ່ຕັ້ງ = ໃຊ້ຄົວລວມເຫມືອນເດິມ)"), parent));
    _stationList = new QVBoxLayout;
    body->addLayout(_stationList);
}

// Fills the online section: web orders, cash on delivery, the QR menu layout and the area limit
// for table orders.
void ShopConfigDialog::buildOnline(QVBoxLayout *body)
{
    QWidget *parent = body->parentWidget();
    // Its subtitle follows the switch (see refresh): bold red while web orders are closed.
    _webOrders = configSwitch(QStringLiteral("shopConfigWebOrders"), QStringLiteral("ຮັບອໍເດີຜ່ານເວັບ (QR ໂຕະ / Delivery)"),
            QString(), body);
    // Finds the label that configSwitch() created, since the helper returns only the check box.
    // The search starts at the switch's parent, which is the row holding both.
    _webOrdersNote = _webOrders->parentWidget()->findChild<QLabel *>(QStringLiteral("shopConfigWebOrders-subtitle"));
    _cod = configSwitch(QStringLiteral("shopConfigCod"), QStringLiteral("ຮັບ COD (ຈ່າຍປາຍທາງ) ສຳລັບ Delivery"),
            QStringLiteral("ເປີດ = ລູກຄ້າເລືອກ COD ຫຣືອ ໂອນ+ສລິປ · ປິດ = ຕ້ອງໂອນ+ແນບສລິປກ່ອນຖຶງສັ່ງໄດ້ (ກັນສັ່ງເລ່ນ/ມັ່ວ) · ຕ້ອງຕັ້ງ QR ຣ້ານກ່ອນ"),
            body);
    body->addWidget(subHead(QStringLiteral("restaurant_menu"), QStringLiteral("online"), QStringLiteral("ຮູບແບບເມນູ QR"),
            QStringLiteral("ແບບທີ່ລູກຄ້າເຫັນກ່ອນ · ລູກຄ້າກົດສະຫຼັບເອງໄດ້ · ອັດຕະໂນມັດ = ສິນຄ້າມີຮູບໜ້ອຍ ສະແດງເປັນລາຍການ, ມີຮູບ ສະແດງ 2 ຖັນ"),
            parent));
    auto *views = new QHBoxLayout;
    for (const MenuView &view : kMenuViews) {
        const QString id = QString::fromLatin1(view.id);
        QPushButton *chip = kit::makeChip(QStringLiteral("menu-") + id, QString::fromUtf8(view.label), parent);
        // Stores the choice only; refresh() marks the chip.
        connect(chip, &QPushButton::clicked, this, [this, id] {
            _form.menuView = id;
            refresh();
        });
        _menuChips.insert(id, chip);
        views->addWidget(chip);
    }
    views->addStretch();
    body->addLayout(views);
    _geofence = configSwitch(QStringLiteral("shopConfigGeofence"), QStringLiteral("ຈຳກັດພື້ນທີ່ສັ່ງ QR (ຕ້ອງຢູ່ໃນຮ້ານ)"),
            QStringLiteral("ລູກຄ້າສະແກນ QR ໂຕະ ສັ່ງໄດ້ສະເພາະເມື່ອຢູ່ໃນລັດສະໝີຮ້ານ"), body);
    // Visible only while the area limit is on. The location and radius stay in the fields when it
    // is switched off, so switching it on again brings them back.
    _geoBlock = new QWidget(parent);
    _geoBlock->setObjectName(QStringLiteral("geo-block"));
    auto *geo = new QFormLayout(_geoBlock);
    auto *geoButtons = new QHBoxLayout;
    _geoUse = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ໃຊ້ຕຳແໜ່ງຕອນນີ້ (GPS)"), _geoBlock);
    _geoUse->setObjectName(QStringLiteral("geo-use"));
    auto *map = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເບິ່ງແຜນທີ່"), _geoBlock);
    map->setObjectName(QStringLiteral("geo-map"));
    geoButtons->addWidget(_geoUse, 2);
    geoButtons->addWidget(map, 1);
    geo->addRow(geoButtons);
    connect(_geoUse, &QPushButton::clicked, this, &ShopConfigDialog::useCurrentLocation);
    connect(map, &QPushButton::clicked, this, &ShopConfigDialog::openShopOnMap);
    auto *orLine = kit::makeNote(QStringLiteral("— ຫຼື —"), _geoBlock);
    orLine->setAlignment(Qt::AlignCenter);
    geo->addRow(orLine);
    _location = configField(QStringLiteral("shopConfigLocation"), _geoBlock);
    _radius = configField(QStringLiteral("shopConfigRadius"), _geoBlock);
    // Whole metres only, unlike the rate and commission fields, which allow decimals.
    _radius->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, _radius));
    geo->addRow(QStringLiteral("ຕຳແໜ່ງຮ້ານ (ລິ້ງ Google Maps / 17.96,102.61)"), _location);
    geo->addRow(QStringLiteral("ລັດສະໝີ (ແມັດ)"), _radius);
    geo->addRow(kit::makeNote(QStringLiteral("💡 ຢືນຢູ່ທີ່ຮ້ານແລ້ວກົດ 'ໃຊ້ຕຳແໜ່ງຕອນນີ້' ງ່າຍສຸດ (ຫຼືວາງລິ້ງ Google Maps / lat,lng ກໍ່ໄດ້) · ແນະນຳລັດສະໝີ 150 ມ."),
            _geoBlock));
    body->addWidget(_geoBlock);
}

// Fills the section for special kinds of shop, car wash and crop buying. Only the car wash has
// further settings, kept in a block that follows its switch.
void ShopConfigDialog::buildModes(QVBoxLayout *body)
{
    QWidget *parent = body->parentWidget();
    _carWash = configSwitch(QStringLiteral("shopConfigCarWash"), QStringLiteral("ໂໝດລ້າງລົດ"),
            QStringLiteral("ເປີດແລ້ວ ໜ້າຈ່າຍເງິນຈະໃສ່ 'ທະບຽນລົດ' + ເລືອກ 'ພະນັກງານທີ່ລ້າງ' → ມີລາຍງານຄ່າຄອມຕ່ອຄັນ"), body);
    _carWashBlock = new QWidget(parent);
    _carWashBlock->setObjectName(QStringLiteral("carwash-block"));
    auto *wash = new QFormLayout(_carWashBlock);
    _washers = configField(QStringLiteral("shopConfigWashers"), _carWashBlock);
    _washers->setPlaceholderText(QStringLiteral("ຕົວຢ່າງ: ນ້ອຍ, ແດງ, ບີ, ຕຸ້ຍ"));
    _commission = configField(QStringLiteral("shopConfigCommission"), _carWashBlock);
    _commission->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _commission));
    // Has no text yet because it names the currency; refresh() adds the word from _finance.
    _commissionLabel = new QLabel(_carWashBlock);
    _commissionLabel->setObjectName(QStringLiteral("commission-label"));
    wash->addRow(QStringLiteral("ລາຍຊື່ພະນັກງານ (ຄັ່ນດ້ວຍ ,)"), _washers);
    wash->addRow(_commissionLabel, _commission);
    wash->addRow(kit::makeNote(QStringLiteral("ຄ່າຄອມພະນັກງານຕໍ່ 1 ບິນທີ່ລະບຸພະນັກງານ · 0 = ບໍ່ມີ"), _carWashBlock));
    auto *seed = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມບໍລິການລ້າງລົດຕົວຢ່າງ (10 ລາຍການ)"), _carWashBlock);
    seed->setObjectName(QStringLiteral("carwash-seed"));
    connect(seed, &QPushButton::clicked, this, &ShopConfigDialog::seedCarWash);
    wash->addRow(seed);
    body->addWidget(_carWashBlock);
    body->addWidget(configDivider(parent));
    _agriMode = configSwitch(QStringLiteral("shopConfigAgri"), QStringLiteral("ໂໝດຮັບຊື້ພືດ (ສາງ)"),
            QStringLiteral("ຮ້ານຮັບຊື້ຢາງ/ມັນຕົ້ນ/ສາລີ ຕາມນ້ຳໜັກ — ເປີດແລ້ວມີເມນູ 'ຮັບຊື້ພືດ' ໃນ ☰"), body);
}

// Reads the preferences first and the stored document over them, so the document's values win
// where both have one. The baseline is armed after each step: if the document cannot be read, the
// failure is logged and the page opens on the preferences with nothing marked as changed.
void ShopConfigDialog::load()
{
    _form.applyPrefs(_prefs);
    _baseline.arm(_form);
    if (_repo) {
        try {
            _form.applyDocument(_repo->documents().shopConfig());
            // Armed again because the document may differ from the preferences; without this the
            // loaded values would themselves count as unsaved changes.
            _baseline.arm(_form);
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("shop configuration: document not read: ") + errorText(e));
        }
    }
    showForm();
}

// Writes _form into the widgets, the reverse of readFields(). The two must cover the same fields:
// one that is read but not written here would overwrite its loaded value with an empty text at the
// next refresh().
void ShopConfigDialog::showForm()
{
    // Each setText and setChecked below can emit a change signal that leads to refresh(), which
    // starts by reading all fields back. Without the flag, setting the name would copy the still
    // empty address field into _form.shopAddress before the next line had shown it.
    _showing = true;
    _name->setText(_form.shopName);
    _address->setText(_form.shopAddress);
    _phone->setText(_form.shopPhone);
    _emv->setText(_form.paymentEmv);
    _holdTerms->setPlainText(_form.holdTerms);
    _washers->setText(_form.carWashWorkers);
    _commission->setText(_form.carWashCommission);
    _location->setText(_form.location);
    _radius->setText(_form.radius);
    for (size_t i = 0; i < _rates.size(); ++i)
        _rates[i]->setText(_form.rates[i]);
    _multiCurrency->setChecked(_form.multiCurrency);
    _agriMode->setChecked(_form.agriMode);
    _tableOrders->setChecked(_form.useTableOrders);
    _holdBills->setChecked(_form.useHoldBills);
    _negativeStock->setChecked(_form.allowNegativeStock);
    _webOrders->setChecked(_form.webOrdersOpen);
    _cod->setChecked(_form.allowCod);
    _carWash->setChecked(_form.carWashMode);
    _geofence->setChecked(_form.geofence);
    _zones->setZones(_form.zones);
    showPictures();
    // Cleared before the closing refresh(), which would otherwise return at once and leave the
    // page undrawn.
    _showing = false;
    rebuildStations();
    refresh();
}

// Copies the fields and switches into _form. Numbers such as rates, radius and commission are
// taken as typed text and are not checked here. Values without a field of this kind, such as the
// chip choices and the zones, are already in _form and are left alone.
void ShopConfigDialog::readFields()
{
    _form.shopName = _name->text();
    _form.shopAddress = _address->text();
    _form.shopPhone = _phone->text();
    _form.paymentEmv = _emv->text();
    _form.holdTerms = _holdTerms->toPlainText();
    _form.carWashWorkers = _washers->text();
    _form.carWashCommission = _commission->text();
    _form.location = _location->text();
    _form.radius = _radius->text();
    for (size_t i = 0; i < _rates.size(); ++i)
        _form.rates[i] = _rates[i]->text();
    _form.multiCurrency = _multiCurrency->isChecked();
    _form.agriMode = _agriMode->isChecked();
    _form.useTableOrders = _tableOrders->isChecked();
    _form.useHoldBills = _holdBills->isChecked();
    _form.allowNegativeStock = _negativeStock->isChecked();
    _form.webOrdersOpen = _webOrders->isChecked();
    _form.allowCod = _cod->isChecked();
    _form.carWashMode = _carWash->isChecked();
    _form.geofence = _geofence->isChecked();
}

// Takes the fields into _form and then derives the whole page from it: what is visible, which
// chips are selected, the status lines and the unsaved notice. It sets no field or switch, so it
// does not set itself off again. New display rules belong here, after readFields(), so that they
// see the latest input.
void ShopConfigDialog::refresh()
{
    if (_showing)
        return;
    readFields();
    for (const core::ShopConfigSection &s : core::ShopConfigSection::all()) {
        Section &sec = _sections[s.id];
        const bool open = _view.isOpen(s.id);
        // The frame follows the search and the body follows the open state, so a section can be
        // shown with only its head.
        sec.frame->setVisible(_view.isShown(s.id));
        sec.body->setVisible(open);
        kit::setState(sec.frame, "open", open);
        sec.arrow->setText(open ? QStringLiteral("▲") : QStringLiteral("▼"));
        sec.summary->setText(core::sectionSummary(s.id, _form));
    }
    _noMatch->setVisible(_view.nothingShown());
    _noMatch->setText(_view.noMatchText());

    const bool kip = _form.baseCurrency == u"LAK";
    // In each chip map the key is the stored value, so at most one chip is selected, and none when
    // the form holds a value that has no chip.
    for (auto it = _ccyChips.begin(); it != _ccyChips.end(); ++it)
        kit::selectChip(it.value(), it.key() == _form.baseCurrency);
    _ccyNote->setText(kip ? QStringLiteral("ລາຄາ ຍອດຂາຍ ໃບບິນ ແລະ ລາຍງານ ເປັນກີບ")
                          : QStringLiteral("ລາຄາ ຍອດຂາຍ ໃບບິນ ແລະ ລາຍງານ ເປັນບາດ · ປິດ QR ຝັງຍອດ ແລະ ຮັບເງິນຫຼາຍສະກຸນ"));
    _fixBaht->setVisible(!kip && !_form.pendingBaht);
    _bahtPending->setVisible(bool(_form.pendingBaht));
    if (_form.pendingBaht) {
        // The rate appears only when the prices are to be divided by it, and it is rounded for
        // display: 680.4 reads as 680. The stored rate keeps its decimals.
        QString text = QStringLiteral("ກົດ ບັນທຶກ ເພື່ອປ່ຽນເປັນບາດ ແລະ ແປງລາຄາສິນຄ້າ");
        if (_form.pendingBaht->convertKip)
            text += QStringLiteral(" (ກີບ ÷ ") + core::groupThousands(QString::number(qRound64(_form.pendingBaht->rate))) + u')';
        _bahtPending->setText(text);
    }
    // Foreign money is taken only with kip as the base, so the whole row goes, subtitle included.
    // The switch keeps its state while hidden, which is why the rates below, and save(), test the
    // currency as well as the switch.
    _multiCurrency->parentWidget()->setVisible(kip);
    _rateRows->setVisible(kip && _form.multiCurrency);
    // Spaces and line breaks around a pasted code do not count: a field holding only blanks is
    // treated as empty, and the check runs on the trimmed text.
    const QString emv = _form.paymentEmv.trimmed();
    if (emv.isEmpty()) {
        _emvStatus->setText(QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງ QR ຮັບເງິນ (ຈະໃຊ້ຮູບ QR ດ້ານລຸ່ມແທນ)"));
        kit::setRole(_emvStatus, QStringLiteral("muted"));
    } else if (core::laoQrIsValid(emv)) {
        _emvStatus->setText(QStringLiteral("✓ QR ຮັບເງິນຖືກຕ້ອງ — ພ້ອມໃສ່ຍອດອັດຕະໂນມັດ"));
        kit::setRole(_emvStatus, QStringLiteral("success"));
    } else {
        _emvStatus->setText(QStringLiteral("✗ ໂຄດບໍ່ຖືກຕ້ອງ (ຕ້ອງເປັນ QR ຮັບເງິນ EMV)"));
        kit::setRole(_emvStatus, QStringLiteral("errorText"));
    }

    _holdBlock->setVisible(_form.useHoldBills);
    for (auto it = _holdKindChips.begin(); it != _holdKindChips.end(); ++it)
        kit::selectChip(it.value(), it.key() == _form.holdKind);
    QStringList jobs;
    for (const core::HoldJob &job : core::holdJobsOf(_form.holdKind))
        jobs << job.label;
    // Shows the steps of the chosen kind in order, for example A → B → C for three jobs.
    _holdJobs->setText(core::holdKindOf(_form.holdKind).title + QStringLiteral(": ") + jobs.join(QStringLiteral(" → ")));
    for (auto it = _a5Chips.begin(); it != _a5Chips.end(); ++it)
        kit::selectChip(it.value(), it.key() == _form.holdA5Style);
    // Any one of three things opens the zones block: table orders are on, the button was pressed
    // on this visit, or the form already has table numbers. A shop with numbered seats therefore
    // still sees them with table orders off. The block and the button that opens it are never
    // visible together.
    const bool seating = _form.useTableOrders || _zonesAsked || !_form.tableNumbers.trimmed().isEmpty();
    _zonesBlock->setVisible(seating);
    _zonesAsk->setVisible(!seating);
    for (auto it = _menuChips.begin(); it != _menuChips.end(); ++it)
        kit::selectChip(it.value(), it.key() == _form.menuView);
    _webOrdersNote->setText(_form.webOrdersOpen
                    ? QStringLiteral("ເປີດຢູ່ — ລູກຄ້າສັ່ງຜ່ານເວັບໄດ້ປົກກະຕິ")
                    : QStringLiteral("⛔ ປິດຢູ່ — ເວັບຈະສັ່ງບໍ່ໄດ້ເລີຍ (ໃຊ້ຕອນຖືກສະແປມ) · ຝັ່ງເຊີບເວີບລັອກໃຫ້ ບອດກໍ່ຍິງເຂົ້າບໍ່ໄດ້"));
    kit::setRole(_webOrdersNote, _form.webOrdersOpen ? QStringLiteral("caption") : QStringLiteral("dangerLine"));
    _geoBlock->setVisible(_form.geofence);
    // The button is disabled and changes its text while _locating is set, so a second request
    // cannot be started from it in the meantime.
    _geoUse->setEnabled(!_locating);
    _geoUse->setText(_locating ? QStringLiteral("ກຳລັງປັກຫມຸດ...") : QStringLiteral("ໃຊ້ຕຳແໜ່ງຕອນນີ້ (GPS)"));
    _carWashBlock->setVisible(_form.carWashMode);
    _commissionLabel->setText(QStringLiteral("ຄ່າຄອມຕໍ່ຄັນ (") + _finance.word() + u')');

    const bool dirty = isDirty();
    _unsaved->setVisible(dirty);
    // Save is blocked only while a save is running. With nothing changed it is just marked as
    // faded and can still be pressed; save() then runs in full and leaves the page.
    _save->setEnabled(!_saving);
    _save->setProperty("faded", !dirty);
}

// The tax line is updated here and not in refresh() because the tax settings live in _finance and
// change on another page, where no field of this one gives a signal.
void ShopConfigDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _taxLine->setText(taxLineText(_finance.tax())); // back from the tax screen
}

// Pops only while this page is on top, so that it cannot close a page lying above it. With no
// navigator the call does nothing.
void ShopConfigDialog::requestLeave()
{
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

// The navigator's question before a pop. With unsaved changes the answer is no and the user is
// asked instead, so that pop never closes the page; leave() is the other way out.
bool ShopConfigDialog::mayLeave()
{
    if (!isDirty())
        return true;
    askToLeave();
    return false;
}

void ShopConfigDialog::askToLeave()
{
    askToLeaveUnsaved(this, QStringLiteral("ອອກໂດຍບໍ່ບັນທຶກການປ່ຽນແປງບໍ?"), QStringLiteral("ກັບຄືນໄປແກ້"),
            QStringLiteral("ອອກເລີຍ"), QStringLiteral("shopConfigLeaveQuestion"));
}

// Goes through leaveUnasked() instead of the pop() used by requestLeave().
void ShopConfigDialog::leave()
{
    Navigator::leaveUnasked(this);
}

// Writes the form to the preferences, then the currency to _finance, then the document through
// _book when there is one. An exception on the way ends in the error dialog with the page still
// open; only a complete run re-arms the baseline, emits saved() and leaves.
void ShopConfigDialog::save()
{
    if (_saving)
        return; // one save at a time
    _saving = true;
    _save->setEnabled(false);
    // Reads the fields once more, so that what is saved does not depend on the last refresh().
    readFields();
    try {
        _form.savePrefs(_prefs);
        // Comes before the book's save, since _book was built on this same finance object.
        _finance.setCode(_form.baseCurrency);
        if (_book) {
            const bool kip = _form.baseCurrency == u"LAK";
            // A conversion goes along only when the shop ends up in baht; with kip selected, one
            // still waiting in the form is not carried out.
            const std::optional<core::BahtConversion> conversion = kip ? std::nullopt : _form.pendingBaht;
            // Stays unset unless the base is kip and foreign money is accepted. An unset value
            // hands over no rates at all, which is not the same as a map of rates that are zero.
            std::optional<std::map<QString, double>> reprice;
            if (kip && _form.multiCurrency)
                reprice = _form.rateMap();
            // The moment of the change to baht, passed to mergeMap() only when prices are being
            // converted; an ordinary save passes no time.
            std::optional<qint64> since;
            if (conversion)
                since = _clock.nowMs();
            _book->save(_form.mergeMap(since), reprice, conversion);
            // Reached only if the book's save did not throw, so after a failure the conversion is
            // still waiting and the next attempt includes it. It must be cleared before the
            // baseline is armed, or the baseline would contain a conversion that is already done.
            _form.pendingBaht.reset();
        }
    } catch (const std::exception &e) {
        // Lifts the block so that the user can try again. The baseline is not armed on this path,
        // so it still holds the state from before the attempt.
        _saving = false;
        _save->setEnabled(true);
        showErrorDialog(this, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        return;
    }
    _saving = false;
    _baseline.arm(_form);
    // Emitted while the page is still in place and after the baseline is armed, so a listener
    // finds a page whose values are already stored.
    Q_EMIT saved();
    leave();
}

} // namespace ui

#include "moc_shop_config_dialog.cpp"
