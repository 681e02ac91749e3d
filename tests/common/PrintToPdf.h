/*
 * Answers a print dialog so that the output goes to a PDF file, then reads that file back by text
 * search and a small interpreter of drawing operators. The printing must have written the file
 * before either reader opens it. One reader takes the page count and size from the raw text. The
 * other indexes the objects by number, picks a page, follows its references to the content stream
 * and the fonts' maps, and walks the operators to place texts and pictures. A file that cannot be
 * opened gives an empty result, not an error.
 */
#pragma once
// Printing to a PDF file as a user does without a printer: the print dialog is answered with
// "Print to file (PDF)", and what Qt's PDF engine wrote is read back: its pages and their size,
// and the first page's texts (as its fonts map them to Unicode) and pictures with their places.

#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QDialog>
#include <QFile>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointF>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QTransform>

#include <map>
#include <vector>

#include <gtest/gtest.h>

// A dialog responder's answer to the print dialog: A4, printed to the file.
inline auto PrintDialogToPdf(const QString& file)
{
    // The name is captured by value, so the answer can be called after this function has returned.
    return [file](QDialog& d) {
        auto* ask = qobject_cast<QPrintDialog*>(&d);
        if (!ask) {
            ADD_FAILURE() << "no print dialog but " << d.metaObject()->className();
            return int(mrCancel);
        }
        // Set explicitly, so the file need not end in .pdf for Qt to write PDF.
        ask->printer()->setOutputFormat(QPrinter::PdfFormat);
        ask->printer()->setOutputFileName(file);
        ask->printer()->setPageSize(QPageSize(QPageSize::A4));
        return int(mrOk);
    };
}

// Size stays invalid (QSizeF's default) when no MediaBox is found.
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
    // The lookahead keeps the page tree's "/Type /Pages" out of the count.
    pages.Count = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
    const QRegularExpressionMatch box = QRegularExpression(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"))
                                            .match(text);
    // The box gives two opposite corners, x before y: [0 0 595 842] is 595 wide and 842 high.
    if (box.hasMatch())
        pages.Size = QSizeF(box.captured(3).toDouble() - box.captured(1).toDouble(),
                            box.captured(4).toDouble() - box.captured(2).toDouble());
    return pages;
}

// What the first page shows, in points from its top left corner.
struct TPdfText {
    QString Text;   // one drawn text, as the text layer gives it
    QPointF Origin; // the start of its base line
    // The font size after scaling by the text and page matrices, not the bare number given to Tf.
    double Size = 0;
};
struct TPdfContent {
    QSizeF Page;
    std::vector<TPdfText> Texts;
    std::vector<QRectF> Pictures;
};

namespace PdfReading {

// The objects' bodies by number; a stream's data inflated.
struct TObject {
    // What stands before the stream, or the whole body of an object that has none.
    QByteArray Dictionary;
    QByteArray Stream;
};

// Finds objects by their "N 0 obj" heads, without the cross-reference table; a later object of the
// same number replaces the earlier one.
inline std::map<int, TObject> Objects(const QByteArray& file)
{
    std::map<int, TObject> objects;
    static const QRegularExpression start(QStringLiteral("(\\d+) 0 obj"));
    // Latin-1 gives one character per byte, so match positions are also offsets in file.
    const QString latin = QString::fromLatin1(file);
    for (auto it = start.globalMatch(latin); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qsizetype from = m.capturedEnd();
        const qsizetype end = file.indexOf("endobj", from);
        qsizetype stream = file.indexOf("stream", from);
        TObject object;
        // The word must come before this object's endobj, or it belongs to a later object, and
        // must not be the tail of an "endstream".
        if (stream >= 0 && (end < 0 || stream < end) && file.indexOf("endstream", from) > stream) {
            object.Dictionary = file.mid(from, stream - from);
            // Skips the word's six letters, then its line end, which is not data and would spoil
            // the inflating.
            stream += 6;
            if (file.at(stream) == '\r')
                ++stream;
            if (file.at(stream) == '\n')
                ++stream;
            QByteArray data = file.mid(stream, file.indexOf("endstream", stream) - stream);
            if (object.Dictionary.contains("/FlateDecode")) {
                // PDF holds bare zlib data, but qUncompress wants the expected size before it in
                // four bytes, high byte first. The size is a guess that it enlarges as needed:
                // 1000 bytes give 9024, written 00 00 23 40.
                const quint32 hint = quint32(data.size()) * 8 + 1024;
                const char size[4] = {char(hint >> 24), char(hint >> 16), char(hint >> 8), char(hint)};
                data = qUncompress(QByteArray(size, 4) + data);
            }
            object.Stream = data;
        } else {
            object.Dictionary = file.mid(from, end - from);
        }
        objects[m.captured(1).toInt()] = object;
    }
    return objects;
}

// For "/Contents 12 0 R" and the key Contents this gives 12; -1 when the key is absent or its
// value is no reference. No object has the number -1, so callers may look it up unchecked.
inline int Reference(const QByteArray& dictionary, const char* key)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)))
                                          .match(QString::fromLatin1(dictionary));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A font's codes to Unicode, from its ToUnicode map.
inline std::map<uint32_t, QString> UnicodeMap(const QByteArray& cmap)
{
    std::map<uint32_t, QString> map;
    // Four hex digits make one UTF-16 unit, so one code may stand for several characters: 00660069
    // gives "fi".
    const auto text = [](const QString& hex) {
        QString out;
        for (qsizetype k = 0; k + 4 <= hex.size(); k += 4)
            out += QChar(char16_t(hex.mid(k, 4).toUInt(nullptr, 16)));
        return out;
    };
    const QString c = QString::fromLatin1(cmap);
    static const QRegularExpression range(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]+>)"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (qsizetype at = c.indexOf(QLatin1String("beginbfrange")); at >= 0; at = c.indexOf(QLatin1String("beginbfrange"), at + 1)) {
        const QString block = c.mid(at, c.indexOf(QLatin1String("endbfrange"), at) - at);
        for (auto it = range.globalMatch(block); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const uint32_t first = m.captured(1).toUInt(nullptr, 16), last = m.captured(2).toUInt(nullptr, 16);
            if (m.captured(3).startsWith(u'[')) {
                uint32_t code = first;
                // A list names a text for each code in turn; the shorter of list and range ends
                // it.
                for (auto each = hex.globalMatch(m.captured(3)); each.hasNext() && code <= last; ++code)
                    map[code] = text(each.next().captured(1));
            } else {
                const QString base = text(m.captured(3).mid(1, m.captured(3).size() - 2));
                // With a single base only its last unit counts up: <0003> <0005> <0041> maps 3, 4
                // and 5 to A, B and C.
                for (uint32_t code = first; code <= last && !base.isEmpty(); ++code)
                    map[code] = QString(base.left(base.size() - 1)) + QChar(char16_t(base.back().unicode() + (code - first)));
            }
        }
    }
    // Read after the ranges, so a code's own entry replaces one that a range gave it.
    static const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (qsizetype at = c.indexOf(QLatin1String("beginbfchar")); at >= 0; at = c.indexOf(QLatin1String("beginbfchar"), at + 1)) {
        const QString block = c.mid(at, c.indexOf(QLatin1String("endbfchar"), at) - at);
        for (auto it = pair.globalMatch(block); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            map[m.captured(1).toUInt(nullptr, 16)] = text(m.captured(2));
        }
    }
    return map;
}

} // namespace PdfReading

// Reads the first page's content stream as Qt's PDF engine writes it: the graphics state
// (q, Q, cm), texts (BT, Tf, Tm, Td, Tj with two-byte codes) and pictures (Do).
inline TPdfContent ReadPdfContent(const QString& file)
{
    using namespace PdfReading;
    TPdfContent content;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return content;
    const std::map<int, TObject> objects = Objects(f.readAll());
    const TObject* page = nullptr;
    // The map runs in order of number, so this is the page object with the lowest number.
    for (const auto& [number, object] : objects)
        if (QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])")).match(QString::fromLatin1(object.Dictionary)).hasMatch()) {
            page = &object;
            break;
        }
    if (!page)
        return content;
    // Needed before the stream is walked, since toTop measures from the page's height.
    content.Page = ReadPdfPages(file).Size;
    const int contents = Reference(page->Dictionary, "Contents");
    if (!objects.count(contents))
        return content;
    std::map<QByteArray, std::map<uint32_t, QString>> fonts;
    // Builds a font's map at its first use and keeps it, even when empty. The reference stays
    // valid as fonts are added, because std::map does not move its elements.
    const auto fontMap = [&](const QByteArray& name) -> const std::map<uint32_t, QString>& {
        if (!fonts.count(name)) {
            // The font resource: its name in some /Font dictionary of the file.
            std::map<uint32_t, QString> map;
            for (const auto& [number, object] : objects) {
                // The + 1 skips the name's slash, which Reference adds itself.
                const int font = Reference(object.Dictionary, name.constData() + 1);
                if (font >= 0 && objects.count(font)) {
                    const int cmap = Reference(objects.at(font).Dictionary, "ToUnicode");
                    if (objects.count(cmap))
                        map = UnicodeMap(objects.at(cmap).Stream);
                    break;
                }
            }
            fonts[name] = map;
        }
        return fonts[name];
    };

    std::vector<QTransform> saved;
    // ctm takes user space to the page, tm places the text, and tlm keeps the line's start, from
    // which Td moves.
    QTransform ctm, tm, tlm;
    QByteArray font;
    double size = 0;
    bool newText = false;
    std::vector<QByteArray> operands;
    const QByteArray stream = objects.at(contents).Stream;
    // Counts back from the last operand, and a missing one reads as 0: in "1 0 0 1 50 700 cm"
    // number(0) is 700 and number(5) the first 1.
    const auto number = [&](size_t k) { return operands.size() > k ? operands[operands.size() - 1 - k].toDouble() : 0.0; };
    const auto matrix = [&] {
        return QTransform(number(5), number(4), number(3), number(2), number(1), number(0));
    };
    // PDF's y grows upwards from the bottom: on a page 842 high, 700 becomes 142.
    const auto toTop = [&](QPointF p) { return QPointF(p.x(), content.Page.height() - p.y()); };
    for (qsizetype at = 0; at < stream.size();) {
        const char c = stream.at(at);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            ++at;
            continue;
        }
        // A bracket is a whole token at this length; the other kinds move the end on.
        qsizetype end = at + 1;
        if (c == '<') {
            end = stream.indexOf('>', at) + 1;
        } else if (c == '(') {
            end = stream.indexOf(')', at) + 1;
        } else if (c == '[' || c == ']') {
        } else {
            while (end < stream.size() && !QByteArray(" \n\r\t<([]/").contains(stream.at(end)))
                ++end;
        }
        const QByteArray token = stream.mid(at, end - at);
        at = end;
        // The first character decides: operands are gathered until an operator comes to use them.
        const bool operand = c == '/' || c == '<' || c == '(' || c == '[' || c == ']' || c == '-'
                             || c == '.' || (c >= '0' && c <= '9');
        if (operand) {
            operands.push_back(token);
            continue;
        }
        if (token == "q") {
            saved.push_back(ctm);
        } else if (token == "Q" && !saved.empty()) {
            ctm = saved.back();
            saved.pop_back();
        } else if (token == "cm") {
            // QTransform maps row vectors, so the left matrix applies first: the new one works
            // inside the space already set up.
            ctm = matrix() * ctm;
        } else if (token == "BT") {
            tm = tlm = QTransform();
            // The strings shown until the next BT join into one entry, placed where the first of
            // them starts.
            newText = true;
        } else if (token == "Tf") {
            font = operands.size() >= 2 ? operands[operands.size() - 2] : QByteArray();
            size = number(0);
        } else if (token == "Tm") {
            tm = tlm = matrix();
        } else if (token == "Td") {
            tlm = QTransform::fromTranslate(number(1), number(0)) * tlm;
            tm = tlm;
        } else if (token == "Tj" && !operands.empty() && operands.back().startsWith('<')) {
            const QByteArray hex = operands.back().mid(1, operands.back().size() - 2);
            const std::map<uint32_t, QString>& map = fontMap(font);
            QString text;
            for (qsizetype k = 0; k + 4 <= hex.size(); k += 4) {
                const auto found = map.find(hex.mid(k, 4).toUInt(nullptr, 16));
                // A code without a mapping stays visible as a question mark instead of vanishing.
                text += found == map.end() ? QStringLiteral("?") : found->second;
            }
            text.replace(u'\t', u' ');
            const QTransform place = tm * ctm;
            if (newText) {
                // A flipped matrix has a negative m22, hence the absolute value: size 12 under
                // -0.75 gives 9.
                content.Texts.push_back({QString(), toTop(place.map(QPointF(0, 0))), size * std::abs(place.m22())});
                newText = false;
            }
            content.Texts.back().Text += text;
        } else if (token == "Do") {
            // A picture fills the unit square, so ctm alone places it. With "100 0 0 50 20 700" on
            // a page 842 high the corners are (20, 142) and (120, 92); normalized makes that 100
            // by 50 at (20, 92).
            content.Pictures.push_back(QRectF(toTop(ctm.map(QPointF(0, 0))), toTop(ctm.map(QPointF(1, 1)))).normalized());
        }
        // Done after operators not handled above too, so their operands do not reach the next one.
        operands.clear();
    }
    return content;
}
