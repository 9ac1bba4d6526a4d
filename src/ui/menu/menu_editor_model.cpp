/*
 * Keeps the editor's working copy of the hidden set apart from the set given at opening, so that
 * result() can merge the two. Switches call setShown() or showAll(), which change `_hidden` and
 * emit changed() when something really moved; views then read the state back through isShown(),
 * hiddenCount() and the labels. The sections are fixed at construction.
 */
#include "ui/menu/menu_editor_model.h"

#include "core/menu/menu_entry.h"
#include "core/menu/menu_layout.h"
#include "core/menu/menu_texts.h"

namespace ui {

// `_hidden` copies `_hiddenAtOpening`, not the moved-from parameter, so it must stay declared
// after it in the class.
MenuEditorModel::MenuEditorModel(
        core::MenuIdSet available, core::MenuIdSet hidden, QString lang, QObject *parent)
    : QObject(parent)
    , _available(std::move(available))
    , _hiddenAtOpening(std::move(hidden))
    , _hidden(_hiddenAtOpening)
    , _lang(std::move(lang))
{
    for (core::MenuGroup group : core::menuGroups()) {
        QStringList ids = core::menuIdsOfGroup(group, _available);
        if (!ids.isEmpty())
            _sections << Section{group, std::move(ids)};
    }
}

bool MenuEditorModel::isShown(const QString &id) const
{
    return !core::isMenuIdHidden(id, _hidden);
}

bool MenuEditorModel::isLocked(const QString &id) const
{
    return core::alwaysShownMenuIds().contains(id);
}

void MenuEditorModel::setShown(const QString &id, bool shown)
{
    // Ids that are not offered, locked or unchanged leave without changed(), so a view that writes
    // its state back causes no further round.
    if (!_available.contains(id) || isLocked(id) || isShown(id) == shown)
        return;
    if (shown)
        _hidden.remove(id);
    else
        _hidden.insert(id);
    Q_EMIT changed();
}

void MenuEditorModel::showAll()
{
    if (!canShowAll())
        return;
    for (const QString &id : _available)
        _hidden.remove(id);
    Q_EMIT changed();
}

int MenuEditorModel::hiddenCount() const
{
    int n = 0;
    // A locked id shows its switch on, so it is not counted even if the given set held it.
    for (const QString &id : _available) {
        if (core::isMenuIdHidden(id, _hidden))
            ++n;
    }
    return n;
}

QString MenuEditorModel::title() const
{
    return core::menuEditorTitle(_lang);
}

QString MenuEditorModel::showAllLabel() const
{
    return core::menuShowAllLabel(_lang);
}

QString MenuEditorModel::explanation() const
{
    return core::menuEditorExplanation(_lang);
}

QString MenuEditorModel::saveLabel() const
{
    return core::menuSaveLabel(hiddenCount(), _lang);
}

QString MenuEditorModel::rowLabel(const QString &id) const
{
    const core::MenuEntry *entry = core::findMenuEntry(id);
    return entry ? entry->label(_lang) : id;
}

QString MenuEditorModel::rowSubtitle(const QString &id) const
{
    return isLocked(id) ? core::menuAlwaysShownText(_lang) : QString();
}

core::MenuIdSet MenuEditorModel::result() const
{
    core::MenuIdSet out;
    // Offered: stock and debts; hidden at opening: debts and staff. If the user shows debts and
    // hides stock, this loop keeps staff and the next adds stock.
    for (const QString &id : _hiddenAtOpening) {
        if (!_available.contains(id))
            out.insert(id);
    }
    for (const QString &id : _hidden) {
        if (_available.contains(id))
            out.insert(id);
    }
    return out;
}

} // namespace ui

#include "moc_menu_editor_model.cpp"
