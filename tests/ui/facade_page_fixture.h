#pragma once

// A root window over a fresh SQLite store of shop "s1" that the document facade reads and
// writes through, for pages that follow live facade queries; kip, no change log, and the
// manual clock at 18:00 on 15 March 2025 in Vientiane.

#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "base/random.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/ui_fixture.h"

#include <QLabel>
#include <QTemporaryDir>

#include <memory>

namespace uitest {

class FacadePageTest : public RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        clock.setNowMs(QDateTime(QDate(2025, 3, 15), QTime(18, 0)).toMSecsSinceEpoch());
        repo = testsupport::run(
                data::PosRepository::open({&clock, &random}, dir.filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &repo->forShop(QStringLiteral("s1"));
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*repo, finance));
    }
    void TearDown() override
    {
        RootTest::TearDown();
        firestore.useBackend(nullptr);
        repo.reset();
    }
    void settle()
    {
        testsupport::spin();
        flushDeletes();
    }
    // The text of the label `name` inside `in`.
    static QString textIn(QWidget *in, const char *name)
    {
        auto *label = in ? in->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return label ? ui::plainText(label) : QStringLiteral("<missing>");
    }

    QTemporaryDir dir;
    base::SeededRandom random{3};
    std::unique_ptr<data::PosRepository> repo;
    data::PosRepository *shop = nullptr;
};

} // namespace uitest
