#include "frontpanel/elements/media/DottedFrame.h"

#include "frontpanel/FP_Element.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

void PaintDottedFrame(const TFP_Element& element, TCanvas& canvas, bool filled)
{
    if (filled && element.GetBisteTransparent())
        return;
    const int32_t pen = element.userEdit ? clBlack : FPState().DesignPanelColor;
    canvas.Pen = TCanvasPen{pen, 0, Qt::DotLine, TPenMode::Copy};
    if (filled)
        canvas.Brush = TCanvasBrush{element.HintergrundFarbe, Qt::SolidPattern};
    else
        canvas.Brush.Style = Qt::NoBrush;
    const int f = element.FrameWidth();
    canvas.Rectangle(f, f, element.width() - f, element.height() - f);
}
