#pragma once
// Printing to a PDF file as a user does without a printer: the print dialog is answered with
// "Print to file (PDF)", and what Qt's PDF engine wrote is read back: its pages and their size.

#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QFile>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSizeF>

#include <gtest/gtest.h>

// A dialog responder's answer to the print dialog: A4, printed to the file.
inline auto PrintDialogToPdf(const QString& file)
{
    return [file](QDialog& d) {
        auto* ask = qobject_cast<QPrintDialog*>(&d);
        if (!ask) {
            ADD_FAILURE() << "no print dialog but " << d.metaObject()->className();
            return int(mrCancel);
        }
        ask->printer()->setOutputFormat(QPrinter::PdfFormat);
        ask->printer()->setOutputFileName(file);
        ask->printer()->setPageSize(QPageSize(QPageSize::A4));
        return int(mrOk);
    };
}

struct TPdfPages {
    bool IsPdf = false;
    int Count = 0;
    QSizeF Size;  // of the first page, in points
};

inline TPdfPages ReadPdfPages(const QString& file)
{
    QFile f(file);
    TPdfPages pages;
    if (!f.open(QIODevice::ReadOnly))
        return pages;
    const QString text = QString::fromLatin1(f.readAll());
    pages.IsPdf = text.startsWith(QLatin1String("%PDF-"));
    pages.Count = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
    const QRegularExpressionMatch box = QRegularExpression(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"))
                                            .match(text);
    if (box.hasMatch())
        pages.Size = QSizeF(box.captured(3).toDouble() - box.captured(1).toDouble(),
                            box.captured(4).toDouble() - box.captured(2).toDouble());
    return pages;
}
