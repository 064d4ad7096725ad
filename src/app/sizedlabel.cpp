#include "sizedlabel.h"

SizedLabel::SizedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    adjustSize();
}

void SizedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
}
