#include "components/media/Projector.h"

#include "frontpanel/elements/media/Projektor.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

const TComponentDescription TBTProjektor::Description{
    .Name = "TBTProjektor", .Prefix = {"PJ"}, .HelpContext = 18085,
    .TypeName = {"Diaprojektor", "Slide projector", "Projecteur\rSlide-Show"}, .Inputs = {1},
    .InputNames = "-", .Category = TPaletteCategory::Anzeigen};

TBTProjektor::TBTProjektor()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TProjektor"));
}

TProjektor* TBTProjektor::Element() const
{
    return ElementAs<TProjektor>();
}

void TBTProjektor::Calculate()
{
    TProjektor* e = Element();
    if (!e)
        return;
    Extended v = GetInputLevel(0);
    if (!(v >= 0))
        v = 0;
    else if (v > 1000)
        v = 1000;
    if (v == LastLevel)
        return;
    e->SetPictureIndex(int(v));
    LastLevel = v;
}

void TBTProjektor::SimReset()
{
    LastLevel = -1.0L;
    if (TProjektor* e = Element())
        e->SetPictureIndex(0);
}

QStringList TBTProjektor::PictureFiles() const
{
    const TProjektor* e = Element();
    return e ? e->Pictures : QStringList();
}

void DrawSlidesSymbol(TCanvas& canvas, int cx, int cy)
{
    canvas.Pen = TCanvasPen{clGray, 1, Qt::SolidLine, TPenMode::Copy};
    canvas.Brush = TCanvasBrush{clWhite, Qt::SolidPattern};
    for (int k = 0; k < 3; ++k) {
        const int x = cx - 25 + 8 * k;
        const int y = cy - 30 + 8 * k;
        canvas.Rectangle(x, y, x + 30, y + 24);
    }
}

void TBTProjektor::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    DrawSlidesSymbol(canvas, CenterX(), CenterY());
}
