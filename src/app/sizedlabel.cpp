/*
 * Resizes the label to fit its text at construction and on every setText.
 */
#include "sizedlabel.h"

#include "labelaccessible.h"

SizedLabel::SizedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    LabelAccessible::install();
    adjustSize();
}

void SizedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
}
