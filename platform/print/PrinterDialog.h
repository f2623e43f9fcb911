#pragma once

#include <memory>

class QPrinter;
class QWidget;

// The printer-selection dialog, as a service that tests replace so that nothing blocks.
// The dialog works on the program's current printer: a choice changes its device and
// settings (copies, orientation, colour mode, duplex, paper source and size,
// resolution); a cancel leaves it as it was.
namespace print {

class PrinterDialogService
{
public:
    virtual ~PrinterDialogService() = default;
    // True when the user chose a printer; false when the dialog was cancelled.
    virtual bool choose(QWidget* owner, QPrinter& printer) = 0;
};

// The service in use; a QPrintDialog without page range or selection unless replaced.
// nullptr restores the default.
void setPrinterDialogService(std::shared_ptr<PrinterDialogService> service);
PrinterDialogService& printerDialogService();

} // namespace print
