/*
 * Shows a notice page for an id with no registered screen, and puts a freshly made page on screen
 * in the way its type needs. openMadePage finds the navigator through the context widget, checks
 * the id, and calls the maker only once both are there. Without a navigator it does nothing at
 * all.
 */
#include "ui/kit/pages/placeholder_page.h"

#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"placeholderPage"_s);
    kit::setRole(this, u"plainPage"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const PageBar bar = makePageBar(this, u"placeholderBack"_s, title);
    bar.title->setObjectName(u"placeholderTitle"_s);
    layout->addWidget(bar.bar);
    auto *state = new kit::StateView(kit::StateView::Kind::Empty, u"construction"_s,
            u"ໜ້ານີ້ຍັງບໍ່ພ້ອມໃຊ້ງານ"_s, this);
    state->messageLabel()->setObjectName(u"placeholderMessage"_s);
    layout->addWidget(state, 1);
}

void openMadePage(QWidget *context, const QString &id, const QString &title,
        const std::function<QWidget *(Navigator &nav)> &make)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return;
    if (!nav->hasPage(id)) {
        nav->push(new PlaceholderPage(title));
        return;
    }
    QWidget *page = nullptr;
    try {
        page = make(*nav);
    } catch (const std::exception &e) {
        // The maker threw before returning a widget, so there is nothing to delete or push.
        showErrorDialog(context, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
        return;
    }
    if (auto *modal = qobject_cast<ModalDialog *>(page)) {
        modal->open(context);
        return;
    }
    if (auto *dialog = qobject_cast<QDialog *>(page)) {
        // The Qt::Dialog flag keeps it a window; setParent without flags would embed it in the
        // parent.
        dialog->setParent(context->window(), Qt::Dialog);
        // open() returns at once and no pointer is kept here, so the dialog must delete itself on
        // closing.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        return;
    }
    nav->push(page);
}

} // namespace ui

#include "moc_placeholder_page.cpp"
