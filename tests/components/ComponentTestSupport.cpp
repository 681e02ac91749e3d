/*
 * Drives components, stores and loads them, paints them and puts their dialogs into words, so that
 * component tests can compare plain values. The input helpers own the pins they connect and hand
 * the component bare pointers, so they have to live as long as the component reads its inputs.
 * Write and Read take a component's data out and back in, while the functions that build parts
 * produce such bytes by hand, field by field. The paint helpers draw into a white image and hand
 * back counts or pixels.
 */
#include "ComponentTestSupport.h"

#include "core/model/GrundBT.h"
#include "platform/Canvas.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <typeinfo>

// The pin for an input is made at the first call and reused later, so a new value reaches the
// component through the same source. Connecting again each time lets Set follow Unconnect.
TInputs& TInputs::Set(int i, Extended v)
{
    if (!m_sources[i])
        m_sources[i] = std::make_unique<TBauteilPin>();
    m_sources[i]->Value = v;
    m_c.Inputs[i]->SetSource(m_sources[i].get());
    return *this;
}

TInputs& TInputs::Unconnect(int i)
{
    m_c.Inputs[i]->SetSource(nullptr);
    return *this;
}

// Pin i drives input i. Without high, a pin keeps the value it was constructed with.
TDrivers::TDrivers(TIOBauteil& c, bool high)
{
    for (int i = 0; i < c.InputCount; ++i) {
        pins.push_back(std::make_unique<TBauteilPin>());
        if (high)
            pins.back()->Value = 5.0L;
        c.Inputs[i]->SetSource(pins.back().get());
    }
}

// The lowest bit goes to the first input: SetNumber(2, 4, 6) sets inputs 3 and 4 and clears 2 and
// 5. bits may be 32 at most, the width of value.
void TDrivers::SetNumber(int first, int bits, uint32_t value)
{
    for (int i = 0; i < bits; ++i)
        Set(first + i, (value >> i) & 1u);
}

// Reads the outputs from the end, the last one being bit 0. With eight outputs and a width of 4,
// outputs 4 to 7 at 5, 0, 5 and 5 volts give 8 + 2 + 1 = 11. width must not exceed OutputCount, or
// the index turns negative.
int TDrivenComponent::LastOutputs(int width) const
{
    int v = 0;
    for (int k = 0; k < width; ++k)
        if (c->Outputs[c->OutputCount - 1 - k]->Value >= 2.5L)
            v |= 1 << k;
    return v;
}

QByteArray Write(TBauteil& c)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    c.WriteData(writer);
    return data;
}

// Takes the bytes by value because QBuffer needs an array it may modify. The result is false when
// ReadData leaves bytes unread.
bool Read(TBauteil& c, QByteArray data, uint8_t version)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    c.ReadData(reader, version);
    return reader.AtEnd();
}

// The layout grows with the version: from 3 on there is one boolean for each pin, from 40 on the
// label's flag and text. Two inputs and one output at version 3 add three booleans and no label,
// and labelShown then has no effect.
QByteArray ComponentPart(int inputs, int outputs, uint8_t version, bool labelShown)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter w(buffer);
    w.WriteInteger(0);
    w.WriteInteger(200);
    w.WriteInteger(300);
    w.WriteInteger(inputs);
    w.WriteInteger(outputs);
    w.WriteBoolean(false);
    if (version >= 3) {
        for (int i = 0; i < inputs + outputs; ++i)
            w.WriteBoolean(false);
    }
    if (version >= 40) {
        w.WriteBoolean(labelShown);
        w.WriteString(QStringLiteral("Label"));
    }
    return data;
}

// The stream holds the seconds before the index, the reverse of the parameters.
QByteArray SamplingPart(int16_t index, double seconds)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter w(buffer);
    w.WriteRawReal48(seconds);
    w.WriteRawInt16(index);
    return data;
}

QStringList PinNames(const std::vector<std::unique_ptr<TBauteilPin>>& pins)
{
    QStringList names;
    for (const auto& p : pins)
        names << p->Name();
    return names;
}

// Counts in either direction and includes both ends: from 3 to 0 gives four names, the highest
// first, and equal ends give one.
QStringList Numbered(const char* prefix, int from, int to)
{
    QStringList names;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        names << QString::fromLatin1(prefix) + QString::number(i);
    return names;
}

// The cast is unchecked, so the dialog has to be a TDefault_Dlg.
size_t RowCount(QDialog& d)
{
    return static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows().size();
}

// Both edges of the area are included. A pixel needs one strong channel and two weak ones, so the
// white background, strong in all three, counts as neither colour.
TMarkPixels MarkPixels(const QImage& img, const QRect& area)
{
    TMarkPixels n;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor q = img.pixelColor(x, y);
            n.lime += q.green() > 160 && q.red() < 120 && q.blue() < 120;
            n.red += q.red() > 160 && q.green() < 120 && q.blue() < 120;
        }
    }
    return n;
}

TMarkPixels MarkPixelsInBody(TIOBauteil& c)
{
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QRect body;
    {
        // The body is converted while the canvas with its mapping exists, and the block ends the
        // painter before the pixels are read.
        QPainter p(&img);
        TCanvas canvas(&p);
        canvas.SetMapping(4.0, QPoint(c.Body.Left - 100, c.Body.Top - 100));
        c.Paint(canvas);
        body = canvas.LPtoDP(QRect(c.Body.Left, c.Body.Top, c.Body.Right - c.Body.Left,
                                   c.Body.Bottom - c.Body.Top));
    }
    // The inset keeps the body's border out of the count: a body in columns 25 to 34 is searched
    // from 27 to 31. One five pixels wide or less leaves no column to search.
    return MarkPixels(img, QRect(QPoint(body.left() + 2, body.top() + 2),
                                 QPoint(body.right() - 3, body.bottom() - 3)));
}

// Paints the component twice under the same mapping, once with the base class's painting alone,
// and returns the pixels that differ. What a component draws in the colour already there is
// therefore not found.
std::vector<TOwnPixel> OwnPaintPixels(TIOBauteil& c, QSize size, double scale, int margin)
{
    auto paint = [&](bool own) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        TCanvas canvas(&p);
        canvas.SetMapping(scale, QPoint(c.X - margin, c.Y - margin));
        // The other branch names TGrundBT::Paint in full, which bypasses the override and draws
        // the base's share only.
        if (own)
            c.Paint(canvas);
        else
            static_cast<TGrundBT&>(c).TGrundBT::Paint(canvas);
        return img;
    };
    const QImage plain = paint(false);
    const QImage full = paint(true);
    std::vector<TOwnPixel> pixels;
    for (int y = 0; y < full.height(); ++y) {
        for (int x = 0; x < full.width(); ++x) {
            const QColor q = full.pixelColor(x, y);
            if (q != plain.pixelColor(x, y))
                pixels.push_back({QPoint(x, y), q});
        }
    }
    return pixels;
}

std::vector<Extended> OutputValues(const TIOBauteil& c)
{
    std::vector<Extended> values;
    for (const auto& pin : c.Outputs)
        values.push_back(pin->Value);
    return values;
}

// A spin row labelled Delay reads as its type name followed by ":Delay=5[1..10]". The type name
// comes from typeid and differs between compilers, so signatures are for comparing with each other
// within one build.
QString RowSignature(QDialog& d)
{
    QStringList rows{QStringLiteral("help %1").arg(static_cast<TDefault_Dlg&>(d).HelpContext)};
    for (const auto& row : static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows()) {
        QString text = QString::fromLatin1(typeid(*row->Editor).name()) + u':'
                       + row->Editor->NameLabel->text();
        if (auto* spin = dynamic_cast<TSpinPropEditor*>(row->Editor))
            text += QStringLiteral("=%1[%2..%3]").arg(spin->Spin->Value()).arg(spin->Spin->MinValue())
                        .arg(spin->Spin->MaxValue());
        if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor)) {
            QStringList items;
            for (int i = 0; i < combo->Combo->count(); ++i)
                items << combo->Combo->itemText(i);
            text += QStringLiteral("=%1{%2}").arg(combo->Combo->currentIndex()).arg(items.join(u','));
        }
        if (auto* edit = dynamic_cast<TEditPropEditor*>(row->Editor)) {
            text += u'=' + edit->Edit->text();
            // A fresh QLineEdit supplies Qt's default length, so a limit appears only where the
            // editor set one of its own.
            if (edit->Edit->maxLength() != QLineEdit().maxLength())
                text += QStringLiteral("[<=%1]").arg(edit->Edit->maxLength());
        }
        if (auto* check = dynamic_cast<TCheckPropEditor*>(row->Editor))
            text += check->Check->isChecked() ? QStringLiteral("=1") : QStringLiteral("=0");
        if (auto* range = dynamic_cast<TRangePropEditor*>(row->Editor))
            text += u'=' + range->MinEdit->text() + u'/' + range->MaxEdit->text();
        // Asks the row itself, not its editor, since the colour is held there. Six hex digits with
        // leading zeros: 255 becomes #0000ff.
        if (auto* colour = dynamic_cast<TColorProp*>(row.get()))
            text += QStringLiteral("=#%1").arg(*colour->Target, 6, 16, QLatin1Char('0'));
        rows << text;
    }
    return rows.join(u'|');
}
