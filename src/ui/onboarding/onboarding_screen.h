#pragma once

// The onboarding wizard's page: step dots and caption, the six pages, and the back / skip /
// next bar on pages 1 to 4. All state and every write live in OnboardingModel. Opened with
// open(), never exec(); emits closedWith once: true after finishing, false after skip-all,
// nullopt when left with Escape or the window's close (nothing written then). It covers the
// window it is opened over (or at most 560 x 760 of the screen when it has none), and every
// page scrolls where it does not fit, so small screens reach every control.

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace base {
class Prefs;
}

namespace core {
class FirebaseFirestore;
}

namespace ui {

class FeatureTile;
class OnboardingModel;
class OnboardingPictures;

class OnboardingScreen : public QDialog
{
    Q_OBJECT
public:
    OnboardingScreen(core::FirebaseFirestore &docs, QString shopId, base::Prefs *prefs,
            OnboardingPictures *pictures, QWidget *parent = nullptr);

    OnboardingModel *model() const { return _model; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void closedWith(std::optional<bool> finished);

private:
    QWidget *pageWelcome();
    QWidget *pageType();
    QWidget *pageFeatures();
    QWidget *pageInfo();
    QWidget *pageQr();
    QWidget *pageDone();
    void refresh();
    void onModelClosed(bool finished);
    void fitToScreen();

    OnboardingModel *_model;
    QList<QLabel *> _dots;
    QLabel *_caption = nullptr;
    QStackedWidget *_pages = nullptr;
    QWidget *_bottomBar = nullptr;
    QPushButton *_skipAll = nullptr;
    QPushButton *_finish = nullptr;
    QList<QPushButton *> _typeTiles;
    QList<FeatureTile *> _featureTiles;
    QLabel *_featuresLine = nullptr;
    QPushButton *_logoButton = nullptr;
    QPushButton *_qrButton = nullptr;
    std::optional<bool> _outcome;
    bool _closed = false;
};

// Opens the wizard over `parent` and waits for it: true when finished, false after skip-all,
// nullopt when it was left (or went away with its parent).
QCoro::Task<std::optional<bool>> showOnboarding(QWidget *parent, core::FirebaseFirestore &docs,
        QString shopId, base::Prefs *prefs, OnboardingPictures *pictures);

} // namespace ui
