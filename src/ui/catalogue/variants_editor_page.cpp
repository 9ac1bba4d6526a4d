/*
 * Wraps the variants editor in a page that is awaited like a function call. The page starts with
 * the incoming variants and axis names as its result, and the editor's two callbacks overwrite one
 * half each as edits come in. Every exit runs through done(), which emits the result once and then
 * leaves the navigator, while open() waits for that signal and hands the result to its caller.
 */
#include "ui/catalogue/variants_editor_page.h"

#include "core/catalogue/variants/variants_editor_state.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/variants_editor.h"
#include "base/async/shared_outcome.h"
#include "ui/kit/pages/navigator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

VariantsEditorPage::VariantsEditorPage(const core::TextMap &axes, const QString &productName,
        const QList<core::FormVariant> &variants, QWidget *parent)
    : QWidget(parent)
    , _result{variants, axes}
{
    setObjectName(QStringLiteral("variants-page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("page-bar"));
    bar->setProperty("uiRole", "appBar");
    auto *barLayout = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("page-back"));
    back->setText(QStringLiteral("←"));
    back->setProperty("iconName", QStringLiteral("arrow_back"));
    barLayout->addWidget(back);
    auto *titles = new QVBoxLayout;
    auto *title = roleLabel(productName.isEmpty() ? QStringLiteral("ຈັດການແບບ")
                                                  : QStringLiteral("ຈັດການແບບ · ") + productName,
            "pageTitle", bar);
    title->setObjectName(QStringLiteral("page-title"));
    titles->addWidget(title);
    _summary = roleLabel(core::variantsCountLine(variants), "hint", bar);
    _summary->setObjectName(QStringLiteral("page-summary"));
    titles->addWidget(_summary);
    barLayout->addLayout(titles, 1);
    layout->addWidget(bar);

    // The editor's callbacks hold a guarded pointer, so a report that comes after the page is
    // destroyed does nothing. The summary label must exist before the editor is built, because the
    // variants callback writes to it.
    QPointer<VariantsEditorPage> self(this);
    _editor = new VariantsEditor(
            variants,
            [self](const QList<core::FormVariant> &list) {
                if (!self)
                    return;
                self->_result.variants = list;
                self->_summary->setText(core::variantsCountLine(list));
            },
            axes,
            [self](const core::TextMap &map) {
                if (self)
                    self->_result.axes = map;
            },
            this);
    layout->addWidget(_editor, 1);

    auto *doneButton = variantButton(QStringLiteral("✓ ແລ້ວ"), "primary", this, QStringLiteral("check"));
    doneButton->setObjectName(QStringLiteral("variants-done"));
    layout->addWidget(doneButton);

    connect(back, &QToolButton::clicked, this, &VariantsEditorPage::done);
    connect(doneButton, &QPushButton::clicked, this, &VariantsEditorPage::done);
}

void VariantsEditorPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        done();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VariantsEditorPage::done()
{
    // The flag is set before the signal goes out, so a second click or a slot that calls done()
    // again neither emits nor pops twice.
    if (_finished)
        return;
    _finished = true;
    Q_EMIT closedWith(_result);
    // Pops only while this page is on top; otherwise the pop would remove some other page.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

// The arguments are taken by value because a coroutine can outlive the caller's variables once it
// suspends.
QCoro::Task<VariantsResult> VariantsEditorPage::open(QWidget *context, core::TextMap axes,
        QString productName, QList<core::FormVariant> variants)
{
    // The fallback answer: returned when the context has no navigator, or when the wait ends
    // without a value from the signal.
    const VariantsResult incoming{variants, axes};
    Navigator *nav = Navigator::of(context);
    if (!nav)
        co_return incoming;
    auto *page = new VariantsEditorPage(axes, productName, variants);
    nav->push(page);
    const std::optional<VariantsResult> result
            = co_await base::untilSignal(page, &VariantsEditorPage::closedWith);
    co_return result.value_or(incoming);
}

} // namespace ui

#include "moc_variants_editor_page.cpp"
