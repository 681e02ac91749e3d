#include "frontpanel/elements/media/PictureView.h"

#include <QPaintEvent>
#include <QPainter>

TPictureView::TPictureView(QWidget* parent)
    : TPlainLabel(parent)
{
}

void TPictureView::ShowPicture(const QImage& picture)
{
    QLabel::clear();
    m_picture = picture;
    update();
}

void TPictureView::ShowText(const QString& text)
{
    m_picture = QImage();
    setText(text);
}

void TPictureView::Clear()
{
    m_picture = QImage();
    QLabel::clear();
}

void TPictureView::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull()) {
        TPlainLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setClipRect(event->rect());
    m_drawing.Draw(painter, contentsRect(), m_picture);
}
