#pragma once

// The owner's list of pulled records this device kept aside because it could not write them
// (the pull goes on past them): each with its stream, record id, reason and when it was kept,
// or an empty state when there are none. Read from the store when the page opens.
// Event-loop thread.

#include <QString>
#include <QWidget>

namespace local_core {
class LocalDb;
}

namespace ui {

class QuarantineScreen : public QWidget
{
public:
    QuarantineScreen(local_core::LocalDb &db, const QString &shopId, QWidget *parent = nullptr);
};

// The owner's name of a pull stream ("orders", "docs"); an unknown one as it is.
QString quarantineStreamText(const QString &stream);

} // namespace ui
