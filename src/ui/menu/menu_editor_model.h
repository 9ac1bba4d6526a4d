#pragma once

// State of the menu editor: which of the offered ids are switched off. Only offered ids can
// be switched; ids hidden at opening that this user was not offered stay hidden in the result
// (a cashier's editor must not bring back what a manager hid). Event-loop thread only.

#include "core/menu/menu_group.h"
#include "core/menu/menu_hidden_set.h"

#include <QList>
#include <QObject>
#include <QStringList>

namespace ui {

class MenuEditorModel : public QObject
{
    Q_OBJECT
public:
    struct Section
    {
        core::MenuGroup group;
        QStringList ids; // offered ids of the group, in table order
    };

    MenuEditorModel(core::MenuIdSet available, core::MenuIdSet hidden, QString lang,
            QObject *parent = nullptr);

    const QString &lang() const { return _lang; }
    const QList<Section> &sections() const { return _sections; }

    bool isShown(const QString &id) const;
    // Always-shown ids: the switch is on and cannot be moved.
    bool isLocked(const QString &id) const;
    void setShown(const QString &id, bool shown);
    // Switches every offered id on.
    void showAll();

    // Offered ids that are switched off.
    int hiddenCount() const;
    bool canShowAll() const { return hiddenCount() > 0; }

    QString title() const;
    QString showAllLabel() const;
    QString explanation() const;
    QString saveLabel() const;
    QString rowLabel(const QString &id) const;
    QString rowSubtitle(const QString &id) const; // empty unless locked

    // The new hidden set: the opening hidden ids that were not offered, plus the offered ids
    // switched off.
    core::MenuIdSet result() const;

Q_SIGNALS:
    void changed();

private:
    core::MenuIdSet _available;
    core::MenuIdSet _hiddenAtOpening;
    core::MenuIdSet _hidden;
    QString _lang;
    QList<Section> _sections;
};

} // namespace ui
