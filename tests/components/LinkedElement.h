#pragma once
// An element linked to a component as the application core links them.

#include "core/model/Iobt.h"
#include "frontpanel/FP_Element.h"

#include <QWidget>

#include <memory>

template <class E>
std::unique_ptr<E> LinkNew(TIOBauteil& c, QWidget* owner = nullptr)
{
    std::unique_ptr<E> e(NewElement<E>(owner));
    e->ElementName = c.Designator();
    c.SetLink(e.get());
    e->Component = &c;
    return e;
}
