#pragma once

// The flows of the branch stock: a warehouse for a branch, a transfer of one lot between two
// warehouses, receiving goods against the one order waiting for them (or the chosen one), and
// opening a product's existing stock into a lot of a warehouse. Each ends in one command
// through the model, or in nothing when a step is cancelled or the screen has gone.

#include "ui/purchasing/settlement_flows.h"

namespace ui {

QCoro::Task<> createWarehouse(PurchasingFlows f);
QCoro::Task<> createTransfer(PurchasingFlows f);
QCoro::Task<> quickReceive(PurchasingFlows f);
QCoro::Task<> openLots(PurchasingFlows f);

} // namespace ui
