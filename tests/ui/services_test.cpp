/*
 * Checks the program's small services: game sounds, the AI key, push and notifications, the camera
 * scan and the scan field. For the sounds, a factory hands GameSounds recording players that write
 * to one shared log, so a single list shows what was played, on which channel and in what order,
 * while haptics are collected separately. GameSounds takes the muted setting from the preferences
 * only when load() is called. Other tests use the real sound module beside the program, and
 * preferences and credentials kept in memory, whose contents are inspected after each step.
 */
#include "base/module.h"
#include "base/prefs.h"
#include "base/secrets.h"
#include "ui/services/ai_service.h"
#include "ui/services/barcode_scan_field.h"
#include "ui/services/camera_scan.h"
#include "ui/services/game_sounds.h"
#include "ui/services/notif_service.h"
#include "ui/services/push_service.h"
#include "ui/services/qt_sound_player.h"
#include "ui/services/sound_channel.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "support/system_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ui_fixture.h"

namespace {

// Every channel writes "<channel#> play|stop ..." to one log.
struct Channels
{
    QStringList log;
    // Raised by each new player, which takes the result as its number, so the channels count from
    // 1 in the order they are made.
    int made = 0;
};

class RecordingPlayer : public ui::SoundPlayer
{
public:
    // Keeps a reference, so the Channels must outlive the player. In the tests it belongs to the
    // fixture, and the GameSounds are locals that go first.
    RecordingPlayer(Channels &c)
        : _c(c)
        , _id(++c.made)
    { }
    // arg() writes a double in its shortest form, so a volume of 1.0 is logged as "1" and 0.32 as
    // "0.32".
    void play(const QString &asset, double volume, ui::Repeat repeat) override
    {
        _c.log << QStringLiteral("%1 play %2 %3 %4")
                          .arg(_id)
                          .arg(asset)
                          .arg(volume)
                          .arg(repeat == ui::Repeat::Loop ? QStringLiteral("loop")
                                                          : QStringLiteral("once"));
    }
    void stop() override { _c.log << QStringLiteral("%1 stop").arg(_id); }

private:
    Channels &_c;
    int _id;
};

class RecordingHaptics : public ui::Haptics
{
public:
    void impulse(ui::HapticKind kind) override { kinds.push_back(kind); }
    std::vector<ui::HapticKind> kinds;
};

class GameSoundsTest : public testing::Test
{
protected:
    // Each call makes a further player on the same log. The function captures the fixture, so it
    // must not be used after it.
    ui::SoundPlayerFactory factory()
    {
        return [this] { return std::make_unique<RecordingPlayer>(channels); };
    }
    base::MemoryPrefs prefs;
    Channels channels;
    RecordingHaptics haptics;
};

TEST_F(GameSoundsTest, MutedPlaysNothingButStillGivesHaptics)
{
    // Stored before the object is made, which shows that the constructor does not read it and
    // load() does.
    prefs.setBool(QStringLiteral("game_muted"), true);
    ui::GameSounds sounds(prefs, factory(), haptics);
    EXPECT_FALSE(sounds.isMuted()) << "not muted until load";
    sounds.load();
    ASSERT_TRUE(sounds.isMuted());
    sounds.win();
    sounds.startBgm();
    sounds.tick();
    EXPECT_TRUE(channels.log.isEmpty());
    // win() gives Medium and tick() SelectionClick even when muted; startBgm() gives none.
    EXPECT_EQ(haptics.kinds, (std::vector{ui::HapticKind::Medium, ui::HapticKind::SelectionClick}));
}

TEST_F(GameSoundsTest, PlaysEachSoundOnItsChannelAtItsVolume)
{
    ui::GameSounds sounds(prefs, factory(), haptics);
    sounds.load();
    sounds.startBgm(); // channel 1: music
    sounds.startSpin(); // channel 2: the loop
    sounds.tick(); // channel 3: effects
    sounds.jackpot();
    sounds.coin(); // replaces the spin on the loop channel
    EXPECT_EQ(channels.log,
            (QStringList{QStringLiteral("1 play sounds/bgm.wav 0.32 loop"),
                    QStringLiteral("2 play sounds/spin.wav 0.55 loop"),
                    QStringLiteral("3 play sounds/tick.wav 0.6 once"),
                    QStringLiteral("3 play sounds/jackpot.wav 1 once"),
                    QStringLiteral("2 play sounds/coin.wav 0.85 once")}));
    // The tick and the jackpot are felt; starting the music, the spin and the coin add nothing.
    EXPECT_EQ(haptics.kinds, (std::vector{ui::HapticKind::SelectionClick, ui::HapticKind::Heavy}));
}

TEST_F(GameSoundsTest, MutingStopsSpinAndMusicAndUnmutingRestartsNeither)
{
    ui::GameSounds sounds(prefs, factory(), haptics);
    sounds.load();
    sounds.startSpin();
    sounds.startBgm();
    // Cleared so that the log holds only what muting itself writes.
    channels.log.clear();
    sounds.setMuted(true);
    // Two stops and no third: the spin and the music are ended, and no effects player is touched.
    EXPECT_EQ(channels.log, (QStringList{QStringLiteral("1 stop"), QStringLiteral("2 stop")}));
    EXPECT_TRUE(prefs.getBool(QStringLiteral("game_muted")));
    channels.log.clear();
    sounds.setMuted(false);
    EXPECT_TRUE(channels.log.isEmpty());
    // The default here is true, so a missing key would fail the check: false has to be stored.
    EXPECT_FALSE(prefs.getBool(QStringLiteral("game_muted"), true));
}

TEST_F(GameSoundsTest, NoAudioDeviceOrAssetIsSilentAndHarmless)
{
    ui::QtSoundPlayer player(testsupport::programModules());
    // The player on its own reports a sound it cannot play by throwing, and stop() must still work
    // afterwards. GameSounds over the same kind of player lets no exception out, so a game carries
    // on in silence.
    EXPECT_THROW(
            player.play(QStringLiteral("sounds/bell.mp3"), 1.0, ui::Repeat::Once), ui::SoundError);
    player.stop();
    ui::GameSounds sounds(prefs, ui::QtSoundPlayer::factory(testsupport::programModules()), haptics);
    sounds.load();
    EXPECT_NO_THROW({
        sounds.startSpin();
        sounds.coin();
        sounds.win();
        sounds.startBgm();
        sounds.setMuted(true);
    });
}

// The sound output is the module beside the program, loaded on the first sound; nothing
// else of the program needs its libraries. The sound files are looked up in the same folder.
TEST_F(GameSoundsTest, TheSoundOutputIsTheModuleBesideTheProgram)
{
    const base::Modules modules = testsupport::programModules();
    const QString module = QString::fromLatin1(ui::kSoundModule);
    EXPECT_TRUE(QFileInfo(modules.path(module)).isFile());
    // Loads the module and makes a channel through its factory, found by name. Calling stop() on a
    // channel that has played nothing must be harmless.
    const std::unique_ptr<ui::SoundChannel> channel =
            modules.make<ui::SoundChannel>(module, ui::kSoundChannelFactory);
    ASSERT_TRUE(channel);
    channel->stop();

    // A folder holding a sound file and no module: the file is found there and nowhere else,
    // and playing it reports the module missing from that folder.
    QTemporaryDir folder;
    const QString asset = QStringLiteral("sounds/only-here.wav");
    const QString file = QDir(folder.path()).filePath(asset);
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("sounds")));
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement. Only its existence matters, since playing fails before any sound is needed.
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    const base::Modules elsewhere(folder.path());
    ui::QtSoundPlayer player(elsewhere);
    EXPECT_EQ(player.resolve(asset), QUrl::fromLocalFile(file));
    // The same asset looked up beside the program gives an empty URL, so the lookup does not reach
    // outside its own folder.
    EXPECT_TRUE(ui::QtSoundPlayer(modules).resolve(asset).isEmpty());
    try {
        // The sound file is found, so the error can only be about the module. ADD_FAILURE catches
        // the case where play() returns normally, and the message must end with the path expected
        // in this folder.
        player.play(asset, 1.0, ui::Repeat::Once);
        ADD_FAILURE() << "played without the module";
    } catch (const ui::SoundError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ບໍ່ພົບສ່ວນປະກອບຂອງໂປຣແກຣມ: ") + elsewhere.path(module));
    }
}

TEST(AiService, ModelDefaultsAndKeyMovesFromPreferencesToTheCredentialStore)
{
    base::MemoryPrefs prefs;
    base::MemorySecretStore secrets;
    ui::AiService ai(secrets, prefs);
    EXPECT_EQ(ai.getModel(), QStringLiteral("gemini-2.5-flash"));
    prefs.setString(QStringLiteral("gemini_model"), QStringLiteral("gemini-2.0-pro"));
    // The model is read from the preferences at each call, so a change shows without making a new
    // service.
    EXPECT_EQ(ai.getModel(), QStringLiteral("gemini-2.0-pro"));

    EXPECT_EQ(testsupport::run(ai.getKey()), std::nullopt);

    prefs.setString(QStringLiteral("gemini_key"), QStringLiteral("legacy-key"));
    // Asking for the key is what moves it: the old value is returned, written to the credential
    // store and then removed from the preferences.
    EXPECT_EQ(testsupport::run(ai.getKey()), QStringLiteral("legacy-key"));
    EXPECT_EQ(secrets.peek(QStringLiteral("gemini_key")), QStringLiteral("legacy-key"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("gemini_key"))) << "no key left in the clear";

    testsupport::run(secrets.write(QStringLiteral("gemini_key"), QStringLiteral("stored")));
    EXPECT_EQ(testsupport::run(ai.getKey()), QStringLiteral("stored"));
}

TEST(AiService, KeepsTheLegacyKeyWhenTheCredentialStoreRefusesIt)
{
    base::MemoryPrefs prefs;
    base::MemorySecretStore secrets;
    // When the write fails, the key is still returned and its copy in the preferences stays.
    // Removing it regardless would lose the only one.
    secrets.failWrites = true;
    ui::AiService ai(secrets, prefs);
    prefs.setString(QStringLiteral("gemini_key"), QStringLiteral("legacy-key"));
    EXPECT_EQ(testsupport::run(ai.getKey()), QStringLiteral("legacy-key"));
    EXPECT_TRUE(prefs.contains(QStringLiteral("gemini_key")));
}

TEST(DesktopServices, PushAndNotificationsDoNothingAndSucceed)
{
    // start() reports success with nothing to deliver; the other calls only have to finish without
    // throwing.
    EXPECT_TRUE(testsupport::run(
            ui::PushService::start(QStringLiteral("https://x"), [] { return QString(); })));
    EXPECT_NO_THROW(testsupport::run(ui::PushService::stop(QString(), {})));
    EXPECT_NO_THROW(testsupport::run(ui::NotifService::init()));
    EXPECT_NO_THROW(testsupport::run(
            ui::NotifService::showNewOrder(QStringLiteral("t"), QStringLiteral("b"), true)));
}

class CameraScanTest : public uitest::RootTest
{ };

TEST_F(CameraScanTest, CameraPointsToTheHandScannerAndGivesNoCode)
{
    EXPECT_EQ(testsupport::run(ui::scanBarcodeCamera(root.get())), std::nullopt);
    ui::MessageBarHost *bars = root->messageBars();
    EXPECT_EQ(bars->currentText(),
            QStringLiteral("ກ້ອງສະແກນໃຊ້ໄດ້ເທິງມືຖື/ເວັບ — ເທິງຄອມໃຊ້ເຄື່ອງຍິງບາໂຄດ (ພິມໃນຊ່ອງ)"));
    // The fixture's clock is moved by hand, so the message's 4 seconds pass without waiting.
    clock.advance(4000);
    EXPECT_FALSE(bars->isShowing());
}

// Keys are typed the way a hand scanner sends them, with Return or Enter ending a code. Three
// endings give two signals, because the one on an empty field is ignored.
TEST(BarcodeScanField, EachEnterGivesOneTrimmedCode)
{
    ui::BarcodeScanField field;
    QSignalSpy spy(&field, &ui::BarcodeScanField::scanned);
    QTest::keyClicks(&field, QStringLiteral(" 8851234567890 "));
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClick(&field, Qt::Key_Return); // empty: nothing
    QTest::keyClicks(&field, QStringLiteral("ABC-1"));
    QTest::keyClick(&field, Qt::Key_Enter);
    // Asserted, since the reads below need both entries to exist.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("8851234567890"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("ABC-1"));
    // The field is emptied after each code; otherwise the second would have been added to the
    // first.
    EXPECT_TRUE(field.text().isEmpty());
}

} // namespace
