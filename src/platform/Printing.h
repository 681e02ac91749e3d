#pragma once
// The one way a print job starts: Qt's print dialog, where the user picks a printer or printing
// to a PDF file (which needs no printer installed), then the painter on the printer.

class QPainter;
class QPrinter;
class QString;
class QWidget;

// Begins painting on the printer. With an owner Qt's print dialog comes first, on the printer
// as set (name, orientation, job name); cancelling it prints nothing. Without one the job goes
// to the printer as set. A printer that cannot begin is told with `failure`. True when the
// painter paints on the printer.
bool BeginPrinting(QPainter& painter, QPrinter& printer, QWidget* owner, const QString& failure);
