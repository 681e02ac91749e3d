#pragma once
// A slide as the projector and its list's preview show it: the picture stretched over the
// view, smooth, drawn from the picture as the picture store keeps it (platform/PictureDrawing.h,
// which keeps it at the size shown), or a text where there is none.

#include "platform/PictureDrawing.h"
#include "widgets/PlainText.h"

#include <QImage>

class TPictureView : public TPlainLabel {
public:
    explicit TPictureView(QWidget* parent = nullptr);

    // Shows the picture, until a text is shown or the view is cleared.
    void ShowPicture(const QImage& picture);
    void ShowText(const QString& text);
    void Clear();
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    TPictureDrawing m_drawing{TPictureDrawing::TScaling::Smooth};
};
