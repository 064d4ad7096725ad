/*
 * Resizes the label to its text after construction and after each setText, and installs its
 * accessible reading.
 */
#include "sizedlabel.h"

#include "accessiblereading.h"
#include "labelaccessible.h"

SizedLabel::SizedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    installReading<SizedLabel, LabelAccessible, QAccessible::StaticText>();
    adjustSize();
}

void SizedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
}
