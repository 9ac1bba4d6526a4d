// Backing up and restoring the counter's lists on the counter screen: the saved file, the
// lists replaced, the preference copies and a refused file that changes nothing.

#include "base/async.h"
#include "base/json.h"
#include "data/images/share_ui.h"
#include "ui/sidemenu/backup_restore.h"
#include "ui/cart/counter_lists.h"
#include "ui/sidemenu/counter_menu.h"
#include "ui/cart/pos_screen_model.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include "ui/pos/counter_fixture.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

// Answers the save question with a preset path and keeps the suggested name for the test. The
// other calls finish at once and do nothing. The answer holds a string even when path is empty, so
// this class never plays a user who cancels.
class TypedPath : public data::ShareUi
{
public:
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString suggested) override
    {
        suggestedName = suggested;
        std::optional<QString> answer = path; // a copy: the member stays for the test to read
        co_return answer;
    }
    QCoro::Task<> fileSaved(QString) override { co_return; }
    QCoro::Task<> shareFiles(QStringList, QString) override { co_return; }
    QCoro::Task<> shareText(QString) override { co_return; }
    QString path;
    QString suggestedName;
};

// Gives back whatever bytes holds. It starts as nullopt, which is the answer for no file picked,
// until restore() fills it.
class FixedFile : public ui::BackupFilePicker
{
public:
    QCoro::Task<std::optional<QByteArray>> pickBackupFile() override { co_return bytes; }
    std::optional<QByteArray> bytes;
};

class BackupRestoreTest : public countertest::CounterScreenTest
{
protected:
    void SetUp() override
    {
        CounterScreenTest::SetUp();
        open("Admin");
        backup().setShareUi(&share);
        backup().setPicker(&picker);
    }
    ui::BackupRestore &backup() const { return screen()->menu()->backup(); }
    ui::CounterLists &lists() const { return *screen()->model()->lists(); }
    // Runs one restore to its end, then settles, so lists, message bar and dialogs are up to date
    // when the test looks at them.
    void restore(const QByteArray &bytes)
    {
        picker.bytes = bytes;
        testsupport::run(backup().restoreData());
        settle();
    }
    // Lists which of the five preference copies exist, in this fixed order, so a test can compare
    // with a literal list. Empty means that no copy was written.
    QStringList mirrors() const
    {
        QStringList out;
        for (const char *key : {"products", "sales", "expenses", "members", "rewards"})
            if (prefs.contains(QString::fromLatin1(key)))
                out << QString::fromLatin1(key);
        return out;
    }

    TypedPath share;
    FixedFile picker;
};

TEST_F(BackupRestoreTest, EmptyListsAreSavedUnderATypedPathWithTheExtension)
{
    // The path is typed without an extension, and the file is expected at that path with .json
    // added.
    share.path = dir.filePath(u"my-backup"_s);
    testsupport::run(backup().backupData());
    EXPECT_EQ(share.suggestedName, u"vexlo_pos_backup.json"_s);
    QFile saved(share.path + u".json"_s);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes are compared exactly, so the order of the keys counts, and an empty list is still
    // written as [] instead of being left out.
    EXPECT_EQ(saved.readAll(),
            R"({"products":[],"sales":[],"expenses":[],"members":[],"rewards":[]})");
}

TEST_F(BackupRestoreTest, MembersOnlyReplacesMembersAndWritesAllFiveCopies)
{
    // Four of the five keys are absent. That must not fail the restore, and all five copies are
    // written all the same, not just the one for members.
    restore(R"({"members":[{"id":"m1","name":"ນ້ອຍ","points":12}]})");
    ASSERT_EQ(lists().members().size(), 1);
    EXPECT_EQ(lists().members().first().points, 12);
    EXPECT_TRUE(lists().rewards().isEmpty());
    EXPECT_EQ(mirrors(), (QStringList{u"products"_s, u"sales"_s, u"expenses"_s, u"members"_s, u"rewards"_s}));
    // The copy is itself a JSON array of members, so it is parsed again here to prove that the
    // name survived as UTF-8.
    const auto members = base::parseJson(prefs.getString(u"members"_s).toUtf8());
    EXPECT_EQ(members.at(0).value("name", std::string()), "ນ້ອຍ");
    const QString bar = root->messageBars()->currentText();
    EXPECT_TRUE(bar.startsWith(u"ກູ້ຄືນຂໍ້ມູນສຳເລັດ! (Restore Success)"_s));
    EXPECT_TRUE(bar.contains(u"ສະມາຊິກ 1"_s)) << bar.toStdString();
}

TEST_F(BackupRestoreTest, RefusedFileChangesNoListAndNoCopy)
{
    const QList<core::Member> before = lists().members();
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // In both cases good data stands before the bad part: products before a sales value that is
    // not an array, and members before a reward with no color. A restore that applied lists while
    // still reading would leave p9 or the member m behind, so the whole file has to be checked
    // first.
    const Case cases[] = {
            {"sales an object",
                    R"({"products":[{"id":"p9","name":"ກາເຟ"}],"sales":{"id":"o1"},"members":[{"id":"m"}]})"},
            {"reward without color", R"({"members":[{"id":"m"}],"rewards":[{"id":"r","name":"x"}]})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(c.bytes);
        ASSERT_TRUE(openDialog("actionDialog"));
        // Zero-width spaces are taken out of the label's text before comparing, as they are
        // invisible but would make the strings differ.
        EXPECT_EQ(find<QLabel>("actionTitle")->text().remove(QChar(0x200B)), u"ເກີດຂໍ້ຜິດພາດ"_s);
        EXPECT_EQ(lists().members().size(), before.size());
        for (const core::Product &p : lists().products())
            EXPECT_NE(p.id, u"p9"_s) << "the products read before the bad key stay out";
        EXPECT_TRUE(mirrors().isEmpty());
        // The dialog is closed before the next case, or that case could find this one and pass
        // without an error of its own.
        openDialog("actionDialog")->done(false);
        settle();
    }
}

TEST_F(BackupRestoreTest, PrizesWithoutWeightWeighOneAndSurviveARestart)
{
    // The reward has no weight, which must read as 1. Its color is above 2147483647, the largest
    // signed 32-bit value, so it has to be kept unsigned all the way through.
    restore(R"({"rewards":[{"id":"r1","name":"ນ້ຳ","color":4294278144}]})");
    ASSERT_EQ(lists().rewards().size(), 1);
    EXPECT_EQ(lists().rewards().first().weight, 1);
    // Replacing every page with a blank widget takes the counter screen off the navigator, so the
    // open() below has to bring it up again as after a restart.
    root->navigator()->replaceAll(new QWidget);
    settle();
    open("Admin");
    ASSERT_EQ(lists().rewards().size(), 1) << "the counter reads its prizes back at start";
    EXPECT_EQ(lists().rewards().first().color, 4294278144u);
}

TEST_F(BackupRestoreTest, TextFileFromTheOpenDialogRestoresLikeJson)
{
    const QString path = dir.filePath(u"backup.txt"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"members":[{"id":"m1","name":"Ka"},{"id":"m2","name":"Bo"}]})");
    // Closing flushes the text to disk before the restore reads the file by its path.
    f.close();
    backup().setPicker(nullptr); // the desktop's open dialog
    // Started with spawn, not run: the restore waits for the dialog, and this test has to go on in
    // order to accept it.
    base::spawn(backup().restoreData(), u"test: restore"_s);
    QFileDialog *dialog = nullptr;
    // The condition also stores the dialog it finds, so the pointer is set once the wait succeeds.
    ASSERT_TRUE(testsupport::spinUntil([&] { return (dialog = find<QFileDialog>("backupPickDialog")); }));
    EXPECT_TRUE(dialog->nameFilters().join(u' ').contains(u"*.txt"_s));
    dialog->selectFile(path);
    // QFileDialog declares accept() protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialog, "accept");
    // Nothing here holds the spawned task, so its end is seen by the member count reaching 2.
    ASSERT_TRUE(testsupport::spinUntil([&] { return lists().members().size() == 2; }));
    EXPECT_EQ(lists().members().at(1).name, u"Bo"_s);
}

} // namespace
