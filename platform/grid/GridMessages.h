#pragma once

#include <QString>

#include <functional>

class QWidget;

// Where the grids' warnings go. The program routes them into its own message service
// (standard title, exclamation icon); tests record them so nothing blocks.
namespace grid {

using WarningHandler = std::function<void(QWidget* parent, const QString& message)>;

// An empty handler brings back the default: a modal warning box titled warningTitle().
void setWarningHandler(WarningHandler handler);
void showWarning(QWidget* parent, const QString& message);

void setWarningTitle(const QString& title);
QString warningTitle();

} // namespace grid
