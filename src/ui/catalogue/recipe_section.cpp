/*
 * Edits a recipe list and a unit text that belong to the dialog, through one card for each recipe
 * line. A card reads its line by index from the section's inputs, changes a copy and hands it back
 * to replaceLine. Changes that affect more than a quantity run the rebuild callback; the dialog is
 * expected to answer with setInputs, and sync then matches the cards to the lines by position.
 * Quantity edits stop at the list, so typing causes no refresh. Because callbacks can replace the
 * inputs that hold them, they are copied before they run.
 */
#include "ui/catalogue/recipe_section.h"

#include "core/catalogue/form/recipe_rules.h"
#include "core/money/thousands_formatter.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/flow_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace ui {

namespace {

QLineEdit *qtyField(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(72);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The field is the validator's parent and frees it.
    edit->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, edit));
    return edit;
}

// The text a size quantity shows: empty while it means "the same as M".
QString sizeQtyText(double qty)
{
    // With 0 the field stays empty and its "=M" placeholder shows.
    return qty > 0 ? core::fmtQty(qty) : QString();
}

// Sets the text only when it stands for another value, so the text being typed stays as is.
void showQty(QLineEdit *edit, double value, double fallback, const QString &text)
{
    // The edit handlers store the result of this same parse with the same fallback, so after a
    // keystroke both sides are equal and half-typed text is left alone. The fallbacks passed here
    // must stay equal to those in the handlers: 0 for S and L, 1 for M.
    if (core::recipeQtyFromText(edit->text(), fallback) != value)
        edit->setText(text);
}

} // namespace

// One recipe line: ingredient, delete, the quantities and, for sized products, the scope.
class RecipeCard : public QFrame
{
public:
    // The card keeps no copy of its line, only the section and a position. It shows nothing of the
    // line until sync is called, which the section does right after adding it.
    RecipeCard(RecipeSection *section, int index, QWidget *parent)
        : QFrame(parent)
        , _section(section)
        , _index(index)
    {
        setObjectName(QStringLiteral("recipe-card"));
        setProperty("uiRole", "card");
        auto *layout = new QVBoxLayout(this);

        auto *top = new QHBoxLayout;
        _ingredient = new QComboBox(this);
        _ingredient->setObjectName(QStringLiteral("recipe-ingredient"));
        _ingredient->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        _ingredient->setMinimumContentsLength(8);
        top->addWidget(_ingredient, 1);
        auto *del = variantButton(QString(), "danger", this, QStringLiteral("delete_outline"));
        del->setObjectName(QStringLiteral("recipe-delete"));
        del->setToolTip(QStringLiteral("ລົບ"));
        top->addWidget(del);
        layout->addLayout(top);

        auto *qtyRow = new QHBoxLayout;
        _qtyS = qtyField(QStringLiteral("recipe-qty-s"), this);
        _qtyS->setPlaceholderText(QStringLiteral("=M"));
        _qtySBox = labelledField(QStringLiteral("S/ຈານ"), _qtyS, this);
        qtyRow->addWidget(_qtySBox);
        _qtyM = qtyField(QStringLiteral("recipe-qty-m"), this);
        _qtyMBox = labelledField(QString(), _qtyM, this);
        // sync changes this caption between the sized and the unsized wording, so labelledField
        // has to place a QLabel inside the box; findChild gives null when there is none.
        _qtyMLabel = _qtyMBox->findChild<QLabel *>();
        qtyRow->addWidget(_qtyMBox);
        _qtyL = qtyField(QStringLiteral("recipe-qty-l"), this);
        _qtyL->setPlaceholderText(QStringLiteral("=M"));
        _qtyLBox = labelledField(QStringLiteral("L/ຈານ"), _qtyL, this);
        qtyRow->addWidget(_qtyLBox);
        _stock = roleLabel(QString(), "stockNote", this);
        _stock->setObjectName(QStringLiteral("recipe-stock"));
        _stock->setWordWrap(false);
        qtyRow->addWidget(_stock, 1, Qt::AlignBottom);
        layout->addLayout(qtyRow);

        _scopeRow = new QWidget(this);
        auto *scopeLayout = new QHBoxLayout(_scopeRow);
        scopeLayout->setContentsMargins(0, 0, 0, 0);
        scopeLayout->addWidget(new QLabel(QStringLiteral("ໃຊ້ກັບໄຊ:"), _scopeRow));
        _scope = new QComboBox(_scopeRow);
        _scope->setObjectName(QStringLiteral("recipe-scope"));
        scopeLayout->addWidget(_scope, 1);
        layout->addWidget(_scopeRow);

        // activated fires only when the user picks an entry, so the setCurrentIndex in sync does
        // not come back here.
        connect(_ingredient, &QComboBox::activated, this, [this](int i) {
            const core::Product *ing = core::findIngredient(
                    _section->inputs().ingredients, _ingredient->itemData(i).toString());
            if (!ing)
                return;
            // Starts from the stored line, so the quantities and the scope survive a change of
            // ingredient. The id and the name are set together to keep them in step.
            core::RecipeLine l = line();
            l.ingredientId = ing->id;
            l.ingredientName = ing->name;
            // Structural, because the stock note belongs to the ingredient and is refreshed only
            // by sync.
            _section->replaceLine(_index, l, true);
        });
        connect(del, &QPushButton::clicked, this, [this] { _section->removeLine(_index); });
        // textEdited, unlike textChanged, stays quiet on setText, so sync can fill the fields
        // without writing back to the list. The fallback 0 means "the same as M".
        connect(_qtyS, &QLineEdit::textEdited, this, [this](const QString &t) {
            core::RecipeLine l = line();
            l.qtyS = core::recipeQtyFromText(t, 0);
            _section->replaceLine(_index, l, false);
        });
        // M has no other size to follow, so its fallback is 1 instead of 0.
        connect(_qtyM, &QLineEdit::textEdited, this, [this](const QString &t) {
            core::RecipeLine l = line();
            l.qty = core::recipeQtyFromText(t, 1);
            _section->replaceLine(_index, l, false);
        });
        connect(_qtyL, &QLineEdit::textEdited, this, [this](const QString &t) {
            core::RecipeLine l = line();
            l.qtyL = core::recipeQtyFromText(t, 0);
            _section->replaceLine(_index, l, false);
        });
        connect(_scope, &QComboBox::activated, this, [this](int i) {
            const QString value = _scope->itemData(i).toString();
            if (value.isEmpty())
                return;
            core::RecipeLine l = line();
            l.sizeScope = value;
            _section->replaceLine(_index, l, true);
        });
    }

    // `fresh` is for a card just made, whose fields are still blank: the texts are then written
    // without comparing. Through showQty, a line with quantity 1 would keep a blank M field if
    // blank text reads as the fallback 1.
    void sync(bool fresh)
    {
        const RecipeSectionInputs &in = _section->inputs();
        const core::RecipeLine l = line();

        QStringList ids;
        for (const core::Product &p : in.ingredients)
            ids << p.id;
        // The list is refilled only when the ids or their order change. Otherwise the entries stay
        // and just take the current names, which is right by index because the ids match position
        // by position.
        if (ids != _ids) {
            _ids = ids;
            _ingredient->clear();
            for (const core::Product &p : in.ingredients)
                _ingredient->addItem(p.name, p.id);
        } else {
            for (int i = 0; i < in.ingredients.size(); ++i)
                _ingredient->setItemText(i, in.ingredients[i].name);
        }
        // An ingredient that is no longer offered gives -1, which leaves the box without a
        // selection; the line keeps its id.
        _ingredient->setCurrentIndex(static_cast<int>(ids.indexOf(l.ingredientId)));

        _qtySBox->setVisible(in.smallSize);
        _qtyLBox->setVisible(in.twoSizes);
        _qtyMLabel->setText(in.twoSizes ? QStringLiteral("M/ຈານ") : QStringLiteral("ຕໍ່ຈານ"));
        if (fresh) {
            _qtyS->setText(sizeQtyText(l.qtyS));
            _qtyM->setText(core::fmtQty(l.qty));
            _qtyL->setText(sizeQtyText(l.qtyL));
        } else {
            showQty(_qtyS, l.qtyS, 0, sizeQtyText(l.qtyS));
            showQty(_qtyM, l.qty, 1, core::fmtQty(l.qty));
            showQty(_qtyL, l.qtyL, 0, sizeQtyText(l.qtyL));
        }
        _stock->setText(core::recipeStockText(in.ingredients, l.ingredientId));

        const bool sized = in.twoSizes || in.smallSize;
        _scopeRow->setVisible(sized);
        if (sized) {
            const auto options = core::recipeScopeOptions(in.smallSize);
            // Only the number of entries is compared, so this relies on the option lists with and
            // without S differing in length.
            if (_scope->count() != options.size()) {
                _scope->clear();
                for (const core::RecipeScopeOption &o : options)
                    _scope->addItem(o.label, o.value);
            }
            // A scope that is not among the options gives -1 and shows as no selection; the stored
            // value is not changed.
            _scope->setCurrentIndex(_scope->findData(l.sizeScope));
        }
    }

private:
    // value() gives a default line when the index is past the end, as it can be between removeLine
    // and the next sync. The list pointer is not checked here: sync makes cards only for a list
    // that is set and takes them all out when it is null.
    core::RecipeLine line() const { return _section->inputs().recipe->value(_index); }

    RecipeSection *_section;
    // Position in the recipe list and in the section's _cards. It never needs renumbering, because
    // cards are added and dropped only at the end.
    int _index;
    // The ids the ingredient box was last filled with, in its order.
    QStringList _ids;
    QComboBox *_ingredient;
    QLineEdit *_qtyS;
    QLineEdit *_qtyM;
    QLineEdit *_qtyL;
    QWidget *_qtySBox;
    QWidget *_qtyMBox;
    QWidget *_qtyLBox;
    QLabel *_qtyMLabel;
    QLabel *_stock;
    QWidget *_scopeRow;
    QComboBox *_scope;
};

// Both panels are built once; sync shows the unit panel for an ingredient and the recipe panel
// otherwise. The widgets and layouts must exist before the closing sync, which uses them all.
RecipeSection::RecipeSection(RecipeSectionInputs inputs, QWidget *parent)
    : QWidget(parent)
    , _in(std::move(inputs))
{
    setObjectName(QStringLiteral("recipe-section"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    _ingredientBox = new QCheckBox(QStringLiteral("🥩 ນີ້ຄື 'ວັດຖຸດິບ' (ບໍ່ຂາຍໜ້າຮ້ານ)"), this);
    _ingredientBox->setObjectName(QStringLiteral("recipe-is-ingredient"));
    _ingredientBox->setProperty("uiRole", "boldCheck");
    layout->addWidget(_ingredientBox);
    layout->addWidget(roleLabel(
            QStringLiteral("ຕິກ ຖ້າເປັນຂອງດິບ/ວັດຖຸດິບ ທີ່ເມນູອື່ນດຶງໄປຕັດສະຕັອກ (ເຊັ່ນ ປາດິບ/ນົມ/ແກ້ວ)"),
            "hint", this));

    _unitPanel = new QWidget(this);
    _unitPanel->setObjectName(QStringLiteral("recipe-unit-panel"));
    auto *unitLayout = new QVBoxLayout(_unitPanel);
    unitLayout->setContentsMargins(0, 0, 0, 0);
    _unitField = new QLineEdit(_unitPanel);
    _unitField->setObjectName(QStringLiteral("recipe-unit"));
    unitLayout->addWidget(labelledField(
            QStringLiteral("📏 ໜ່ວຍນັບ (ໂຕ/ກຣາມ/ml/ຂວດ…)"), _unitField, _unitPanel));
    auto *chips = new QWidget(_unitPanel);
    auto *flow = new FlowLayout(chips, 4, 4);
    for (const QString &word : core::recipeUnitSuggestions()) {
        QPushButton *chip = makeChip(word, chips);
        chip->setObjectName(QStringLiteral("recipe-unit-chip-") + word);
        chip->setProperty("compact", true);
        flow->addWidget(chip);
        // Writes only the dialog's text; the field shows the word once the dialog passes its
        // inputs again.
        connect(chip, &QPushButton::clicked, this, [this, word] {
            if (_in.unit)
                *_in.unit = word;
            requestRebuild();
        });
    }
    unitLayout->addWidget(chips);
    layout->addWidget(_unitPanel);

    _recipePanel = new QWidget(this);
    _recipePanel->setObjectName(QStringLiteral("recipe-panel"));
    auto *recipeLayout = new QVBoxLayout(_recipePanel);
    recipeLayout->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    header->addWidget(roleLabel(
            QStringLiteral("🥩 ສູດ — ວັດຖຸດິບທີ່ຕັດສະຕັອກເມື່ອຂາຍ"), "sectionTitle", _recipePanel), 1);
    _addButton = variantButton(QStringLiteral("ເພີ່ມ"), "text", _recipePanel, QStringLiteral("add"));
    _addButton->setObjectName(QStringLiteral("recipe-add"));
    header->addWidget(_addButton);
    recipeLayout->addLayout(header);
    _noIngredients = roleLabel(QStringLiteral("ຍັງບໍ່ມີ 'ວັດຖຸດິບ' — ໄປເມນູ 🥩 ວັດຖຸດິບ ເພີ່ມກ່ອນ ແລ້ວຄ່ອຍມາຜູກສູດ"),
            "warnHint", _recipePanel);
    _noIngredients->setObjectName(QStringLiteral("recipe-no-ingredients"));
    recipeLayout->addWidget(_noIngredients);
    _cardsLayout = new QVBoxLayout;
    recipeLayout->addLayout(_cardsLayout);
    layout->addWidget(_recipePanel);

    // toggled also fires on setChecked, which is why sync blocks the box's signals while it sets
    // the flag.
    connect(_ingredientBox, &QCheckBox::toggled, this, [this](bool on) {
        // A copy: the callback usually passes new inputs, which replace this one.
        const auto onChanged = _in.onIngredientChanged;
        if (onChanged)
            onChanged(on);
    });
    connect(_unitField, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_in.unit)
            *_in.unit = text;
        requestRebuild();
    });
    connect(_addButton, &QPushButton::clicked, this, [this] {
        // first() needs a non-empty list. The button is hidden in that case too, but the list
        // pointer may still be null.
        if (_in.ingredients.isEmpty() || !_in.recipe)
            return;
        _in.recipe->append(core::newRecipeLine(_in.ingredients.first()));
        requestRebuild();
    });
    sync();
}

// Replaces the whole set, so pointers and callbacks left out of a call are gone afterwards. A null
// recipe drops every card.
void RecipeSection::setInputs(RecipeSectionInputs inputs)
{
    _in = std::move(inputs);
    sync();
}

// Writes the line in place and ignores an index outside the list. With `structural` false nothing
// is redrawn and the dialog is not told, which keeps quantity typing undisturbed.
void RecipeSection::replaceLine(int index, const core::RecipeLine &line, bool structural)
{
    if (!_in.recipe || index < 0 || index >= _in.recipe->size())
        return;
    (*_in.recipe)[index] = line;
    if (structural)
        requestRebuild();
}

// The card whose button was tapped is usually not the one that goes. With lines A, B, C, deleting
// index 0 leaves B, C; the next sync drops the third card, and the first two take over B and C.
void RecipeSection::removeLine(int index)
{
    if (!_in.recipe || index < 0 || index >= _in.recipe->size())
        return;
    _in.recipe->removeAt(index);
    requestRebuild();
}

void RecipeSection::requestRebuild()
{
    // A copy: the rebuild passes new inputs, which replace the callback being run.
    const auto rebuild = _in.rebuild;
    if (rebuild)
        rebuild();
}

void RecipeSection::sync()
{
    {
        const QSignalBlocker block(_ingredientBox);
        _ingredientBox->setChecked(_in.isIngredient);
    }
    _unitPanel->setVisible(_in.isIngredient);
    _recipePanel->setVisible(!_in.isIngredient);
    const QString unit = _in.unit ? *_in.unit : QString();
    // setText moves the cursor to the end, so it is skipped while the field already holds the
    // text, as after each keystroke in it.
    if (_unitField->text() != unit)
        _unitField->setText(unit);
    _addButton->setVisible(!_in.ingredients.isEmpty());
    _noIngredients->setVisible(_in.ingredients.isEmpty());

    const qsizetype lines = _in.recipe ? _in.recipe->size() : 0;
    // Surplus cards go before the rest are synced, so each card that syncs below has a line at its
    // index.
    while (_cards.size() > lines) {
        // The card may be the one whose delete button is being handled: drop it later.
        RecipeCard *card = _cards.takeLast();
        // deleteLater keeps the card alive until the event loop runs; without its name, a lookup
        // by object name no longer finds it.
        card->setObjectName(QString());
        card->hide();
        _cardsLayout->removeWidget(card);
        card->deleteLater();
    }
    // Runs before new cards are added, so it reaches only kept cards, whose fields may hold text
    // being typed. New ones get the fresh sync in the loop below.
    for (int i = 0; i < _cards.size(); ++i)
        _cards[i]->sync(false);
    while (_cards.size() < lines) {
        auto *card = new RecipeCard(this, static_cast<int>(_cards.size()), _recipePanel);
        _cards.append(card);
        _cardsLayout->addWidget(card);
        card->sync(true);
    }
}

RecipeSection *buildRecipeSection(RecipeSectionInputs inputs, QWidget *parent)
{
    return new RecipeSection(std::move(inputs), parent);
}

} // namespace ui

#include "moc_recipe_section.cpp"
