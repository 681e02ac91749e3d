#include "ui/WidgetHelpers.h"

#include "core/model/Translator.h"

QSpinBox* SpinEdit(const char* name, int min, int max)
{
    auto* spin = Named(new QSpinBox, name);
    spin->setRange(min, max);
    return spin;
}

QString LastToOne(QString text)
{
    if (!text.isEmpty())
        text[text.size() - 1] = u'1';
    return text;
}

QString Repeated(int count, char c)
{
    return QString(qMax(count, 0), QChar::fromLatin1(c));
}

QFont ExampleFont()
{
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::TypeWriter);
    return mono;
}

QString Tr(const char* german)
{
    return Translate(QString::fromUtf8(german));
}
