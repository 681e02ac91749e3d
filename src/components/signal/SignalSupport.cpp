/*
 * Drawing, hint and dialog helpers for the signal blocks, followed by TBTSettingBlock, the base of
 * blocks with a single number. A block calls MakeBlock once in its constructor and the drawing
 * helpers from its Paint after TGrundBT::Paint. The number lives in Setting alone:
 * DescribeSettings ties it to the record and the dialog row, and GetHint reads it.
 */
#include "components/signal/SignalSupport.h"

#include "components/core/BlockSupport.h"
#include "core/model/SettingsFields.h"
#include "platform/Canvas.h"
#include "platform/Filer.h"
#include "platform/Locale.h"
#include "platform/ValueText.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QPoint>

namespace SignalSupport {

void MakeBlock(TIOBauteil& c, bool editable)
{
    c.SetElementClass(QString());
    c.Editable = editable;
}

void DrawCentredMark(const TGrundBT& c, TCanvas& canvas, int cx, int y, int height,
                     const QString& text)
{
    // The font must be complete before TextWidth is asked below, since the centring rests on the
    // measured width: a text 40 wide on cx 100 starts at 80.
    canvas.Font.setFamily(QStringLiteral("ARIAL"));
    canvas.Font.setItalic(false);
    canvas.Font.setBold(false);
    canvas.SetFontHeight(height);
    c.DrawMarkText(canvas, cx - canvas.TextWidth(text) / 2, y, height, text);
    canvas.Brush.Style = Qt::SolidPattern;
}

void MarkPen(const TGrundBT& c, TCanvas& canvas, int width)
{
    canvas.Pen.Color = c.MarkColor();
    canvas.Pen.Width = width;
    canvas.Pen.Style = Qt::SolidLine;
    // The empty brush stays set on return, so a caller that wants filled shapes afterwards has to
    // set the solid pattern itself, as PaintSpeaker does.
    canvas.Brush.Style = Qt::NoBrush;
}

void PaintSpeaker(const TGrundBT& c, TCanvas& canvas)
{
    MarkPen(c, canvas, 2);
    const int cx = c.CenterX();
    const int cy = c.CenterY() - 14;
    canvas.Rectangle(cx - 20, cy - 10, cx - 6, cy + 10);
    canvas.Polyline({QPoint(cx - 6, cy - 10), QPoint(cx + 14, cy - 26), QPoint(cx + 14, cy + 26),
                     QPoint(cx - 6, cy + 10)});
    canvas.Brush.Style = Qt::SolidPattern;
}

QString ShortValueText(Extended value)
{
    return GeneralText(value, 3, 3, 1, LocaleDecimalSeparator());
}

int ShowDialog(TIOBauteil& c, const QString& caption,
               const std::function<void(TPropScrollbox&)>& addRows)
{
    TDefault_Dlg& dlg = Default_Dlg(caption, c.HelpContext);
    addRows(*dlg.PropScrollbox);
    return dlg.Execute();
}

} // namespace SignalSupport

// --- TBTSettingBlock -------------------------------------------------------------------------

TBTSettingBlock::TBTSettingBlock(const TComponentDescription& description, Extended initial,
                                 TStored stored)
    : Setting(initial), m_stored(stored)
{
    Describe(description);
    SignalSupport::MakeBlock(*this, true);
}

void TBTSettingBlock::DescribeSettings(TSettingsFields& fields)
{
    // The stream kind chosen here fixes the layout of the record, so changing a class's TStored
    // makes its existing records unreadable.
    fields.Add(Setting, m_stored == TStored::Raw80 ? TStreamKind::RawExtended : TStreamKind::Float)
        .Edit(SettingCaption());
}

int TBTSettingBlock::EditProperties()
{
    return BlockSupport::EditFields(*this);
}

QString TBTSettingBlock::GetHint() const
{
    return TGrundBT::GetHint() + QStringLiteral("\r= ") + ValueToText(Setting);
}

void TBTSettingBlock::SimReset()
{
    SetOutputValue(0, 0.0L);
}
