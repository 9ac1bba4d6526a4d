/*
 * Wraps one page in a layout without margins and mirrors the input method's visibility in a flag.
 */
#include "ui/kit/pages/keyboard_dismiss.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QVBoxLayout>

namespace ui {

KeyboardDismiss::KeyboardDismiss(QWidget *page, LabelProvider doneLabel, QWidget *parent)
    : QWidget(parent)
    , _page(page ? page : new QWidget)
    , _doneLabel(std::move(doneLabel))
{
    setObjectName(QStringLiteral("keyboardDismiss"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the page makes it a child of this widget, which then deletes it.
    layout->addWidget(_page);
    if (QInputMethod *im = QGuiApplication::inputMethod()) {
        // visibleChanged tells of later changes only, so the flag starts from the present state.
        _keyboardOpen = im->isVisible();
        connect(im, &QInputMethod::visibleChanged, this,
                [this, im] { _keyboardOpen = im->isVisible(); });
    }
}

} // namespace ui

#include "moc_keyboard_dismiss.cpp"
