#pragma once

#include <QLabel>

// A label placed by hand that takes the size of its text on every change,
// so a longer text is never cut and a link's click area matches its text.
class SizedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit SizedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setText(const QString &text);
};
