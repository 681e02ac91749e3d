#include "components/media/MediaPlayer.h"

#include "frontpanel/elements/media/MediPlayer.h"

const TComponentDescription TBTMediaPlayer::Description{
    .Name = "TBTMediaPlayer", .Prefix = {"MPL"}, .HelpContext = 18087,
    .TypeName = {"Medienwiedergabe", "Media player", "Lecteur Media"}, .Inputs = {4},
    .Outputs = {1}, .InputNames = "|RUN |STP |RST POS", .OutputNames = "POS",
    .Category = TPaletteCategory::Anzeigen};

TBTMediaPlayer::TBTMediaPlayer()
{
    Describe(Description);
    SetElementClass(QStringLiteral("TMediPlayer"));
}

TBTMediaPlayer::~TBTMediaPlayer()
{
    if (TMediPlayer* e = Element())
        e->OnReset = nullptr;
}

TMediPlayer* TBTMediaPlayer::Element() const
{
    return ElementAs<TMediPlayer>();
}

void TBTMediaPlayer::Calculate()
{
    TMediPlayer* e = Element();
    if (!e)
        return;
    const bool run = GetInputDigital(0);
    const bool stop = GetInputDigital(1);
    const bool reset = GetInputDigital(2);
    Extended pos = GetInputValue(3);
    if (!(pos >= 0))
        pos = 0;
    else if (pos > 100)
        pos = 100;
    const Extended length = Extended(e->Length());
    if (PrevRun && !run)
        e->Play();
    if (PrevStop && !stop)
        e->Stop();
    if (PrevReset && !reset) {
        e->Stop();
        e->SetPosition(length / 100 * pos);
        LastPosition = pos;
    }
    PrevRun = run;
    PrevStop = stop;
    PrevReset = reset;
    // Without a medium the length is 0: the output is 0 then.
    SetOutputValue(0, length > 0 ? Extended(e->Position()) / length * 100 : 0);
    if (pos != LastPosition) {
        e->SetPosition(length / 100 * pos);
        LastPosition = pos;
    }
}

void TBTMediaPlayer::SeekToInput()
{
    TMediPlayer* e = Element();
    if (!e)
        return;
    const Extended p = GetInputValue(3);
    e->Stop();
    e->SetPosition(p * (Extended(e->Length()) / 100));
    LastPosition = p;
}

void TBTMediaPlayer::SimReset()
{
    if (TMediPlayer* e = Element())
        e->OnReset = [this] { SeekToInput(); };
    // The first step of a run applies the position input; an edge input low in the first
    // step may act at once.
    LastPosition -= 50;
    PrevRun = !PrevRun;
    PrevStop = !PrevStop;
    PrevReset = !PrevReset;
}

QString TBTMediaPlayer::GetMediaFileName() const
{
    const TMediPlayer* e = Element();
    return e ? e->FileName : QString();
}

void TBTMediaPlayer::Paint(TCanvas& canvas)
{
    TBTPanelComponent::Paint(canvas);
    DrawSymbolCaption(canvas, QStringLiteral("Media"), SymbolColor);
}
