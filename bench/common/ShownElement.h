#pragma once

// A front-panel element on a shown page of 300 x 200, for benchmarks that paint it or ask it.

#include "frontpanel/FP_Element.h"

#include <QApplication>
#include <QRect>
#include <QWidget>

template <class E>
E* ShownElement(QWidget& page, const QRect& at)
{
    page.resize(300, 200);
    E* element = NewElement<E>(&page);
    element->setGeometry(at);
    page.show();
    QApplication::processEvents();
    return element;
}
