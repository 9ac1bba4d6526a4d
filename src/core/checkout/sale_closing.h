#pragma once

// How the counter ends a sale once it is booked and (with automatic printing) printed. The
// narrow counter shows the cart in a sheet above the screen, which goes first; with automatic
// printing a narrow counter shows no success dialog at all, since the receipt already came
// out and the next customer waits. Stateless; any thread.

namespace core {

struct SaleClosing
{
    bool popSheet = false; // close the narrow layout's cart sheet (when one can be popped)
    bool showSuccess = false;

    static SaleClosing of(bool autoPrint, bool narrow)
    {
        if (autoPrint)
            return {narrow, !narrow};
        return {narrow, true};
    }
};

} // namespace core
