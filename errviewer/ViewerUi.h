#pragma once

#include <functional>

class QDialog;
class QPrinter;
class QWidget;

// The viewer's modal steps, replaceable so that tests drive the windows without blocking.
namespace ViewerUi {

// Shows a window modally and returns when it is hidden; the default is QDialog::exec.
using ModalRunner = std::function<void(QDialog& window)>;
// Lets the user choose a printer; false when cancelled. The default is QPrintDialog.
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;

void setModalRunner(ModalRunner runner);
void setPrinterChooser(PrinterChooser chooser);

void showModal(QDialog& window);
bool choosePrinter(QPrinter& printer, QWidget* parent);

} // namespace ViewerUi
