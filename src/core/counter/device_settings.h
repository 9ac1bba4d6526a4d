#pragma once

// The device's own settings, each declared once: the theme, full screen, the language, the point value, the
// printing switches, the receipt layout switches, the paper size and the new-order sound. The
// settings screen writes them the moment a control changes; the counter and the printing read
// them. Also the rules of the settings screen's values: the sound choices and their names, the
// point value typed by hand, and the side margin that keeps its cards at most 820 wide.
// Stateless; any thread.

#include "base/pref_key.h"

#include <QString>
#include <QStringList>

namespace core {

namespace devicePrefs {
extern const base::PrefKey<bool> darkMode; // "darkMode", false
// The window fills the whole screen without a frame (else it opens maximised, then as it was left).
extern const base::PrefKey<bool> fullScreen; // "full_screen", false
extern const base::PrefKey<QString> language; // "language", "lo"
extern const base::PrefKey<double> pointValue; // "pointValue", 100
extern const base::PrefKey<bool> autoPrint; // "autoPrint", false
extern const base::PrefKey<bool> printTwoCopies; // "print_two_copies", false
extern const base::PrefKey<bool> receiptShowQr; // "receipt_show_qr", true
extern const base::PrefKey<bool> receiptQueueCorner; // "receipt_queue_corner", false
extern const base::PrefKey<bool> receiptGroupCategory; // "receipt_group_category", false
extern const base::PrefKey<QString> printerSize; // "printerSize", "80mm"
extern const base::PrefKey<QString> notificationSound; // "notification_sound", "bell.mp3"
// The window's last place and size as Qt saves it, base64 ("window_geometry", empty).
extern const base::PrefKey<QString> windowGeometry;
extern const base::PrefKey<bool> gameMuted; // "game_muted", false: the reward games' sound
// The AI assistant's model ("gemini_model"), "gemini-2.5-flash" when missing or blank; its
// key is a secret, kept in the credential store.
extern const base::PrefKey<QString> aiModel;
extern const base::PrefKey<QString> ticketGate; // "ticket_gate", empty: the gate this device checks
extern const base::PrefKey<bool> ingredientIntroSeen; // "seen_ingredient_intro", false
} // namespace devicePrefs

// The new-order sounds a shop can choose from, as file names.
QStringList newOrderSoundChoices();
// A sound's file name as it is offered: without ".mp3" ("bell.mp3" -> "bell").
QString soundLabel(const QString &fileName);
// The choice a list shows for `current`: itself when among `choices`, else the first choice
// (empty when there is none).
QString shownSound(const QStringList &choices, const QString &current);
// The bundled sound a preview plays: "sounds/" + the file name.
QString soundAsset(const QString &fileName);

// The paper sizes offered.
QStringList paperSizes();

// The point value typed by hand: digits grouped by "," read as a number; text that is no
// number gives 100.
double pointValueFromText(const QString &text);
// The point value as the field first shows it: no decimals, grouped ("1,000").
QString pointValueText(double value);
// "✅ ບັນທຶກມູນຄ່າແຕ້ມ: " + the value without decimals or grouping + " " + the currency word.
QString pointSavedMessage(double value, const QString &currency);
// "ມູນຄ່າແຕ້ມ (1 ແຕ້ມ = ? " + the currency word + ")".
QString pointFieldLabel(const QString &currency);

// The side margin of the settings cards in a window `width` wide: 12, widened to
// (width - 820) / 2 on a window wider than 844, so the cards are never wider than 820.
int settingsSideMargin(int width);

} // namespace core
