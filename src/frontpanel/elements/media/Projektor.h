#pragma once
// The slide projector of the front panel: shows one picture of an ordered list of picture
// files. Its component chooses the picture by number (0: none); the picture fills the element,
// which takes the picture's aspect ratio at its height. The list is edited in the picture list
// dialog and stored with the element.

#include "frontpanel/FP_Element.h"

#include <QStringList>
#include <QTimer>

class TPictureView;

class TProjektor : public TFP_Element {
public:
    FP_CLASS_NAME(TProjektor)

    explicit TProjektor(QWidget* owner = nullptr);
    ~TProjektor() override;

    // The files in projector order, as stored or chosen: each a project's data file, looked for
    // in the program's and the project's folders where it is shown (away from the window).
    QStringList Pictures;
    TPictureView* Image = nullptr;  // fills the element; hidden while no picture shows

    int PictureIndex() const { return m_pictureIndex; }
    // i-th picture (from 1) of the list; 0 or less: none. Above the list's length: the last.
    // Called from the step: the picture is shown when the window next handles its events,
    // decoded away from the window and kept (platform/PictureStore.h); until it is there the
    // element says that it is coming. A file that is not shown hides the picture; the element
    // says which and why (TFP_Element::SetNotShown), told in a box once a file.
    void SetPictureIndex(int i);

    void Paint(TCanvas& canvas) override;
    void WriteElementData(TWriter& writer) override;
    void ReadElementData(TReader& reader, uint8_t version) override;
    int EditProperties() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the picture of the index (hides it for none, a file not shown or a picture to come).
    void ShowPicture();

    int m_pictureIndex = 0;
    QTimer m_show;  // takes the picture of the index once the step is over
};
