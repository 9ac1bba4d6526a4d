#pragma once

// The document pages of the program: the editor of one document (opened by the counter, the
// documents home and a bill with their own documents host) and the sheet that makes a bill
// into a document, over the signed-in shop's repository and the device preferences.

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
struct StoreQrOutputs;
} // namespace ui

class QWidget;

namespace app {

void registerDocumentPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime);
// The store QR materials' printing (the receipt-class PDF route) and save/share, living with `page`.
ui::StoreQrOutputs storeQrOutputs(QWidget *page);

} // namespace app
