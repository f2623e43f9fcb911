#pragma once

#include <QPointF>

class QPainter;
class QPrinter;

namespace print {

class ClaimFormLayout;
struct ClaimFormData;

// How many forms a claim fills: more service lines than the form holds continue on
// further forms, which repeat the header and leave the totals to the last.
int pageCount(const ClaimFormLayout& layout, const ClaimFormData& data);

// Draws form page `page` (0-based) of the claim with the form's origin at `origin`
// (inches from the paper's top left corner) on a painter whose device has `dpi` dots per
// inch and paints from the paper's corner.
void drawClaimPage(QPainter& painter, double dpi, const ClaimFormLayout& layout,
                   const ClaimFormData& data, int page, QPointF origin);

// Prints every page of the claim on the printer as it is set up (device, paper, copies);
// a printer that cannot make copies itself gets each copy in turn. MvError when the
// printer cannot be started.
void printClaimForm(QPrinter& printer, const ClaimFormLayout& layout, const ClaimFormData& data,
                    QPointF origin);

} // namespace print
