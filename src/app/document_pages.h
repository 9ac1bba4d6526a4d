#pragma once

// The document pages of the program: the editor of one document (opened by the counter, the
// documents home and a bill with their own documents host) and the sheet that makes a bill
// into a document, over the signed-in shop's repository and the device preferences.

namespace data {
class LegacyRuntime;
}

namespace ui {
class PageRegistry;
struct PrintingServices;
class ShopIdNotifier;
struct StoreQrOutputs;
} // namespace ui

class QWidget;

namespace app {

// The document pages print through `printing`, read when a page prints (it outlives them); a
// bill's document is made for the current shop of `shop` (outliving the pages).
void registerDocumentPages(ui::PageRegistry &pages, data::LegacyRuntime &runtime, const ui::PrintingServices &printing, const ui::ShopIdNotifier &shop);
// The store QR materials' printing (the receipt-class PDF route, through `printing`) and
// save/share, living with `page`.
ui::StoreQrOutputs storeQrOutputs(QWidget *page, const ui::PrintingServices &printing);

} // namespace app
