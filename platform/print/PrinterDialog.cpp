#include "platform/print/PrinterDialog.h"

#include <QAbstractPrintDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace print {

namespace {

class QtPrinterDialog : public PrinterDialogService
{
public:
    bool choose(QWidget* owner, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, owner);
        // A claim form prints whole: no page range, no selection, no current page.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize |
                          QAbstractPrintDialog::PrintCollateCopies);
        return dialog.exec() == QDialog::Accepted;
    }
};

std::shared_ptr<PrinterDialogService>& current()
{
    static std::shared_ptr<PrinterDialogService> service;
    return service;
}

} // namespace

void setPrinterDialogService(std::shared_ptr<PrinterDialogService> service)
{
    current() = std::move(service);
}

PrinterDialogService& printerDialogService()
{
    if (!current())
        current() = std::make_shared<QtPrinterDialog>();
    return *current();
}

} // namespace print
