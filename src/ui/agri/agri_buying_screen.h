#pragma once

// The crop-buying screen ("🌾 ຮັບຊື້ພືດ (ສາງ)"): while the live query of the open session has not
// answered a progress line, then the running session (what is left in each bucket, the
// purchases newest first, "ຮັບຊື້" and "ປິດສາງ") or the offer to open one. Its dialogs open a
// session with its capital, add a purchase, delete one (press and hold, or a right click),
// close the session with its summary, and list the closed sessions. Every write is awaited: a
// failure keeps its dialog open and shows the error dialog, so a purchase paid out is never
// silently lost.

#include "data/agri/crop_session_book.h"

#include <QWidget>

class QVBoxLayout;

namespace base {
class Clock;
}

namespace ui {

class AgriBuyingModel;

class AgriBuyingScreen : public QWidget
{
    Q_OBJECT
public:
    AgriBuyingScreen(core::FirebaseFirestore &docs, QString shopId, QString operatorName, base::Clock &clock, QWidget *parent = nullptr);
    ~AgriBuyingScreen() override;

    AgriBuyingModel &model() { return *_model; }

private:
    void redraw();
    QWidget *openingView();
    QWidget *runningView();
    void openSessionDialog();
    void addEntryDialog();
    void deleteEntryDialog(const core::CropEntry &entry);
    void closeSessionDialog();
    void showHistory();

    data::CropSessionBook _book;
    base::Clock &_clock;
    AgriBuyingModel *_model;
    QVBoxLayout *_body;
};

} // namespace ui
