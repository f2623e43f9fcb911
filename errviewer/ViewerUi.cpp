#include "errviewer/ViewerUi.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace ViewerUi {

namespace {

ModalRunner& modalRunner()
{
    static ModalRunner runner;
    return runner;
}

PrinterChooser& printerChooser()
{
    static PrinterChooser chooser;
    return chooser;
}

} // namespace

void setModalRunner(ModalRunner runner)
{
    modalRunner() = std::move(runner);
}

void setPrinterChooser(PrinterChooser chooser)
{
    printerChooser() = std::move(chooser);
}

void showModal(QDialog& window)
{
    if (modalRunner())
        modalRunner()(window);
    else
        window.exec();
}

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    if (printerChooser())
        return printerChooser()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ViewerUi
